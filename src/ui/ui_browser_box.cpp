// One box of the side browser: its items (text rows of type numbers, or pictures of textures, flats and
// sprites), the filter by category and search, the sort in three fixed gapped insertion passes (whose
// order of equal keys the user sees), the flow of pictures in rows, picks sent to the main window, and
// the box's lines of the per-map user-state file. Items are built once per population (their pictures
// converted when first drawn); typing only shows, hides and moves them.
#include "ui/ui_browser.h"

#include "document/lib_util.h"
#include "document/m_config.h"
#include "edit/e_recent.h"
#include "game/im_img.h"
#include "game/m_game.h"
#include "game/w_texture.h"
#include "ui/ui_match.h"
#include "ui/ui_pic.h"
#include "ui/ui_scroll.h"
#include "ui/ui_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

// ---- Items ---------------------------------------------------------------------------------------

int Browser_Button::handle(int event)
{
    // Returning 0 refuses the focus, so FLTK leaves it where it was; other events take the normal
    // button path.
    if (event == FL_FOCUS) return 0;
    return Fl_Button::handle(event);
}

Browser_Item::Browser_Item(int X, int Y, int W, int H, const char *desc_, const char *real_name_, int number_,
                           char kind_, char category_)
    : Fl_Group(X, Y, W, H), desc(desc_), real_name(real_name_), number(number_), kind(kind_),
      category(category_)
{
    // FLTK keeps the label pointer and does not copy the text, so desc must not be changed while
    // the button shows it.
    button = new Browser_Button(X + 4, Y + 1, W - 8, H - 2, desc.c_str());
    button->align(FL_ALIGN_INSIDE | FL_ALIGN_LEFT);
    button->labelfont(FL_COURIER);
    button->labelsize(14);
    button->when(FL_WHEN_CHANGED);
    // A new group becomes the current one. Without end() the widgets created next would become
    // children of this item.
    end();
}

// An item's picture, converted when it is first drawn: a box shows a screenful of a list of hundreds,
// and converting every texture, flat and sprite when the boxes were filled took most of their rebuild.
class Browser_Pic : public UI_Pic
{
  public:
    Browser_Pic(int X, int Y, int W, int H) : UI_Pic(X, Y, W, H, "") {}

    // What the picture shows once drawn: 'T' the texture or 'F' the flat of the name, 'O' the sprite of
    // the thing type on black.
    void Defer(char source_, const char *name_, int type_)
    {
        // This only records the request. The name is copied, so the caller's string need not
        // outlive the call.
        source = source_;
        name = name_;
        type = type_;
    }

    void draw() override
    {
        if (source)
        {
            // The source is cleared when the conversion starts, so later redraws go straight to
            // the base class. Zero means that nothing is waiting.
            char s = source;
            source = 0;
            if (s == 'T')
                GetTex(name.c_str());
            else if (s == 'F')
                GetFlat(name.c_str());
            else
                GetSprite(type, FL_BLACK);
        }
        UI_Pic::draw();
    }

  private:
    char source = 0;
    std::string name;
    int type = 0;
};

Browser_Item::Browser_Item(int X, int Y, int W, int H, const char *desc_, const char *real_name_, int number_,
                           char kind_, char category_, int pic_w, int pic_h)
    : Fl_Group(X, Y, W, H), desc(desc_), real_name(real_name_), number(number_), kind(kind_),
      category(category_)
{
    // The populate methods cast pic back to Browser_Pic to call Defer, so a picture item must be
    // built with this class.
    pic = new Browser_Pic(X + 8, Y + 4, pic_w, pic_h);
    // The text sits below the picture when the item is 34 higher than it. A picture 64 high gives
    // an item of 98: the picture covers 4 to 68 and the text 70 to 94.
    Fl_Box *text = new Fl_Box(X + 4, Y + H - 28, W - 4, 24, desc.c_str());
    text->box(FL_NO_BOX);
    text->align(FL_ALIGN_INSIDE | FL_ALIGN_CENTER);
    text->labelcolor(FL_WHITE);
    text->labelsize(12);
    end();
}

