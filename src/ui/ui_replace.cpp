// The find and replace panel's widgets and inputs: the number-list syntax, the validation of Match and
// New with their descriptions and pictures, browser picks into the inputs, and the search filters
// with the thing option bits they constrain. The searching itself is in ui_replace_find.cpp.
#include "ui/ui_replace.h"

#include "document/m_config.h"
#include "document/m_features.h"
#include "document/m_select.h"
#include "document/m_types.h"
#include "document/m_ui_seam.h"
#include "game/m_game.h"
#include "ui/ui_pic.h"
#include "ui/ui_window.h"

#include <FL/Fl.H>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// ---- number_group_c ------------------------------------------------------------------------------

void number_group_c::clear()
{
    // The range slots keep their old contents; num_ranges alone says how many count, and a cleared
    // group contains no value.
    num_ranges = 0;
    everything = false;
}

// Both ends are inclusive and must come in order, low first, which Parse checks before calling.
// Overlaps and duplicates are stored as they are, since Contains stops at the first hit.
void number_group_c::Add(int low, int high)
{
    // later ranges are read and checked but not kept
    if (num_ranges >= NUMBER_GROUP_MAX) return;
    ranges[num_ranges].low = low;
    ranges[num_ranges].high = high;
    num_ranges++;
}

void number_group_c::AddEverything()
{
    // the full range holds every other one, so a '*' past the last kept range still counts
    num_ranges = 1;
    ranges[0].low = INT_MIN;
    ranges[0].high = INT_MAX;
    everything = true;
}

bool number_group_c::Contains(int value) const
{
    // Ranges are not sorted, so this scans until one holds the value. With no ranges the loop does
    // not run and the answer is false, so an empty text that parses well still matches nothing
    // here.
    for (int i = 0; i < num_ranges; i++)
        if (ranges[i].low <= value && value <= ranges[i].high) return true;
    return false;
}

// One number as strtol with base 0 reads it, refused when it does not fit an int.
static bool ReadNumber(const char *&p, int *value)
{
    char *end;
    // strtoll sets errno on overflow but does not reset it on success, so a leftover ERANGE would
    // get a good number refused.
    errno = 0;
    // Base 0 takes the prefix into account: "0x1F" gives 31 and "010" gives 8. Leading blanks and
    // a sign are accepted too, which Parse relies on for "5 - 7" and for negative numbers.
    long long v = strtoll(p, &end, 0);
    // No digits were consumed. On this and the next refusal both p and *value are left untouched.
    if (end == p) return false;
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    *value = (int)v;
    p = end;
    return true;
}

static void SkipBlanks(const char *&p)
{
    // The cast matters because isspace is undefined for negative char values. The terminating zero
    // is not a space, so the loop cannot run past the end of the text.
    while (isspace((unsigned char)*p))
        p++;
}

static bool IsSeparator(char c)
{
    // The three are interchangeable, so "1,2/3|4" reads as four single numbers.
    return c == ',' || c == '/' || c == '|';
}

// Reads items split by separators, where an item is a number, a range as "5-7" or "5..7", or a
// final '*'. For example "3, 5-7" gives {3,3} and {5,7}. On failure the ranges read before the
// error stay in the group, so a caller must clear it or remember that the result was false.
bool number_group_c::Parse(const char *text)
{
    clear();
    const char *p = text;
    if (*p == '*')
    {
        // Nothing after a leading star is read.
        AddEverything();
        return true;
    }
    // Empty text is valid and leaves the group without ranges, so an empty Tag match is no error.
    if (!*p) return true;

    for (;;)
    {
        int low, high;
        if (!ReadNumber(p, &low)) return false;
        SkipBlanks(p);
        // A lone number becomes a range with equal ends, which CheckInput later uses to recognise
        // a single match.
        high = low;
        // A minus sign belonging to the number was already taken by ReadNumber, so a '-' found
        // here means a range: "-5--2" reads -5, then the dash, then -2.
        if (*p == '-' || *p == '.')
        {
            if (*p == '.')
            {
                // A single dot is refused. Looking at p[1] stays inside the text, since *p is a
                // dot and at worst the terminator follows.
                if (p[1] != '.') return false;
                p += 2;
            }
            else
                p++;
            // A reversed range such as "7-5" is an error and is not swapped.
            if (!ReadNumber(p, &high) || high < low) return false;
            SkipBlanks(p);
        }
        Add(low, high);

        if (!*p) return true;
        if (!IsSeparator(*p)) return false;
        // Once a separator is passed another item must follow, so "1," fails when ReadNumber finds
        // no digits on the next round.
        p++;
        if (*p == '*')
        {
            AddEverything();
            return true;
        }
        // A star counts only directly after the separator: "1,*" means everything, while "1, *" is
        // refused just below.
        SkipBlanks(p);
        if (*p == '*') return false;
    }
}

