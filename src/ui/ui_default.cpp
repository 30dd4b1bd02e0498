// The default-properties panel. Its part bits differ from the sector panel's: 0x01 floor, 0x02
// ceiling, 0x04 wall. Every number is limited to what a new sector or thing of the map's format can
// store, and the buttons' sums are made in a wide type, so no default can wrap in the saver.
#include "ui/ui_default.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_config.h"
#include "edit/e_commands.h"
#include "edit/e_cutpaste.h"
#include "game/m_game.h"
#include "ui/ui_fields.h"
#include "ui/ui_pic.h"
#include "ui/ui_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>

// Edits the values that new objects start with, which live in the shared default_ variables and
// not in the widgets. Each number the panel stores passes through Props_Limit first and is then
// shown again, so a field ends up with the stored value and not the typed one. Texture names have
// one way in, tex_callback: paste, the sky operation and the browser fill an input and run its
// callback instead of writing the default themselves. The two dyn callbacks only refresh previews
// and store nothing.
int Props_Limit(int sector_field, int64_t value)
{
    if (sector_field < 0) return Field_LimitToFormat(OBJ_THINGS, Thing::F_TYPE, value);
    return Field_LimitToFormat(OBJ_SECTORS, sector_field, value);
}

// Works on the stored defaults alone and leaves the widgets as they are, so a panel on screen
// shows the new numbers only after LoadValues.
void Props_LimitToFormat()
{
    default_floor_h = Props_Limit(Sector::F_FLOOR_H, default_floor_h);
    default_ceil_h = Props_Limit(Sector::F_CEIL_H, default_ceil_h);
    default_light_level = Props_Limit(Sector::F_LIGHT, default_light_level);
    default_thing = Props_Limit(-1, default_thing);
}

UI_DefaultProps::UI_DefaultProps(int X, int Y, int W, int H) : Fl_Group(X, Y, W, H)
{
    box(FL_FLAT_BOX);

    Fl_Button *close = new Fl_Button(X + 14, Y + 14, 22, 22, "X");
    close->labelsize(14);
    Fl_Color c = gui_theme == 2 ? (Fl_Color)39 : (Fl_Color)47;
    // The second colour is the one for the pressed state; giving the same one twice keeps the
    // button's look while it is held down.
    close->color(c, c);
    close->callback(close_callback, this);

    Fl_Box *title = new Fl_Box(FL_NO_BOX, X + 60, Y + 10, W - 70, 30, "Default Properties");
    title->labelsize(22);
    title->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);

    w_pic = new UI_Pic(X + W - 82, Y + 67, 64, 64);
    w_tex = new UI_DynInput(X + 74, Y + 87, 108, 24, "Wall: ");
    ceil_h = new Fl_Input(X + 74, Y + 188, 64, 24);
    light = new Fl_Input(X + 74, Y + 279, 64, 24, "Light:   ");
    floor_h = new Fl_Input(X + 74, Y + 220, 64, 24);
    for (Fl_Input *in : {ceil_h, light, floor_h})
    {
        Panel_NumberInput(in);
        in->callback(height_callback, this);
    }
    ce_down = Panel_BoldButton(X + 30, Y + 189, "-", button_callback, this);
    ce_up = Panel_BoldButton(X + 142, Y + 189, "+", button_callback, this);
    fl_down = Panel_BoldButton(X + 30, Y + 221, "-", button_callback, this);
    fl_up = Panel_BoldButton(X + 142, Y + 221, "+", button_callback, this);

    c_pic = new UI_Pic(X + W - 82, Y + 163, 64, 64);
    c_tex = new UI_DynInput(X + 74, Y + 161, 108, 24, "Ceiling: ");
    f_pic = new UI_Pic(X + W - 82, Y + 239, 64, 64);
    f_tex = new UI_DynInput(X + 74, Y + 247, 108, 24, "Floor:   ");
    for (UI_Pic *pic : {w_pic, c_pic, f_pic})
    {
        // Only these three pictures can be highlighted or selected as targets; the thing sprite is
        // set up apart and merely opens the browser.
        pic->allow_hl = true;
        pic->callback(pic_callback, this);
    }
    for (UI_DynInput *in : {w_tex, c_tex, f_tex})
    {
        // tex_callback rewrites the text of the input, so it waits until the field is left or
        // Enter is pressed.
        in->when(FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);
        in->callback(tex_callback, this);
        in->dyn_callback = dyntex_callback;
        in->dyn_data = this;
    }

    thing = new UI_DynInput(X + 66, Y + 363, 64, 24, "Thing: ");
    Panel_NumberInput(thing);
    thing->callback(thing_callback, this);
    thing->dyn_callback = dynthing_callback;
    thing->dyn_data = this;
    th_desc = new Fl_Output(X + 66, Y + 397, 122, 24);
    th_sprite = new UI_Pic(X + W - 96, Y + 343, 80, 80, "Sprite");
    th_sprite->callback(pic_callback, this);
    end();
}