// The number identifies a thing and the name a texture or flat. The result tells RecentUpdate
// whether an order by recent use may have become stale.
bool Browser_Item::UpdateRecent()
{
    int idx;
    switch (kind)
    {
    case 'O':
        idx = recent_things.FindNumber(number);
        break;
    case 'T':
        idx = recent_textures.Find(real_name.c_str());
        // A name missing from its own list is looked for in the other one, so a texture picked as
        // a flat still counts as recent. Positions from the two lists may therefore be equal.
        if (idx < 0) idx = recent_flats.Find(real_name.c_str());
        break;
    case 'F':
        idx = recent_flats.Find(real_name.c_str());
        if (idx < 0) idx = recent_textures.Find(real_name.c_str());
        break;
    default:
        // Line and sector types have no recent list; their index stays -2 and they never pass the
        // '^' category.
        return false;
    }
    bool changed = idx != recent_idx;
    recent_idx = idx;
    return changed;
}

// ---- Sorting -------------------------------------------------------------------------------------

static const char *AfterSlash(const std::string &desc)
{
    // The text rows are built as number, slash, description, so " 12/ Door" yields " Door". A text
    // without a slash, such as a texture name, is used whole.
    const char *s = desc.c_str();
    const char *slash = strchr(s, '/');
    return slash ? slash + 1 : s;
}

// A line type's text past its leading blanks and two-character trigger code ("SR Door" from " Door").
static const char *PastTrigger(const char *s)
{
    // For " SR Door" the blank is skipped, the third character of "SR Door" is a blank, and the
    // scan stops there, giving " Door". Text without such a code, like "Door", comes back without
    // its leading blanks. A result with a leading blank sorts ahead of one that starts with a
    // letter.
    while (isspace((unsigned char)*s))
        s++;
    // the third character exists only when the first two do
    if (s[0] && s[1] && s[2] == ' ')
    {
        const char *t = s + 1;
        while (*t && !isspace((unsigned char)*t))
            t++;
        return t;
    }
    return s;
}

static int ByteCompare(const char *a, const char *b)
{
    return strcmp(a, b); // strcmp compares as unsigned char
}

int Browser_CompareItems(const Browser_Item *a, const Browser_Item *b, int rule)
{
    switch (rule)
    {
    case 0:
        // The two tests give -1, 0 or 1; subtracting the numbers could overflow.
        return (a->number > b->number) - (a->number < b->number);
    case 3:
        return (a->recent_idx > b->recent_idx) - (a->recent_idx < b->recent_idx);
    case 2:
        return ByteCompare(PastTrigger(AfterSlash(a->desc)), PastTrigger(AfterSlash(b->desc)));
    default:
        // Rule 1 ends here, as does any value not listed. The comparison is by bytes, so capitals
        // come before small letters.
        return ByteCompare(AfterSlash(a->desc), AfterSlash(b->desc));
    }
}

// With gap 1 this is a plain insertion sort: 3, 1, 2 becomes 1, 3, 2 and then 1, 2, 3. A wider gap
// orders only the items that lie gap apart, and a list no longer than the gap is left as it is.
// Equal neighbours are not swapped, but a wide gap can carry an item past an equal one between
// them.
void Browser_SortPass(std::vector<Browser_Item *> &items, int gap, int rule)
{
    int n = (int)items.size();
    for (int i = gap; i < n; i++)
        for (int j = i; j >= gap && Browser_CompareItems(items[j - gap], items[j], rule) > 0; j -= gap)
            std::swap(items[j - gap], items[j]);
}

// ---- The box -------------------------------------------------------------------------------------

