// The find and replace panel of the right-hand column: what to look for, the Match and New inputs with
// their pictures and descriptions, the search filters (tag, thing options, parts of lines and sectors,
// the selection), browser picks into its inputs, and the engine behind its buttons that steps through,
// selects or replaces the matching things, linedefs and sectors through undo groups.
#ifndef VARNEL_UI_REPLACE_H
#define VARNEL_UI_REPLACE_H

#include "edit/e_main.h"

#include <FL/Fl_Box.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Toggle_Button.H>

class UI_Pic;
class sel_set_c;
struct LineDef;

#define NUMBER_GROUP_MAX 40

// A parsed list of numbers and ranges, such as "1-3, 7, 0x10".
class number_group_c
{
  public:
    struct range_t
    {
        int low, high;
    };

    int num_ranges = 0;
    range_t ranges[NUMBER_GROUP_MAX];
    bool everything = false;

    void clear();
    // Parses the list syntax; false on a syntax error or a number outside the int range (the list
    // then keeps what came before the error). The empty text is an empty list.
    bool Parse(const char *text);
    bool Contains(int value) const;

  private:
    void Add(int low, int high);
    void AddEverything();
};

// The whole text is one number (decimal, 0x hexadecimal or leading-0 octal) that fits an int.
bool Replace_ParseNumber(const char *text, int *value);

// A three-state filter switch: '-' either, 'Y' must be set, 'N' must be clear.
class UI_TripleCheckButton : public Fl_Group
{
  public:
    int value = 0; // 0 '-', 1 'Y', -1 'N'

    UI_TripleCheckButton(int X, int Y, int W, int H, const char *label);

    void SetValue(int v);

  private:
    Fl_Button *but_n, *but_y, *but_none;
    static void button_callback(Fl_Widget *w, void *data);
};

class UI_FindAndReplace : public Fl_Group
{
  public:
    Fl_Choice *what;
    obj_ref_c cur_obj;

    Fl_Input *find_match;
    UI_Pic *find_pic;
    Fl_Output *find_desc;
    Fl_Button *find_but;
    Fl_Button *select_all_but;
    number_group_c *find_numbers;

    Fl_Input *rep_value;
    UI_Pic *rep_pic;
    Fl_Output *rep_desc;
    Fl_Button *apply_but;
    Fl_Button *do_all_but;

    Fl_Toggle_Button *filter_toggle;
    Fl_Group *filter_group;
    number_group_c *tag_numbers;
    bool tag_ok = true; // the Tag match text parsed without error
    Fl_Input *tag_input;
    Fl_Check_Button *restrict_to_sel;
    sel_set_c *previous_sel;

    UI_TripleCheckButton *o_easy, *o_medium, *o_hard;
    UI_TripleCheckButton *o_sp, *o_coop, *o_dm;
    int options_mask = 0, options_value = 0;

    Fl_Check_Button *tex_floors, *tex_ceils, *tex_skies;
    Fl_Check_Button *tex_lowers, *tex_uppers, *tex_rail;
    Fl_Check_Button *tex_one_sided, *tex_two_sided;

    UI_FindAndReplace(int X, int Y, int W, int H);
    ~UI_FindAndReplace() override;

    // Shows the panel with the entry of the edit mode and the focus on Match.
    void Open();
    // Forgets the find, empties both sides and resets the filters.
    void Clear();
    // A pick from the browser: into Match or New (see the pictures and the focus).
    void BrowsedItem(char kind, int number, const char *name, int e_state);
    bool ClipboardOp(char op) { return (void)op, false; }
    void UnselectPics();
    // The thing option bits the filters constrain and the values they require.
    void ComputeFlags();

    // The engine: the test of one object of the entry's kind, Find/Next, Replace, Select All and
    // Replace All.
    bool MatchObject(int index);
    bool FindNext();
    void DoReplace();
    void DoAll(bool replace);
    void ApplyReplace(int index, int new_tex);

    // The entry's object kind (things, linedefs or sectors).
    obj_kind_e WhatKind() const;
    // The filter group is shown and so in force.
    bool FiltersOn() const;

  private:
    bool CheckInput(Fl_Input *input, Fl_Output *desc, UI_Pic *pic, number_group_c *numbers);
    void ShowFilters(bool on);
    void UpdateWhatColor();
    void UpdateWhatFilters();
    void ResetFilters();
    void WhatFromEditMode();
    bool NeedSeparator(Fl_Input *inp) const;
    bool SwitchToKind();
    int SectorTypeMask() const;
    bool TagPasses(int tag) const;
    bool SidesPass(const LineDef *L) const;
    bool Match_Thing(int index);
    bool Match_LineType(int index);
    bool Match_SectorType(int index);
    bool Match_LineTex(int index);
    bool Match_SectorFlat(int index);
    int NewTexture() const;

    static void what_kind_callback(Fl_Widget *w, void *data);
    static void find_match_callback(Fl_Widget *w, void *data);
    static void rep_value_callback(Fl_Widget *w, void *data);
    static void tag_input_callback(Fl_Widget *w, void *data);
    static void choose_pic_callback(Fl_Widget *w, void *data);
    static void filter_toggle_callback(Fl_Widget *w, void *data);
    static void find_but_callback(Fl_Widget *w, void *data);
    static void select_all_callback(Fl_Widget *w, void *data);
    static void apply_but_callback(Fl_Widget *w, void *data);
    static void replace_all_callback(Fl_Widget *w, void *data);
    static void hide_callback(Fl_Widget *w, void *data);
};

#endif