// Copies the defaults into the widgets, never the other way: setting a value in FLTK does not run
// the widget's callback, so nothing is stored again here.
void UI_DefaultProps::LoadValues()
{
    w_tex->value(default_mid_tex.c_str());
    f_tex->value(default_floor_tex.c_str());
    c_tex->value(default_ceil_tex.c_str());
    w_pic->GetTex(default_mid_tex.c_str());
    f_pic->GetFlat(default_floor_tex.c_str());
    c_pic->GetFlat(default_ceil_tex.c_str());
    Panel_ShowInt(floor_h, default_floor_h);
    Panel_ShowInt(ceil_h, default_ceil_h);
    Panel_ShowInt(light, default_light_level);
    Panel_ShowInt(thing, default_thing);
    ShowThingInfo();
}

// Goes by default_thing and not by the text in the field, so the default must be set before the
// call, as SetThing does.
void UI_DefaultProps::ShowThingInfo()
{
    th_desc->value(M_ThingTypeInfo(default_thing)->desc);
    th_sprite->GetSprite(default_thing, (Fl_Color)45);
}

void UI_DefaultProps::SetThing(int type)
{
    default_thing = Props_Limit(-1, type);
    Panel_ShowInt(thing, default_thing);
    ShowThingInfo();
}

// Clears both marks that ClipboardOp looks for, the selection and the highlight.
void UI_DefaultProps::UnselectPics()
{
    for (UI_Pic *pic : {w_pic, f_pic, c_pic})
    {
        pic->Unhighlight();
        pic->Selected(false);
    }
}

std::string UI_DefaultProps::TidyTexName(Fl_Input *input)
{
    std::string name = W_CanonTexName(input->value());
    input->value(name.c_str());
    return name;
}