UI_Browser_Box::UI_Browser_Box(int X, int Y, int W, int H, const char *title, char kind_)
    : Fl_Group(X, Y, W, H), kind(kind_)
{
    box(FL_FLAT_BOX);
    color(gui_theme == 2 ? (Fl_Color)39 : (Fl_Color)45);
    selection_color(color());
    // Until SetCategories is called there is one entry, ALL, and its letter is '*'. Letters and
    // entries share their index.
    strcpy(cat_letters, "*");
    cat_letters[63] = 0;

    const int th = 26;
    Fl_Box *title_box = new Fl_Box(X + 34, Y + 4, W - 90, th);
    title_box->copy_label(title);
    title_box->labelsize(24);

    Fl_Button *hide_but = new Fl_Button(X + 8, Y + 6, 22, 22, "X");
    hide_but->labelsize(14);
    hide_but->callback(hide_callback, this);

    category = new Fl_Choice(X + 88, Y + th + 10, 160, 22, "Category:");
    category->align(FL_ALIGN_LEFT);
    category->labelsize(16);
    category->textsize(16);
    category->add("ALL");
    category->value(0);
    category->callback(category_callback, this);

    int cy = category->y() + category->h() + 9;
    search = new Fl_Input(X + 88, cy, 120, 22, "Match:");
    search->align(FL_ALIGN_LEFT);
    search->when(FL_WHEN_CHANGED);
    search->callback(search_callback, this);

    int row = search->y() + search->h() + 6;

    // For things the check also decides the label of a sprite item, so the items must be rebuilt.
    // For line and sector types the labels stay the same and a new sort is enough.
    if (kind == 'O' || kind == 'S' || kind == 'L')
    {
        alpha = new Fl_Check_Button(X + 88, row, 75, 22, " Alpha");
        alpha->value(kind == 'O' ? 1 : 0);
        alpha->callback(kind == 'O' ? rebuild_callback : resort_callback, this);
    }
    if (kind == 'O')
    {
        pics = new Fl_Check_Button(X + 172, row, 64, 22, " Pics");
        pics->value(1);
        pics->callback(rebuild_callback, this);
    }
    if (kind == 'T')
    {
        do_tex = new Fl_Check_Button(X + 86, row, 64, 22, " Tex");
        do_flats = new Fl_Check_Button(X + 162, row, 64, 22, " Flats");
        for (Fl_Check_Button *b : {do_tex, do_flats})
        {
            b->value(1);
            b->callback(rebuild_callback, this);
            if (!browser_combine_tex) b->hide();
        }
    }

    int sy = row + 30;
    scroll = new UI_Scroll(X, sy, W, Y + H - sy - 3, -1);
    scroll->box(FL_FLAT_BOX);
    // The scroll is closed here so that resize_box becomes a child of this box and not one of the
    // list's items.
    scroll->end();

    // As the resizable widget, this strip at the right edge, level with the list, takes the change
    // in size. The scroll spans it and grows in both directions, while the choice and the inputs
    // above and to its left keep their size.
    resize_box = new Fl_Box(X + W - 10, sy, 8, Y + H - sy);
    resize_box->box(FL_NO_BOX);

    end();
    resizable(resize_box);
}

void UI_Browser_Box::resize(int X, int Y, int W, int H)
{
    Fl_Group::resize(X, Y, W, H);
    // The base class may have stretched the strip, so its width of 8 and its place at the right
    // edge are restored.
    resize_box->resize(X + W - 10, resize_box->y(), 8, resize_box->h());
    // Only pictures flow by the available width; text rows stand one to a line, whatever the
    // width.
    if (pic_mode) Filter();
}

int UI_Browser_Box::NumItems() const
{
    return scroll->Children();
}

Browser_Item *UI_Browser_Box::Item(int i) const
{
    // The cast relies on the scroll being given nothing but Browser_Item children.
    return (Browser_Item *)scroll->Child(i);
}

void UI_Browser_Box::AddTextItem(const char *desc, int number, char item_kind, char cat)
{
    // The left edge must agree with the one in Filter, which starts its rows 16 pixels into the
    // scroll. The vertical position is provisional until Filter lays the items out.
    Browser_Item *item = new Browser_Item(scroll->x() + 16, scroll->y(), scroll->w() - 16, 24, desc, "",
                                          number, item_kind, cat);
    item->button->callback(item_callback, item);
    scroll->Add(item);
}

