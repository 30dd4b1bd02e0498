// The engine behind the find and replace panel's buttons: the test of one object against the entry, the
// Match text and the filters; Find and Next stepping through the matches from the first object (never
// wrapping by itself); Replace in the found object; Select All and Replace All over every match, the
// latter as one undo group. The level changes only through undo groups.
#include "ui/ui_replace.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_features.h"
#include "document/m_select.h"
#include "document/m_types.h"
#include "document/m_ui_seam.h"
#include "edit/e_commands.h"
#include "edit/e_path.h"
#include "game/m_game.h"
#include "ui/ui_browser.h"
#include "ui/ui_infobar.h"
#include "ui/ui_match.h"
#include "ui/ui_window.h"

#include <vector>

namespace
{
// One texture slot of a linedef side that the Line Textures entry looks at.
struct tex_slot_t
{
    int side;  // sidedef number
    int field; // SideDef::F_LOWER_TEX, F_UPPER_TEX or F_MID_TEX
    bool is_middle;
};
} // namespace

// The slots of a linedef that are looked at: on a one-sided line its middle texture in the lower
// slot, on a two-sided line lower, upper and middle (the filters choose among them when in force).
static void LookedAtSlots(const LineDef *L, bool filters, bool lowers, bool uppers, bool rail,
                          std::vector<tex_slot_t> &out)
{
    out.clear();
    bool one_sided = L->right < 0 || L->left < 0;
    for (int sd : {L->right, L->left})
    {
        if (!is_sidedef(sd)) continue;
        if (one_sided)
        {
            if (!filters || lowers) out.push_back({sd, SideDef::F_MID_TEX, false});
            continue;
        }
        if (!filters || lowers) out.push_back({sd, SideDef::F_LOWER_TEX, false});
        if (!filters || uppers) out.push_back({sd, SideDef::F_UPPER_TEX, false});
        if (!filters || rail) out.push_back({sd, SideDef::F_MID_TEX, true});
    }
}

static const char *SlotTexture(const tex_slot_t &slot)
{
    const SideDef *SD = SideDefs[slot.side];
    switch (slot.field)
    {
    case SideDef::F_LOWER_TEX:
        return SD->LowerTex();
    case SideDef::F_UPPER_TEX:
        return SD->UpperTex();
    default:
        return SD->MidTex();
    }
}

bool UI_FindAndReplace::TagPasses(int tag) const
{
    if (!FiltersOn() || !tag_input->value()[0]) return true;
    return tag_numbers->Contains(tag);
}

bool UI_FindAndReplace::SidesPass(const LineDef *L) const
{
    if (!FiltersOn() || L->right < 0) return true;
    if (L->left < 0) return tex_one_sided->value() != 0;
    return tex_two_sided->value() != 0;
}

bool UI_FindAndReplace::Match_Thing(int index)
{
    const Thing *T = Things[index];
    if (!find_numbers->Contains(T->type)) return false;
    if ((T->options & options_mask) != options_value) return false;
    // Doom-format things have no id; Hexen and UDMF things are matched by theirs
    if (Level_format != MAPF_Doom && !TagPasses(T->tid)) return false;
    return true;
}

bool UI_FindAndReplace::Match_LineType(int index)
{
    const LineDef *L = LineDefs[index];
    return find_numbers->Contains(L->type) && TagPasses(L->tag) && SidesPass(L);
}

bool UI_FindAndReplace::Match_SectorType(int index)
{
    const Sector *S = Sectors[index];
    return find_numbers->Contains(S->type & SectorTypeMask()) && TagPasses(S->tag);
}

bool UI_FindAndReplace::Match_LineTex(int index)
{
    const LineDef *L = LineDefs[index];
    if (!TagPasses(L->tag) || !SidesPass(L)) return false;

    std::vector<tex_slot_t> slots;
    LookedAtSlots(L, FiltersOn(), tex_lowers->value() != 0, tex_uppers->value() != 0, tex_rail->value() != 0,
                  slots);
    const char *pattern = find_match->value();
    for (const tex_slot_t &slot : slots)
        if (MatchTexPatterns(SlotTexture(slot), pattern, slot.is_middle)) return true;
    return false;
}

// Which planes of a sector are looked at.
static void LookedAtPlanes(const Sector *S, bool filters, bool floors, bool ceils, bool skies, bool *floor,
                           bool *ceil)
{
    *floor = !filters || floors;
    if (!filters)
        *ceil = true;
    else if (M_IsSkyFlat(S->CeilTex()))
        *ceil = skies;
    else
        *ceil = ceils;
}