// Applies a clipboard operation to the selected pictures or, when none is selected, to the
// highlighted one. False means that there was no target and nothing was done. True means that the
// panel took the operation, even if it only beeped or did not know the op.
bool UI_DefaultProps::ClipboardOp(char op)
{
    int parts = (f_pic->selected ? 0x01 : 0) | (c_pic->selected ? 0x02 : 0) | (w_pic->selected ? 0x04 : 0);
    if (!parts)
    {
        for (int k = 0; k < 3; k++)
        {
            UI_Pic *pic = k == 0 ? f_pic : k == 1 ? c_pic : w_pic;
            // The loop index is also the bit number: the ceiling has k = 1 and gives 1 << 1 =
            // 0x02. The inputs array below has the same order, and the two must stay in step.
            if (pic->allow_hl && pic->highlighted) parts |= 1 << k;
        }
    }
    if (!parts) return false;

    UI_DynInput *inputs[3] = {f_tex, c_tex, w_tex};
    switch (op)
    {
    case 'c':
    {
        // Copying needs exactly one part. Floor and ceiling together give 0x03 and are refused,
        // even if both hold the same name.
        if (parts != 0x01 && parts != 0x02 && parts != 0x04)
        {
            Beep("multiple textures");
            break;
        }
        // an emptied input stands for no texture
        std::string name = W_CanonTexName(inputs[parts == 0x01 ? 0 : parts == 0x02 ? 1 : 2]->value());
        if (parts == 0x04)
            CopyBoard_SetTex(name.c_str());
        else
            CopyBoard_SetFlat(name.c_str());
        break;
    }
    case 'v':
        for (int k = 0; k < 3; k++)
        {
            if (!(parts & (1 << k))) continue;
            // The wall takes the copied texture and the flats take the copied flat, so one paste
            // over mixed parts can put in two different names.
            inputs[k]->value(BA_GetString(k == 2 ? CopyBoard_GetTex() : CopyBoard_GetFlat()));
            // Setting the value alone would change only the text; the callback tidies the name,
            // stores it as the default and updates the picture.
            inputs[k]->do_callback();
        }
        break;
    case 'd':
        // Stops before k = 2, since a sky flat has no meaning for the wall: with parts 0x06 only
        // the ceiling changes.
        for (int k = 0; k < 2; k++)
        {
            if (!(parts & (1 << k))) continue;
            inputs[k]->value(game_misc.sky_flat);
            inputs[k]->do_callback();
        }
        break;
    case 'x':
        Beep("cannot cut that");
        break;
    default:
        break;
    }
    return true;
}

// Takes an item picked in the browser. For 'O' the number is the thing type and the name is not
// used; for 'T' and 'F' only the name counts, and other kinds are ignored.
void UI_DefaultProps::BrowsedItem(char kind, int number, const char *name, int event_state)
{
    if (kind == 'O')
    {
        SetThing(number);
        return;
    }
    if (kind != 'T' && kind != 'F') return;

    bool targets[3] = {f_pic->selected, c_pic->selected, w_pic->selected};
    // Selected pictures receive the item whatever its kind. Without a selection the kind decides:
    // a texture goes to the wall, a flat to the floor, or to the ceiling when the right mouse
    // button is in event_state.
    if (!targets[0] && !targets[1] && !targets[2])
    {
        if (kind == 'T')
            targets[2] = true;
        else if (event_state & FL_BUTTON3)
            targets[1] = true;
        else
            targets[0] = true;
    }
    UI_DynInput *inputs[3] = {f_tex, c_tex, w_tex};
    for (int k = 0; k < 3; k++)
    {
        if (!targets[k]) continue;
        inputs[k]->value(name);
        inputs[k]->do_callback();
    }
}

// ---- Callbacks -----------------------------------------------------------------------------------

void UI_DefaultProps::close_callback(Fl_Widget *, void *)
{
    if (main_win) main_win->HideSpecialPanel();
}

// Serves all three number fields. It reads and rewrites every one of them whichever changed, so a
// number beyond the limit is replaced on screen by the limited one.
void UI_DefaultProps::height_callback(Fl_Widget *, void *data)
{
    UI_DefaultProps *box = (UI_DefaultProps *)data;
    default_floor_h = Props_Limit(Sector::F_FLOOR_H, Field_ParseWhole(box->floor_h->value()));
    default_ceil_h = Props_Limit(Sector::F_CEIL_H, Field_ParseWhole(box->ceil_h->value()));
    default_light_level = Props_Limit(Sector::F_LIGHT, Field_ParseWhole(box->light->value()));
    Panel_ShowInt(box->floor_h, default_floor_h);
    Panel_ShowInt(box->ceil_h, default_ceil_h);
    Panel_ShowInt(box->light, default_light_level);
}

