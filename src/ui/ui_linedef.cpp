// The linedef panel. Each flag widget carries the mask of its own bits and changes only those, so
// widgets hidden by the map format or the game's features never touch theirs; a typed type is read as
// a C literal; a texture name goes to the parts of the selected pictures or to the walls chosen by the
// mouse button, Shift and the sector heights.
#include "ui/ui_linedef.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_features.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"
#include "edit/e_checks_tags.h"
#include "edit/e_commands.h"
#include "edit/e_cutpaste.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "game/m_game.h"
#include "ui/ui_browser.h"
#include "ui/ui_fields.h"
#include "ui/ui_pic.h"
#include "ui/ui_sidedef.h"
#include "ui/ui_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>

#include <cstdio>
#include <cstring>

// Shows one linedef and applies what is typed, ticked or picked to the whole selection. SetObj
// stores the line and UpdateField fills the widgets from it; most callbacks read their widget,
// change the selected lines through the BA_ calls and then run UpdateField again, so the field
// ends up showing the stored value and not the typed one. Picks from the browser enter through
// BrowsedItem, a line type by way of the type input's own callback. Texture work passes a mask of
// wall parts around, with the right side in the low four bits and the left side in the high four.
static const Fl_Color GREY_TEXT = fl_rgb_color(160, 160, 160);

// The mask is the widget's user data: ShowFlags reads it to set the tick, and flags_callback
// receives it as its data argument. With that slot taken, the callback finds the panel through
// parent(), so a flag box must be a direct child of the panel.
static Fl_Check_Button *FlagBox(int x, int y, const char *label, int mask, Fl_Callback *cb, void *data)
{
    Fl_Check_Button *b = new Fl_Check_Button(x, y, 110, 20, label);
    b->labelsize(12);
    (void)data;
    b->callback(cb, (void *)(intptr_t)mask); // the box's own bits; the panel is its parent
    return b;
}

