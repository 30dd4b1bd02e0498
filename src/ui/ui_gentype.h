// The browser's "Generalized" box: one page per generalised line type category of the definitions,
// one choice per bit field, the type number they make sent as a line-type pick, and the fields of a
// shown linedef's type set back from its bits. The pages are made again whenever the definitions are
// (re)loaded, so they never refer to fields of an earlier game.
#ifndef VARNEL_UI_GENTYPE_H
#define VARNEL_UI_GENTYPE_H

#include "game/m_game.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>

// One field's choice. A value that has no keyword is shown as an extra entry and keeps its bits.
class UI_Generalized_Item : public Fl_Choice
{
  public:
    const gen_field_c *field;
    int unknown_value = -1; // the shown value beyond the keywords, -1 none

    UI_Generalized_Item(int X, int Y, int W, int H, const gen_field_c *field, const char *label);

    // The field's default choice, limited to its keywords.
    void SelectDefault();
    // Shows the value: a keyword's entry, or the extra unknown entry.
    void ShowValue(int v);
    // The value the choice stands for (its index, or the unknown value while that entry shows).
    int FieldValue() const;
    // Drops the unknown entry once another one is chosen.
    void ForgetUnknown();
};

class UI_Generalized_Page : public Fl_Group
{
  public:
    int base, length;
    UI_Generalized_Item *items[GEN_MAX_FIELDS] = {};
    int num_items = 0;
    int change_idx = -1;
    UI_Generalized_Item *change_item = nullptr;

    UI_Generalized_Page(int X, int Y, int W, int H, const gen_line_c *cat);

    // While the Change field shows its first choice the next field is inactive and the one after it
    // active; otherwise the reverse.
    void ApplyChangeRule();
    void ResetToDefaults();

  private:
    static void item_callback(Fl_Widget *w, void *data);
};

class UI_Generalized_Box : public Fl_Group
{
  public:
    Fl_Choice *category;
    Fl_Box *no_boom;
    UI_Generalized_Page *pages[GEN_MAX_LINES] = {};
    int num_pages = 0;
    bool in_update = false;

    UI_Generalized_Box(int X, int Y, int W, int H, const char *title);

    // The notice without gen_types; otherwise the pages, made afresh from the current definitions.
    void Populate();
    // Shows the category and fields of a linedef type (NONE and the defaults for other types).
    void UpdateGenType(int type);
    // The type number of the current choices, 0 for NONE.
    int ComputeType() const;
    // Delivers ComputeType as a line-type pick.
    void SendType();

    static void page_callback(Fl_Widget *w, void *data);

  private:
    void CreatePages();
    void DeletePages();
    void ShowPage(int index);
    static void category_callback(Fl_Widget *w, void *data);
    static void hide_callback(Fl_Widget *w, void *data);
};

#endif