void UI_DefaultProps::button_callback(Fl_Widget *w, void *data)
{
    UI_DefaultProps *box = (UI_DefaultProps *)data;
    const int64_t step = Panel_Step(1, 8, 64);
    // The step is added in 64 bits, so Props_Limit sees the true sum: 2147483640 plus 64 arrives
    // as 2147483704, which an int could not hold.
    if (w == box->fl_up || w == box->fl_down)
        default_floor_h =
            Props_Limit(Sector::F_FLOOR_H, (int64_t)default_floor_h + (w == box->fl_up ? step : -step));
    else
        default_ceil_h =
            Props_Limit(Sector::F_CEIL_H, (int64_t)default_ceil_h + (w == box->ce_up ? step : -step));
    Panel_ShowInt(box->floor_h, default_floor_h);
    Panel_ShowInt(box->ceil_h, default_ceil_h);
}

void UI_DefaultProps::pic_callback(Fl_Widget *w, void *data)
{
    UI_DefaultProps *box = (UI_DefaultProps *)data;
    if (!main_win) return;
    // The sprite must be dealt with first, as the code below toggles a selection, which the sprite
    // does not take part in.
    if (w == box->th_sprite)
    {
        main_win->BrowserMode('O');
        return;
    }
    UI_Pic *pic = (UI_Pic *)w;
    pic->Selected(!pic->selected);
    // Only selecting opens the browser, on textures for the wall and on flats for the others; a
    // second click just drops the selection.
    if (pic->selected) main_win->BrowserMode(pic == box->w_pic ? 'T' : 'F');
}

void UI_DefaultProps::tex_callback(Fl_Widget *w, void *data)
{
    UI_DefaultProps *box = (UI_DefaultProps *)data;
    if (w == box->w_tex)
    {
        // The tidying also rewrites the input, so the picture on the next line is looked up by the
        // canonical name.
        default_mid_tex = TidyTexName(box->w_tex);
        box->w_pic->GetTex(box->w_tex->value());
        return;
    }
    if (w == box->f_tex)
        default_floor_tex = TidyTexName(box->f_tex);
    else
        default_ceil_tex = TidyTexName(box->c_tex);
    box->f_pic->GetFlat(box->f_tex->value());
    box->c_pic->GetFlat(box->c_tex->value());
}

void UI_DefaultProps::dyntex_callback(Fl_Widget *w, void *data)
{
    UI_DefaultProps *box = (UI_DefaultProps *)data;
    // The canonical name is used for the lookup only. The typed text and the default stay as they
    // are until tex_callback runs.
    const char *name = W_CanonTexName(((Fl_Input *)w)->value());
    if (w == box->w_tex)
        box->w_pic->GetTex(name);
    else
        (w == box->f_tex ? box->f_pic : box->c_pic)->GetFlat(name);
}

void UI_DefaultProps::thing_callback(Fl_Widget *, void *data)
{
    UI_DefaultProps *box = (UI_DefaultProps *)data;
    // Limited before the call because SetThing takes an int: a wider number would lose its upper
    // bits on the way in, before the limit inside could see it.
    box->SetThing(Props_Limit(-1, Field_ParseWhole(box->thing->value())));
}

void UI_DefaultProps::dynthing_callback(Fl_Widget *, void *data)
{
    UI_DefaultProps *box = (UI_DefaultProps *)data;
    // Clamped to the range of an int but not to the map's format, and not stored: the description
    // and sprite follow the text while default_thing keeps its value.
    int type = Field_ReadClamped(box->thing->value(), INT32_MIN, INT32_MAX);
    box->th_desc->value(M_ThingTypeInfo(type)->desc);
    box->th_sprite->GetSprite(type, (Fl_Color)45);
}

// ---- The command ---------------------------------------------------------------------------------

static void CMD_DefaultProps()
{
    if (main_win) main_win->ShowDefaultProps();
}

// The entry of null pointers marks the end, as the list is handed over without a count.
static command_entry_t props_commands[] = {
    {"DefaultProps", "View", &CMD_DefaultProps, nullptr, nullptr, KCTX_NONE},
    {nullptr, nullptr, nullptr, nullptr, nullptr, KCTX_NONE},
};

void Props_RegisterCommands()
{
    // Makes repeated calls harmless: the list is registered on the first one only.
    static bool done = false;
    if (done) return;
    done = true;
    M_RegisterCommandList(props_commands);
}