UI_LineBox::UI_LineBox(int X, int Y, int W, int H, const char *label) : Fl_Group(X, Y, W, H, label)
{
    box(FL_FLAT_BOX);

    which = new UI_Nombre(X + 12, Y + 6, W - 24, 28, "Linedef");

    type = new UI_DynInput(X + 64, Y + 38, 75, 24, "Type: ");
    Panel_NumberInput(type);
    type->callback(type_callback, this);
    // While a number is being typed, dyntype_callback just refreshes the description; the edit
    // itself is made by type_callback.
    type->dyn_callback = dyntype_callback;
    type->dyn_data = this;

    choose = new Fl_Button(X + (W - 12) / 2 + 1, Y + 38, 80, 24, "Choose");
    choose->callback(button_callback, this);
    gen = new Fl_Button(X + W - 66, Y + 38, 50, 24, "Gen");
    gen->callback(button_callback, this);

    Fl_Box *desc_label = new Fl_Box(FL_NO_BOX, X + 16, Y + 64, 48, 24, "Desc: ");
    desc_label->align(FL_ALIGN_INSIDE | FL_ALIGN_RIGHT);
    desc = new Fl_Output(X + 64, Y + 64, W - 78, 24);

    actkind = new Fl_Choice(X + 64, Y + 64, 57, 24);
    actkind->add("W1|WR|S1|SR|M1|MR|G1|GR|P1|PR|X1|XR|??");
    actkind->value(12);
    actkind->callback(flags_callback, (void *)(intptr_t)0x1E00);
    actkind->deactivate();
    actkind->hide();

    length = new Fl_Input(X + (W - 12) / 2 + 64, Y + 90, 64, 24, "Length: ");
    Panel_NumberInput(length);
    length->callback(length_callback, this);

    tag = new Fl_Input(X + 64, Y + 90, 64, 24, "Tag: ");
    Panel_NumberInput(tag);
    tag->callback(tag_callback, this);

    // The row is shared with the tag and length inputs; UpdateGameInfo shows one set or the other.
    for (int i = 0; i < 5; i++)
    {
        args[i] = new Fl_Input(X + 64 + 47 * i, Y + 90, 42, 24, i == 0 ? "Args: " : nullptr);
        Panel_NumberInput(args[i]);
        args[i]->callback(args_callback, this);
        args[i]->hide();
    }

    Fl_Box *flags_label = new Fl_Box(FL_FLAT_BOX, X + 16, Y + 124, 64, 24, "Flags: ");
    flags_label->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);

    f_automap = new Fl_Choice(X + W - 124, Y + 124, 104, 22, "Vis: ");
    f_automap->add("Normal|Invisible|Mapped|Secret");
    f_automap->value(0);
    // The mask joins the three bits this choice stands for: 0x20, 0x80 and 0x100.
    f_automap->callback(flags_callback, (void *)(intptr_t)0x01A0);

    const int left = X + 34, right = X + W - 126;
    const int row[4] = {Y + 149, Y + 168, Y + 187, Y + 206};
    f_upper = FlagBox(left, row[0], "upper unpeg", 0x0008, flags_callback, this);
    f_lower = FlagBox(left, row[1], "lower unpeg", 0x0010, flags_callback, this);
    // This box and the next share both a place and bit 0x0200, whose meaning depends on the game.
    // "3D MidTex" and "block flyers" share 0x0400 in the same way.
    f_passthru = FlagBox(left, row[2], "pass thru", 0x0200, flags_callback, this);
    f_jumpover = FlagBox(left, row[2], "jump over", 0x0200, flags_callback, this);
    f_trans1 = FlagBox(left, row[3], "", 0x0800, flags_callback, this);
    f_trans1->size(16, 20);
    f_trans2 = FlagBox(X + 50, row[3], "translucency", 0x1000, flags_callback, this);

    f_walk = FlagBox(right, row[0], "impassible", 0x0001, flags_callback, this);
    f_mons = FlagBox(right, row[1], "block mons", 0x0002, flags_callback, this);
    f_sound = FlagBox(right, row[2], "sound block", 0x0040, flags_callback, this);
    f_3dmidtex = FlagBox(right, row[3], "3D MidTex", 0x0400, flags_callback, this);
    f_flyers = FlagBox(right, row[3], "block flyers", 0x0400, flags_callback, this);

    front = new UI_SideBox(X, Y + 233, W, 140, 0);
    back = new UI_SideBox(X, Y + 387, W, 140, 1);

    end();
    UpdateGameInfo();
    UpdateField(-1);
}

void UI_LineBox::SetObj(int index, int new_count)
{
    // Nothing is reloaded for the same line and count, so a change in the line's data has to be
    // shown by calling UpdateField.
    if (index == obj && new_count == count) return;
    obj = index;
    count = new_count;
    which->SetIndex(index);
    which->SetSelected(new_count);
    UpdateField(-1);
    // Picture choices survive a move from one line to another and are dropped when no line is
    // shown.
    if (index < 0) UnselectPics();
    redraw();
}

void UI_LineBox::UpdateTotal()
{
    which->SetTotal(NumLineDefs);
}

void UI_LineBox::UnselectPics()
{
    front->UnselectPics();
    back->UnselectPics();
}

void UI_LineBox::RefreshSides()
{
    front->UpdateField();
    back->UpdateField();
}

// The browser's page of generalized types follows the shown or typed type.
static void TellGenType(int type_num)
{
    // The panel's constructor gets here through UpdateField, when the window or its browser may
    // not exist yet.
    if (main_win && main_win->browser) main_win->browser->UpdateGenType(type_num);
}

void UI_LineBox::ShowTypeText(int type_num)
{
    const char *gen_text = feature_set.gen_types ? GenTypeText(type_num) : nullptr;
    // The output widget copies the text, so the static buffer behind GenTypeText may be
    // overwritten later.
    desc->value(gen_text ? gen_text : M_LineTypeInfo(type_num)->desc);
    TellGenType(type_num);
}

