// The thing panel. The option boxes and their masks follow the map format and the game's features
// (Doom's sp/coop/dm boxes are ticked while their "not in" bits are clear); each box changes only its
// own bits. Positions and heights are refused with a beep where the format cannot store them.
#include "ui/ui_thing.h"

#include "document/e_basis.h"
#include "document/m_features.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/e_objects.h"
#include "game/m_game.h"
#include "ui/ui_fields.h"
#include "ui/ui_pic.h"
#include "ui/ui_window.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>

#include <cmath>
#include <cstdio>

// Text colour of argument fields for which neither the special nor the thing type gives a name.
static const Fl_Color GREY_TEXT = fl_rgb_color(160, 160, 160);

// Builds every field for every format at once; UpdateGameInfo then shows those that apply. Edits
// follow one path: a callback parses its field, changes the selected things through
// Panel_EditSelection, and in most cases calls UpdateField so that the field shows the stored
// value again.
UI_ThingBox::UI_ThingBox(int X, int Y, int W, int H, const char *label) : Fl_Group(X, Y, W, H, label)
{
    box(FL_FLAT_BOX);
    const int M = 6 + (W - 12) / 2;

    which = new UI_Nombre(X + 12, Y + 6, W - 24, 28, "Thing");

    type = new UI_DynInput(X + 76, Y + 38, 70, 24, "Type: ");
    Panel_NumberInput(type);
    type->callback(type_callback, this);
    // Two handlers serve this field: dyntype_callback refreshes just the description and sprite,
    // while type_callback also changes the selected things.
    type->dyn_callback = dyntype_callback;
    type->dyn_data = this;
    desc = new Fl_Output(X + 76, Y + 66, W - 90, 24, "Desc: ");
    choose = new Fl_Button(X + M, Y + 38, 80, 24, "Choose");
    choose->callback(button_callback, this);

    angle = new Fl_Input(X + 76, Y + 237, 64, 24, "Angle: ");
    Panel_NumberInput(angle);
    angle->callback(number_callback, this);

    const int cx = W - 81, cy = 254;
    // Button i stands for 45 * i degrees, counter-clockwise from the right. The sine is subtracted
    // because screen y grows downward: i = 2 has radius 32, so its top edge is at 254 - 32 - 9 =
    // 213, above the centre.
    for (int i = 0; i < 8; i++)
    {
        double a = i * M_PI / 4;
        int r = (i == 2 || i == 6) ? 32 : 35;
        int bx = (int)(cx + cos(a) * r) - 9;
        int by = (int)(cy - sin(a) * r) - 9;
        ang_buts[i] = new Fl_Button(X + bx, Y + by, 24, 24);
        ang_buts[i]->image(Panel_Arrow(i));
        ang_buts[i]->clear_visible_focus();
        // The data slot holds the direction index, so angle_button_callback finds the panel
        // through the button's parent.
        ang_buts[i]->callback(angle_button_callback, (void *)(intptr_t)i);
    }

    tid = new Fl_Input(X + 76, Y + 209, 64, 24, "TID: ");
    Panel_NumberInput(tid);
    tid->callback(number_callback, this);

    pos_x = new Fl_Input(X + 76, Y + 104, 70, 24, "x: ");
    pos_y = new Fl_Input(X + 76, Y + 132, 70, 24, "y: ");
    pos_z = new Fl_Input(X + 76, Y + 160, 70, 24, "z: ");
    for (Fl_Input *in : {pos_x, pos_y, pos_z})
    {
        Panel_NumberInput(in);
        in->callback(pos_callback, this);
    }

    // no box of its own: the lowest angle buttons reach down into its row
    Fl_Box *heading = new Fl_Box(FL_NO_BOX, X + 16, Y + 287, W - 12, 22, "Options Flags:");
    heading->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);

    const int C = (W - 12) / 3;
    // With W 312, C is 100 and the columns start at 34, 138 and 214 from X.
    const int col[3] = {X + 34, X + 38 + C, X + 14 + 2 * (W - 12) / 3};
    const int row[5] = {Y + 311, Y + 333, Y + 355, Y + 390, Y + 412};
    auto option = [&](int c, int r, const char *text, int mask)
    {
        Fl_Check_Button *b = new Fl_Check_Button(col[c], row[r], C - 12, 22, text);
        b->callback(option_callback, (void *)(intptr_t)mask); // the box's own bits; the panel is its parent
        return b;
    };
    o_easy = option(0, 0, "easy", 0x01);
    o_medium = option(0, 1, "medium", 0x02);
    o_hard = option(0, 2, "hard", 0x04);
    o_sp = option(1, 0, "sp", 0x10);
    o_coop = option(1, 1, "coop", 0x40);
    o_dm = option(1, 2, "dm", 0x20);
    // Shares its place with o_dm, and UpdateGameInfo shows one of the two. Its bit is the one o_sp
    // uses, read the other way round: this box is ticked when 0x10 is set, o_sp when it is clear.
    o_vanilla_dm = option(1, 2, "dm", 0x10);
    o_fight = option(2, 0, "Fighter", 0x20);
    o_cleric = option(2, 1, "Cleric", 0x40);
    o_mage = option(2, 2, "Mage", 0x80);
    o_sf_shadow = option(2, 1, "shadow", 0x100);
    o_sf_altvis = option(2, 2, "alt-vis", 0x200);
    o_ambush = option(0, 3, "ambush", 0x08);
    o_friend = option(1, 3, "friend", 0x80);
    o_dormant = option(2, 3, "dormant", 0x10);
    // The Strife boxes lie over other boxes: ambush and friend over their namesakes, shadow over
    // Cleric and alt-vis over Mage.
    o_sf_ambush = option(0, 3, "ambush", 0x20);
    o_sf_friend = option(1, 3, "friend", 0x40);
    o_sf_stand = option(0, 4, "stand", 0x08);
    for (Fl_Check_Button *b : {o_easy, o_medium, o_hard, o_sp, o_coop, o_dm})
        b->value(1);

    sprite = new UI_Pic(X + W - 126, Y + 104, 100, 100, "Sprite");
    sprite->callback(button_callback, this);

    spec_type = new UI_DynInput(X + 80, Y + 435, 64, 24, "Special: ");
    Panel_NumberInput(spec_type);
    spec_type->callback(spec_callback, this);
    spec_type->dyn_callback = dynspec_callback;
    spec_type->dyn_data = this;
    spec_choose = new Fl_Button(X + M + 24, Y + 435, 80, 24, "Choose");
    spec_choose->callback(button_callback, this);
    spec_desc = new Fl_Output(X + 80, Y + 461, W - 98, 24, "Desc: ");

    for (int i = 0; i < 5; i++)
    {
        args[i] = new Fl_Input(X + 80 + 43 * i, Y + 487, 39, 24, i == 0 ? "Args: " : nullptr);
        Panel_NumberInput(args[i]);
        args[i]->callback(args_callback, this);
    }
    end();
    // Runs last because it shows, hides or re-masks widgets from all over the panel, so they must
    // exist by now.
    UpdateGameInfo();
}