bool UI_FindAndReplace::Match_SectorFlat(int index)
{
    const Sector *S = Sectors[index];
    if (!TagPasses(S->tag)) return false;
    bool floor, ceil;
    LookedAtPlanes(S, FiltersOn(), tex_floors->value() != 0, tex_ceils->value() != 0, tex_skies->value() != 0,
                   &floor, &ceil);
    const char *pattern = find_match->value();
    if (floor && MatchTexPatterns(S->FloorTex(), pattern, false)) return true;
    if (ceil && MatchTexPatterns(S->CeilTex(), pattern, false)) return true;
    return false;
}

bool UI_FindAndReplace::MatchObject(int index)
{
    switch (what->value())
    {
    case 0:
        return Match_Thing(index);
    case 1:
        return Match_LineTex(index);
    case 2:
        return Match_SectorFlat(index);
    case 3:
        return Match_LineType(index);
    case 4:
        return Match_SectorType(index);
    default:
        return false;
    }
}

// The edit mode follows the entry's kind. The selection is converted to the new kind, and the info bar
// and the browser follow, while the panel itself stays shown.
bool UI_FindAndReplace::SwitchToKind()
{
    obj_kind_e kind = WhatKind();
    if (edit.mode == kind) return false;

    Edit_SetMode(kind);
    sel_set_c *converted = new sel_set_c(kind, true);
    Sel_ConvertKind(*edit.Selected, *converted);
    delete edit.Selected;
    edit.Selected = converted;

    if (main_win && visible())
    {
        main_win->info_bar->SetMode(kind);
        main_win->browser->NewEditMode(kind);
    }
    else
        MainWin_NewEditMode(kind);
    return true;
}

// The option filter holds only while the filters are shown.
static void TakeSelection(sel_set_c *into)
{
    into->clear_all();
    into->change_type((obj_kind_e)edit.mode);
    into->merge(*edit.Selected);
}

bool UI_FindAndReplace::FindNext()
{
    if (!find_match->value()[0])
    {
        Beep("No find active!");
        return false;
    }
    if (FiltersOn() && !tag_ok)
    {
        Beep("Bad tag match");
        return false;
    }

    ComputeFlags();
    if (!FiltersOn()) options_mask = options_value = 0;
    SwitchToKind();

    bool fresh = cur_obj.num < 0;
    bool sel_filter = FiltersOn() && restrict_to_sel->value();
    if (fresh)
    {
        TakeSelection(previous_sel);
        if (sel_filter && previous_sel->empty())
        {
            Beep("EMPTY SELECTION!");
            return false;
        }
    }

    Edit_ClearSelection();

    obj_kind_e kind = WhatKind();
    int total = NumObjects(kind);
    for (int i = fresh ? 0 : cur_obj.num + 1; i < total; i++)
    {
        if (!MatchObject(i)) continue;
        if (sel_filter && !previous_sel->get(i)) continue;

        cur_obj.num = i;
        if (fresh) find_but->label("Next");
        rep_value->do_callback();

        edit.Selected->set(i);
        ShowObjectInView(obj_ref_c(kind, i));
        StatusBar_Printf("found #%d", i);
        Edit_Redraw();
        return true;
    }

    cur_obj.num = -1;
    find_but->label("Find");
    rep_value->do_callback();
    Beep(fresh ? "Nothing found" : "No more found");
    Edit_Redraw();
    return false;
}

int UI_FindAndReplace::NewTexture() const
{
    return BA_InternString(W_CanonTexName(rep_value->value()));
}

// New is usable for the entry: a name, or one number.
static bool NewUsable(const UI_FindAndReplace *panel)
{
    const char *text = panel->rep_value->value();
    if (!text[0]) return false;
    int entry = panel->what->value();
    if (entry == 1 || entry == 2) return true;
    int v;
    return Replace_ParseNumber(text, &v);
}

void UI_FindAndReplace::DoReplace()
{
    if (!find_match->value()[0] || !NewUsable(this))
    {
        Beep("Bad replace");
        return;
    }
    // the found object may be gone since (deleted, undone, another map loaded) or no longer match:
    // the replace goes to no object then, not to whatever now has its number
    if (cur_obj.num >= 0)
    {
        ComputeFlags();
        if (!FiltersOn()) options_mask = options_value = 0;
        if (cur_obj.num >= NumObjects(WhatKind()) || !MatchObject(cur_obj.num))
        {
            cur_obj.num = -1;
            find_but->label("Find");
            rep_value->do_callback();
        }
    }
    if (cur_obj.num < 0)
    {
        Beep("No object to replace!");
        return;
    }

    int new_tex = NewTexture();
    BA_Begin();
    BA_Message("replacement in %s #%d", NameForObjectType(WhatKind()), cur_obj.num);
    ApplyReplace(cur_obj.num, new_tex);
    BA_End();

    FindNext();
}

