// Editing in the 3D view: the end of a thing or sector drag, and the texture and flat clipboard that
// the Copy, Cut and Paste commands use there outside thing mode (copying the texture of a wall part or
// the flat of a floor or ceiling to the copy board, pasting it onto the selected parts, putting the
// defaults back).
#ifndef VARNEL_R_EDIT3D_H
#define VARNEL_R_EDIT3D_H

struct LineDef;

// A finished 3D thing drag: the dragged thing, or the whole selection, moves by the drag (in height
// only when the drag was vertical), as one undo group.
void R3D_FinishThingDrag();
// A finished 3D sector drag: the dragged floor or ceiling, or every selected sector's parts, moves by
// the rounded height change, as one undo group.
void R3D_FinishSectorDrag();

// The 3D branches of Copy, Paste and Cut (linedef and sector mode; nothing in vertex mode).
void R3D_CopyProperty();
void R3D_PasteProperty();
void R3D_CutProperty();
// Pastes a texture (a name-pool offset) onto the selected linedef parts, or the highlighted one.
void R3D_PasteSidedefTex(int tex);
// The name-pool offset of the texture shown on one part of a linedef (part bits, 0 for none).
int R3D_LinePartTexture(const LineDef *L, int part_bits);

#endif
