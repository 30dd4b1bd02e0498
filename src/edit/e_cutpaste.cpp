// The object clipboard: copying the selection with what it needs, pasting it around the pointer, the
// Cut, Copy, Paste and CopyAndPaste commands, the listener that keeps the copies' real sector numbers
// right while sectors come and go, and the copy board used by the 3D view and the side panels.
#include "edit/e_cutpaste.h"

#include "document/e_basis.h"
#include "document/m_features.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"
#include "edit/e_commands.h"
#include "edit/e_hover.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"
#include "edit/e_recent.h"
#include "grid/r_grid.h"

#include <cmath>
#include <map>
#include <string>

// Copying clones level objects into clip_board and renumbers their references to positions in the
// clipboard's own lists; pasting turns these back into the numbers of newly created objects. A
// copied sidedef's sector is either a real level number, zero or above, or ~index for a sector
// copied along with it, and CLIP_SECTOR_GONE marks a lost one. Between copy and paste the notify
// functions shift the real numbers as sectors are inserted or deleted. The copy board is separate
// state: one texture, one flat and one thing type.
clipboard_c *clip_board = nullptr;
// True while a paste creates its objects; it tells the insert listener that new sectors come from
// the paste itself.
bool clip_doing_paste = false;

clipboard_c::~clipboard_c()
{
    // The clipboard owns its copies. The pointers in real_sides are second references to entries
    // of sides, so they must not be deleted as well.
    for (Thing *T : things)
        delete T;
    for (Vertex *V : verts)
        delete V;
    for (Sector *S : sectors)
        delete S;
    for (SideDef *SD : sides)
        delete SD;
    for (LineDef *L : lines)
        delete L;
}

// ---- copy -------------------------------------------------------------------------------------------

void CopyGroupOfObjects(const sel_set_c &list)
{
    // The list holds sectors or linedefs, and clip_board must already exist. Lines are derived
    // from the list first, then vertices and sidedefs from those lines, so each line's parts are
    // sure to be copied.
    bool is_sectors = (list.what_type() == OBJ_SECTORS);

    sel_set_c lines(OBJ_LINEDEFS), verts(OBJ_VERTICES), sides(OBJ_SIDEDEFS);
    Sel_ConvertKind(list, lines);
    Sel_ConvertKind(lines, verts);
    Sel_ConvertKind(lines, sides);

    // These maps lead from a level number to a clipboard position: if vertex 40 is copied first,
    // vert_map[40] is 0.
    std::map<int, int> vert_map, sector_map, side_map;

    for (sel_iter_c it(verts); !it.done(); it.next())
    {
        vert_map[*it] = (int)clip_board->verts.size();
        clip_board->verts.push_back(new Vertex(*Vertices[*it]));
    }

    // Sectors must be copied before the sidedefs, which look up their sector's new position.
    if (is_sectors)
    {
        for (sel_iter_c it(list); !it.done(); it.next())
        {
            sector_map[*it] = (int)clip_board->sectors.size();
            clip_board->sectors.push_back(new Sector(*Sectors[*it]));
        }
    }

    for (sel_iter_c it(sides); !it.done(); it.next())
    {
        side_map[*it] = (int)clip_board->sides.size();
        SideDef *SD = new SideDef(*SideDefs[*it]);
        // A sidedef facing a copied sector gets the complement of its position, so 0 becomes -1
        // and 3 becomes -4, which cannot be mistaken for a real number. On the border of the
        // selection the outer sidedef keeps its real sector.
        if (is_sectors && list.get(SD->sector))
        {
            SYS_ASSERT(sector_map.find(SD->sector) != sector_map.end());
            SD->sector = ~sector_map[SD->sector];
        }
        clip_board->sides.push_back(SD);
        // Sidedefs with a real sector are listed again so that the listener can correct them
        // without searching all sides.
        if (SD->sector >= 0) clip_board->real_sides.push_back(SD);
    }

    for (sel_iter_c it(lines); !it.done(); it.next())
    {
        LineDef *L = new LineDef(*LineDefs[*it]);
        SYS_ASSERT(vert_map.find(L->start) != vert_map.end());
        SYS_ASSERT(vert_map.find(L->end) != vert_map.end());
        L->start = vert_map[L->start];
        L->end = vert_map[L->end];
        // A negative number means the line has no sidedef there, and it is copied unchanged.
        if (L->right >= 0)
        {
            SYS_ASSERT(side_map.find(L->right) != side_map.end());
            L->right = side_map[L->right];
        }
        if (L->left >= 0)
        {
            SYS_ASSERT(side_map.find(L->left) != side_map.end());
            L->left = side_map[L->left];
        }
        clip_board->lines.push_back(L);
    }

    if (is_sectors)
    {
        // Things are copied along only with sectors; a group of linedefs takes none.
        sel_set_c things(OBJ_THINGS);
        Sel_ConvertKind(list, things);
        for (sel_iter_c it(things); !it.done(); it.next())
            clip_board->things.push_back(new Thing(*Things[*it]));
    }
}