// The number must reach the very end of the text: "12" passes, while "12 " and "1,2" fail. *value
// may already be written when the result is false, so it is meaningful only on true.
bool Replace_ParseNumber(const char *text, int *value)
{
    const char *p = text;
    if (!ReadNumber(p, value)) return false;
    return *p == 0;
}

// ---- UI_TripleCheckButton ------------------------------------------------------------------------

UI_TripleCheckButton::UI_TripleCheckButton(int X, int Y, int W, int H, const char *label)
    : Fl_Group(X, Y, W, H)
{
    // the switch's own label sits to its left, on a frameless box of the same size
    Fl_Box *text = new Fl_Box(X, Y, W, H, label);
    text->box(FL_NO_BOX);
    text->align(FL_ALIGN_LEFT);

    // The three buttons lie exactly on top of each other and SetValue keeps one of them visible,
    // so a click lands on the current state.
    but_n = new Fl_Button(X, Y, W, H, "N");
    but_n->labelcolor(FL_RED);
    but_n->labelsize(17);
    but_y = new Fl_Button(X, Y, W, H, "Y");
    but_y->labelfont(FL_HELVETICA_BOLD);
    but_y->labelcolor(fl_rgb_color(0, 176, 0));
    but_y->labelsize(17);
    but_none = new Fl_Button(X, Y, W, H, "-");
    but_none->labelsize(19);
    for (Fl_Button *b : {but_n, but_y, but_none})
    {
        b->callback(button_callback, this);
        b->visible_focus(0);
    }
    // Closes the group so that widgets created later do not become children of this switch.
    end();
    SetValue(0);
}

// Only the sign of v picks the button: positive shows Y, negative N, zero the neutral dash. The
// group's callback is not run, so setting a value from code does not look like a click.
void UI_TripleCheckButton::SetValue(int v)
{
    value = v;
    but_n->hide();
    but_y->hide();
    but_none->hide();
    (v > 0 ? but_y : v < 0 ? but_n : but_none)->show();
    redraw();
}

void UI_TripleCheckButton::button_callback(Fl_Widget *, void *data)
{
    UI_TripleCheckButton *self = (UI_TripleCheckButton *)data;
    // '-' to 'Y', 'Y' to 'N', 'N' to '-'
    self->SetValue(self->value == 0 ? 1 : self->value > 0 ? -1 : 0);
    // Runs after the new value is stored, so a handler set on the group reads the state just
    // chosen.
    self->do_callback();
}

// ---- The panel -----------------------------------------------------------------------------------

static const char *WHAT_LETTERS = "OTFLS";

