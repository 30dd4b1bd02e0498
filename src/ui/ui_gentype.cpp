// The generalised line type box: pages of field choices built from gen_line_table, the type computed
// from the active choices, and the reverse when a linedef is shown. A reload of the definitions resets
// gen_line_table, so every Populate makes the pages again instead of keeping pointers into old fields.
#include "ui/ui_gentype.h"

#include "document/lib_util.h"
#include "document/m_config.h"
#include "document/m_features.h"
#include "ui/ui_match.h"
#include "ui/ui_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>

#include <algorithm>
#include <cstdio>

// ---- UI_Generalized_Item -------------------------------------------------------------------------

UI_Generalized_Item::UI_Generalized_Item(int X, int Y, int W, int H, const gen_field_c *field_,
                                         const char *label)
    : Fl_Choice(X, Y, W, H), field(field_)
{
    // The page builds this text in a local buffer, so the widget must take its own copy instead of
    // keeping the pointer.
    copy_label(label);
    align(FL_ALIGN_LEFT);
    for (int k = 0; k < field->num_keywords; k++)
    {
        // added by index so that no character of a keyword is read as a menu mark
        int i = add("x");
        // The placeholder is renamed at once. add() reuses an item with the same text, so a
        // leftover "x" would be overwritten by the next add instead of gaining a neighbour.
        replace(i, UI_DoubleAmpersands(field->keywords[k].c_str()).c_str());
    }
    SelectDefault();
}

void UI_Generalized_Item::ForgetUnknown()
{
    if (unknown_value < 0) return;
    unknown_value = -1;
    // size() counts the menu's end marker too. With 4 keywords and the extra entry it is 6, and 5
    // > 4 lets entry 4 go; without the extra entry nothing is removed.
    if (size() - 1 > field->num_keywords) remove(field->num_keywords);
}

void UI_Generalized_Item::SelectDefault()
{
    ForgetUnknown();
    if (field->num_keywords <= 0) return;
    // A default outside the keywords is pulled to the nearest one: with 4 keywords, 9 selects
    // entry 3 and -1 selects entry 0.
    value(std::max(0, std::min(field->default_val, field->num_keywords - 1)));
}

void UI_Generalized_Item::ShowValue(int v)
{
    ForgetUnknown();
    if (v >= 0 && v < field->num_keywords)
    {
        value(v);
        return;
    }
    char buf[64];
    snprintf(buf, sizeof(buf), "?? (%d)", v);
    int i = add("x");
    replace(i, buf);
    unknown_value = v;
    value(i);
}

int UI_Generalized_Item::FieldValue() const
{
    if (unknown_value >= 0 && value() == field->num_keywords) return unknown_value;
    // value() is -1 while nothing is chosen, and that counts as 0.
    return std::max(0, value());
}

// ---- UI_Generalized_Page -------------------------------------------------------------------------

UI_Generalized_Page::UI_Generalized_Page(int X, int Y, int W, int H, const gen_line_c *cat)
    : Fl_Group(X, Y, W, H), base(cat->base), length(cat->length)
{
    num_items = std::min(cat->num_fields, GEN_MAX_FIELDS);
    // page y is the box's y + 100; the first choice goes at the box's y + 105
    int cy = Y + 5;
    for (int j = 0; j < num_items; j++)
    {
        const gen_field_c *field = &cat->fields[j];
        bool is_change = y_stricmp(field->name.c_str(), "Change") == 0;
        if (is_change) cy += 10;

        char label[256];
        snprintf(label, sizeof(label), "%s: ", field->name.c_str());
        items[j] = new UI_Generalized_Item(X + 100, cy, 120, 22, field, label);
        items[j]->callback(item_callback, this);
        cy += 30;

        // ApplyChangeRule reaches two items past this one, so a Change field counts only if both
        // exist. Among 5 fields, index 2 qualifies and index 3 does not; the first that qualifies
        // is kept.
        if (is_change && change_idx < 0 && j + 2 < num_items)
        {
            change_idx = j;
            change_item = items[j];
        }
    }
    // The group's constructor made this page the current group, which is how the choices became
    // its children. end() stops later widgets from landing here.
    end();
    if (change_idx >= 0) ApplyChangeRule();
}