void UI_FindAndReplace::ApplyReplace(int idx, int new_tex)
{
    SYS_ASSERT(idx >= 0);

    int number = 0;
    Replace_ParseNumber(rep_value->value(), &number);
    const char *pattern = find_match->value();

    switch (what->value())
    {
    case 0:
        BA_ChangeTH(idx, Thing::F_TYPE, number);
        break;

    case 1:
    {
        std::vector<tex_slot_t> slots;
        LookedAtSlots(LineDefs[idx], FiltersOn(), tex_lowers->value() != 0, tex_uppers->value() != 0,
                      tex_rail->value() != 0, slots);
        // every looked-at slot that matches, tested before any of them is written
        std::vector<tex_slot_t> hits;
        for (const tex_slot_t &slot : slots)
            if (MatchTexPatterns(SlotTexture(slot), pattern, slot.is_middle)) hits.push_back(slot);
        for (const tex_slot_t &slot : hits)
            BA_ChangeSD(slot.side, (uint8_t)slot.field, new_tex);
        break;
    }

    case 2:
    {
        const Sector *S = Sectors[idx];
        bool floor, ceil;
        LookedAtPlanes(S, FiltersOn(), tex_floors->value() != 0, tex_ceils->value() != 0,
                       tex_skies->value() != 0, &floor, &ceil);
        bool floor_hit = floor && MatchTexPatterns(S->FloorTex(), pattern, false);
        bool ceil_hit = ceil && MatchTexPatterns(S->CeilTex(), pattern, false);
        if (floor_hit) BA_ChangeSEC(idx, Sector::F_FLOOR_TEX, new_tex);
        if (ceil_hit) BA_ChangeSEC(idx, Sector::F_CEIL_TEX, new_tex);
        break;
    }

    case 3:
        BA_ChangeLD(idx, LineDef::F_TYPE, number);
        break;

    case 4:
    {
        int mask = SectorTypeMask();
        int old_type = Sectors[idx]->type;
        BA_ChangeSEC(idx, Sector::F_TYPE, (old_type & ~mask) | (number & mask));
        break;
    }

    default:
        break;
    }
}

void UI_FindAndReplace::DoAll(bool replace)
{
    bool sel_filter = FiltersOn() && restrict_to_sel->value();
    if (!find_match->value()[0])
    {
        Beep("No find active!");
        return;
    }
    if (sel_filter && edit.Selected->empty())
    {
        Beep("EMPTY SELECTION!");
        return;
    }
    if (FiltersOn() && !tag_ok)
    {
        Beep("Bad tag match");
        return;
    }
    if (replace && !NewUsable(this))
    {
        Beep("Bad replace");
        return;
    }

    ComputeFlags();
    if (!FiltersOn()) options_mask = options_value = 0;
    SwitchToKind();

    int new_tex = 0;
    if (replace)
    {
        new_tex = NewTexture();
        BA_Begin();
    }

    TakeSelection(previous_sel);
    edit.Selected->clear_all();
    edit.Selected->change_type((obj_kind_e)edit.mode);

    obj_kind_e kind = WhatKind();
    int total = NumObjects(kind);
    int count = 0;
    for (int i = 0; i < total; i++)
    {
        if (!MatchObject(i)) continue;
        if (sel_filter && !previous_sel->get(i)) continue;
        count++;
        if (replace) ApplyReplace(i, new_tex);
        edit.Selected->set(i);
    }

    if (count > 0)
    {
        StatusBar_Printf("found %d objects", count);
        if (replace)
        {
            BA_MessageForSelection("replacement in", edit.Selected, "");
            BA_End();
        }
        ShowSelectionInView();
        edit.error_mode = true;
    }
    else
    {
        Beep("Nothing found");
        if (replace)
        {
            BA_MessageForSelection("replacement in", edit.Selected, "");
            BA_End();
        }
    }

    if (replace)
    {
        cur_obj.num = -1;
        find_but->label("Find");
        rep_value->do_callback();
    }
    Edit_Redraw();
}