void UI_Browser_Box::Populate()
{
    // This destroys the list and starts from the settings for text rows; the two picture methods
    // override them. Anything that held a Browser_Item from before must not use it afterwards.
    scroll->RemoveAll();
    scroll->color((Fl_Color)39);
    scroll->resize_horiz = true;
    scroll->LineSize(48);
    pic_mode = false;

    if (kind == 'T')
    {
        for (Fl_Check_Button *b : {do_tex, do_flats})
            if (browser_combine_tex)
                b->show();
            else
                b->hide();
    }

    char buf[256];
    switch (kind)
    {
    case 'F':
        if (!browser_combine_tex) Populate_Images('F', true);
        break;
    case 'T':
        // Both kinds go into one list, which the Sort at the end merges. Each item carries its own
        // kind, and ItemMatches uses that to obey the Tex and Flats checks.
        if (browser_combine_tex) Populate_Images('F', true);
        Populate_Images('T', false);
        break;
    case 'O':
        if (pics->value())
            Populate_Sprites();
        else
            for (const auto &pair : thing_type_table)
            {
                // The slash matters: the sort by name starts after the first one. A missing
                // description becomes empty text.
                snprintf(buf, sizeof(buf), "%4d/ %s", pair.first, pair.second->desc ? pair.second->desc : "");
                AddTextItem(buf, pair.first, 'O', pair.second->group);
            }
        break;
    case 'L':
        for (const auto &pair : line_type_table)
        {
            // a doubled '&' shows as written instead of marking a shortcut
            std::string text = IntToTempString(pair.first);
            while (text.size() < 3)
                text = " " + text;
            text += "/ " + UI_DoubleAmpersands(pair.second->desc);
            AddTextItem(text.c_str(), pair.first, 'L', pair.second->group);
        }
        break;
    case 'S':
        for (const auto &pair : sector_type_table)
        {
            snprintf(buf, sizeof(buf), "%3d/ %s", pair.first, pair.second->desc ? pair.second->desc : "");
            // Sector types have no group, so their category is 0. That fits a box whose single
            // entry is ALL.
            AddTextItem(buf, pair.first, 'S', 0);
        }
        break;
    default:
        break;
    }

    // The ranks must be known before the sort, which may order by them. Sort ends with Filter, and
    // that gives the new items their visibility and places.
    RecentUpdate();
    Sort();
}

void UI_Browser_Box::Populate_Images(char item_kind, bool flats)
{
    pic_mode = true;
    scroll->color(FL_BLACK);
    scroll->resize_horiz = false;
    scroll->LineSize(98);

    const std::map<std::string, Image16_c *> &table = flats ? flat_cache : texture_cache;
    char buf[64];
    for (const auto &pair : table)
    {
        const char *name = pair.first.c_str();
        const Image16_c *img = pair.second;
        // A name without an image still gets an item, laid out as if it were 64 by 64.
        int iw = img ? img->width : 64;
        int ih = img ? img->height : 64;

        int pw, ph;
        // This tests the kind of the box, not of the item: in the combined box a flat is sized by
        // the texture rule. A texture 24 wide and 72 high gets a 64 by 72 picture; one 128 by 256
        // is held to 128 by 128.
        if (kind == 'F')
        {
            pw = 64;
            ph = 64;
        }
        else
        {
            pw = iw <= 64 ? 64 : 128;
            ph = std::max(4, std::min(ih, 128));
            if (browser_small_tex && item_kind == 'T')
            {
                pw = 64;
                ph = std::max(4, std::min(ih, 64));
            }
        }
        int item_w, item_h;
        // Wide textures of the standard height are shown at 128 by 64, so one of 256 by 128 keeps
        // its proportions at half size. This comes last and so also replaces the size chosen for
        // small textures.
        if (iw >= 256 && ih == 128)
        {
            pw = 128;
            ph = 64;
            item_w = 138;
            item_h = 98;
        }
        else
        {
            item_w = pw + 10;
            // A picture may be as low as 4 pixels; counting it as at least 16 keeps the item 50
            // high.
            item_h = std::max(ph, 16) + 34;
        }

        snprintf(buf, sizeof(buf), "%-8s", name);
        char cat = flats ? M_FlatGroupOf(name) : M_TextureGroupOf(name);
        Browser_Item *item = new Browser_Item(scroll->x() + 16, scroll->y(), item_w, item_h, buf, name, 0,
                                              item_kind, cat, pw, ph);
        static_cast<Browser_Pic *>(item->pic)->Defer(flats ? 'F' : 'T', name, 0);
        // The item is passed as data because the callback needs its real name. The choice follows
        // the kind of image, so a flat in the texture box is still picked as a flat.
        item->pic->callback(flats ? flat_callback : texture_callback, item);
        scroll->Add(item);
    }
}

void UI_Browser_Box::Populate_Sprites()
{
    pic_mode = true;
    scroll->color(FL_BLACK);
    scroll->resize_horiz = false;
    scroll->LineSize(98);

    char buf[64];
    for (const auto &pair : thing_type_table)
    {
        const thing_type_c *info = pair.second;
        const char *sprite = info->sprite ? info->sprite : "NULL";
        // Types without a sprite have nothing to draw and are left out, so this view can hold
        // fewer items than the text rows.
        if (y_stricmp(sprite, "NULL") == 0) continue;

        // The label doubles as sort key and search text. With Alpha on, the items are sorted and
        // searched by sprite name; with it off, they are sorted by number and searched by its
        // digits.
        if (alpha->value())
            snprintf(buf, sizeof(buf), "%s", sprite);
        else
            snprintf(buf, sizeof(buf), "%d", pair.first);
        Browser_Item *item = new Browser_Item(scroll->x() + 16, scroll->y(), 74, 106, buf, "", pair.first,
                                              'O', info->group, 64, 72);
        static_cast<Browser_Pic *>(item->pic)->Defer('O', "", pair.first);
        item->pic->callback(item_callback, item);
        scroll->Add(item);
    }
}