// Reloads the group of widgets that depends on the given field, or the whole panel for -1. The
// index is checked before the linedef is read, so a number that no longer names a line empties the
// widgets.
void UI_LineBox::UpdateField(int field)
{
    const bool valid = is_linedef(obj);
    const LineDef *L = valid ? LineDefs[obj] : nullptr;

    if (field < 0 || field == LineDef::F_START || field == LineDef::F_END)
    {
        if (valid)
        {
            char buf[64];
            snprintf(buf, sizeof(buf), "%1.0f", (float)L->Length());
            length->value(buf);
        }
        else
            length->value("");
        // The end points affect nothing but the length, so a call for one of them is finished
        // here.
        if (field >= 0) return;
    }

    // The tag and the args have consecutive field numbers, so one range test covers them.
    if (field < 0 || (field >= LineDef::F_TAG && field <= LineDef::F_ARG5))
    {
        // Text, tooltip and colour are reset first because the loop below sets each of them just
        // in some cases; what the last line left behind would stay otherwise.
        for (Fl_Input *a : args)
        {
            a->value("");
            a->copy_tooltip(nullptr);
            a->textcolor(FL_BLACK);
        }
        if (valid)
        {
            Panel_ShowInt(tag, L->tag);
            if (Level_format != MAPF_Doom)
            {
                const line_type_c *info = M_LineTypeInfo(L->type);
                for (int i = 0; i < 5; i++)
                {
                    // The first input is the tag itself, so input 1 shows args[0] and input 4
                    // shows args[3]. args_callback relies on the same shift.
                    int value = (i == 0) ? L->tag : L->args[i - 1];
                    // A zero on a line without a type is left blank; a zero on a line with a type
                    // is shown, since it is a real argument.
                    if (!(value == 0 && L->type == 0)) Panel_ShowInt(args[i], value);
                    // An argument the type has a name for gets it as a tooltip; the others are
                    // greyed but can still be edited.
                    if (info->args[i])
                        args[i]->copy_tooltip(info->args[i]);
                    else
                        args[i]->textcolor(GREY_TEXT);
                }
            }
        }
        else
        {
            length->value("");
            tag->value("");
        }
        for (Fl_Input *a : args)
            a->redraw();
    }

    if (field < 0 || field == LineDef::F_RIGHT || field == LineDef::F_LEFT)
    {
        if (valid)
        {
            bool two = L->right >= 0 && L->left >= 0;
            front->SetObj(L->right, SolidMask(L, +1), two);
            back->SetObj(L->left, SolidMask(L, -1), two);
        }
        else
        {
            // -2 stands for no line at all; with a line shown, its own side numbers are passed on,
            // negative ones included.
            front->SetObj(-2, 0, false);
            back->SetObj(-2, 0, false);
        }
    }

    if (field < 0 || field == LineDef::F_TYPE)
    {
        if (valid)
        {
            Panel_ShowInt(type, L->type);
            ShowTypeText(L->type);
        }
        else
        {
            type->value("");
            desc->value("");
            choose->label("Choose");
            TellGenType(0);
        }
    }

    if (field < 0 || field == LineDef::F_FLAGS)
    {
        if (valid)
        {
            actkind->activate();
            ShowFlags(L->flags);
        }
        else
        {
            ShowFlags(0);
            // This must follow ShowFlags(0), which in a Hexen map would set the choice to entry 0,
            // "W1".
            actkind->value(12);
            actkind->deactivate();
        }
    }
}

