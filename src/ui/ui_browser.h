// The side browser beside the map: five boxes of textures, flats, thing types, line types and sector
// types (text rows or pictures, filtered by category and search, sorted by name, number or recent use,
// pictures flowing in rows), the generalised line type box, the switching between them that follows the
// edit mode, and the browser's lines of the per-map user-state file.
#ifndef VARNEL_UI_BROWSER_H
#define VARNEL_UI_BROWSER_H

#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>

#include <cstdio>
#include <string>
#include <vector>

class UI_Pic;
class UI_Scroll;
class UI_Generalized_Box;

// A text item's button: clicking it never takes the keyboard focus from the search input.
class Browser_Button : public Fl_Button
{
  public:
    Browser_Button(int X, int Y, int W, int H, const char *label) : Fl_Button(X, Y, W, H, label) {}
    int handle(int event) override;
};

class Browser_Item : public Fl_Group
{
  public:
    std::string desc;
    std::string real_name;
    int number;
    char kind;
    char category;
    int recent_idx = -2; // position in its recent list, -1 absent, -2 not yet computed
    Browser_Button *button = nullptr;
    UI_Pic *pic = nullptr;

    // A text item of the given size.
    Browser_Item(int X, int Y, int W, int H, const char *desc, const char *real_name, int number, char kind,
                 char category);
    // A picture item; its picture (pic_w x pic_h) sits 8 pixels right and 4 below the corner.
    Browser_Item(int X, int Y, int W, int H, const char *desc, const char *real_name, int number, char kind,
                 char category, int pic_w, int pic_h);

    // Looks the item up in its recent list; true when the position changed.
    bool UpdateRecent();
};

// The comparison of one sort rule: 0 by number, 1 by the text after the first '/', 2 as 1 past a
// line type's trigger code, 3 by recent position.
int Browser_CompareItems(const Browser_Item *a, const Browser_Item *b, int rule);
// One gapped insertion pass: an item moves down by gap while the one before it compares greater.
void Browser_SortPass(std::vector<Browser_Item *> &items, int gap, int rule);

class UI_Browser_Box : public Fl_Group
{
  public:
    char kind;
    Fl_Choice *category;
    Fl_Input *search;
    Fl_Check_Button *alpha = nullptr;
    Fl_Check_Button *pics = nullptr;
    Fl_Check_Button *do_tex = nullptr;
    Fl_Check_Button *do_flats = nullptr;
    UI_Scroll *scroll;
    bool pic_mode = false;
    char cat_letters[64];
    // a saved category letter to select again once the categories exist, 0 none
    char pending_cat = 0;

    UI_Browser_Box(int X, int Y, int W, int H, const char *title, char kind);

    void resize(int X, int Y, int W, int H) override;

    // Rebuilds every item from the loaded resources and definitions, then ranks and sorts them.
    void Populate();
    // Shows the items that pass category and search and lays them out; true when any changed.
    bool Filter();
    void Sort();
    void RecentUpdate();
    // Replaces the category entries ('|'-separated labels, one letter each) and selects the first.
    void SetCategories(const char *choices, const char *letters);
    void CycleCategory(int dir);
    void ClearSearch();
    void ToggleRecent(bool force);
    bool SetCategory(char letter);
    // The letter of the selected category ('*' for ALL).
    char CategoryLetter() const;
    // Whether an item passes category and search.
    bool ItemMatches(const Browser_Item *item) const;

    void WriteUser(FILE *fp);
    bool ParseUser(const char **tokens, int num_tok);

    int NumItems() const;
    Browser_Item *Item(int i) const;

  private:
    Fl_Widget *resize_box;

    void Populate_Images(char item_kind, bool flats);
    void Populate_Sprites();
    void AddTextItem(const char *desc, int number, char item_kind, char cat);

    static void category_callback(Fl_Widget *w, void *data);
    static void search_callback(Fl_Widget *w, void *data);
    static void rebuild_callback(Fl_Widget *w, void *data);
    static void resort_callback(Fl_Widget *w, void *data);
    static void hide_callback(Fl_Widget *w, void *data);
    static void item_callback(Fl_Widget *w, void *data);
    static void texture_callback(Fl_Widget *w, void *data);
    static void flat_callback(Fl_Widget *w, void *data);
};

class UI_Browser : public Fl_Group
{
  public:
    UI_Browser_Box *boxes[5];
    UI_Generalized_Box *gen_box;
    int active = 2;

    UI_Browser(int X, int Y, int W, int H, const char *label = nullptr);

    char GetMode() const;
    void ChangeMode(char letter);
    void SetActive(int index);
    void NewEditMode(int mode);
    void CycleCategory(int dir);
    void ClearSearch();
    void RecentUpdate();
    void Scroll(int delta);
    void ToggleRecent(bool force);
    void UpdateGenType(int type);
    void Populate();
    void WriteUser(FILE *fp);
    bool ParseUser(const char **tokens, int num_tok);
};

// The browser's lines in the per-map user state (with the tile's width); nothing before the main window.
bool Browser_ParseUser(const char **tokens, int num_tok);
void Browser_WriteUser(FILE *fp);

#endif
