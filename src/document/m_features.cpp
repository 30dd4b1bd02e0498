// The feature switches of the game and port definitions, addressed by their keywords.
#include "document/m_features.h"

#include "document/lib_util.h"

#include <cstring>

// Finds a feature's integer in one global struct by keyword, so a switch can be set by name and
// read as a plain field.
feature_set_c feature_set;

// Position links this table to the slots in FeatureSlot, so both must change together: "3d_midtex"
// at index 7 reaches midtex_3d.
const char *const feature_keywords[NUM_FEATURES] = {
    "gen_types",       "gen_sectors", "tx_start",     "img_png",      "coop_dm_flags", "friend_flag",
    "pass_through",    "3d_midtex",   "strife_flags", "medusa_fixed", "lax_sprites",   "mix_textures_flats",
    "no_need_players", "tag_666",     "extra_floors", "slopes",
};

// The index is not checked; callers must keep it from 0 to NUM_FEATURES - 1.
static int *FeatureSlot(int index)
{
    int *const slots[NUM_FEATURES] = {
        &feature_set.gen_types,       &feature_set.gen_sectors,   &feature_set.tx_start,
        &feature_set.img_png,         &feature_set.coop_dm_flags, &feature_set.friend_flag,
        &feature_set.pass_through,    &feature_set.midtex_3d,     &feature_set.strife_flags,
        &feature_set.medusa_fixed,    &feature_set.lax_sprites,   &feature_set.mix_textures_flats,
        &feature_set.no_need_players, &feature_set.tag_666,       &feature_set.extra_floors,
        &feature_set.slopes,
    };
    return slots[index];
}

int *M_FeatureByName(const char *keyword)
{
    for (int i = 0; i < NUM_FEATURES; i++)
        if (y_stricmp(keyword, feature_keywords[i]) == 0) return FeatureSlot(i);
    return nullptr;
}

void M_ClearFeatures()
{
    // Cleared in place, so pointers from M_FeatureByName stay valid and then read 0.
    memset(&feature_set, 0, sizeof(feature_set));
}