UI_FindAndReplace::UI_FindAndReplace(int X, int Y, int W, int H) : Fl_Group(X, Y, W, H)
{
    box(FL_FLAT_BOX);
    color((Fl_Color)39);

    cur_obj.type = OBJ_THINGS;
    // These three plain objects are owned by the panel and freed in its destructor.
    find_numbers = new number_group_c;
    tag_numbers = new number_group_c;
    previous_sel = new sel_set_c(OBJ_THINGS);

    // A new Fl_Group becomes the current one, and widgets created before its end() turn into its
    // children. The order of the new and end() calls therefore decides the layout tree.
    Fl_Group *top = new Fl_Group(X, Y, W, 210);
    top->box(FL_UP_BOX);
    {
        Fl_Button *hide_but = new Fl_Button(X + 8, Y + 12, 22, 22, "X");
        hide_but->color(gui_theme == 2 ? (Fl_Color)39 : (Fl_Color)47);
        hide_but->labelsize(14);
        hide_but->callback(hide_callback, this);

        Fl_Box *title = new Fl_Box(X + 60, Y + 10, W - 70, 30, "Find and Replace");
        title->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
        title->labelsize(22);

        what = new Fl_Choice(X + 60, Y + 46, W - 120, 33);
        what->textsize(17);
        // The position of an entry is its meaning in the rest of the code: WhatKind, WHAT_LETTERS,
        // the colour table and the tests on entry all use these indexes 0 to 4, so reordering here
        // means changing them together.
        what->add("Things|Line Textures|Sector Flats|Lines by Type|Sectors by Type");
        what->value(0);
        what->callback(what_kind_callback, this);

        find_match = new Fl_Input(X + 75, Y + 95, 135, 25, "Match: ");
        // The callback runs on each edit, so the description, the text colour and the buttons
        // follow the typing.
        find_match->when(FL_WHEN_CHANGED);
        find_match->callback(find_match_callback, this);

        find_desc = new Fl_Output(X + 75, Y + 125, 135, 25, "Desc: ");

        find_pic = new UI_Pic(X + 225, Y + 95, 64, 64, "Choose");
        find_pic->callback(choose_pic_callback, this);

        find_but = new Fl_Button(X + 50, Y + 165, 90, 30, "Find");
        find_but->labelfont(FL_HELVETICA_BOLD);
        find_but->callback(find_but_callback, this);

        select_all_but = new Fl_Button(X + 160, Y + 165, 105, 30, "Select All");
        select_all_but->callback(select_all_callback, this);
    }
    top->end();

    Fl_Group *mid = new Fl_Group(X, Y + 214, W, 132);
    mid->box(FL_UP_BOX);
    {
        rep_value = new Fl_Input(X + 75, Y + 230, 135, 25, "New: ");
        rep_value->when(FL_WHEN_CHANGED);
        rep_value->callback(rep_value_callback, this);

        rep_desc = new Fl_Output(X + 75, Y + 260, 135, 25, "Desc: ");

        rep_pic = new UI_Pic(X + 225, Y + 230, 64, 64, "Choose");
        // Both pictures share one callback, which tells them apart by the widget it is given.
        rep_pic->callback(choose_pic_callback, this);

        apply_but = new Fl_Button(X + 45, Y + 300, 90, 30, "Replace");
        apply_but->labelfont(FL_HELVETICA_BOLD);
        apply_but->callback(apply_but_callback, this);

        do_all_but = new Fl_Button(X + 160, Y + 300, 105, 30, "Replace All");
        do_all_but->callback(replace_all_callback, this);
    }
    mid->end();

    Fl_Group *bottom = new Fl_Group(X, Y + 350, W, H - 350);
    bottom->box(FL_UP_BOX);
    {
        filter_toggle = new Fl_Toggle_Button(X + 15, Y + 356, 30, 30, "v");
        filter_toggle->visible_focus(0);
        filter_toggle->labelsize(16);
        filter_toggle->color((Fl_Color)39);
        filter_toggle->callback(filter_toggle_callback, this);

        Fl_Box *label = new Fl_Box(X + 60, Y + 356, 200, 30, "Search Filters");
        label->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
        label->labelsize(16);

        filter_group = new Fl_Group(X, Y + 391, W, H - 391);
        {
            restrict_to_sel = new Fl_Check_Button(X + 10, Y + 390, 80, 22, " Restrict to Selection");

            tag_input = new Fl_Input(X + 117, Y + 417, 130, 24, "Tag match: ");
            tag_input->when(FL_WHEN_CHANGED);
            tag_input->callback(tag_input_callback, this);

            o_easy = new UI_TripleCheckButton(X + 105, Y + 444, 28, 26, "easy: ");
            o_medium = new UI_TripleCheckButton(X + 105, Y + 474, 28, 26, "medium: ");
            o_hard = new UI_TripleCheckButton(X + 105, Y + 504, 28, 26, "hard: ");
            o_sp = new UI_TripleCheckButton(X + 220, Y + 444, 28, 26, "sp: ");
            o_coop = new UI_TripleCheckButton(X + 220, Y + 474, 28, 26, "coop: ");
            o_dm = new UI_TripleCheckButton(X + 220, Y + 504, 28, 26, "dm: ");

            // The floors, ceilings and skies boxes sit at the same places as lowers, uppers and
            // rail. UpdateWhatFilters shows at most one of the two sets, so they never overlap on
            // screen.
            tex_floors = new Fl_Check_Button(X + 45, Y + 448, 80, 22, " floors");
            tex_ceils = new Fl_Check_Button(X + 45, Y + 470, 80, 22, " ceilings");
            tex_skies = new Fl_Check_Button(X + 45, Y + 492, 80, 22, " skies");
            tex_lowers = new Fl_Check_Button(X + 45, Y + 448, 80, 22, " lowers");
            tex_uppers = new Fl_Check_Button(X + 45, Y + 470, 80, 22, " uppers");
            tex_rail = new Fl_Check_Button(X + 45, Y + 492, 80, 22, " rail");
            tex_one_sided = new Fl_Check_Button(X + 155, Y + 448, 80, 22, " one-sided");
            tex_two_sided = new Fl_Check_Button(X + 155, Y + 470, 80, 22, " two-sided");
        }
        filter_group->end();
        filter_group->hide();
    }
    bottom->end();
    // Without a resizable child the bottom group keeps its widgets at their size when it grows,
    // while the panel hands its own extra height to that group.
    bottom->resizable(nullptr);

    end();
    resizable(bottom);

    // Both calls touch the inputs, buttons and filters, so they have to come after the last widget
    // is created.
    UpdateWhatFilters();
    Clear();
}