// ComputeType skips inactive items, so this state decides which of the two following fields adds
// its bits to the type. It must be applied again after a change of the Change field made from
// code, because setting a value runs no callback.
void UI_Generalized_Page::ApplyChangeRule()
{
    if (change_idx < 0) return;
    UI_Generalized_Item *next = items[change_idx + 1];
    UI_Generalized_Item *after = items[change_idx + 2];
    bool first = change_item->value() == 0;
    if (first)
    {
        next->deactivate();
        after->activate();
    }
    else
    {
        next->activate();
        after->deactivate();
    }
}

void UI_Generalized_Page::ResetToDefaults()
{
    for (int j = 0; j < num_items; j++)
        items[j]->SelectDefault();
    ApplyChangeRule();
}

void UI_Generalized_Page::item_callback(Fl_Widget *w, void *data)
{
    UI_Generalized_Page *page = (UI_Generalized_Page *)data;
    UI_Generalized_Item *item = (UI_Generalized_Item *)w;
    // an unknown value the user moved away from is gone
    if (item->unknown_value >= 0 && item->value() != item->field->num_keywords) item->ForgetUnknown();
    if (item == page->change_item) page->ApplyChangeRule();
    // The rule has run by now, so the box's page_callback computes the type with the right fields
    // active.
    page->do_callback();
}

// ---- UI_Generalized_Box --------------------------------------------------------------------------

UI_Generalized_Box::UI_Generalized_Box(int X, int Y, int W, int H, const char *title) : Fl_Group(X, Y, W, H)
{
    box(FL_FLAT_BOX);
    color(gui_theme == 2 ? (Fl_Color)39 : (Fl_Color)45);
    selection_color(color());

    const int ty = Y + 42;

    Fl_Box *title_box = new Fl_Box(X + 30, Y + 10, W - 114, 26);
    title_box->copy_label(title);
    title_box->labelsize(24);

    Fl_Button *hide_but = new Fl_Button(X + 8, Y + 12, 22, 22, "X");
    hide_but->labelsize(14);
    hide_but->callback(hide_callback, this);

    no_boom = new Fl_Box(X + 2, ty + 40, W - 60, 60, "This requires BOOM\n(or a compatible port)");
    no_boom->box(FL_NO_BOX);
    no_boom->labelsize(18);
    no_boom->labelcolor(FL_BLUE);
    no_boom->align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);

    // "NONE" takes entry 0, so the page at index i belongs to entry i + 1 throughout this class.
    category = new Fl_Choice(X + 40, ty + 10, 170, 30);
    category->textsize(16);
    category->add("NONE");
    category->value(0);
    category->callback(category_callback, this);

    Fl_Box *rs = new Fl_Box(X + W - 10, ty + 10 + H - 10, 8, 8);
    rs->box(FL_NO_BOX);
    resizable(rs);

    end();
}

void UI_Generalized_Box::DeletePages()
{
    for (int i = 0; i < num_pages; i++)
    {
        remove(pages[i]);
        // Deleting a page also deletes its choices, which the group owns.
        delete pages[i];
        pages[i] = nullptr;
    }
    num_pages = 0;
}

void UI_Generalized_Box::CreatePages()
{
    DeletePages();
    category->clear();
    category->add("NONE");

    int count = std::min(gen_line_count, GEN_MAX_LINES);
    for (int i = 0; i < count; i++)
    {
        const gen_line_c *cat = &gen_line_table[i];
        int e = category->add("x");
        category->replace(e, UI_DoubleAmpersands(cat->name.c_str()).c_str());

        // begin() makes the box the current group so that the new page becomes its child; without
        // it the page would join whatever group is current.
        begin();
        UI_Generalized_Page *page = new UI_Generalized_Page(x() + 10, y() + 100, 230, 300, cat);
        end();
        page->callback(page_callback, this);
        page->hide();
        pages[num_pages++] = page;
    }
    category->value(0);
}