void UI_LineBox::ShowFlags(int flags)
{
    if (Level_format == MAPF_Hexen) actkind->value(std::min(12, (flags >> 9) & 15));

    // The choice can show one state, so the bits are ranked: a line with both 0x20 and 0x80 shows
    // as Secret.
    if (flags & 0x20)
        f_automap->value(3);
    else if (flags & 0x80)
        f_automap->value(1);
    else if (flags & 0x100)
        f_automap->value(2);
    else
        f_automap->value(0);

    // Hidden boxes are set along with the visible ones, so two that share a bit get the same tick.
    // GatherFlags decides which of them count.
    for (Fl_Check_Button *b : {f_upper, f_lower, f_passthru, f_jumpover, f_trans1, f_trans2, f_walk, f_mons,
                               f_sound, f_3dmidtex, f_flyers})
        b->value((flags & (int)(intptr_t)b->user_data()) ? 1 : 0);
}

// Builds a flag word from the widgets that apply to the current format and features. Bits without
// a widget are missing from it, so it must be merged through a mask, as flags_callback does, and
// not stored as it is.
int UI_LineBox::GatherFlags() const
{
    int flags = 0;
    static const int vis_bits[4] = {0, 0x80, 0x100, 0x20};
    // The & 3 keeps the index inside the table whatever the choice returns.
    flags |= vis_bits[f_automap->value() & 3];
    if (f_upper->value()) flags |= 0x08;
    if (f_lower->value()) flags |= 0x10;
    if (f_walk->value()) flags |= 0x01;
    if (f_mons->value()) flags |= 0x02;
    if (f_sound->value()) flags |= 0x40;

    if (Level_format == MAPF_Hexen)
    {
        if (actkind->value() >= 0 && actkind->value() < 12) flags |= actkind->value() << 9;
        // In a Hexen map bits 9 to 12 hold the activation number, so the boxes that use 0x200 to
        // 0x1000 must not add theirs.
        return flags;
    }
    if (feature_set.pass_through && f_passthru->value()) flags |= 0x200;
    if (feature_set.midtex_3d && f_3dmidtex->value()) flags |= 0x400;
    if (feature_set.strife_flags && Level_format == MAPF_Doom)
    {
        if (f_jumpover->value()) flags |= 0x200;
        if (f_flyers->value()) flags |= 0x400;
        if (f_trans1->value()) flags |= 0x800;
        if (f_trans2->value()) flags |= 0x1000;
    }
    return flags;
}

// Fits the panel to the map format and the game's features by showing one of each set of
// overlapping widgets. It changes visibility and sizes but no values, so it has to run again after
// either of them changes.
void UI_LineBox::UpdateGameInfo()
{
    choose->label("Choose");
    const int X = x(), W = w();
    // UDMF maps keep the Doom format's flag bits, as their reader and writer store them ("passuse"
    // 0x200, "midtex3d" 0x400, no activation kind): only Hexen maps have the activation choice
    const bool doom_flags = (Level_format != MAPF_Hexen);
    if (Level_format == MAPF_Doom)
    {
        tag->show();
        length->show();
        for (Fl_Widget *wid : {f_jumpover, f_flyers, f_trans1, f_trans2})
            if (feature_set.strife_flags)
                wid->show();
            else
                wid->hide();
        if (feature_set.gen_types)
            gen->show();
        else
            gen->hide();
        for (Fl_Input *a : args)
            a->hide();
    }
    else
    {
        tag->hide();
        length->hide();
        gen->hide();
        for (Fl_Input *a : args)
            a->show();
    }
    if (Level_format == MAPF_UDMF)
        for (Fl_Widget *wid : {f_jumpover, f_flyers, f_trans1, f_trans2})
            wid->hide();
    if (doom_flags)
    {
        actkind->hide();
        desc->resize(X + 64, desc->y(), W - 78, desc->h());
        if (feature_set.pass_through)
            f_passthru->show();
        else
            f_passthru->hide();
        if (feature_set.midtex_3d)
            f_3dmidtex->show();
        else
            f_3dmidtex->hide();
    }
    else
    {
        actkind->show();
        // The start moves right by 65 and the width shrinks by 65, so the right edge stays at X +
        // W - 14 in both layouts.
        desc->resize(X + 64 + 65, desc->y(), W - 143, desc->h());
        f_passthru->hide();
        f_3dmidtex->hide();
    }
    redraw();
}

