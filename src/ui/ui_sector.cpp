// The sector panel. A typed basic type keeps the generalized bits, a larger number replaces the low 16
// bits; heights and headroom are summed in a wide type and limited to what the lumps store; the height
// buttons run the editor's own height commands, which also act on the highlighted sector.
#include "ui/ui_sector.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_config.h"
#include "document/m_features.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"
#include "edit/e_checks_tags.h"
#include "edit/e_commands.h"
#include "edit/e_cutpaste.h"
#include "edit/e_main.h"
#include "edit/e_sector_ops.h"
#include "game/m_game.h"
#include "ui/ui_fields.h"
#include "ui/ui_pic.h"
#include "ui/ui_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>

#include <cstdio>

// These numbers become the button labels, and headroom_callback reads the value back from the
// label.
static const int headroom_presets[6] = {0, 64, 96, 128, 192, 256};

UI_SectorBox::UI_SectorBox(int X, int Y, int W, int H, const char *label) : Fl_Group(X, Y, W, H, label)
{
    box(FL_FLAT_BOX);
    const int M = 6 + (W - 12) / 2;

    which = new UI_Nombre(X + 12, Y + 6, W - 24, 28, "Sector");

    type = new UI_DynInput(X + 76, Y + 38, 70, 24, "Type: ");
    Panel_NumberInput(type);
    type->callback(type_callback, this);
    // The two callbacks differ in effect: type_callback edits the selected sectors, while
    // dyntype_callback only refreshes the description.
    type->dyn_callback = dyntype_callback;
    type->dyn_data = this;

    desc = new Fl_Output(X + 76, Y + 66, W - 90, 24, "Desc: ");
    choose = new Fl_Button(X + M, Y + 38, 80, 24, "Choose");
    choose->callback(button_callback, this);

    light = new Fl_Input(X + 76, Y + 130, 64, 24, "Light: ");
    Panel_NumberInput(light);
    light->callback(light_callback, this);
    tag = new Fl_Input(X + 76, Y + 102, 64, 24, "Tag: ");
    Panel_NumberInput(tag);
    tag->callback(tag_callback, this);
    fresh_tag = new Fl_Button(X + 160, Y + 103, 64, 22, "fresh");
    fresh_tag->callback(button_callback, this);

    lt_down = Panel_BoldButton(X + 160, Y + 131, "-", button_callback, this);
    lt_up = Panel_BoldButton(X + 200, Y + 131, "+", button_callback, this);

    ceil_h = new Fl_Input(X + 76, Y + 211, 64, 24);
    floor_h = new Fl_Input(X + 76, Y + 245, 64, 24);
    for (Fl_Input *in : {ceil_h, floor_h})
    {
        Panel_NumberInput(in);
        in->callback(height_callback, this);
    }
    ce_down = Panel_BoldButton(X + 34, Y + 212, "-", button_callback, this);
    ce_up = Panel_BoldButton(X + 151, Y + 212, "+", button_callback, this);
    fl_down = Panel_BoldButton(X + 34, Y + 246, "-", button_callback, this);
    fl_up = Panel_BoldButton(X + 151, Y + 246, "+", button_callback, this);

    c_tex = new UI_DynInput(X + 76, Y + 179, 108, 24, "Ceiling: ");
    c_pic = new UI_Pic(X + W - 88, Y + 172, 64, 64, "Ceil");
    f_tex = new UI_DynInput(X + 76, Y + 277, 108, 24, "Floor:   ");
    f_pic = new UI_Pic(X + W - 88, Y + 248, 64, 64, "Floor");
    for (UI_DynInput *in : {c_tex, f_tex})
    {
        // The callback runs when the input loses the focus or Enter is pressed, not on each key,
        // so a half-typed name is not written to the level.
        in->when(FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);
        in->callback(tex_callback, this);
        in->dyn_callback = dyntex_callback;
        in->dyn_data = this;
    }
    // Pictures and inputs share one callback, which tells them apart by the widget pointer.
    c_pic->callback(tex_callback, this);
    f_pic->callback(tex_callback, this);

    headroom = new Fl_Input(X + 106, Y + 329, 56, 24, "Headroom: ");
    Panel_NumberInput(headroom);
    headroom->callback(headroom_callback, this);
    // The first two presets sit beside the headroom input, the other four in a row below it.
    const int hx[6] = {176, 236, 56, 116, 176, 236}, hy[6] = {330, 330, 358, 358, 358, 358};
    for (int i = 0; i < 6; i++)
    {
        char buf[16];
        snprintf(buf, sizeof(buf), "%d", headroom_presets[i]);
        hd_buttons[i] = new Fl_Button(X + hx[i], Y + hy[i], 45, 22);
        // The label is copied because buf ends with each pass of the loop, and label() would keep
        // only the pointer.
        hd_buttons[i]->copy_label(buf);
        hd_buttons[i]->callback(headroom_callback, this);
    }

    bm_title = new Fl_Box(FL_NO_BOX, X + 16, Y + 403, 100, 24, "Boom flags:");
    bm_title->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    bm_damage = new Fl_Choice(X + W - 101, Y + 431, 80, 24, "Damage: ");
    // The order is part of the data: the index 0 to 3 is stored directly as the two damage bits of
    // the type.
    bm_damage->add("NONE|5 hp|10 hp|20 hp");
    bm_damage->value(0);
    bm_damage->callback(flags_callback, this);
    bm_secret = new Fl_Check_Button(X + 34, Y + 431, 94, 20, "Secret");
    bm_friction = new Fl_Check_Button(X + 34, Y + 451, 94, 20, "Friction");
    bm_wind = new Fl_Check_Button(X + 34, Y + 471, 94, 20, "Wind");
    for (Fl_Check_Button *b : {bm_secret, bm_friction, bm_wind})
    {
        b->labelsize(12);
        b->callback(flags_callback, this);
    }
    end();
    // Must come after all widgets exist, since it fills or clears nearly every one of them.
    UpdateGameInfo();
}

