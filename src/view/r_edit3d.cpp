// Editing in the 3D view: the finishes of the 3D thing and sector drags, and the 3D clipboard of
// wall textures and flats (copy to the copy board, paste onto the selected parts, cut back to the
// defaults). A linedef with only a left side is read and written on that side; its missing side is
// never touched.
#include "view/r_edit3d.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"
#include "edit/e_commands.h"
#include "edit/e_cutpaste.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"
#include "edit/e_sector_ops.h"

#include <cmath>
#include <string>

// ---- drag finishes --------------------------------------------------------------------------------

void R3D_FinishThingDrag()
{
    double dx = edit.drag_cur_x - edit.drag_start_x;
    double dy = edit.drag_cur_y - edit.drag_start_y;
    // The height counts only in an up-down drag. In a plain drag drag_cur_z may have followed the
    // floors, but that difference is not passed to the move.
    double dz = edit.drag_thing_up_down ? edit.drag_cur_z - edit.drag_start_z : 0;

    // A valid dragged object means that one thing alone is moved, through a set of one; otherwise
    // the whole selection moves. If the dragged thing is gone, nothing moves, not even the
    // selection.
    if (edit.dragged.valid())
    {
        // a change made while the button was held (an undo) may have taken the thing away
        if (edit.dragged.type == OBJ_THINGS && is_thing(edit.dragged.num))
        {
            sel_set_c one(OBJ_THINGS);
            one.set(edit.dragged.num);
            Objs_Move(one, dx, dy, dz);
        }
    }
    else if (edit.Selected->what_type() == OBJ_THINGS)
        Objs_Move(*edit.Selected, dx, dy, dz);

    Edit_Redraw();
}

void R3D_FinishSectorDrag()
{
    float v = edit.drag_sector_dz;
    // Rounds to the nearest whole unit, with halves away from zero, so raising and lowering behave
    // alike.
    int d = (int)((v < 0) ? -floorf(-v + 0.5f) : floorf(v + 0.5f));
    // Leaving before BA_Begin keeps a drag that ended within the dead zone from making an undo
    // group.
    if (d == 0) return;

    BA_Begin();
    BA_Message(d > 0 ? "raised sectors" : "lowered sectors");
    if (edit.dragged.valid())
    {
        if (edit.dragged.type == OBJ_SECTORS && is_sector(edit.dragged.num))
            SEC_ChangeHeights(edit.dragged.num, edit.dragged.parts, d);
    }
    else if (edit.Selected->what_type() == OBJ_SECTORS)
    {
        // Bit 0 marks an object selected as a whole. It is masked off, so a whole sector passes 0
        // as its parts, and a sector chosen by part passes just its part bits.
        for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
            if (is_sector(*it)) SEC_ChangeHeights(*it, edit.Selected->get_ext(*it) & ~1, d);
    }
    BA_End();
}

// ---- texture of a part ------------------------------------------------------------------------------

int R3D_LinePartTexture(const LineDef *L, int part_bits)
{
    // A missing side gives null, so the cases without both sides must be settled before either
    // pointer is used freely.
    const SideDef *R = L->Right();
    const SideDef *B = L->Left();

    if (!R && !B) return BA_InternString(default_mid_tex.c_str());
    // With a single side the middle texture is the answer, whichever part was asked for.
    if (!B) return R->mid_tex;
    if (!R) return B->mid_tex;

    // The first match wins: with several bits set, lower and upper parts come before middles, and
    // right comes before left within each group.
    if (part_bits & LINEPART_RIGHT_LOWER) return R->lower_tex;
    if (part_bits & LINEPART_RIGHT_UPPER) return R->upper_tex;
    if (part_bits & LINEPART_LEFT_LOWER) return B->lower_tex;
    if (part_bits & LINEPART_LEFT_UPPER) return B->upper_tex;
    if (part_bits & LINEPART_RIGHT_MIDDLE) return R->mid_tex;
    if (part_bits & LINEPART_LEFT_MIDDLE) return B->mid_tex;

    // no part named: the one a mapper most likely sees
    const Sector *RS = R->GetSector();
    // A lower texture shows on the side with the lower floor, an upper one on the side with the
    // higher ceiling. With the right floor at 0 and the left at 24, the right lower is taken.
    // Equal floors and ceilings fall through to the right lower as well.
    const Sector *LS = B->GetSector();
    if (RS->floor_h < LS->floor_h) return R->lower_tex;
    if (RS->ceil_h > LS->ceil_h) return R->upper_tex;
    if (LS->floor_h < RS->floor_h) return B->lower_tex;
    if (LS->ceil_h > RS->ceil_h) return B->upper_tex;
    return R->lower_tex;
}

