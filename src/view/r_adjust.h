// Offset adjusting in the 3D view: the trial offsets written into the level around each drawn frame.
#ifndef VARNEL_R_ADJUST_H
#define VARNEL_R_ADJUST_H

// The command 3D_ACT_AdjustOfs: while its key is held, pointer motion slides the chosen textures.
void CMD_3D_ACT_AdjustOfs();
// Pointer motion during the action: the offset change follows the pointer.
void View3D_AdjustPointerMotion(int dx, int dy);

// Writes saved + trial offsets into the level, without undo records or change notices.
void View3D_ApplyTrialOffsets();
// Writes the saved offsets back.
void View3D_RestoreOffsets();

#endif