// Gives the bits that hold the plain type number: the low 5 or the low 8 when the bits above carry
// flags, or else all 16.
int UI_SectorBox::BasicMask()
{
    switch (feature_set.gen_sectors)
    {
    case 1:
        return 0x1F;
    case 2:
        return 0xFF;
    default:
        return 0xFFFF;
    }
}

void UI_SectorBox::SetObj(int index, int new_count)
{
    // Only a change of index or count gets through. After an edit to the same sector the inputs
    // must be refreshed through UpdateField.
    if (index == obj && new_count == count) return;
    obj = index;
    count = new_count;
    which->SetIndex(index);
    which->SetSelected(new_count);
    UpdateField(-1);
    // With no sector shown, a picture left selected would still count as the target of a browser
    // pick or clipboard command.
    if (index < 0) UnselectPics();
    redraw();
}

void UI_SectorBox::UpdateTotal()
{
    which->SetTotal(NumSectors);
}

void UI_SectorBox::UnselectPics()
{
    for (UI_Pic *pic : {f_pic, c_pic})
    {
        pic->Unhighlight();
        pic->Selected(false);
    }
}

void UI_SectorBox::UpdateGameInfo()
{
    Fl_Widget *flag_widgets[5] = {bm_title, bm_damage, bm_secret, bm_friction, bm_wind};
    if (feature_set.gen_sectors == 0)
    {
        for (Fl_Widget *w : flag_widgets)
            w->hide();
    }
    else
    {
        bm_title->label(feature_set.gen_sectors == 2 ? "ZDoom flags:" : "Boom flags:");
        for (Fl_Widget *w : flag_widgets)
            w->show();
    }
    // The split between plain type and flags depends on the game's features, so the shown type has
    // to be worked out again.
    UpdateField(-1);
    redraw();
}

