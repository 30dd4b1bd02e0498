// Offset adjusting in the 3D view: the trial offsets written into the level around each drawn frame.
#ifndef VARNEL_R_ADJUST_H
#define VARNEL_R_ADJUST_H

// Writes saved + trial offsets into the level, without undo records or change notices.
void View3D_ApplyTrialOffsets();
// Writes the saved offsets back.
void View3D_RestoreOffsets();

#endif