bool Clipboard_CopyObjects()
{
    // A result of 2 means there is nothing to copy, and returning before the delete keeps the
    // earlier clipboard. A result of 1 means the highlight was borrowed as the selection.
    int borrowed = Edit_SelectHighlight();
    if (borrowed == 2) return false;

    delete clip_board;
    clip_board = new clipboard_c;
    clip_board->mode = edit.mode;
    // Things and vertices carry no sector references, so the listener can skip such a clipboard.
    clip_board->uses_real_sectors = (edit.mode == OBJ_SECTORS || edit.mode == OBJ_LINEDEFS);

    switch (edit.mode)
    {
    case OBJ_THINGS:
        for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
            clip_board->things.push_back(new Thing(*Things[*it]));
        break;
    case OBJ_VERTICES:
        // Vertices are copied alone, without the lines between them.
        for (sel_iter_c it(*edit.Selected); !it.done(); it.next())
            clip_board->verts.push_back(new Vertex(*Vertices[*it]));
        break;
    default:
        CopyGroupOfObjects(*edit.Selected);
        break;
    }

    obj_kind_e kind = (obj_kind_e)edit.mode;
    if (edit.Selected->count() == 1)
        StatusBar_Printf("copied %s #%d", NameForObjectType(kind), edit.Selected->find_first());
    else
        StatusBar_Printf("copied %d %s", edit.Selected->count(), NameForObjectType(kind, true));

    // The borrowed selection is cleared last, since both the copying and the status message read
    // it.
    if (borrowed == 1) Edit_ClearSelection(true);
    return true;
}

// ---- paste ------------------------------------------------------------------------------------------

static int MovedCoord(int value, double to, double from)
{
    // Stored coordinates count 4096 to a map unit. A value of 409600 is 100; with the group's
    // centre at 80 and the target at 200 it moves to 220.
    return CoordFromDouble(value / 4096.0 + to - from);
}

static void PasteMessage()
{
    struct
    {
        size_t count;
        const char *one, *many;
    } kinds[] = {
        {clip_board->sectors.size(), "sector", "sectors"},
        {clip_board->lines.size(), "linedef", "linedefs"},
        {clip_board->things.size(), "thing", "things"},
        {clip_board->verts.size(), "vertex", "vertices"},
    };
    // Only the first kind present is named, in the order of the table, so a paste of two sectors
    // with eight lines reads "pasted 2 sectors".
    for (const auto &k : kinds)
    {
        if (k.count)
        {
            BA_Message("pasted %d %s", (int)k.count, k.count == 1 ? k.one : k.many);
            return;
        }
    }
    BA_Message("pasted something");
}