// A negative field refreshes everything. Some fields share a block, so asking for the floor height
// also renews the ceiling height and the headroom.
void UI_SectorBox::UpdateField(int field)
{
    // An index of -1, or one past the end after a deletion, clears the inputs instead of reading a
    // sector.
    const bool valid = is_sector(obj);
    const Sector *S = valid ? Sectors[obj] : nullptr;

    if (field < 0 || field == Sector::F_FLOOR_H || field == Sector::F_CEIL_H)
    {
        if (valid)
        {
            Panel_ShowInt(floor_h, S->floor_h);
            Panel_ShowInt(ceil_h, S->ceil_h);
            // Subtracted in 64 bits, as two extreme heights could exceed an int before the clamp.
            Panel_ShowInt(headroom, Field_Clamp((int64_t)S->ceil_h - S->floor_h, INT32_MIN, INT32_MAX));
        }
        else
        {
            floor_h->value("");
            ceil_h->value("");
            headroom->value("");
        }
        if (field >= 0) return;
    }

    if (field < 0 || field == Sector::F_FLOOR_TEX || field == Sector::F_CEIL_TEX)
    {
        if (valid)
        {
            f_tex->value(S->FloorTex());
            c_tex->value(S->CeilTex());
            f_pic->GetFlat(S->FloorTex());
            c_pic->GetFlat(S->CeilTex());
            // HoveredParts also reads allow_hl, so clearing it when there is no sector keeps the
            // pictures from being clipboard targets.
            f_pic->allow_hl = c_pic->allow_hl = true;
        }
        else
        {
            f_tex->value("");
            c_tex->value("");
            f_pic->Clear();
            c_pic->Clear();
            f_pic->allow_hl = c_pic->allow_hl = false;
        }
    }

    if (field < 0 || field == Sector::F_TYPE)
    {
        // Reset first, so an invalid sector or a game without generalized sectors leaves no old
        // flags behind.
        bm_damage->value(0);
        bm_secret->value(0);
        bm_friction->value(0);
        bm_wind->value(0);
        if (valid)
        {
            const int mask = BasicMask();
            int t = S->type;
            Panel_ShowInt(type, t & mask);
            desc->value(M_SectorTypeInfo(t & mask)->desc);
            if (feature_set.gen_sectors)
            {
                // The ZDoom flags sit three bits higher, and the shift lets both layouts share the
                // lines below. Boom type 0xE9 reads as basic type 9, damage index 3 and secret; in
                // ZDoom the same sector is 0x709.
                if (feature_set.gen_sectors == 2) t >>= 3;
                bm_damage->value((t >> 5) & 3);
                bm_secret->value((t >> 7) & 1);
                bm_friction->value((t >> 8) & 1);
                bm_wind->value((t >> 9) & 1);
            }
        }
        else
        {
            type->value("");
            desc->value("");
        }
    }

    if (field < 0 || field == Sector::F_LIGHT || field == Sector::F_TAG)
    {
        if (valid)
        {
            Panel_ShowInt(light, S->light);
            Panel_ShowInt(tag, S->tag);
        }
        else
        {
            light->value("");
            tag->value("");
        }
    }
}

// Only the bits in mask change, and each sector keeps its own others. With mask 0x1F and value 5,
// a sector of type 0x89 becomes 0x85.
void UI_SectorBox::ChangeTypeBits(int mask, int value)
{
    Panel_EditSelection(
        "edited type of",
        [&](int sec) { BA_ChangeSEC(sec, Sector::F_TYPE, (Sectors[sec]->type & ~mask) | (value & mask)); });
    UpdateField(Sector::F_TYPE);
}

void UI_SectorBox::PickType(int type_num)
{
    Panel_ShowInt(type, type_num);
    // A picked type goes in under the basic mask, so damage, secret and the other flags survive
    // the pick.
    ChangeTypeBits(BasicMask(), type_num);
}

void UI_SectorBox::FreshTag()
{
    int lowest = 0, highest = 0;
    Tags_UsedRange(&lowest, &highest);
    // Widened before the addition, so the largest int cannot overflow.
    int64_t fresh = (int64_t)highest + 1;
    // The values 666 to 669 are stepped over here: a highest tag of 665 gives 670.
    if (fresh == 666) fresh = 670;
    if (fresh > 32767)
    {
        Beep("Out of tag numbers");
        return;
    }
    if (edit.Selected && edit.Selected->notempty()) Tags_ApplyToSelection((int)fresh);
}

// In parts, 0x02 stands for the floor and 0x04 for the ceiling, as in all the flat methods of this
// panel.
void UI_SectorBox::SetFlat(const char *name, int parts)
{
    // The name is turned into a string number once, and that number is written to every sector.
    int tex = BA_InternString(name);
    Panel_EditSelection("edited texture on",
                        [&](int sec)
                        {
                            // A value of 1 marks a sector selected as a whole, which takes all the
                            // requested parts. Otherwise it holds the selected planes: with ext
                            // 0x02 and parts 0x06 only the floor changes.
                            int ext = edit.Selected->get_ext(sec);
                            int p = (ext == 1) ? parts : (parts & ext);
                            if (p & 0x02) BA_ChangeSEC(sec, Sector::F_FLOOR_TEX, tex);
                            if (p & 0x04) BA_ChangeSEC(sec, Sector::F_CEIL_TEX, tex);
                        });
    UpdateField(-1);
}