char UI_Browser_Box::CategoryLetter() const
{
    int i = category->value();
    // No selection, or an entry beyond the letters, counts as ALL, so nothing is hidden by
    // mistake.
    if (i < 0 || i >= (int)strlen(cat_letters)) return '*';
    return cat_letters[i];
}

bool UI_Browser_Box::ItemMatches(const Browser_Item *item) const
{
    if (kind == 'T' && browser_combine_tex)
    {
        if (item->kind == 'T' && !do_tex->value()) return false;
        if (item->kind == 'F' && !do_flats->value()) return false;
    }

    char L = CategoryLetter();
    // The recent category returns before the search text is looked at, so the text has no effect
    // there. Both -1 and -2 mean not recent.
    if (L == '^') return item->recent_idx >= 0;
    if (L != '*')
    {
        // A small letter takes items of that group in either case, and 'X' gathers those whose
        // group is a capital. An item of group 'A' passes under 'a' and under 'X'; one of group
        // 'a' passes under 'a' alone.
        bool pass = tolower((unsigned char)item->category) == L ||
                    (L == 'X' && isupper((unsigned char)item->category));
        if (!pass) return false;
    }

    const char *text = search->value();
    if (!text[0]) return true;
    // Textures and flats are matched by their real name, since their desc is padded with blanks to
    // eight characters.
    const std::string &name = (kind == 'T' || kind == 'F') ? item->real_name : item->desc;
    return Browser_SearchMatch(name.c_str(), text);
}

// Walks the items in list order with a running position. A shown item moves cx on by its width,
// and a row is as high as its tallest item. Because positions follow the order of the children,
// Sort has to call this after it reorders them.
bool UI_Browser_Box::Filter()
{
    const int left = scroll->x() + 16;
    const int right = scroll->x() + scroll->w();
    int cx = left, cy = scroll->y(), row_h = 0;
    bool changed = false;

    for (int i = 0; i < NumItems(); i++)
    {
        Browser_Item *item = Item(i);
        item->redraw();
        bool show = ItemMatches(item);
        if (show != (item->visible() != 0))
        {
            if (show)
                item->show();
            else
                item->hide();
            changed = true;
        }
        if (!show)
        {
            // A hidden item is parked at the running position without advancing it, so it leaves
            // no gap.
            item->position(cx, cy);
            continue;
        }
        // An item that is first in its row is not wrapped, so one wider than the list still gets a
        // row without an empty one above it. With left at 16 and right at 300, items 138 wide go
        // to 16 and 154; the third would end at 430 and starts a new row. The first text row stays
        // at the top because row_h is still 0.
        if (!pic_mode || (cx > left && cx + item->w() > right))
        {
            cx = left;
            cy += row_h;
            row_h = 0;
        }
        item->position(cx, cy);
        cx += item->w();
        row_h = std::max(row_h, item->h());
    }

    scroll->Init();
    scroll->redraw();
    return changed;
}

void UI_Browser_Box::Sort()
{
    std::vector<Browser_Item *> items;
    items.reserve(NumItems());
    while (NumItems() > 0)
    {
        // Items are taken from the front, so the vector keeps the present order, on which the
        // order of equal keys depends. They are detached here, not destroyed, and go back into the
        // scroll below.
        items.push_back(Item(0));
        scroll->RemoveFirst();
    }

    int rule;
    // The recent category overrides the Alpha check. Boxes without that check sort by name, and
    // line types by the text after the trigger code, which brings "SR Door" and "W1 Door"
    // together.
    if (CategoryLetter() == '^')
        rule = 3;
    else if (alpha && !alpha->value())
        rule = 0;
    else
        rule = kind == 'L' ? 2 : 1;

    // The wide gaps move items far with few swaps, and the last pass, with gap 1, completes the
    // order. Changing or dropping a gap can change how equal keys are arranged.
    for (int gap : {9, 4, 1})
        Browser_SortPass(items, gap, rule);

    for (Browser_Item *item : items)
        scroll->Add(item);
    Filter();
}