// New objects are appended, so the pasted ones are the last n numbers of their kind: with 100
// things of which 3 were pasted, 97 to 99. This must therefore run before anything else is added
// or removed.
static void ReselectGroup()
{
    int mode = edit.mode;
    int cmode = clip_board->mode;

    if (mode == OBJ_THINGS)
    {
        // A sector group pasted in thing mode selects the things that came with it. Groups without
        // things leave the selection alone.
        if (cmode == OBJ_THINGS || cmode == OBJ_SECTORS)
        {
            Edit_ClearSelection(false);
            int n = (int)clip_board->things.size();
            for (int i = NumThings - n; i < NumThings; i++)
                edit.Selected->set(i);
        }
        return;
    }

    if (cmode == OBJ_THINGS) return;

    int n = 0, total = 0;
    switch (cmode)
    {
    case OBJ_LINEDEFS:
        n = (int)clip_board->lines.size(), total = NumLineDefs;
        break;
    case OBJ_VERTICES:
        n = (int)clip_board->verts.size(), total = NumVertices;
        break;
    default:
        SYS_ASSERT(cmode == OBJ_SECTORS);
        n = (int)clip_board->sectors.size(), total = NumSectors;
        break;
    }

    // The pasted objects are collected in their own kind and then converted to the current mode,
    // so sectors pasted in linedef mode select their lines.
    sel_set_c pasted((obj_kind_e)cmode);
    for (int i = total - n; i < total; i++)
        pasted.set(i);

    Edit_ClearSelection(false);
    Sel_ConvertKind(pasted, *edit.Selected);
}

