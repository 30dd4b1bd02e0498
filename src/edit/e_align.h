// Texture alignment of linedef sides: the height where a wall part's texture is pinned, which textures of
// a side show, a part's vertical span, and aligning (or clearing) the offsets of parts so that their
// textures run on from the best-matching neighbouring wall.
#ifndef VARNEL_E_ALIGN_H
#define VARNEL_E_ALIGN_H

#include <vector>

class obj_ref_c;

// Alignment flags of LD_AlignPart and LD_AlignGroup.
enum
{
    ALIGN_X = 1,
    ALIGN_Y = 2,
    ALIGN_CLEAR = 4,
    ALIGN_UNPEG = 8,
    ALIGN_RIGHT = 16,
};

// The height at which the part's texture top is pinned.
int CalcReferenceH(const obj_ref_c &part);
// Whether the lower ('l') or upper ('u') texture of the part's side shows.
bool LD_PartIsVisible(const obj_ref_c &part, char which);
// The vertical span of the part (0, 0 when its side has no sidedef).
void LD_PartExtent(const obj_ref_c &part, int *low, int *high);
// Aligns or clears one part (needs an open group); false when no neighbour was found.
bool LD_AlignPart(const obj_ref_c &part, int flags);
// Aligns every part, each chain from its head, so a part copies a neighbour aligned before it.
void LD_AlignGroup(std::vector<obj_ref_c> &parts, int flags);

// The command "LIN_Align" (flags "/x", "/y", "/right", "/clear").
void CMD_LIN_Align();

#endif