UI_FindAndReplace::~UI_FindAndReplace()
{
    // Child widgets are deleted by Fl_Group itself; just the non-widget objects need freeing here.
    delete find_numbers;
    delete tag_numbers;
    delete previous_sel;
}

obj_kind_e UI_FindAndReplace::WhatKind() const
{
    // Two entries share a kind for lines and two for sectors. Switching within such a pair leaves
    // the kind unchanged, which what_kind_callback uses to keep the typed texts.
    switch (what->value())
    {
    case 1:
    case 3:
        return OBJ_LINEDEFS;
    case 2:
    case 4:
        return OBJ_SECTORS;
    default:
        return OBJ_THINGS;
    }
}

bool UI_FindAndReplace::FiltersOn() const
{
    return filter_toggle->value() != 0;
}

// Gives the low bits of a sector number that are used to look up its type. With a mask of 31, for
// instance, 37 is looked up as 5.
int UI_FindAndReplace::SectorTypeMask() const
{
    if (feature_set.gen_sectors == 2) return 255;
    if (feature_set.gen_sectors == 0) return 65535;
    return 31;
}

void UI_FindAndReplace::Open()
{
    show();
    WhatFromEditMode();
    // Setting the choice from code runs no callback, so it is called by hand to bring the colour,
    // filters and kind in line with the new entry.
    what_kind_callback(what, this);
    find_match->take_focus();
    UnselectPics();
}

void UI_FindAndReplace::WhatFromEditMode()
{
    // The edit mode can only tell the kind, so lines start at Line Textures and sectors at Sector
    // Flats. In other modes the last choice stays.
    switch (edit.mode)
    {
    case OBJ_THINGS:
        what->value(0);
        break;
    case OBJ_LINEDEFS:
        what->value(1);
        break;
    case OBJ_SECTORS:
        what->value(2);
        break;
    default:
        break;
    }
}