void UI_Browser_Box::RecentUpdate()
{
    bool changed = false;
    // The loop must not stop at the first change, since each item has its own index to refresh.
    for (int i = 0; i < NumItems(); i++)
        if (Item(i)->UpdateRecent()) changed = true;
    // In other categories the recent position affects neither the order nor the filter, so a new
    // sort would be wasted.
    if (changed && CategoryLetter() == '^') Sort();
}

void UI_Browser_Box::SetCategories(const char *choices, const char *letters)
{
    // One byte is kept for the closing zero. The letters must be in the order of the labels,
    // because a letter is found by the index of its entry.
    strncpy(cat_letters, letters, 63);
    cat_letters[63] = 0;

    category->clear();
    const char *p = choices;
    for (;;)
    {
        const char *end = strchr(p, '|');
        std::string label = end ? std::string(p, end - p) : std::string(p);
        // FLTK's add() takes a '/' in the text as a submenu path, while replace() stores it as
        // written. The entry is therefore added under a plain name and then given its real label.
        int e = category->add("x");
        category->replace(e, UI_DoubleAmpersands(label.c_str()).c_str());
        if (!end) break;
        p = end + 1;
    }
    // Setting the value does not run the callback, so the list still shows the old filter until
    // the caller calls Filter.
    category->value(0);
    category->redraw();
}

void UI_Browser_Box::CycleCategory(int dir)
{
    // FLTK counts the terminating entry in size(), hence the subtraction.
    int n = category->size() - 1;
    if (n <= 1) return;
    int c = category->value();
    int nc = c;
    if (dir > 0)
    {
        // Entry 1, the place where ToggleRecent expects the recent category, is passed over. With
        // five entries, going forward from 0 leads to 2 and from 4 to 0; going back from 2 leads
        // to 0 and from 0 to 4. With two entries 2 % n is 0, so the selection stays on ALL.
        nc = (c + 1) % n;
        if (nc == 1) nc = 2 % n;
    }
    else if (dir < 0)
    {
        nc = (c + n - 1) % n;
        if (nc == 1) nc = 0;
    }
    // A choice made by the user cancels a saved category still waiting for the next population.
    pending_cat = 0;
    if (nc != c)
    {
        category->value(nc);
        Filter();
    }
}

bool UI_Browser_Box::SetCategory(char letter)
{
    // The index has to be valid both among the entries and among the letters. An unknown letter
    // changes nothing and returns false.
    int n = std::min(category->size() - 1, (int)strlen(cat_letters));
    for (int i = 0; i < n; i++)
        if (cat_letters[i] == letter)
        {
            category->value(i);
            Filter();
            return true;
        }
    return false;
}

void UI_Browser_Box::ClearSearch()
{
    if (!search->value()[0]) return;
    // Setting the text from code does not run the search callback, so the filter is called
    // directly.
    search->value("");
    Filter();
}

void UI_Browser_Box::ToggleRecent(bool force)
{
    pending_cat = 0;
    bool recent = CategoryLetter() == '^';
    // With force set, a box already showing recent items stays on them and is only laid out again.
    if (recent && force)
    {
        Filter();
        return;
    }
    // The recent category is usable only as entry 1; a box without it is left alone. The first
    // test keeps the second from reading past the end of an empty string.
    if (cat_letters[0] == 0 || cat_letters[1] != '^') return;
    category->value(recent ? 0 : 1);
    // A filter would not be enough, because entering or leaving the recent category changes the
    // sort rule.
    Sort();
}

void UI_Browser_Box::WriteUser(FILE *fp)
{
    char letter = CategoryLetter();
    if (isprint((unsigned char)letter)) fprintf(fp, "browser %c cat %c\n", kind, letter);
    // The stored value is the reverse of the check: 0 means by name and 1 by number. ParseUser
    // turns it back.
    if (alpha) fprintf(fp, "browser %c sort %d\n", kind, alpha->value() ? 0 : 1);
    // The text is written between double quotes, which is why that character is passed to
    // StringTidy. The returned string belongs to this method and is released after writing.
    char *tidy = StringTidy(search->value(), "\"");
    fprintf(fp, "browser %c search \"%s\"\n", kind, tidy);
    StringFree(tidy);
    if (pics) fprintf(fp, "browser %c pics %d\n", kind, pics->value() ? 1 : 0);
    if (kind == 'T')
    {
        fprintf(fp, "browser %c do_flats %d\n", kind, do_flats->value() ? 1 : 0);
        fprintf(fp, "browser %c do_tex %d\n", kind, do_tex->value() ? 1 : 0);
    }
}