void UI_SectorBox::ShowAndSetFlat(const char *name, int parts)
{
    if (parts & 0x02) f_tex->value(name);
    if (parts & 0x04) c_tex->value(name);
    // SetFlat ends by reloading the inputs from the shown sector, so the names set above last only
    // if the edit reached that sector.
    SetFlat(name, parts);
}

int UI_SectorBox::SelectedParts() const
{
    // These are the pictures clicked on by the user. ClipboardOp and BrowsedItem prefer them to
    // any fallback.
    return (f_pic->selected ? 0x02 : 0) | (c_pic->selected ? 0x04 : 0);
}

int UI_SectorBox::HoveredParts() const
{
    return ((f_pic->allow_hl && f_pic->highlighted) ? 0x02 : 0) |
           ((c_pic->allow_hl && c_pic->highlighted) ? 0x04 : 0);
}

void UI_SectorBox::CB_Copy(int parts)
{
    // The copy board takes one flat name, so a request for floor and ceiling together is refused,
    // even if both have the same flat.
    if ((parts & 0x06) == 0x06)
    {
        Beep("multiple textures");
        return;
    }
    // an emptied input stands for no flat
    std::string name = W_CanonTexName((parts & 0x04) ? c_tex->value() : f_tex->value());
    CopyBoard_SetFlat(name.c_str());
    StatusBar_Printf("copied %s", name.c_str());
}

void UI_SectorBox::PasteFlat(int parts, int tex)
{
    // Checked before BA_Begin, so an empty selection opens no undo group.
    if (!edit.Selected || edit.Selected->empty()) return;
    BA_Begin();
    BA_Message("pasted %s", BA_GetString(tex));
    for (sel_iter_c it(edit.Selected); !it.done(); it.next())
    {
        // Unlike SetFlat, this does not look at which planes were selected in each sector: parts
        // applies to the whole selection.
        if (parts & 0x02) BA_ChangeSEC(*it, Sector::F_FLOOR_TEX, tex);
        if (parts & 0x04) BA_ChangeSEC(*it, Sector::F_CEIL_TEX, tex);
    }
    BA_End();
    UpdateField(-1);
}

// Puts the default flats in place of the removed ones, in one undo group. The copy board is not
// filled here, so the old names are not kept for pasting.
void UI_SectorBox::CutFlat(int parts)
{
    if (!edit.Selected || edit.Selected->empty()) return;
    int floor_tex = BA_InternString(default_floor_tex.c_str());
    int ceil_tex = BA_InternString(default_ceil_tex.c_str());
    BA_Begin();
    BA_MessageForSelection("cut texture on", edit.Selected, "");
    for (sel_iter_c it(edit.Selected); !it.done(); it.next())
    {
        if (parts & 0x02) BA_ChangeSEC(*it, Sector::F_FLOOR_TEX, floor_tex);
        if (parts & 0x04) BA_ChangeSEC(*it, Sector::F_CEIL_TEX, ceil_tex);
    }
    BA_End();
    UpdateField(-1);
}

bool UI_SectorBox::ClipboardOp(char op)
{
    // False tells the caller that the panel did not take the command: no sector is shown, or no
    // picture is selected or under the pointer.
    if (obj < 0) return false;
    int parts = SelectedParts();
    // Hovering counts only when nothing is selected, so moving the mouse cannot redirect a command
    // from a selected picture.
    if (!parts) parts = HoveredParts();
    if (!parts) return false;

    switch (op)
    {
    case 'c':
        CB_Copy(parts);
        break;
    case 'v':
        PasteFlat(parts, CopyBoard_GetFlat());
        break;
    case 'x':
        CutFlat(parts);
        break;
    case 'd':
        // This is a paste with the game's sky flat in place of the copied one.
        PasteFlat(parts, BA_InternString(game_misc.sky_flat));
        break;
    default:
        break;
    }
    return true;
}

void UI_SectorBox::BrowsedItem(char kind, int number, const char *name, int event_state)
{
    if (obj < 0) return;
    // Wall textures are taken as well as flats, and the name is used as it comes.
    if (kind == 'F' || kind == 'T')
    {
        // Selected pictures decide first. Without any, the 3D view sets both planes; in 2D the
        // ceiling is chosen by render mode 2 or a held right button, and the floor otherwise.
        int parts = SelectedParts();
        if (!parts)
        {
            if (edit.render3d)
                parts = 0x06;
            else if (edit.sector_render_mode == 2 || (event_state & FL_BUTTON3))
                parts = 0x04;
            else
                parts = 0x02;
        }
        ShowAndSetFlat(name, parts);
    }
    else if (kind == 'S')
        PickType(number);
}

