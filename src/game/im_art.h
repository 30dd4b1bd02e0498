// Character art of the built-in pictures.
#ifndef VARNEL_IM_ART_H
#define VARNEL_IM_ART_H

extern const char *small_font_art[14]; // 154 x 14
extern const char *large_font_art[19]; // 196 x 19
extern const char *dog_art[26];        // 44 x 26

#endif
