// Offset adjusting in the 3D view: while the adjust key is held, pointer motion slides the textures of
// the chosen linedef parts, each drawn frame shows the trial offsets, and the release commits them as
// one undo group.
#ifndef VARNEL_R_ADJUST_H
#define VARNEL_R_ADJUST_H

#include <vector>

// Saved field values of objects of one kind (the offset adjusting saves sidedef offsets).
class SaveBucket_c
{
  public:
    struct entry_t
    {
        int objnum;
        int field;
        int value;
    };

    int mode; // an obj_kind_e
    std::vector<entry_t> entries;

    explicit SaveBucket_c(int mode_) : mode(mode_) {}

    bool Has(int objnum, int field) const;
    // Keeps the field's current value unless it is kept already.
    void Save(int objnum, int field);
};

// The command 3D_ACT_AdjustOfs: while its key is held, pointer motion slides the chosen textures.
void CMD_3D_ACT_AdjustOfs();
// Pointer motion during the action: the offset change follows the pointer.
void View3D_AdjustPointerMotion(int dx, int dy);
// The release of the adjust key: commits the offsets as one undo group.
void View3D_FinishAdjust();

// Writes saved + trial offsets into the level, without undo records or change notices.
void View3D_ApplyTrialOffsets();
// Writes the saved offsets back.
void View3D_RestoreOffsets();

// Saves the x and y offsets of the sidedef that holds one part of a linedef.
void View3D_SaveOffsetPart(int line, int part_bits);
// Grows the adjust box by the linedef's two vertices.
void View3D_AddLineToAdjustBox(int line);
// The offset change per pixel in x and y: the camera's distance from the adjust box over the
// projection scales.
void View3D_AdjustScale(float *sx, float *sy);

// A change of the level is starting: unless it is the adjusting's own commit, a running adjust is
// cancelled (its saved values would no longer be those of the level).
void View3D_AdjustLevelChanging();
// The bucket of the running adjust, null when there is none.
const SaveBucket_c *View3D_AdjustBucket();
// Drops the bucket (start-up state).
void View3D_AdjustReset();

#endif