void UI_FindAndReplace::Clear()
{
    cur_obj.clear();
    find_match->value("");
    find_desc->value("");
    find_pic->Clear();
    find_numbers->clear();
    rep_value->value("");
    rep_desc->value("");
    rep_pic->Clear();
    find_but->label("Find");
    UnselectPics();
    // Setting an input's value runs no callback, so the buttons have to be turned off here to
    // agree with the now empty Match.
    find_but->deactivate();
    select_all_but->deactivate();
    apply_but->deactivate();
    do_all_but->deactivate();
    // The toggle and the group's visibility are separate: FiltersOn reads the toggle, ShowFilters
    // changes what is seen. Both must be set together.
    filter_toggle->value(0);
    ShowFilters(false);
    ResetFilters();
}

void UI_FindAndReplace::UnselectPics()
{
    find_pic->Selected(false);
    rep_pic->Selected(false);
}

void UI_FindAndReplace::ResetFilters()
{
    tag_input->value("");
    tag_input->textcolor(FL_FOREGROUND_COLOR);
    tag_numbers->clear();
    // An empty tag list counts as good, otherwise find_match_callback would keep Find disabled.
    tag_ok = true;
    restrict_to_sel->value(0);
    for (UI_TripleCheckButton *t : {o_easy, o_medium, o_hard, o_sp, o_coop, o_dm})
        t->SetValue(0);
    options_mask = 0;
    options_value = 0;
    for (Fl_Check_Button *b :
         {tex_floors, tex_ceils, tex_skies, tex_lowers, tex_uppers, tex_rail, tex_one_sided, tex_two_sided})
        b->value(1);
}

// Hiding the group leaves the filter values as they were; ResetFilters is what returns them to
// their defaults.
void UI_FindAndReplace::ShowFilters(bool on)
{
    filter_toggle->label(on ? "^" : "v");
    if (on)
        filter_group->show();
    else
        filter_group->hide();
    redraw();
}

void UI_FindAndReplace::UpdateWhatColor()
{
    static const Fl_Color colours[5] = {fl_rgb_color(255, 64, 255), fl_rgb_color(0, 160, 255),
                                        fl_rgb_color(255, 255, 0), FL_GREEN, fl_rgb_color(255, 160, 0)};
    int i = what->value();
    // Fl_Choice gives -1 when nothing is chosen, so the index is checked before it reaches the
    // table.
    if (i >= 0 && i < 5) what->color(colours[i]);
    what->redraw();
}

void UI_FindAndReplace::UpdateWhatFilters()
{
    int entry = what->value();
    bool doom = Level_format == MAPF_Doom;

    for (UI_TripleCheckButton *t : {o_easy, o_medium, o_hard, o_sp, o_coop, o_dm})
        if (entry == 0)
            t->show();
        else
            t->hide();
    // Without the co-op and deathmatch flags only dm has a bit, as in the last branch of
    // ComputeFlags, so the other two switches have nothing to act on.
    if (entry == 0 && doom && !feature_set.coop_dm_flags)
    {
        o_sp->hide();
        o_coop->hide();
    }

    // Doom-format things have no id to match
    if (entry == 0 && doom)
    {
        tag_input->value("");
        tag_input->textcolor(FL_FOREGROUND_COLOR);
        tag_numbers->clear();
        // A broken tag text left from before, such as "5-", would otherwise go on blocking Find
        // from an input the user can no longer edit.
        tag_ok = true;
        tag_input->deactivate();
    }
    else
        tag_input->activate();

    auto show = [](Fl_Widget *w, bool on)
    {
        if (on)
            w->show();
        else
            w->hide();
    };
    show(tex_lowers, entry == 1);
    show(tex_uppers, entry == 1);
    show(tex_rail, entry == 1);
    show(tex_one_sided, entry == 1 || entry == 3);
    show(tex_two_sided, entry == 1 || entry == 3);
    show(tex_floors, entry == 2);
    show(tex_ceils, entry == 2);
    show(tex_skies, entry == 2);
    redraw();
}