// ---- Callbacks -----------------------------------------------------------------------------------

void UI_LineBox::type_callback(Fl_Widget *, void *data)
{
    UI_LineBox *box = (UI_LineBox *)data;
    // Read into 64 bits so that a number too large for an int still reaches the range test as it
    // was typed.
    int64_t value = Field_ParseWhole(box->type->value(), 0);
    if (edit.Selected && edit.Selected->notempty())
    {
        // a number the format cannot store would be cut short by the saver
        if (!Field_Fits(OBJ_LINEDEFS, LineDef::F_TYPE, value))
            Beep("line type out of range");
        else
            Panel_EditSelection("edited type of",
                                [&](int line) { BA_ChangeLD(line, LineDef::F_TYPE, (int)value); });
    }
    // Puts the line's stored type back into the input, which also replaces a number that was
    // refused.
    box->UpdateField(LineDef::F_TYPE);
}

void UI_LineBox::dyntype_callback(Fl_Widget *, void *data)
{
    UI_LineBox *box = (UI_LineBox *)data;
    if (box->obj < 0) return;
    int64_t value = Field_ParseWhole(box->type->value(), 0);
    // Nothing is edited here, so an oversized number is just brought into the range of an int for
    // the description.
    box->ShowTypeText(Field_Clamp(value, INT32_MIN, INT32_MAX));
}

void UI_LineBox::button_callback(Fl_Widget *w, void *data)
{
    UI_LineBox *box = (UI_LineBox *)data;
    if (!main_win) return;
    main_win->BrowserMode(w == box->gen ? 'G' : 'L');
}

void UI_LineBox::tag_callback(Fl_Widget *, void *data)
{
    UI_LineBox *box = (UI_LineBox *)data;
    int value = Field_LimitToFormat(OBJ_LINEDEFS, LineDef::F_TAG, Field_ParseWhole(box->tag->value()));
    if (edit.Selected && edit.Selected->notempty()) Tags_ApplyToSelection(value);
    // The tag is also the first argument, and this call refreshes both inputs.
    box->UpdateField(LineDef::F_TAG);
}

void UI_LineBox::length_callback(Fl_Widget *, void *data)
{
    UI_LineBox *box = (UI_LineBox *)data;
    int value = Field_ReadClamped(box->length->value(), -32768, 32768);
    if (edit.Selected && edit.Selected->notempty()) LD_SetLength(value);
    // F_START selects the group that reloads the length, so the input shows what the line really
    // measures after the edit.
    box->UpdateField(LineDef::F_START);
}

void UI_LineBox::args_callback(Fl_Widget *w, void *data)
{
    UI_LineBox *box = (UI_LineBox *)data;
    int i = 0;
    // Finds which of the five inputs called. The search stops at 4, so the last one is taken
    // without being compared.
    while (i < 4 && box->args[i] != w)
        i++;
    int value = Field_ReadClamped(((Fl_Input *)w)->value(), 0, 255);
    Panel_EditSelection("edited args of",
                        [&](int line) { BA_ChangeLD(line, (uint8_t)(LineDef::F_TAG + i), value); });
    box->UpdateField(LineDef::F_TAG + i);
}

void UI_LineBox::flags_callback(Fl_Widget *w, void *data)
{
    UI_LineBox *box = (UI_LineBox *)w->parent();
    int mask = (int)(intptr_t)data;
    int gathered = box->GatherFlags();
    Panel_EditSelection("edited flags of",
                        [&](int line)
                        {
                            // Lines of the selection may differ in their other flags, and these
                            // survive: 0x0005 with "upper unpeg" (mask 0x0008) ticked becomes
                            // 0x000D, and unticking gives 0x0005 again.
                            int flags = (LineDefs[line]->flags & ~mask) | (gathered & mask);
                            BA_ChangeLD(line, LineDef::F_FLAGS, flags);
                        });
}