bool PasteGroupOfObjects()
{
    if (!clip_board) return false;

    // The target is the pointer, or the middle of the view when the pointer is elsewhere, snapped
    // to the grid if snapping is on.
    double px = edit.pointer_in_window ? edit.map_x : grid.orig_x;
    double py = edit.pointer_in_window ? edit.map_y : grid.orig_y;
    px = grid.SnapXIfOn(px);
    py = grid.SnapYIfOn(py);

    // The centre is the average position of the things in thing mode and of the vertices
    // otherwise. The checks for empty lists prevent a division by zero.
    double cx = 0, cy = 0;
    if (clip_board->mode == OBJ_THINGS)
    {
        for (const Thing *T : clip_board->things)
            cx += T->x / 4096.0, cy += T->y / 4096.0;
        if (!clip_board->things.empty()) cx /= clip_board->things.size(), cy /= clip_board->things.size();
    }
    else
    {
        for (const Vertex *V : clip_board->verts)
            cx += V->x / 4096.0, cy += V->y / 4096.0;
        if (!clip_board->verts.empty()) cx /= clip_board->verts.size(), cy /= clip_board->verts.size();
    }

    // a paste far out in the view must not put positions where the map's format cannot hold them
    double lim = Objs_CoordLimit();
    auto fits = [&](int x, int y)
    {
        double nx = x / 4096.0 + px - cx, ny = y / 4096.0 + py - cy;
        return std::isfinite(nx) && std::isfinite(ny) && fabs(nx) <= lim && fabs(ny) <= lim;
    };
    bool on_map = true;
    for (const Thing *T : clip_board->things)
        on_map = on_map && fits(T->x, T->y);
    for (const Vertex *V : clip_board->verts)
        on_map = on_map && fits(V->x, V->y);
    // The test comes before BA_Begin, so a refused paste changes nothing. It returns true because
    // false would make the Paste command also report an empty clipboard.
    if (!on_map)
    {
        Beep("Paste would put objects off the map");
        return true;
    }

    // Everything up to BA_End forms one operation, so a single undo removes the whole paste.
    BA_Begin();
    PasteMessage();
    clip_doing_paste = true;

    auto paste_thing = [&](const Thing *src, bool recent)
    {
        int n = BA_New(OBJ_THINGS);
        Thing *T = Things[n];
        *T = *src;
        T->x = MovedCoord(src->x, px, cx);
        T->y = MovedCoord(src->y, py, cy);
        // Only things pasted from a thing clipboard enter the recent list; those that come with
        // sectors do not.
        if (recent) recent_things.InsertNumber(T->type);
    };
    auto paste_vertex = [&](const Vertex *src)
    {
        int n = BA_New(OBJ_VERTICES);
        Vertex *V = Vertices[n];
        V->x = MovedCoord(src->x, px, cx);
        V->y = MovedCoord(src->y, py, cy);
        return n;
    };

    if (clip_board->mode == OBJ_THINGS)
    {
        for (const Thing *T : clip_board->things)
            paste_thing(T, true);
    }
    else if (clip_board->mode == OBJ_VERTICES)
    {
        for (const Vertex *V : clip_board->verts)
            paste_vertex(V);
    }
    else
    {
        // Here the maps run the other way, from clipboard position to new level number. Vertices
        // and sectors come first, then sidedefs, then lines, because each step uses numbers made
        // by the earlier ones.
        std::vector<int> vert_map, sector_map, side_map;

        for (const Vertex *V : clip_board->verts)
            vert_map.push_back(paste_vertex(V));

        for (const Sector *S : clip_board->sectors)
        {
            int n = BA_New(OBJ_SECTORS);
            *Sectors[n] = *S;
            sector_map.push_back(n);
        }

        for (const SideDef *SD : clip_board->sides)
        {
            int sec = SD->sector;
            // The complement is undone here, so -4 is copied sector 3 and gives the number of its
            // new twin. The mark for a lost sector is tested apart, as it is no position.
            if (sec < 0 && sec != CLIP_SECTOR_GONE)
            {
                SYS_ASSERT(~sec < (int)sector_map.size());
                sec = sector_map[~sec];
            }
            // a real reference beyond the level's sectors came from another map: no sidedef for it
            if (sec == CLIP_SECTOR_GONE || !is_sector(sec))
            {
                // The placeholder keeps side_map in step with the clipboard's list; without it all
                // later sidedefs would be attached to the wrong lines.
                side_map.push_back(-1);
                continue;
            }
            int n = BA_New(OBJ_SIDEDEFS);
            *SideDefs[n] = *SD;
            SideDefs[n]->sector = sec;
            side_map.push_back(n);
        }

        for (const LineDef *src : clip_board->lines)
        {
            int n = BA_New(OBJ_LINEDEFS);
            LineDef *L = LineDefs[n];
            *L = *src;
            L->start = vert_map[src->start];
            L->end = vert_map[src->end];
            L->right = (src->right >= 0) ? side_map[src->right] : -1;
            L->left = (src->left >= 0) ? side_map[src->left] : -1;

            // A line left with only a left sidedef is flipped, so that its one sidedef is on the
            // right.
            if (L->left >= 0 && L->right < 0) LD_Flip(n);
            L = LineDefs[n];
            // A line with only a right sidedef would show nothing where its middle texture is "-",
            // so it is passed on for fixing.
            if (L->right >= 0 && L->left < 0 && BA_GetString(SideDefs[L->right]->mid_tex)[0] == '-')
                LD_FixForLostSide(n);
        }

        for (const Thing *T : clip_board->things)
            paste_thing(T, false);
    }

    // the insert notices dropped the index before the positions were written
    NearObject_InvalidateIndex();

    clip_doing_paste = false;
    BA_End();
    edit.error_mode = false;

    ReselectGroup();
    return true;
}

// ---- commands ---------------------------------------------------------------------------------------

// In the 3D view outside thing mode the clipboard commands work on wall textures and flats.
static bool TexturesAndFlats()
{
    return edit.render3d && edit.mode != OBJ_THINGS;
}

// The clipboard keys go to the pictures of the visible side panel first, when it takes them.
void CMD_Clipboard_Copy()
{
    if (MainWin_ClipboardOp('c')) return;
    if (TexturesAndFlats())
        View3D_CopyProperty();
    else if (!Clipboard_CopyObjects())
        Beep("Nothing to copy");
}

void CMD_Clipboard_Cut()
{
    if (MainWin_ClipboardOp('x')) return;
    if (TexturesAndFlats())
    {
        View3D_CutProperty();
        return;
    }
    // If nothing could be copied, the command ends here and nothing is deleted.
    if (!Clipboard_CopyObjects())
    {
        Beep("Nothing to cut");
        return;
    }
    // The deletion follows the copy, and its notices then correct the real sector numbers held by
    // the new clipboard.
    ExecuteCommandByName("Delete");
}