void UI_ThingBox::SetObj(int index, int new_count)
{
    // Nothing is refreshed when the thing and the count are the same, so a change to the values of
    // the shown thing has to come through UpdateField.
    if (index == obj && new_count == count) return;
    obj = index;
    count = new_count;
    which->SetIndex(index);
    which->SetSelected(new_count);
    // obj must already be set, since UpdateField reads it; -1 asks for every field. An index that
    // is no thing blanks the number fields.
    UpdateField(-1);
    redraw();
}

void UI_ThingBox::UpdateTotal()
{
    which->SetTotal(NumThings);
}

void UI_ThingBox::UnselectPics()
{
    sprite->Unhighlight();
    sprite->Selected(false);
}

bool UI_ThingBox::ClipboardOp(char)
{
    return false;
}

// Receives the choice made in the browser that button_callback opens, under the same letters. A
// line type picked for a Doom-format map is ignored, as its things have no special, and so are
// other kinds.
void UI_ThingBox::BrowsedItem(char kind, int number, const char *, int)
{
    if (obj < 0) return;
    if (kind == 'O')
        PickThingType(number);
    else if (kind == 'L' && Level_format != MAPF_Doom)
        PickSpecial(number);
}

// Puts the number into the field and runs its callback as if it had been typed, so a browsed type
// gets the same range check and edits the same selection.
void UI_ThingBox::PickThingType(int type_num)
{
    Panel_ShowInt(type, type_num);
    type->do_callback();
}

void UI_ThingBox::PickSpecial(int special)
{
    Panel_ShowInt(spec_type, special);
    spec_type->do_callback();
}

static void ShowIf(Fl_Widget *w, bool on)
{
    if (on)
        w->show();
    else
        w->hide();
}