// ---- copy -------------------------------------------------------------------------------------------

static void CopyTexture()
{
    // -1 stands for no texture found yet, so the first selected line cannot count as a conflict.
    int tex = -1;
    if (edit.Selected->empty())
    {
        if (edit.highlight.type != OBJ_LINEDEFS || !is_linedef(edit.highlight.num))
        {
            Beep("no linedefs for copy/cut tex");
            return;
        }
        tex = R3D_LinePartTexture(LineDefs[edit.highlight.num], edit.highlight.parts);
    }
    else
    {
        for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
        {
            // A line selected whole has just bit 0, which leaves 0 here and lets
            // R3D_LinePartTexture choose by the heights of the two sectors.
            int t = R3D_LinePartTexture(LineDefs[*it], edit.Selected->get_ext(*it) & ~1);
            // Differing textures give no single answer, so the copy stops before the copy board is
            // touched. Several parts with the same texture are fine.
            if (tex >= 0 && t != tex)
            {
                Beep("multiple textures present");
                return;
            }
            tex = t;
        }
    }

    std::string name = BA_GetString(tex);
    CopyBoard_SetTex(name.c_str());
    StatusBar_Printf("copied %s", name.c_str());
}

static int SectorPartFlat(int sector, int parts)
{
    const Sector *S = Sectors[sector];
    // The ceiling bit decides, also when both bits are set; a sector chosen as a whole gives its
    // floor.
    return (parts & SECPART_CEILING) ? S->ceil_tex : S->floor_tex;
}

static void CopyFlat()
{
    int flat = -1;
    if (edit.Selected->empty())
    {
        if (edit.highlight.type != OBJ_SECTORS || !is_sector(edit.highlight.num))
        {
            Beep("no sectors for copy/cut flat");
            return;
        }
        flat = SectorPartFlat(edit.highlight.num, edit.highlight.parts);
    }
    else
    {
        for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
        {
            int f = SectorPartFlat(*it, edit.Selected->get_ext(*it));
            // As with textures, two different flats end the copy and the copy board keeps its
            // content.
            if (flat >= 0 && f != flat)
            {
                Beep("multiple flats present");
                return;
            }
            flat = f;
        }
    }

    std::string name = BA_GetString(flat);
    CopyBoard_SetFlat(name.c_str());
    StatusBar_Printf("copied %s", name.c_str());
}

void R3D_CopyProperty()
{
    // In the other modes nothing is copied and no message appears.
    if (edit.mode == OBJ_LINEDEFS)
        CopyTexture();
    else if (edit.mode == OBJ_SECTORS)
        CopyFlat();
}

// ---- paste and cut ----------------------------------------------------------------------------------

