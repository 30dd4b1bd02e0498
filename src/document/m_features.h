// The game and port features the definition files switch on ("feature NAME VALUE"): one integer each,
// 0 meaning off, all 0 after the definitions are reset.
#ifndef VARNEL_M_FEATURES_H
#define VARNEL_M_FEATURES_H

struct feature_set_c
{
    int gen_types;          // generalised line types are in use
    int gen_sectors;        // generalised sector types: 0 none, 1 Boom style, 2 ZDoom style
    int tx_start;           // textures between the TX_ markers are loaded
    int img_png;            // read by nothing
    int coop_dm_flags;      // thing options 0x10/0x20/0x40: not in single, deathmatch, co-op
    int friend_flag;        // things may be friendly
    int pass_through;       // linedefs may let activations pass through
    int midtex_3d;          // "3d_midtex": solid middle textures
    int strife_flags;       // Strife's thing and linedef flags
    int medusa_fixed;       // multi-patch middle textures of two-sided lines draw correctly
    int lax_sprites;        // sprite lookup accepts more name forms
    int mix_textures_flats; // textures may be used as flats and flats as textures
    int no_need_players;    // maps need no player starts
    int tag_666;            // tag 666 has its special meaning
    int extra_floors;       // bits of the 3D floor kinds in use
    int slopes;             // bits of the slope kinds in use
};

extern feature_set_c feature_set;

// Number of features and the keyword of each, in the order of the fields above.
#define NUM_FEATURES 16
extern const char *const feature_keywords[NUM_FEATURES];

// The feature of that keyword (any case), or null.
int *M_FeatureByName(const char *keyword);
// Sets every feature to 0.
void M_ClearFeatures();

#endif