// Depends on Level_format and feature_set, so it has to run again when either changes. It settles
// which boxes are visible and which bits the sp, coop and dm boxes change.
void UI_ThingBox::UpdateGameInfo()
{
    const bool doom = (Level_format == MAPF_Doom);
    // UDMF maps keep the Doom format's option bits (single, coop and dm as cleared 0x10, 0x40, 0x20;
    // no class or dormant flags), as their reader and writer store them; only Hexen maps have its own
    const bool hexen_flags = (Level_format == MAPF_Hexen);
    const bool vanilla_dm = doom && !feature_set.coop_dm_flags;
    ShowIf(o_vanilla_dm, vanilla_dm);
    for (Fl_Widget *w : {o_sp, o_coop, o_dm})
        ShowIf(w, !vanilla_dm);
    // Strife flags take precedence: when they are on, the plain friend and ambush boxes give way
    // to the o_sf_ ones in the same places.
    ShowIf(o_friend, feature_set.friend_flag && !feature_set.strife_flags);
    ShowIf(o_ambush, !feature_set.strife_flags);
    for (Fl_Widget *w : {o_sf_ambush, o_sf_friend, o_sf_shadow, o_sf_altvis, o_sf_stand})
        ShowIf(w, feature_set.strife_flags);

    for (Fl_Widget *w : {(Fl_Widget *)pos_z, (Fl_Widget *)tid, (Fl_Widget *)spec_type,
                         (Fl_Widget *)spec_choose, (Fl_Widget *)spec_desc})
        ShowIf(w, !doom);
    for (Fl_Widget *w : {o_fight, o_cleric, o_mage, o_dormant})
        ShowIf(w, hexen_flags);
    for (Fl_Input *a : args)
        ShowIf(a, !doom);
    // option_callback takes its mask from here, so these bits must agree with ShowOptions and
    // GatherOptions. In the Hexen format 0x10 means dormant; with the Doom mask left in place,
    // ticking sp would change that bit instead.
    o_sp->user_data((void *)(intptr_t)(hexen_flags ? 0x100 : 0x10));
    o_coop->user_data((void *)(intptr_t)(hexen_flags ? 0x200 : 0x40));
    o_dm->user_data((void *)(intptr_t)(hexen_flags ? 0x400 : 0x20));
    redraw();
}

// Changes just the description and picture, no thing, so it can serve a number still being typed
// as well as a stored one.
void UI_ThingBox::ShowTypeInfo(int type_num)
{
    desc->value(M_ThingTypeInfo(type_num)->desc);
    sprite->GetSprite(type_num, (Fl_Color)45);
}

void UI_ThingBox::ShowSpecialText(int special)
{
    // Special 0 means none and gives an empty text without a lookup.
    spec_desc->value(special ? M_LineTypeInfo(special)->desc : "");
}