// Turns the six switches into a pair of bit sets: options_mask holds the bits that matter and
// options_value the state wanted for them. Easy on Y and hard on N give mask 5 and value 1, while
// a dash adds nothing to either. The bits are collected with OR, so both start from zero.
void UI_FindAndReplace::ComputeFlags()
{
    options_mask = 0;
    options_value = 0;

    auto plain = [this](const UI_TripleCheckButton *t, int bit)
    {
        if (t->value == 0) return;
        options_mask |= bit;
        if (t->value > 0) options_value |= bit;
    };
    // For bits that are set where the thing is absent. With Y on coop the mask gets 0x40 and the
    // value does not, so the bit is required to be clear.
    auto inverted = [this](const UI_TripleCheckButton *t, int bit)
    {
        if (t->value == 0) return;
        options_mask |= bit;
        if (t->value < 0) options_value |= bit;
    };

    plain(o_easy, 1);
    plain(o_medium, 2);
    plain(o_hard, 4);

    if (Level_format == MAPF_Hexen)
    {
        // Hexen things say where they appear: the bit set means present
        plain(o_sp, 0x100);
        plain(o_coop, 0x200);
        plain(o_dm, 0x400);
    }
    else if (feature_set.coop_dm_flags || Level_format == MAPF_UDMF)
    {
        // UDMF maps keep the Doom bits, cleared where the thing appears, as their reader stores them
        inverted(o_sp, 0x10);
        inverted(o_coop, 0x40);
        inverted(o_dm, 0x20);
    }
    else
        plain(o_dm, 0x10);
}

// Checks one input for the current entry, fills in its description or picture, and returns whether
// the text can be used. Match passes a number group and may hold lists and ranges; New passes null
// and must be one number.
bool UI_FindAndReplace::CheckInput(Fl_Input *input, Fl_Output *desc, UI_Pic *pic, number_group_c *numbers)
{
    const char *text = input->value();
    int entry = what->value();

    // Done before the kind is looked at, so an empty text or a texture name leaves no numbers from
    // an earlier search behind.
    if (numbers) numbers->clear();

    if (!text[0])
    {
        desc->value("");
        pic->Clear();
        return false;
    }
    if (entry == 1)
    {
        // Names are not checked here: a non-empty text counts as usable, and the picture is what
        // shows the user whether it is the right one.
        pic->GetTex(text);
        return true;
    }
    if (entry == 2)
    {
        pic->GetFlat(text);
        return true;
    }

    int v;
    if (numbers)
    {
        if (!numbers->Parse(text))
        {
            // Parse may have stored ranges before it met the error; "5,x" would leave 5 behind.
            numbers->clear();
            desc->value("(parse error)");
            return false;
        }
        if (numbers->everything)
        {
            desc->value("(everything)");
            return true;
        }
        // One value can be described, several cannot. "5-5" still counts as one and gets the
        // description of 5, while "5,6" does not.
        if (numbers->num_ranges != 1 || numbers->ranges[0].low != numbers->ranges[0].high)
        {
            desc->value("(multi-match)");
            return true;
        }
        v = numbers->ranges[0].low;
    }
    else if (!Replace_ParseNumber(text, &v))
    {
        desc->value("(parse error)");
        return false;
    }

    switch (entry)
    {
    case 0:
        desc->value(M_ThingTypeInfo(v)->desc);
        pic->GetSprite(v, (Fl_Color)45);
        break;
    case 3:
        desc->value(M_LineTypeInfo(v)->desc);
        break;
    default:
        // Looked up by the masked type, so bits above the mask do not change the description; the
        // number group keeps the full number.
        desc->value(M_SectorTypeInfo(v & SectorTypeMask())->desc);
        break;
    }
    return true;
}