void R3D_PasteSidedefTex(int tex)
{
    // With no selection the highlighted object is selected for the time of the paste. A result of
    // 2 means there was nothing to take, and 1 that the selection is borrowed and must be cleared
    // at the end.
    int borrowed = Edit_SelectHighlight();
    if (borrowed == 2)
    {
        Beep("no linedefs for paste tex");
        return;
    }

    BA_Begin();
    BA_MessageForSelection("pasted tex to", edit.Selected, "");
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
    {
        const LineDef *L = LineDefs[*it];
        int P = edit.Selected->get_ext(*it);

        // A line without sides has no sidedef to change. It is skipped, and the rest of the
        // selection is still pasted.
        if (L->right < 0 && L->left < 0) continue;
        // A line with one side shows its middle texture, so that is what gets changed, whatever
        // part bits are set.
        if (L->left < 0)
        {
            BA_ChangeSD(L->right, SideDef::F_MID_TEX, tex);
            continue;
        }
        if (L->right < 0)
        {
            BA_ChangeSD(L->left, SideDef::F_MID_TEX, tex);
            continue;
        }

        // a whole line gets its lower and upper textures, not the middles
        if (P == 1)
            P = LINEPART_RIGHT_LOWER | LINEPART_RIGHT_UPPER | LINEPART_LEFT_LOWER | LINEPART_LEFT_UPPER;

        // The tests are independent, so a line with several parts chosen has each of them changed
        // in the same undo group.
        if (P & LINEPART_RIGHT_LOWER) BA_ChangeSD(L->right, SideDef::F_LOWER_TEX, tex);
        if (P & LINEPART_RIGHT_UPPER) BA_ChangeSD(L->right, SideDef::F_UPPER_TEX, tex);
        if (P & LINEPART_RIGHT_MIDDLE) BA_ChangeSD(L->right, SideDef::F_MID_TEX, tex);
        if (P & LINEPART_LEFT_LOWER) BA_ChangeSD(L->left, SideDef::F_LOWER_TEX, tex);
        if (P & LINEPART_LEFT_UPPER) BA_ChangeSD(L->left, SideDef::F_UPPER_TEX, tex);
        if (P & LINEPART_LEFT_MIDDLE) BA_ChangeSD(L->left, SideDef::F_MID_TEX, tex);
    }
    BA_End();

    // A borrowed selection is cleared after the group is closed, so the user is left with no
    // selection, as before the paste.
    if (borrowed == 1) Edit_ClearSelection(true);
    StatusBar_Printf("pasted %s", BA_GetString(tex));
}

// Sets the flats of the selected sectors (or the highlighted one): floor_tex on the floors and
// ceil_tex on the ceilings the part bytes name, both for a whole sector. False when there is nothing.
static bool SetSectorFlats(const char *verb, int floor_tex, int ceil_tex)
{
    int borrowed = Edit_SelectHighlight();
    // Nothing has been changed or opened yet at this point, so the caller can simply beep.
    if (borrowed == 2) return false;

    BA_Begin();
    BA_MessageForSelection(verb, edit.Selected, "");
    for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
    {
        int P = edit.Selected->get_ext(*it);
        // The value 1 alone means the whole sector and is widened to both planes; with part bits
        // set, just the planes they name change.
        if (P == 1) P = SECPART_FLOOR | SECPART_CEILING;
        if (P & SECPART_FLOOR) BA_ChangeSEC(*it, Sector::F_FLOOR_TEX, floor_tex);
        if (P & SECPART_CEILING) BA_ChangeSEC(*it, Sector::F_CEIL_TEX, ceil_tex);
    }
    BA_End();

    if (borrowed == 1) Edit_ClearSelection(true);
    return true;
}

void R3D_PasteProperty()
{
    if (edit.mode == OBJ_LINEDEFS)
        R3D_PasteSidedefTex(CopyBoard_GetTex());
    else if (edit.mode == OBJ_SECTORS)
    {
        // The one copied flat is passed for both planes, so pasting on a whole sector gives it the
        // same floor and ceiling.
        int flat = CopyBoard_GetFlat();
        if (!SetSectorFlats("pasted flat to", flat, flat))
        {
            Beep("no sectors for paste flat");
            return;
        }
        StatusBar_Printf("pasted %s", BA_GetString(flat));
    }
}

// A cut is a paste of the defaults. Wall parts of each kind, lower and upper included, get the
// default middle texture, while floors and ceilings have a default each.
void R3D_CutProperty()
{
    // the copy board keeps what it held: a cut in 3D copies nothing
    if (edit.mode == OBJ_LINEDEFS)
        R3D_PasteSidedefTex(BA_InternString(default_mid_tex.c_str()));
    else if (edit.mode == OBJ_SECTORS)
    {
        if (!SetSectorFlats("defaulted flat in", BA_InternString(default_floor_tex.c_str()),
                            BA_InternString(default_ceil_tex.c_str())))
        {
            Beep("no sectors for default");
            return;
        }
        StatusBar_Printf("defaulted flats");
    }
}