// A negative field refreshes everything, otherwise just the group that field belongs to. Callbacks
// also use it after a refused value, to put the stored one back in place of what was typed.
void UI_ThingBox::UpdateField(int field)
{
    const bool valid = is_thing(obj);
    const Thing *T = valid ? Things[obj] : nullptr;

    // The three coordinates are refreshed together, which lets pos_callback pass F_X whichever of
    // them was edited.
    if (field < 0 || field == Thing::F_X || field == Thing::F_Y || field == Thing::F_HEIGHT)
    {
        if (valid)
        {
            // Coordinates carry 12 fraction bits, so a stored 262144 shows as 64. A fraction is
            // not shown.
            Panel_ShowInt(pos_x, T->x / 4096);
            Panel_ShowInt(pos_y, T->y / 4096);
            Panel_ShowInt(pos_z, T->height / 4096);
        }
        else
        {
            pos_x->value("");
            pos_y->value("");
            pos_z->value("");
        }
    }
    if (field < 0 || field == Thing::F_ANGLE)
    {
        if (valid)
            Panel_ShowInt(angle, T->angle);
        else
            angle->value("");
    }
    if (field < 0 || field == Thing::F_TID)
    {
        if (valid)
            Panel_ShowInt(tid, T->tid);
        else
            tid->value("");
    }
    if (field < 0 || field == Thing::F_TYPE)
    {
        if (valid)
        {
            Panel_ShowInt(type, T->type);
            ShowTypeInfo(T->type);
        }
        else
        {
            type->value("");
            desc->value("");
            sprite->Clear();
        }
    }
    if (field < 0 || field == Thing::F_OPTIONS) ShowOptions(valid ? T->options : 0);

    // The special and argument fields below are hidden in the Doom format, so they are left alone.
    if (Level_format == MAPF_Doom) return;

    if (field < 0 || field == Thing::F_SPECIAL)
    {
        if (valid && T->special)
        {
            Panel_ShowInt(spec_type, T->special);
            ShowSpecialText(T->special);
        }
        else
        {
            spec_type->value("");
            spec_desc->value("");
        }
    }
    // One changed argument refreshes all five. The test relies on the argument fields being
    // numbered in a row from F_ARG1, as args_callback also assumes.
    if (field < 0 || field >= Thing::F_ARG1)
    {
        // Values, tooltips and colours are reset first, because the loop below leaves some of them
        // unset and they would otherwise survive from the thing shown before.
        for (Fl_Input *a : args)
        {
            a->value("");
            a->copy_tooltip(nullptr);
            a->textcolor(FL_BLACK);
        }
        if (valid)
        {
            const line_type_c *special_type = T->special ? M_LineTypeInfo(T->special) : nullptr;
            const thing_type_c *info = M_ThingTypeInfo(T->type);
            for (int i = 0; i < 5; i++)
            {
                // A thing with a special takes its argument names from that line type; without
                // one, the names come from the thing type.
                const char *name = special_type ? special_type->args[i] : info->args[i];
                // A zero is left blank when there is neither a special nor a name to give it
                // meaning. Without either, arguments 0 and 5 show as blank and a grey 5.
                if (special_type || T->args[i] != 0 || name) Panel_ShowInt(args[i], T->args[i]);
                if (name)
                    args[i]->copy_tooltip(name);
                else
                    args[i]->textcolor(GREY_TEXT);
            }
        }
        // Changing the text colour does not redraw a widget by itself.
        for (Fl_Input *a : args)
            a->redraw();
    }
}

// Sets hidden boxes too, so bits can appear in a box that does not apply; UpdateGameInfo decides
// what is seen.
void UI_ThingBox::ShowOptions(int options)
{
    o_easy->value(options & 0x01 ? 1 : 0);
    o_medium->value(options & 0x02 ? 1 : 0);
    o_hard->value(options & 0x04 ? 1 : 0);
    o_ambush->value(options & 0x08 ? 1 : 0);
    if (Level_format != MAPF_Hexen)
    {
        // These bits mean "not in", so a clear bit is a tick. Options 0x07 tick easy, medium,
        // hard, sp, coop and dm; 0x17 unticks sp and ticks the vanilla dm box instead.
        o_sp->value(options & 0x10 ? 0 : 1);
        o_coop->value(options & 0x40 ? 0 : 1);
        o_dm->value(options & 0x20 ? 0 : 1);
        o_vanilla_dm->value(options & 0x10 ? 1 : 0);
        o_friend->value(options & 0x80 ? 1 : 0);
    }
    else
    {
        // Hexen bits mean "appears in", so they are read directly.
        o_sp->value(options & 0x100 ? 1 : 0);
        o_coop->value(options & 0x200 ? 1 : 0);
        o_dm->value(options & 0x400 ? 1 : 0);
        o_fight->value(options & 0x20 ? 1 : 0);
        o_cleric->value(options & 0x40 ? 1 : 0);
        o_mage->value(options & 0x80 ? 1 : 0);
        o_dormant->value(options & 0x10 ? 1 : 0);
    }
    if (feature_set.strife_flags)
    {
        o_sf_ambush->value(options & 0x20 ? 1 : 0);
        o_sf_friend->value(options & 0x40 ? 1 : 0);
        o_sf_shadow->value(options & 0x100 ? 1 : 0);
        o_sf_altvis->value(options & 0x200 ? 1 : 0);
        o_sf_stand->value(options & 0x08 ? 1 : 0);
    }
}