void UI_FindAndReplace::what_kind_callback(Fl_Widget *, void *data)
{
    UI_FindAndReplace *self = (UI_FindAndReplace *)data;
    obj_kind_e kind = self->WhatKind();
    if (kind != self->cur_obj.type)
    {
        self->cur_obj.type = kind;
        // Texts, filters and the current object belong to the old kind. The new type is stored
        // first, so a second call with the same entry does not clear again.
        self->Clear();
    }
    self->UpdateWhatColor();
    // Must come before the Match check at the end, because it may reset tag_ok, which that check
    // reads.
    self->UpdateWhatFilters();

    int entry = self->what->value();
    // Texture and flat entries take names, for which CheckInput writes no description, so the two
    // Desc boxes are greyed out.
    bool named = entry == 1 || entry == 2;
    for (Fl_Output *d : {self->find_desc, self->rep_desc})
        if (named)
            d->deactivate();
        else
            d->activate();

    // the same texts may mean something else now
    if (self->find_match->value()[0]) find_match_callback(self->find_match, self);
}

void UI_FindAndReplace::find_match_callback(Fl_Widget *, void *data)
{
    UI_FindAndReplace *self = (UI_FindAndReplace *)data;
    bool usable = self->CheckInput(self->find_match, self->find_desc, self->find_pic, self->find_numbers);
    self->find_match->textcolor(usable ? FL_FOREGROUND_COLOR : FL_RED);
    self->find_match->redraw();
    // a bad Tag match must not filter by the part of it that parsed
    if (usable && self->tag_ok)
    {
        self->find_but->activate();
        self->select_all_but->activate();
    }
    else
    {
        self->find_but->deactivate();
        self->select_all_but->deactivate();
    }
    // The replace buttons depend on the Find button's state set just above, so New is checked
    // again whenever Match changes, even if its own text did not.
    rep_value_callback(self->rep_value, self);
}

void UI_FindAndReplace::rep_value_callback(Fl_Widget *, void *data)
{
    UI_FindAndReplace *self = (UI_FindAndReplace *)data;
    bool usable = self->CheckInput(self->rep_value, self->rep_desc, self->rep_pic, nullptr);
    self->rep_value->textcolor(usable ? FL_FOREGROUND_COLOR : FL_RED);
    self->rep_value->redraw();
    // An active Find button stands for a usable Match together with a good Tag match, which saves
    // testing both again.
    if (usable && self->find_but->active())
    {
        self->do_all_but->activate();
        // Replace acts on the current object and needs one; Replace All does not. A negative
        // number means there is none.
        if (self->cur_obj.num >= 0)
            self->apply_but->activate();
        else
            self->apply_but->deactivate();
    }
    else
    {
        self->do_all_but->deactivate();
        self->apply_but->deactivate();
    }
}

void UI_FindAndReplace::tag_input_callback(Fl_Widget *, void *data)
{
    UI_FindAndReplace *self = (UI_FindAndReplace *)data;
    self->tag_ok = self->tag_numbers->Parse(self->tag_input->value());
    self->tag_input->textcolor(self->tag_ok ? FL_FOREGROUND_COLOR : FL_RED);
    self->tag_input->redraw();
    // Passes the new tag_ok on: Match sets the find buttons from it and then calls the check of
    // New, so one edit here updates all four action buttons.
    find_match_callback(self->find_match, self);
}

// Tells whether the text ends in a finished item, ignoring trailing blanks. "12" needs a
// separator, "12," does not, and neither does "5-", so adding 7 there completes the range "5-7". A
// star ends an item, and an underscore can be the last letter of a name, so both count as finished
// despite being punctuation.
bool UI_FindAndReplace::NeedSeparator(Fl_Input *inp) const
{
    const char *text = inp->value();
    int len = (int)strlen(text);
    while (len > 0 && isspace((unsigned char)text[len - 1]))
        len--;
    if (len == 0) return false;
    unsigned char c = (unsigned char)text[len - 1];
    return !ispunct(c) || c == '*' || c == '_';
}

