// The texture group of the map checks: wall textures and flats that no resource has, multi-patch middle
// textures on two-sided lines, visible wall parts without a texture, see-through textures on solid
// parts, and special lines with a switch texture on more than one part.
#ifndef VARNEL_E_CHECKS_TEXTURES_H
#define VARNEL_E_CHECKS_TEXTURES_H

#include <map>
#include <string>

class sel_set_c;

void Textures_FindUnknown(sel_set_c &lines, std::map<std::string, int> &names);
void Flats_FindUnknown(sel_set_c &sectors, std::map<std::string, int> &names);
void Textures_FindMedusa(sel_set_c &lines, std::map<std::string, int> &names);
void Textures_FindMissing(sel_set_c &lines);
void Textures_FindTransparent(sel_set_c &lines, std::map<std::string, int> &names);
void Textures_FindDualSwitches(sel_set_c &lines);

// The repairs of the dialog, each one undo group.
void Textures_FixUnknown();
void Flats_FixUnknown();
void Textures_FixMedusa();
void Textures_FixMissing();
void Textures_FixTransparent();
void Textures_FixDualSwitches();

#endif