// ---- Callbacks -----------------------------------------------------------------------------------

void UI_SectorBox::type_callback(Fl_Widget *, void *data)
{
    UI_SectorBox *box = (UI_SectorBox *)data;
    // The text is parsed as a whole number and limited to what the map format stores before the
    // mask is chosen, so the comparisons below see the final value.
    int value = Field_LimitToFormat(OBJ_SECTORS, Sector::F_TYPE, Field_ParseWhole(box->type->value()));
    int mask;
    switch (feature_set.gen_sectors)
    {
    case 2:
        // A number that fits the basic range replaces only that range: 20 leaves the flags alone.
        // A larger one, such as 300, is taken as a complete type and replaces the flags too.
        mask = value > 255 ? 0xFFFF : 0xFF;
        break;
    case 1:
        mask = value > 31 ? 0xFFFF : 0x1F;
        break;
    default:
        mask = 0xFFFF;
        break;
    }
    box->ChangeTypeBits(mask, value);
}

void UI_SectorBox::dyntype_callback(Fl_Widget *, void *data)
{
    UI_SectorBox *box = (UI_SectorBox *)data;
    if (box->obj < 0) return;
    // Masked like the stored type, so a number with flag bits shows the description of its basic
    // part. Nothing is written to the level here.
    int value = Field_ReadClamped(box->type->value(), INT32_MIN, INT32_MAX);
    if (feature_set.gen_sectors == 1)
        value &= 31;
    else if (feature_set.gen_sectors == 2)
        value &= 255;
    box->desc->value(M_SectorTypeInfo(value)->desc);
}

void UI_SectorBox::flags_callback(Fl_Widget *w, void *data)
{
    UI_SectorBox *box = (UI_SectorBox *)data;
    // Masks below are written for the Boom layout and moved up by three for ZDoom. Damage index 2
    // gives 0x40 under mask 0x60, or 0x200 under 0x300 once shifted.
    const int shift = feature_set.gen_sectors == 2 ? 3 : 0;
    int mask, value;
    if (w == box->bm_damage)
    {
        mask = 0x60;
        value = box->bm_damage->value() << 5;
    }
    else
    {
        // Only the clicked flag is in the mask, so selected sectors that differ in other flags
        // keep their differences.
        mask = (w == box->bm_secret) ? 0x80 : (w == box->bm_friction) ? 0x100 : 0x200;
        value = ((Fl_Check_Button *)w)->value() ? mask : 0;
    }
    box->ChangeTypeBits(mask << shift, value << shift);
}

void UI_SectorBox::button_callback(Fl_Widget *w, void *data)
{
    UI_SectorBox *box = (UI_SectorBox *)data;
    if (w == box->choose)
    {
        if (main_win) main_win->BrowserMode('S');
        return;
    }
    if (w == box->fresh_tag)
    {
        box->FreshTag();
        return;
    }
    if (w == box->lt_down || w == box->lt_up)
    {
        // The step size comes from Panel_Step, and the sign from which of the two buttons was
        // pressed.
        int step = Panel_Step(light_bump_small, light_bump_medium, light_bump_large);
        SEC_AdjustLight(w == box->lt_down ? -step : step);
        return;
    }
    // Only the four height buttons are left at this point. Ceiling and floor share the floor step
    // settings.
    int step = Panel_Step(floor_bump_small, floor_bump_medium, floor_bump_large);
    if (w == box->ce_down || w == box->fl_down) step = -step;
    char buf[32];
    // The command takes its parameters as text, so the signed step is printed first.
    snprintf(buf, sizeof(buf), "%d", step);
    ExecuteCommandByName((w == box->ce_down || w == box->ce_up) ? "SEC_Ceil" : "SEC_Floor", buf, "", "", "");
}

void UI_SectorBox::tag_callback(Fl_Widget *, void *data)
{
    UI_SectorBox *box = (UI_SectorBox *)data;
    int value = Field_ReadClamped(box->tag->value(), -32767, 32767);
    if (edit.Selected && edit.Selected->notempty()) Tags_ApplyToSelection(value);
    // Reads the tag back from the sector, so text that was out of range or not applied does not
    // stay in the input.
    box->UpdateField(Sector::F_TAG);
}

