// The preferences window: the settings of "config.cfg" on seven tabs, applied and saved only on Apply
// (or the close box), thrown away by Discard; its Keys tab edits a working copy of the key bindings,
// with the "Edit Key Binding" dialog for adding, copying and editing one binding.
#ifndef VARNEL_UI_PREFS_H
#define VARNEL_UI_PREFS_H

#include "edit/m_keys.h"
#include "ui/ui_window.h"

#include <FL/Fl_Double_Window.H>

#include <string>
#include <vector>

class Fl_Tabs;
class Fl_Button;
class Fl_Check_Button;
class Fl_Round_Button;
class Fl_Choice;
class Fl_Input;
class Fl_Int_Input;
class Fl_Float_Input;
class Fl_Output;
class Fl_Menu_Button;
class Fl_Hold_Browser;
class Fl_Return_Button;
struct command_entry_t;

// The copy of every stored option taken when the window opens, put back by Discard.
struct option_snapshot_t
{
    std::vector<bool> bools;
    std::vector<int> ints;
    std::vector<uint32_t> colors;
    std::vector<std::string> strings;
    std::vector<std::vector<std::string>> lists;
};
option_snapshot_t Options_Snapshot();
void Options_Restore(const option_snapshot_t &snap);

// The ratio text "high:low": a missing or non-positive high is 3, low 1; a low above the high swaps.
void Prefs_ParseRatio(const char *text, int *high, int *low);
// The aspect text (0.83) as hundredths, clamped to 25..400 before any conversion.
int Prefs_ParseAspect(const char *text);
// The choice positions of a stored grid size, far clip and split factor.
int Prefs_GridSizeToChoice(int size);
int Prefs_FarClipToChoice(int clip);
int Prefs_SplitToChoice(int factor);

class UI_EditKey : public UI_Escapable_Window
{
  public:
    UI_EditKey(keyval_t key, bind_context_e context, const char *func_text);

    // Runs modally; false when cancelled.
    bool Run();
    // The text the binding service parses: "name: params", "ERROR" or "OVERFLOW".
    std::string FunctionText() const;
    bind_context_e ChosenContext() const;

    void LoadData(const char *func_text);
    void FillModes(const command_entry_t *cmd, int item);
    void ValidateKey();
    void BeginGrab();
    int handle(int event) override;

    // Mode item i stands for context 7 - i.
    static bind_context_e ContextFromMenu(int i);
    static int MenuFromContext(bind_context_e context);

    bool want_close = false;
    bool cancelled = false;
    bool awaiting_key = false;
    keyval_t key;
    Fl_Input *key_name;
    Fl_Button *rebind_but;
    Fl_Output *func_name;
    Fl_Menu_Button *func_choose;
    Fl_Choice *mode;
    Fl_Input *params;
    const command_entry_t *cur_cmd = nullptr;
    Fl_Menu_Button *keywords;
    Fl_Menu_Button *flags;
    Fl_Button *cancel_but;
    Fl_Return_Button *ok_but;

    std::vector<std::string> keyword_words, flag_words;

    void ChooseCommand(int index);
    void AddKeyword(const std::string &word);
    void ToggleFlag(const std::string &flag);

  private:
    void EndGrab();
    void FillWordMenus();
};

class UI_Preferences : public Fl_Double_Window
{
  public:
    UI_Preferences();

    void Run();
    void LoadValues();
    void SaveValues();
    int handle(int event) override;

    // The Keys tab.
    void LoadKeys();
    void UpdateKeyTexts();
    void EnsureKeyVisible(int line);
    void ClearWaiting();
    void SortBy(char column);
    void DeleteKey();
    void BeginRebind();
    // 'a' add, 'c' copy, 'e' edit.
    void EditKey(char how);

    static int last_active_tab;

    bool want_quit = false;
    bool want_discard = false;
    char key_sort = 'k';
    bool key_reverse = false;
    int awaiting_line = 0;

    Fl_Tabs *tabs;
    Fl_Button *apply_but;
    Fl_Button *discard_but;

    // General
    Fl_Round_Button *theme_gtk, *theme_plastic, *theme_fltk;
    Fl_Round_Button *cols_bright, *cols_default, *cols_custom;
    Fl_Button *bg_colorbox, *ig_colorbox, *fg_colorbox;
    Fl_Check_Button *gen_autoload, *gen_swapsides, *gen_maximized;
    // Keys
    Fl_Hold_Browser *key_list;
    Fl_Button *key_add, *key_copy, *key_edit, *key_delete, *key_rebind;
    // Editing
    Fl_Input *edit_def_port;
    Fl_Choice *edit_def_mode;
    Fl_Check_Button *edit_autoadjustX, *edit_samemode, *edit_add_del, *edit_full_1s;
    Fl_Int_Input *edit_sectorsize;
    Fl_Input *edit_userratio;
    Fl_Choice *edit_lineinfo;
    Fl_Check_Button *brow_smalltex, *brow_combo;
    // Grid
    Fl_Choice *grid_style_ch;
    Fl_Check_Button *grid_enabled, *grid_snap, *grid_flatrender, *grid_spriterender, *grid_scrollbars,
        *grid_snapind, *grid_hidefree;
    Fl_Choice *grid_size;
    Fl_Button *gnorm_axis, *gnorm_main, *gnorm_flat, *gnorm_small;
    Fl_Button *gdotty_axis, *gdotty_major, *gdotty_minor, *gdotty_point;
    // 3D View
    Fl_Float_Input *rend_aspect;
    Fl_Check_Button *rend_lock_grav, *rend_high_detail;
    Fl_Choice *rend_far_clip;
    // Nodes
    Fl_Check_Button *nod_on_save, *nod_fast, *nod_warn, *nod_gl, *nod_force_v5, *nod_force_zdoom,
        *nod_compress;
    Fl_Choice *nod_factor;
    // Other
    Fl_Button *reset_config, *reset_keys;

  private:
    void BuildGeneral();
    void BuildKeys();
    void BuildEditing();
    void BuildGrid();
    void BuildView();
    void BuildNodes();
    void BuildOther();
};

// The command "PreferenceDialog".
void Preferences_Open();

#endif
