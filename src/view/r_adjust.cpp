// Offset adjusting in the 3D view. Until the adjust action is in, no trial offsets exist.
#include "view/r_adjust.h"

void View3D_ApplyTrialOffsets() {}
void View3D_RestoreOffsets() {}

void CMD_3D_ACT_AdjustOfs() {}
void View3D_AdjustPointerMotion(int dx, int dy)
{
    (void)dx, (void)dy;
}