void CMD_Clipboard_Paste()
{
    if (MainWin_ClipboardOp('v')) return;
    if (TexturesAndFlats())
        View3D_PasteProperty();
    else if (!PasteGroupOfObjects())
        Beep("Clipboard is empty");
}

void CMD_CopyAndPaste()
{
    if (edit.Selected->empty() && !edit.highlight.valid())
    {
        Beep("Nothing to copy and paste");
        return;
    }
    // The paste result needs no check, since the clipboard was filled just before.
    if (Clipboard_CopyObjects()) PasteGroupOfObjects();
}

// ---- keeping sector references -------------------------------------------------------------------

void Clipboard_NotifyBegin() {}
// Changed fields do not move any sector number, so only inserts and deletes need work.
void Clipboard_NotifyChange(obj_kind_e, int, int) {}
void Clipboard_NotifyEnd() {}

void Clipboard_NotifyInsert(obj_kind_e kind, int objnum)
{
    if (!clip_board || kind != OBJ_SECTORS) return;
    if (clip_doing_paste)
    {
        // a paste only appends
        SYS_ASSERT(objnum >= NumSectors - 1);
        return;
    }
    // A sector inserted at objnum pushes the later ones up by one: after an insert at 5, a
    // reference to 7 becomes 8 and one to 4 stays.
    if (!clip_board->uses_real_sectors) return;
    for (SideDef *SD : clip_board->real_sides)
        if (SD->sector >= objnum) SD->sector++;
}

void Clipboard_NotifyDelete(obj_kind_e kind, int objnum)
{
    if (!clip_board || kind != OBJ_SECTORS) return;
    SYS_ASSERT(!clip_doing_paste);
    if (!clip_board->uses_real_sectors) return;
    // References to the deleted sector are marked as lost, and higher ones move down: after
    // deleting 5, a reference to 7 becomes 6. A lost sidedef is left out at the next paste.
    for (SideDef *SD : clip_board->real_sides)
    {
        if (SD->sector == objnum)
            SD->sector = CLIP_SECTOR_GONE;
        else if (SD->sector > objnum)
            SD->sector--;
    }
}

void Clipboard_DropSectorRefs()
{
    if (!clip_board) return;
    // Sidedefs that refer to sectors inside the clipboard are not in this list and keep their
    // references.
    for (SideDef *SD : clip_board->real_sides)
        if (SD->sector >= 0) SD->sector = CLIP_SECTOR_GONE;
}

// ---- copy board -----------------------------------------------------------------------------------

static std::string board_tex, board_flat;
// Zero means that no type has been chosen, and CopyBoard_GetThing then answers with the current
// default.
static int board_thing = 0;

int CopyBoard_GetTex()
{
    // The default is stored at the first read, so a later change of default_mid_tex has no effect
    // here until the board is set or reset. The thing default, in contrast, is looked up at each
    // call.
    if (board_tex.empty()) board_tex = default_mid_tex;
    return BA_InternString(board_tex.c_str());
}

int CopyBoard_GetFlat()
{
    if (board_flat.empty()) board_flat = default_floor_tex;
    return BA_InternString(board_flat.c_str());
}

int CopyBoard_GetThing()
{
    return board_thing ? board_thing : default_thing;
}

void CopyBoard_SetTex(const char *name)
{
    board_tex = name;
    // Where textures and flats may be mixed, one name serves as both, so setting either replaces
    // the other.
    if (feature_set.mix_textures_flats) board_flat = name;
}

void CopyBoard_SetFlat(const char *name)
{
    board_flat = name;
    if (feature_set.mix_textures_flats) board_tex = name;
}

void CopyBoard_SetThing(int type)
{
    board_thing = type;
}

void Clipboard_Reset()
{
    delete clip_board;
    // The pointer is cleared after the delete, because the listeners and the paste take null to
    // mean an empty clipboard.
    clip_board = nullptr;
    clip_doing_paste = false;
    board_tex.clear();
    board_flat.clear();
    board_thing = 0;
}