void UI_Generalized_Box::Populate()
{
    if (!feature_set.gen_types)
    {
        DeletePages();
        no_boom->show();
        category->hide();
        redraw();
        return;
    }
    // the definitions may have changed: the pages follow the fields read now
    CreatePages();
    no_boom->hide();
    category->show();
    // CreatePages has just chosen "NONE", so this passes -1 and hides the pages.
    ShowPage(category->value() - 1);
    redraw();
}

void UI_Generalized_Box::ShowPage(int index)
{
    for (int i = 0; i < num_pages; i++)
        if (i == index)
            pages[i]->show();
        else
            pages[i]->hide();
    redraw();
}

// Builds the number from the chosen page, shifting each active field into place and cutting it to
// its mask. With base 0x6000, a field of shift 3 and mask 0x18 set to 2 adds 0x10, giving 0x6010.
int UI_Generalized_Box::ComputeType() const
{
    int index = category->value() - 1;
    if (index < 0 || index >= num_pages) return 0;
    const UI_Generalized_Page *page = pages[index];
    int type = 0;
    for (int j = 0; j < page->num_items; j++)
    {
        const UI_Generalized_Item *item = page->items[j];
        if (!item->active()) continue;
        type |= (item->FieldValue() << item->field->shift) & item->field->mask;
    }
    return type + page->base;
}

void UI_Generalized_Box::SendType()
{
    in_update = true;
    if (main_win) main_win->BrowsedItem('L', ComputeType(), "", 0);
    in_update = false;
}

// The first category whose range holds the type wins; base 0x6000 with length 0x2000 takes 0x7FFF
// but not 0x8000. Setting the choices from here runs no callbacks, so showing a type does not send
// it back as a pick.
void UI_Generalized_Box::UpdateGenType(int type)
{
    if (!feature_set.gen_types || num_pages == 0) return;

    for (int i = 0; i < num_pages; i++)
    {
        UI_Generalized_Page *page = pages[i];
        if (type < page->base || type >= page->base + page->length) continue;

        if (category->value() != i + 1) category->value(i + 1);
        ShowPage(i);
        int v = type - page->base;
        for (int j = 0; j < page->num_items; j++)
        {
            const gen_field_c *f = page->items[j]->field;
            // The reverse of ComputeType: an offset of 0x10 under mask 0x18 and shift 3 gives 2.
            // Inactive fields are filled as well, and the Change rule follows once its own field
            // is set.
            page->items[j]->ShowValue((v & f->mask) >> f->shift);
        }
        page->ApplyChangeRule();
        return;
    }

    for (int i = 0; i < num_pages; i++)
        pages[i]->ResetToDefaults();
    if (category->value() != 0) category->value(0);
    ShowPage(-1);
}

void UI_Generalized_Box::category_callback(Fl_Widget *, void *data)
{
    UI_Generalized_Box *box = (UI_Generalized_Box *)data;
    // The page is switched before the type goes out. Choosing "NONE" hides the pages and sends
    // type 0.
    box->ShowPage(box->category->value() - 1);
    if (feature_set.gen_types && box->num_pages > 0) box->SendType();
}

void UI_Generalized_Box::page_callback(Fl_Widget *, void *data)
{
    UI_Generalized_Box *box = (UI_Generalized_Box *)data;
    if (feature_set.gen_types && box->num_pages > 0) box->SendType();
}

void UI_Generalized_Box::hide_callback(Fl_Widget *, void *)
{
    if (main_win) main_win->BrowserMode(0);
}