// The reverse of ShowOptions for the current format and features. Bits that have no box are
// missing from the result, so it must not be stored whole; option_callback takes from it just the
// bits of the clicked box.
int UI_ThingBox::GatherOptions() const
{
    int options = 0;
    if (o_easy->value()) options |= 0x01;
    if (o_medium->value()) options |= 0x02;
    if (o_hard->value()) options |= 0x04;
    if (!feature_set.strife_flags)
    {
        if (o_ambush->value()) options |= 0x08;
    }
    else
    {
        if (o_sf_ambush->value()) options |= 0x20;
        if (o_sf_friend->value()) options |= 0x40;
        if (o_sf_shadow->value()) options |= 0x100;
        if (o_sf_altvis->value()) options |= 0x200;
        if (o_sf_stand->value()) options |= 0x08;
    }
    if (Level_format == MAPF_Hexen)
    {
        if (o_sp->value()) options |= 0x100;
        if (o_coop->value()) options |= 0x200;
        if (o_dm->value()) options |= 0x400;
        if (o_fight->value()) options |= 0x20;
        if (o_cleric->value()) options |= 0x40;
        if (o_mage->value()) options |= 0x80;
        if (o_dormant->value()) options |= 0x10;
        // Leaves before the Doom rules, which give 0x10, 0x20, 0x40 and 0x80 other meanings.
        return options;
    }
    // For maps that are not Hexen this is the same condition under which UpdateGameInfo shows
    // these three boxes; otherwise the vanilla box counts. With the three skills and sp ticked but
    // coop and dm not, the result is 0x07 | 0x40 | 0x20 = 0x67.
    if (feature_set.coop_dm_flags || Level_format == MAPF_UDMF)
    {
        if (!o_sp->value()) options |= 0x10;
        if (!o_coop->value()) options |= 0x40;
        if (!o_dm->value()) options |= 0x20;
    }
    else if (o_vanilla_dm->value())
        options |= 0x10;
    if (feature_set.friend_flag && o_friend->value()) options |= 0x80;
    return options;
}

// ---- Callbacks -----------------------------------------------------------------------------------

// A typed value the format can store in the field of every selected thing, else a beep and false.
static bool FitsOrBeep(int field, int64_t value)
{
    if (Field_Fits(OBJ_THINGS, field, value)) return true;
    Beep("value out of range");
    return false;
}

void UI_ThingBox::type_callback(Fl_Widget *, void *data)
{
    UI_ThingBox *box = (UI_ThingBox *)data;
    // Kept in 64 bits so that a huge number reaches the range check as typed instead of wrapping
    // into a valid one.
    int64_t value = Field_ParseWhole(box->type->value());
    // The clamped value serves the lookup alone: 3000000000 is looked up as 2147483647, while the
    // check below still sees the full number.
    box->ShowTypeInfo(Field_Clamp(value, INT32_MIN, INT32_MAX));
    // With nothing selected the description follows the field and no thing is changed.
    if (!edit.Selected || edit.Selected->empty()) return;
    if (FitsOrBeep(Thing::F_TYPE, value))
        Panel_EditSelection("edited type of", [&](int th) { BA_ChangeTH(th, Thing::F_TYPE, (int)value); });
    else
        box->UpdateField(Thing::F_TYPE);
}

void UI_ThingBox::dyntype_callback(Fl_Widget *, void *data)
{
    UI_ThingBox *box = (UI_ThingBox *)data;
    if (box->obj < 0) return;
    box->ShowTypeInfo(Field_ReadClamped(box->type->value(), INT32_MIN, INT32_MAX));
}

void UI_ThingBox::spec_callback(Fl_Widget *, void *data)
{
    UI_ThingBox *box = (UI_ThingBox *)data;
    int64_t value = Field_ParseWhole(box->spec_type->value());
    box->ShowSpecialText(Field_Clamp(value, INT32_MIN, INT32_MAX));
    if (!edit.Selected || edit.Selected->empty()) return;
    if (FitsOrBeep(Thing::F_SPECIAL, value))
        Panel_EditSelection("edited special of",
                            [&](int th) { BA_ChangeTH(th, Thing::F_SPECIAL, (int)value); });
    else
        box->UpdateField(Thing::F_SPECIAL);
}

void UI_ThingBox::dynspec_callback(Fl_Widget *, void *data)
{
    UI_ThingBox *box = (UI_ThingBox *)data;
    // Besides needing a shown thing, this does nothing in the Doom format, where the special
    // fields are hidden.
    if (box->obj < 0 || Level_format == MAPF_Doom) return;
    box->ShowSpecialText(Field_ReadClamped(box->spec_type->value(), INT32_MIN, INT32_MAX));
}

// Shared by both Choose buttons and the sprite. Anything but spec_choose opens the thing list, and
// the choice comes back through BrowsedItem.
void UI_ThingBox::button_callback(Fl_Widget *w, void *data)
{
    UI_ThingBox *box = (UI_ThingBox *)data;
    if (!main_win) return;
    main_win->BrowserMode(w == box->spec_choose ? 'L' : 'O');
}