// ---- Textures ------------------------------------------------------------------------------------

int SolidMask(const LineDef *L, int side)
{
    SYS_ASSERT(L);
    const bool has_right = is_sidedef(L->right), has_left = is_sidedef(L->left);
    // With one side missing there is a single solid wall, reported as 0x02 whichever side is asked
    // for.
    if (!has_left) return has_right ? 0x02 : 0;
    if (!has_right) return 0x02;

    // F is the side asked for, the right one for a positive value, and B the one behind it.
    // Swapping them is what makes the two side boxes get different answers.
    const SideDef *SF = SideDefs[side > 0 ? L->right : L->left];
    const SideDef *SB = SideDefs[side > 0 ? L->left : L->right];
    if (!is_sector(SF->sector) || !is_sector(SB->sector)) return 0;
    const Sector *F = Sectors[SF->sector];
    const Sector *B = Sectors[SB->sector];

    int mask = 0;
    // A floor of 0 facing one of 24 exposes a step, so the lower wall is needed on the side with
    // the lower floor. These bits are not the part bits of ApplyToLine, where 0x02 is the lower
    // wall of a two-sided line.
    if (F->floor_h < B->floor_h) mask |= 0x01;
    // Where both ceilings are sky the upper wall is not asked for, even if their heights differ.
    if (F->ceil_h > B->ceil_h && !(M_IsSkyFlat(F->CeilTex()) && M_IsSkyFlat(B->CeilTex()))) mask |= 0x04;
    return mask;
}

const char *GenTypeText(int type_num)
{
    static char buffer[256];
    for (int i = 0; i < gen_line_count; i++)
    {
        const gen_line_c &G = gen_line_table[i];
        if (type_num < G.base || type_num >= G.base + G.length) continue;
        // The low three bits of the number index the first field's keywords and can reach 7, so
        // fewer than 8 keywords would be read past the end.
        if (G.num_fields < 1 || G.fields[0].num_keywords <= 7) return nullptr;
        snprintf(buffer, sizeof(buffer), "%s GENTYPE: %s", G.fields[0].keywords[type_num & 7].c_str(),
                 G.name.c_str());
        // The text lies in one static buffer, so it must be used or copied before the next call.
        return buffer;
    }
    return nullptr;
}

// The sector a side faces, null when the side or its sector reference is not valid.
static const Sector *SideSector(int sd)
{
    if (!is_sidedef(sd) || !is_sector(SideDefs[sd]->sector)) return nullptr;
    return Sectors[SideDefs[sd]->sector];
}