bool UI_Browser_Box::ParseUser(const char **tokens, int num_tok)
{
    // The result says whether the line belongs to this box, not whether it was understood. A line
    // with too few tokens or an unknown key is still claimed, so it is not offered to the other
    // boxes.
    if (num_tok < 3 || strcmp(tokens[0], "browser") != 0 || tokens[1][0] != kind) return false;
    if (num_tok < 4) return true;

    const char *key = tokens[2];
    const char *v = tokens[3];
    if (strcmp(key, "cat") == 0)
    {
        // the entries may not exist yet, or be set again by the resources loaded after the map: the
        // letter is kept to be selected once they are
        SetCategory(v[0]);
        pending_cat = v[0];
    }
    else if (strcmp(key, "sort") == 0)
    {
        if (alpha)
        {
            alpha->value(atoi(v) == 0 ? 1 : 0);
            Sort();
        }
    }
    else if (strcmp(key, "search") == 0)
    {
        search->value(v);
        Filter();
    }
    else if (strcmp(key, "pics") == 0)
    {
        // Only the check is set here; the choice between pictures and text rows is made in
        // Populate.
        if (pics) pics->value(atoi(v) != 0 ? 1 : 0);
    }
    else if (strcmp(key, "do_flats") == 0)
    {
        // No filter is needed for this key when the lines come in the order WriteUser gives them,
        // since do_tex follows and filters for both.
        if (do_flats) do_flats->value(atoi(v) != 0 ? 1 : 0);
    }
    else if (strcmp(key, "do_tex") == 0)
    {
        if (do_tex)
        {
            do_tex->value(atoi(v) != 0 ? 1 : 0);
            Filter();
        }
    }
    return true;
}

// ---- Callbacks -----------------------------------------------------------------------------------

void UI_Browser_Box::category_callback(Fl_Widget *, void *data)
{
    UI_Browser_Box *box = (UI_Browser_Box *)data;
    box->pending_cat = 0;
    // The old search text would hide part of the new category. ClearSearch returns early when
    // there is no text, so the Filter after it is still needed.
    box->ClearSearch();
    box->Filter();
}

void UI_Browser_Box::search_callback(Fl_Widget *, void *data)
{
    ((UI_Browser_Box *)data)->Filter();
}

void UI_Browser_Box::rebuild_callback(Fl_Widget *, void *data)
{
    ((UI_Browser_Box *)data)->Populate();
}

void UI_Browser_Box::resort_callback(Fl_Widget *, void *data)
{
    ((UI_Browser_Box *)data)->Sort();
}

void UI_Browser_Box::hide_callback(Fl_Widget *, void *)
{
    if (main_win) main_win->BrowserMode(0);
}

// Serves both text rows and sprite pictures. A picture item has no button, so the test on the
// button's value does not apply to it. The type is passed by number with an empty name, together
// with the state of the modifier keys.
void UI_Browser_Box::item_callback(Fl_Widget *w, void *data)
{
    Browser_Item *item = (Browser_Item *)data;
    // a text item's button calls back when it goes down and again when it comes up: one click is one
    // pick (and one undo step), made as it goes down
    if (w == item->button && !item->button->value()) return;
    if (main_win) main_win->BrowsedItem(item->kind, item->number, "", Fl::event_state());
}

void UI_Browser_Box::texture_callback(Fl_Widget *, void *data)
{
    Browser_Item *item = (Browser_Item *)data;
    const char *tex_name = item->real_name.c_str();
    // Text and sprite items have an empty real name, so this callback suits only items made by
    // Populate_Images.
    SYS_ASSERT(tex_name && tex_name[0]);
    if (main_win) main_win->BrowsedItem('T', 0, tex_name, Fl::event_state());
}

void UI_Browser_Box::flat_callback(Fl_Widget *, void *data)
{
    Browser_Item *item = (Browser_Item *)data;
    const char *flat_name = item->real_name.c_str();
    SYS_ASSERT(flat_name && flat_name[0]);
    if (main_win) main_win->BrowsedItem('F', 0, flat_name, Fl::event_state());
}