void UI_FindAndReplace::BrowsedItem(char kind, int number, const char *name, int e_state)
{
    // Flats and textures are handled as one kind from here on. The letter for Sector Flats is 'F',
    // which can no longer match, hence the extra test for entry 2 below.
    if (kind == 'F') kind = 'T';
    int entry = what->value();
    if (entry < 0 || entry > 4) return;
    if (!(kind == WHAT_LETTERS[entry] || (kind == 'T' && entry == 2))) return;

    Fl_Input *target;
    // A highlighted picture wins over the keyboard focus, and Match is the fallback when neither
    // points to New.
    if (find_pic->selected)
        target = find_match;
    else if (rep_pic->selected)
        target = rep_value;
    else if (Fl::focus() == rep_value || Fl::focus() == rep_desc)
        target = rep_value;
    else
        target = find_match;

    char buffer[64];
    const char *text = name;
    if (kind != 'T')
    {
        snprintf(buffer, sizeof(buffer), "%d", number);
        text = buffer;
        // A number the Match list already covers changes nothing, with or without Shift: picking 6
        // while Match holds "5-7" leaves the text alone.
        if (target == find_match && find_numbers->Contains(number)) return;
    }
    if (!text) return;

    // Shift extends Match, so "3" and a pick of 7 become "3,7". New takes a single value, so there
    // a pick replaces the text.
    if (target == find_match && (e_state & FL_SHIFT))
    {
        std::string joined = find_match->value();
        if (NeedSeparator(find_match)) joined += ',';
        joined += text;
        find_match->value(joined.c_str());
    }
    else
        target->value(text);

    // Setting the text from code runs no callback, so this does the check that typing would have
    // done, refreshing the description, picture and buttons.
    target->do_callback();
    target->take_focus();
    target->redraw();
}

void UI_FindAndReplace::choose_pic_callback(Fl_Widget *w, void *data)
{
    UI_FindAndReplace *self = (UI_FindAndReplace *)data;
    UI_Pic *pic = (UI_Pic *)w;
    UI_Pic *other = pic == self->find_pic ? self->rep_pic : self->find_pic;

    pic->Selected(!pic->selected);
    // A second click on a highlighted picture just turns it off; browser and focus stay as they
    // are.
    if (!pic->selected) return;

    int entry = self->what->value();
    MainWin_BrowserMode(entry >= 0 && entry <= 4 ? WHAT_LETTERS[entry] : '?');
    (pic == self->find_pic ? self->find_match : self->rep_value)->take_focus();
    // At most one picture may stay highlighted. BrowsedItem tests the Match picture first, so if
    // both were on, picks meant for New would land in Match.
    other->Selected(false);
}

void UI_FindAndReplace::filter_toggle_callback(Fl_Widget *, void *data)
{
    UI_FindAndReplace *self = (UI_FindAndReplace *)data;
    // The toggle button has already flipped when its callback runs, so FiltersOn gives the new
    // state.
    self->ShowFilters(self->FiltersOn());
}

void UI_FindAndReplace::hide_callback(Fl_Widget *, void *)
{
    if (main_win) main_win->HideSpecialPanel();
}

void UI_FindAndReplace::find_but_callback(Fl_Widget *, void *data)
{
    ((UI_FindAndReplace *)data)->FindNext();
}

// Shares DoAll with Replace All; the flag tells it whether to replace as well, and is false here.
void UI_FindAndReplace::select_all_callback(Fl_Widget *, void *data)
{
    ((UI_FindAndReplace *)data)->DoAll(false);
}

void UI_FindAndReplace::apply_but_callback(Fl_Widget *, void *data)
{
    ((UI_FindAndReplace *)data)->DoReplace();
}

void UI_FindAndReplace::replace_all_callback(Fl_Widget *, void *data)
{
    ((UI_FindAndReplace *)data)->DoAll(true);
}