// Named parts come first; without them the mouse button decides. The middle button paints both
// middle walls, the right button an upper wall, and otherwise a lower wall is painted. A one-sided
// line takes the texture on its middle wall, except that the middle button leaves it alone.
static void ApplyToLine(int line, int tex, int e_state, int parts)
{
    const LineDef *L = LineDefs[line];
    const bool has_right = is_sidedef(L->right), has_left = is_sidedef(L->left);

    if (parts)
    {
        // A line with just a right side reads the bits differently: 0x02 is its middle wall, since
        // it has no lower one.
        if (has_right && !has_left)
        {
            if (parts & 0x02) BA_ChangeSD(L->right, SideDef::F_MID_TEX, tex);
            if (parts & 0x04) BA_ChangeSD(L->right, SideDef::F_UPPER_TEX, tex);
            return;
        }
        if (has_right)
        {
            if (parts & 0x02) BA_ChangeSD(L->right, SideDef::F_LOWER_TEX, tex);
            if (parts & 0x04) BA_ChangeSD(L->right, SideDef::F_UPPER_TEX, tex);
            if (parts & 0x08) BA_ChangeSD(L->right, SideDef::F_MID_TEX, tex);
        }
        if (has_left)
        {
            if (parts & 0x20) BA_ChangeSD(L->left, SideDef::F_LOWER_TEX, tex);
            if (parts & 0x40) BA_ChangeSD(L->left, SideDef::F_UPPER_TEX, tex);
            if (parts & 0x80) BA_ChangeSD(L->left, SideDef::F_MID_TEX, tex);
        }
        return;
    }

    if (e_state & FL_BUTTON2)
    {
        if (!(has_right && has_left)) return;
        // Both middle walls are tested before they are painted, because afterwards neither would
        // be empty. The lower unpeg flag is therefore added when a middle texture first appears
        // and left alone when one is replaced.
        if (!(L->flags & 0x10) && M_TexIsDash(SideDefs[L->right]->MidTex()) &&
            M_TexIsDash(SideDefs[L->left]->MidTex()))
            BA_ChangeLD(line, LineDef::F_FLAGS, L->flags | 0x10);
        BA_ChangeSD(L->right, SideDef::F_MID_TEX, tex);
        BA_ChangeSD(L->left, SideDef::F_MID_TEX, tex);
        return;
    }

    if (has_right != has_left)
    {
        BA_ChangeSD(has_right ? L->right : L->left, SideDef::F_MID_TEX, tex);
        return;
    }
    // The side flags are equal here, so the line has either both sides or none.
    if (!has_right) return;

    const Sector *front = SideSector(L->right);
    const Sector *back = SideSector(L->left);
    const bool shift = (e_state & FL_SHIFT) != 0;

    if (e_state & FL_BUTTON3)
    {
        // The upper wall shows from the side with the higher ceiling: 128 in front and 192 behind
        // choose the left side. Shift takes the other one, and a missing sector leaves the right
        // side as the starting choice.
        bool use_left = front && back && back->ceil_h > front->ceil_h;
        if (shift) use_left = !use_left;
        BA_ChangeSD(use_left ? L->left : L->right, SideDef::F_UPPER_TEX, tex);
        return;
    }

    // The lower wall shows from the side with the lower floor, so 24 in front and 0 behind choose
    // the left side.
    bool use_left = front && back && back->floor_h < front->floor_h;
    if (shift) use_left = !use_left;
    int sd = use_left ? L->left : L->right;
    // Upper and lower walls that matched go on matching. The test must come before the lower
    // texture changes, or the two would already differ.
    if (SideDefs[sd]->upper_tex == SideDefs[sd]->lower_tex) BA_ChangeSD(sd, SideDef::F_UPPER_TEX, tex);
    BA_ChangeSD(sd, SideDef::F_LOWER_TEX, tex);
}

void UI_LineBox::ApplyTexture(const char *name, int event_state, int parts)
{
    // The name is turned into its string number once, and that number is what the sides store.
    int tex = BA_InternString(name);
    if (edit.Selected && edit.Selected->notempty())
    {
        BA_Begin();
        BA_MessageForSelection("edited texture on", edit.Selected, "");
        for (sel_iter_c it(edit.Selected); !it.done(); it.next())
        {
            int p = parts;
            if (!p)
            {
                int ext = edit.Selected->get_ext(*it);
                // Parts chosen on the panel win over those stored with the selection. A stored
                // value of 0, 1 or 255 names no particular wall and leaves the decision to the
                // mouse button.
                p = (ext > 1 && ext != 255) ? ext : 0;
            }
            ApplyToLine(*it, tex, event_state, p);
        }
        BA_End();
    }
    UpdateField(-1);
    RefreshSides();
    redraw();
}