void UI_ThingBox::pos_callback(Fl_Widget *w, void *data)
{
    UI_ThingBox *box = (UI_ThingBox *)data;
    int64_t value = Field_ParseWhole(((Fl_Input *)w)->value());
    if (!edit.Selected || edit.Selected->empty()) return;

    // Z is checked in whole map units and scaled afterwards, so 24 is stored as 98304.
    if (w == box->pos_z)
    {
        // stored with 12 fraction bits, and in 16 bits by the Hexen format
        if (FitsOrBeep(Thing::F_HEIGHT, value))
            Panel_EditSelection("edited Z of",
                                [&](int th) { BA_ChangeTH(th, Thing::F_HEIGHT, (int)(value * 4096)); });
    }
    else
    {
        const bool is_x = (w == box->pos_x);
        // Numbers beyond 1e12 in either direction become NAN before they are handed on, so no
        // coordinate of that size reaches the map test.
        double v = (value > 1e12 || value < -1e12) ? NAN : (double)value;
        // The function passed in replaces just the edited axis, so things are tested with their
        // own other coordinate. The whole selection is tested before the first change; if the test
        // fails, none of it moves.
        if (!Objs_StayOnMap(*edit.Selected, [&](double &x, double &y) { (is_x ? x : y) = v; }))
            Beep("thing would leave the map");
        else
        {
            int coord = CoordFromDouble(v);
            Panel_EditSelection(is_x ? "edited X of" : "edited Y of",
                                [&](int th) { BA_ChangeTH(th, is_x ? Thing::F_X : Thing::F_Y, coord); });
        }
    }
    // Runs after success and refusal alike, so a rejected number is replaced by the stored
    // position.
    box->UpdateField(Thing::F_X);
}

void UI_ThingBox::number_callback(Fl_Widget *w, void *data)
{
    UI_ThingBox *box = (UI_ThingBox *)data;
    const bool is_angle = (w == box->angle);
    const int field = is_angle ? Thing::F_ANGLE : Thing::F_TID;
    int64_t value = Field_ParseWhole(((Fl_Input *)w)->value());
    if (!edit.Selected || edit.Selected->empty()) return;
    if (FitsOrBeep(field, value))
        Panel_EditSelection(is_angle ? "edited angle of" : "edited TID of",
                            [&](int th) { BA_ChangeTH(th, (uint8_t)field, (int)value); });
    // Also reached after a refused value, which puts the stored angle or TID back in the field.
    box->UpdateField(field);
}

void UI_ThingBox::angle_button_callback(Fl_Widget *w, void *data)
{
    UI_ThingBox *box = (UI_ThingBox *)w->parent();
    int i = (int)(intptr_t)data;
    // Button 3 enters 135 and runs the field's callback, so a click passes through number_callback
    // like a typed angle.
    Panel_ShowInt(box->angle, 45 * i);
    box->angle->do_callback();
}

void UI_ThingBox::args_callback(Fl_Widget *w, void *data)
{
    UI_ThingBox *box = (UI_ThingBox *)data;
    int i = 0;
    // Stops at 4 without comparing the last field, so i stays within the five arguments and a
    // widget not found among the first four must be the fifth.
    while (i < 4 && box->args[i] != w)
        i++;
    // Arguments are brought into range rather than refused: 300 becomes 255 and -5 becomes 0. The
    // refresh at the end then shows the value that was stored.
    int value = Field_ReadClamped(((Fl_Input *)w)->value(), 0, 255);
    Panel_EditSelection("edited args of",
                        [&](int th) { BA_ChangeTH(th, (uint8_t)(Thing::F_ARG1 + i), value); });
    box->UpdateField(Thing::F_ARG1 + i);
}

void UI_ThingBox::option_callback(Fl_Widget *w, void *data)
{
    UI_ThingBox *box = (UI_ThingBox *)w->parent();
    // The mask is read from the box at each click, so the ones UpdateGameInfo set for the current
    // format apply.
    int mask = (int)(intptr_t)data;
    // FLTK has already toggled the box by now. Unticking hard on a thing with options 0x27 clears
    // mask 0x04 and adds nothing back, giving 0x23; other selected things likewise keep their own
    // remaining bits.
    int gathered = box->GatherOptions();
    Panel_EditSelection(
        "edited flags of", [&](int th)
        { BA_ChangeTH(th, Thing::F_OPTIONS, (Things[th]->options & ~mask) | (gathered & mask)); });
}