void UI_SectorBox::light_callback(Fl_Widget *, void *data)
{
    UI_SectorBox *box = (UI_SectorBox *)data;
    // Light levels are limited to 0 to 255: typing 300 stores 255.
    int value = Field_ReadClamped(box->light->value(), 0, 255);
    Panel_EditSelection("edited light of", [&](int sec) { BA_ChangeSEC(sec, Sector::F_LIGHT, value); });
    box->UpdateField(Sector::F_LIGHT);
}

void UI_SectorBox::height_callback(Fl_Widget *w, void *data)
{
    UI_SectorBox *box = (UI_SectorBox *)data;
    // Both inputs are read because the headroom needs both, but only the edited height is written
    // to the selection.
    int f = Field_ReadClamped(box->floor_h->value(), -32767, 32767);
    int c = Field_ReadClamped(box->ceil_h->value(), -32767, 32767);
    if (w == box->floor_h)
        Panel_EditSelection("edited floor of", [&](int sec) { BA_ChangeSEC(sec, Sector::F_FLOOR_H, f); });
    else
        Panel_EditSelection("edited ceiling of", [&](int sec) { BA_ChangeSEC(sec, Sector::F_CEIL_H, c); });
    // The limited numbers replace the typed text. Their difference is at most 65534, so it fits an
    // int.
    Panel_ShowInt(box->floor_h, f);
    Panel_ShowInt(box->ceil_h, c);
    Panel_ShowInt(box->headroom, c - f);
}

void UI_SectorBox::headroom_callback(Fl_Widget *w, void *data)
{
    UI_SectorBox *box = (UI_SectorBox *)data;
    int64_t room;
    if (w == box->headroom)
        room = Field_ParseWhole(box->headroom->value());
    else
        room = Field_ParseWhole(w->label());
    // The room is added to each sector's own floor: with 128, floors at 0 and 64 get ceilings at
    // 128 and 192. The floors do not move.
    Panel_EditSelection("edited headroom of",
                        [&](int sec)
                        {
                            // in a wide type: a floor near the top plus a large headroom must not wrap
                            int c = Field_Clamp((int64_t)Sectors[sec]->floor_h + room, -32767, 32767);
                            BA_ChangeSEC(sec, Sector::F_CEIL_H, c);
                        });
    box->UpdateField(-1);
}

void UI_SectorBox::tex_callback(Fl_Widget *w, void *data)
{
    UI_SectorBox *box = (UI_SectorBox *)data;
    if (w == box->f_tex || w == box->c_tex)
    {
        // The typed text is brought to the canonical texture name before it is stored, as
        // dyntex_callback does for the picture.
        std::string name = W_CanonTexName(((Fl_Input *)w)->value());
        box->SetFlat(name.c_str(), w == box->f_tex ? 0x02 : 0x04);
        return;
    }
    // Only the two inputs and the two pictures have this callback, so what remains here must be a
    // picture.
    UI_Pic *pic = (UI_Pic *)w;
    const int button = Fl::event_button();
    // A middle click gives the sky flat on the ceiling picture only; on the floor picture it falls
    // through to the selection toggle.
    if (pic == box->c_pic && button == FL_MIDDLE_MOUSE)
    {
        box->ShowAndSetFlat(game_misc.sky_flat, 0x04);
        return;
    }
    // A right click puts back the default flat of that plane and leaves the picture's selection as
    // it was.
    if (button == FL_RIGHT_MOUSE)
    {
        if (pic == box->f_pic)
            box->SetFlat(default_floor_tex.c_str(), 0x02);
        else
            box->SetFlat(default_ceil_tex.c_str(), 0x04);
        return;
    }
    pic->Selected(!pic->selected);
    // The browser opens at the flats only when the click selected the picture, not when it
    // deselected it.
    if (pic->selected && main_win) main_win->BrowserMode('F');
}

void UI_SectorBox::dyntex_callback(Fl_Widget *w, void *data)
{
    UI_SectorBox *box = (UI_SectorBox *)data;
    if (box->obj < 0) return;
    UI_Pic *pic = (w == box->f_tex) ? box->f_pic : box->c_pic;
    // Updates the picture from the text alone; the level changes later, through tex_callback.
    pic->GetFlat(W_CanonTexName(((Fl_Input *)w)->value()));
}