void UI_LineBox::PasteTexture(int parts, int tex)
{
    if (!edit.Selected || edit.Selected->empty()) return;

    BA_Begin();
    BA_Message("pasted %s", BA_GetString(tex));
    for (sel_iter_c it(edit.Selected); !it.done(); it.next())
    {
        const LineDef *L = LineDefs[*it];
        const bool two = is_sidedef(L->right) && is_sidedef(L->left);
        for (int side = 0; side < 2; side++)
        {
            int sd = side == 0 ? L->right : L->left;
            // Takes four bits per side: parts of 0x42 give 2, the lower wall, on the right and 4,
            // the upper wall, on the left.
            int p = (parts >> (4 * side)) & 0x0F;
            if (!is_sidedef(sd) || !p) continue;
            if (two)
            {
                if (p & 0x02) BA_ChangeSD(sd, SideDef::F_LOWER_TEX, tex);
                if (p & 0x04) BA_ChangeSD(sd, SideDef::F_UPPER_TEX, tex);
                if (p & 0x08) BA_ChangeSD(sd, SideDef::F_MID_TEX, tex);
            }
            else if (p & 0x02)
                BA_ChangeSD(sd, SideDef::F_MID_TEX, tex);
        }
    }
    BA_End();
    UpdateField(-1);
    RefreshSides();
    redraw();
}

void UI_LineBox::CB_Copy(int parts)
{
    std::string name;
    for (int side = 0; side < 2; side++)
    {
        UI_SideBox *sb = side == 0 ? front : back;
        int p = (parts >> (4 * side)) & 0x0F;
        // The slots go with the bits in the same order: lower, upper, and r_tex for the middle
        // wall bit 0x08.
        const Fl_Input *slots[3] = {sb->l_tex, sb->u_tex, sb->r_tex};
        const int bits[3] = {0x02, 0x04, 0x08};
        for (int k = 0; k < 3; k++)
        {
            if (!(p & bits[k])) continue;
            // an input the user emptied stands for no texture
            std::string text = W_CanonTexName(slots[k]->value());
            if (name.empty())
                name = text;
            else if (y_stricmp(name.c_str(), text.c_str()) != 0)
            {
                // Names are compared without regard to case. At the first different one the copy
                // is given up, and the clipboard keeps what it had.
                Beep("multiple textures");
                return;
            }
        }
    }
    if (name.empty()) return;
    CopyBoard_SetTex(name.c_str());
    StatusBar_Printf("copied %s", name.c_str());
}

// Returns false when no line is shown or no picture is chosen or under the pointer, so the caller
// can tell that nothing was done here. Once there are parts it returns true, even for a letter the
// switch does not know.
bool UI_LineBox::ClipboardOp(char op)
{
    if (obj < 0) return false;
    int parts = front->SelectedParts() | (back->SelectedParts() << 4);
    // Pictures under the pointer count only when none is selected.
    if (!parts) parts = front->HoveredParts() | (back->HoveredParts() << 4);
    if (!parts) return false;

    switch (op)
    {
    case 'c':
        CB_Copy(parts);
        break;
    case 'v':
        PasteTexture(parts, CopyBoard_GetTex());
        break;
    case 'x':
        PasteTexture(parts, BA_InternString(default_mid_tex.c_str()));
        break;
    case 'd':
        PasteTexture(parts, BA_InternString("-"));
        break;
    default:
        break;
    }
    return true;
}

void UI_LineBox::BrowsedItem(char kind, int number, const char *name, int event_state)
{
    // Flats are accepted as wall textures too. Only selected pictures count here, not hovered
    // ones, and with none selected ApplyTexture falls back on the selection's parts or the mouse
    // button.
    if (kind == 'T' || kind == 'F')
    {
        int parts = front->SelectedParts() | (back->SelectedParts() << 4);
        ApplyTexture(name, event_state, parts);
    }
    else if (kind == 'L')
    {
        if (obj >= 0) PickLineType(number);
    }
}

// Putting the number into the input and running its callback gives a pick the same range test,
// edit and refresh as a typed number. A type from the generalized page arrives here as well when
// it is delivered as an 'L' pick.
void UI_LineBox::PickLineType(int type_num)
{
    Panel_ShowInt(type, type_num);
    type->do_callback();
}
