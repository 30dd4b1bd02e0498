// The text-lump editor: a modal window that edits the bytes of one text lump (of a WAD, or the map's
// header or SCRIPTS lump held in memory) with file, edit and search menus, a line and column display,
// inserting a file, exporting to a file and case-insensitive search. It does not store the text
// itself: Run returns at each save and the caller stores it.
#ifndef VARNEL_UI_TEDIT_H
#define VARNEL_UI_TEDIT_H

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Text_Editor.H>

#include <cstdint>
#include <string>
#include <vector>

class Fl_Box;
class Fl_Menu_Bar;
class Fl_Text_Buffer;
class Wad_file;

// The line, column and MODIFIED mark at the right of the menu bar.
class UI_TedStatusBar : public Fl_Group
{
  public:
    UI_TedStatusBar(int X, int Y, int W, int H);
    // Shows the position and the mark when they differ from those shown.
    void SetPosition(int line, int column);
    void SetModified(bool modified);

    int line = 1;
    int column = 1;
    bool modified = false;

  private:
    void Update();
    Fl_Box *pos_box;
    Fl_Box *mod_box;
    char pos_text[64];
};

class UI_TedWrapper : public Fl_Text_Editor
{
  public:
    UI_TedWrapper(int X, int Y, int W, int H);
};

class UI_TextEditor : public Fl_Double_Window
{
  public:
    UI_TextEditor();
    ~UI_TextEditor() override;

    // The lump's bytes become the text; a missing lump is a new empty text in a writable WAD and a
    // notice in a read-only one (false). False after a notice of a read error.
    bool LoadLump(Wad_file *wad, const char *name);
    void LoadMemory(const std::vector<uint8_t> &data);
    // Replaces the lump by the text in one write batch; false (with a notice) when writing failed.
    bool SaveLump(Wad_file *wad, const char *name);
    void SaveMemory(std::vector<uint8_t> &data);
    // "Editing '<name>' lump" with " [NEW]" or " [Read-Only]".
    void SetTitle(const char *name);
    // 1 when the user asked to save, 0 when the window is to close. The caller clears has_changes
    // once the text is stored.
    int Run();

    // The search: 2 a new one from the cursor, 1 forward, -1 backward; true when a match is selected.
    bool FindNext(int dir);
    // The text as bytes, carriage returns and zeros left out.
    std::string TextBytes() const;
    // Writes the text to a file with CR LF line ends, after a UTF-8 mark when any byte is 0x80 or
    // above, and clears has_changes; otherwise the failure with the reason in *error.
    enum
    {
        EXPORT_OK = 0,
        EXPORT_CANNOT_CREATE = 1,
        EXPORT_WRITE_ERROR = 2
    };
    int ExportTo(const char *path, std::string *error);
    // Inserts a file's bytes at the cursor (replacing the selection); false with the reason.
    bool InsertFrom(const char *path, std::string *error);
    bool ContainsUnicode() const;

    bool want_close = false;
    bool want_save = false;
    bool is_new = true;
    bool read_only = false;
    bool has_changes = false;

    Fl_Menu_Bar *menu_bar;
    UI_TedStatusBar *status;
    UI_TedWrapper *ted;
    Fl_Text_Buffer *tbuf;
    char *find_string = nullptr;

    // The menu actions (the window is every item's data).
    static void menu_do_insert(Fl_Widget *, void *);
    static void menu_do_export(Fl_Widget *, void *);
    static void menu_do_save(Fl_Widget *, void *);
    static void menu_do_close(Fl_Widget *, void *);
    static void menu_do_find(Fl_Widget *, void *);
    static void menu_do_find_next(Fl_Widget *, void *);
    static void menu_do_find_prev(Fl_Widget *, void *);

  private:
    void SetText(const std::string &bytes);
    void UpdateStatus();
    bool AskFindString();
    // A search from pos in the direction; the found position or -1.
    int Search(int pos, int dir) const;
    void SelectMatch(int pos);
    static void text_modified_callback(int pos, int inserted, int deleted, int restyled,
                                       const char *deleted_text, void *data);
};

#endif
