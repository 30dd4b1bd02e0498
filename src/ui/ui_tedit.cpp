// The text-lump editor window: loading and storing the text as bytes (carriage returns and zeros
// dropped, lines of any length kept whole), the menus, the status display, file insert and export,
// and the search.
#include "ui/ui_tedit.h"

#include "document/m_log.h"
#include "document/m_ui_seam.h"
#include "document/w_wad.h"
#include "ui/ui_file.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/Fl_Text_Buffer.H>
#include <FL/fl_ask.H>

#include <cerrno>
#include <cstdio>
#include <cstring>

// ---- status bar ----

UI_TedStatusBar::UI_TedStatusBar(int X, int Y, int W, int H) : Fl_Group(X, Y, W, H)
{
    // The Fl_Group constructor has made this group current, so the two boxes created here become
    // its children until end() is called. Update comes last because it writes to both boxes.
    box(FL_UP_BOX);
    // The position takes two thirds of the width and the mark one third: with X 0 and W 300 the
    // first box spans 2 to 200 and the second 200 to 298.
    pos_box = new Fl_Box(FL_FLAT_BOX, X + 2, Y + 2, W * 2 / 3 - 2, H - 4, "");
    pos_box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    mod_box = new Fl_Box(FL_FLAT_BOX, X + W * 2 / 3, Y + 2, W / 3 - 2, H - 4, "");
    mod_box->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
    end();
    Update();
}

void UI_TedStatusBar::Update()
{
    // label() keeps the pointer it is given and makes no copy, so the text is formatted into a
    // member that lives as long as the box. The line number is padded to six places so that the
    // column does not shift sideways as it grows.
    snprintf(pos_text, sizeof(pos_text), " Line: %-6d Col: %d", line, column);
    pos_box->label(pos_text);
    mod_box->label(modified ? "MODIFIED " : "");
    redraw();
}

// UpdateStatus calls this on every pass of the window's event loop, so an unchanged position
// returns early and causes no redraw.
void UI_TedStatusBar::SetPosition(int new_line, int new_column)
{
    if (new_line == line && new_column == column) return;
    line = new_line;
    column = new_column;
    Update();
}

void UI_TedStatusBar::SetModified(bool new_modified)
{
    if (new_modified == modified) return;
    modified = new_modified;
    Update();
}

UI_TedWrapper::UI_TedWrapper(int X, int Y, int W, int H) : Fl_Text_Editor(X, Y, W, H) {}

// ---- the window ----

#define MENU_WIN(data)                                                                                       \
    UI_TextEditor *win = (UI_TextEditor *)(data);                                                            \
    SYS_ASSERT(win)

// The kf_ functions are FLTK's own key actions, so a menu item and the matching key in the text do
// the same thing. They act on the editor passed in and make no use of the key, hence the 0.
static void menu_do_undo(Fl_Widget *, void *data)
{
    MENU_WIN(data);
    Fl_Text_Editor::kf_undo(0, win->ted);
}
static void menu_do_cut(Fl_Widget *, void *data)
{
    MENU_WIN(data);
    Fl_Text_Editor::kf_cut(0, win->ted);
}
static void menu_do_copy(Fl_Widget *, void *data)
{
    MENU_WIN(data);
    Fl_Text_Editor::kf_copy(0, win->ted);
}
static void menu_do_paste(Fl_Widget *, void *data)
{
    MENU_WIN(data);
    Fl_Text_Editor::kf_paste(0, win->ted);
}
// Works on the buffer directly: with nothing selected nothing is removed, whereas kf_delete would
// take the character after the cursor.
static void menu_do_delete(Fl_Widget *, void *data)
{
    MENU_WIN(data);
    win->tbuf->remove_selection();
}
static void menu_do_select_all(Fl_Widget *, void *data)
{
    MENU_WIN(data);
    Fl_Text_Editor::kf_select_all(0, win->ted);
}
static void menu_do_unselect_all(Fl_Widget *, void *data)
{
    MENU_WIN(data);
    win->tbuf->unselect();
}
static void menu_do_goto_top(Fl_Widget *, void *data)
{
    MENU_WIN(data);
    win->tbuf->unselect();
    win->ted->insert_position(0);
    win->ted->show_insert_position();
}
static void menu_do_goto_bottom(Fl_Widget *, void *data)
{
    MENU_WIN(data);
    win->tbuf->unselect();
    // A cursor position lies between bytes, so the length itself is valid and stands after the
    // last byte.
    win->ted->insert_position(win->tbuf->length());
    win->ted->show_insert_position();
}

UI_TextEditor::UI_TextEditor() : Fl_Double_Window(600, 400, "")
{
    size_range(520, 200);
    color(FL_DARK3);
    // Closing from the window frame takes the same route as the menu item. FLTK's default would
    // just hide the window, leaving Run looping because want_close was never set.
    callback(menu_do_close, this);

    menu_bar = new Fl_Menu_Bar(0, 0, w() / 2, 28);
    menu_bar->add("&File/&Insert File...", FL_CTRL + 'i', menu_do_insert, this);
    menu_bar->add("&File/&Export to File...  ", FL_CTRL + 'e', menu_do_export, this, FL_MENU_DIVIDER);
    menu_bar->add("&File/&Save Lump", FL_CTRL + 's', menu_do_save, this, FL_MENU_DIVIDER);
    menu_bar->add("&File/&Close", FL_CTRL + 'q', menu_do_close, this);
    menu_bar->add("&Edit/&Undo", FL_CTRL + 'z', menu_do_undo, this, FL_MENU_DIVIDER);
    menu_bar->add("&Edit/Cu&t", FL_CTRL + 'x', menu_do_cut, this);
    menu_bar->add("&Edit/&Copy", FL_CTRL + 'c', menu_do_copy, this);
    menu_bar->add("&Edit/&Paste", FL_CTRL + 'v', menu_do_paste, this);
    menu_bar->add("&Edit/&Delete", 0, menu_do_delete, this, FL_MENU_DIVIDER);
    menu_bar->add("&Edit/Select &All", FL_CTRL + 'a', menu_do_select_all, this);
    menu_bar->add("&Edit/Unselect All  ", FL_CTRL + 'u', menu_do_unselect_all, this);
    menu_bar->add("&Search/&Find", FL_CTRL + 'f', menu_do_find, this);
    menu_bar->add("&Search/Find &Next", FL_CTRL + 'g', menu_do_find_next, this);
    menu_bar->add("&Search/Find &Prev", FL_CTRL + 'p', menu_do_find_prev, this, FL_MENU_DIVIDER);
    menu_bar->add("&Search/Go to &Top", FL_CTRL + 't', menu_do_goto_top, this);
    menu_bar->add("&Search/Go to &Bottom  ", FL_CTRL + 'b', menu_do_goto_bottom, this);

    // The status bar takes what the menu bar leaves; subtracting instead of halving again gives it
    // the odd pixel of an odd width.
    status = new UI_TedStatusBar(w() / 2, 0, w() - w() / 2, 28);

    ted = new UI_TedWrapper(0, 28, w(), h() - 28);
    ted->color(FL_BLACK, FL_BLUE);
    ted->textfont(FL_COURIER);
    ted->textsize(18);
    ted->textcolor(fl_rgb_color(0xC0, 0xC0, 0xC0));
    ted->cursor_color(FL_RED);
    ted->cursor_style(Fl_Text_Display::HEAVY_CURSOR);

    // The display does not own its buffer, so this window keeps the pointer and deletes it in the
    // destructor.
    tbuf = new Fl_Text_Buffer(0, 1024);
    ted->buffer(tbuf);
    tbuf->add_modify_callback(text_modified_callback, this);

    // Extra height goes to the text, since the bars above lie outside its vertical range and stay
    // 28 pixels high.
    resizable(ted);
    end();
}

// The order matters: the child widgets are destroyed after this body has run, so the editor must
// let go of the buffer before it is deleted, or its own destructor would reach into freed memory.
// find_string comes from strdup, hence free, which accepts null.
UI_TextEditor::~UI_TextEditor()
{
    tbuf->remove_modify_callback(text_modified_callback, this);
    ted->buffer(nullptr);
    delete tbuf;
    free(find_string);
}

// FLTK also calls this when only the selection or style changes, with both counts zero, and that
// must not mark the text as changed. Undoing back to the loaded text still counts as a change.
void UI_TextEditor::text_modified_callback(int, int inserted, int deleted, int, const char *, void *data)
{
    if (inserted > 0 || deleted > 0) ((UI_TextEditor *)data)->has_changes = true;
}

// Every byte but carriage returns and zeros, which a text lump has no use for.
static std::string TidyBytes(const char *data, size_t len)
{
    std::string out;
    out.reserve(len);
    // "A\r\nB" becomes "A\nB". A carriage return standing alone is dropped too, so "A\rB" becomes
    // "AB" with no line break.
    for (size_t i = 0; i < len; i++)
        if (data[i] != '\r' && data[i] != 0) out += data[i];
    return out;
}

void UI_TextEditor::SetText(const std::string &bytes)
{
    // Replacing the text runs text_modified_callback, so has_changes is cleared afterwards, not
    // before. The text ends at the first zero byte, which is why callers pass bytes that went
    // through TidyBytes.
    tbuf->text(bytes.c_str());
    has_changes = false;
}

std::string UI_TextEditor::TextBytes() const
{
    // The buffer hands out a malloc'd copy that the caller must free. It is tidied again because
    // pasted text can bring in carriage returns after loading.
    char *text = tbuf->text();
    std::string out = TidyBytes(text, strlen(text));
    free(text);
    return out;
}

bool UI_TextEditor::LoadLump(Wad_file *wad, const char *name)
{
    Lump_c *lump = wad->FindLump(name);
    if (!lump)
    {
        if (read_only)
        {
            Dialog_Notify("The %s lump does not exist, and it cannot be created since the current wad is "
                          "READ-ONLY.",
                          name);
            return false;
        }
        // Nothing is loaded and is_new keeps its value, true by default, which SetTitle turns into
        // " [NEW]". The title therefore has to be set after loading.
        return true;
    }

    LogPrintf("Reading '%s' text lump\n", name);
    std::vector<char> data((size_t)lump->Length());
    // A lump of length zero skips the read and gives an empty text. On a failed seek or read, the
    // function returns before the text or is_new is touched.
    if (!lump->Seek() || (lump->Length() > 0 && !lump->Read(data.data(), lump->Length())))
    {
        Dialog_Notify("Read error while loading %s lump.", name);
        return false;
    }
    SetText(TidyBytes(data.data(), data.size()));
    is_new = false;
    return true;
}

void UI_TextEditor::LoadMemory(const std::vector<uint8_t> &data)
{
    SetText(TidyBytes((const char *)data.data(), data.size()));
    is_new = false;
}

// Leaves has_changes as it was whatever the result, since clearing it is the caller's part.
bool UI_TextEditor::SaveLump(Wad_file *wad, const char *name)
{
    LogPrintf("Writing '%s' text lump\n", name);
    std::string bytes = TextBytes();

    wad->BeginWrite();
    int16_t old = wad->FindLumpNum(name);
    // The entry found under the name is removed and a new one added with the exact byte count, so
    // the text may have grown or shrunk. An empty text gives a lump of size zero and skips the
    // write.
    if (old >= 0) wad->RemoveLumps(old);
    Lump_c *lump = wad->AddLump(name, (int)bytes.size());
    if (!bytes.empty()) lump->Write(bytes.data(), (int)bytes.size());
    lump->Finish();
    // The batch is ended even after a failed write, and a failure from either call makes the whole
    // save fail.
    bool failed = wad->WriteFailed();
    if (!wad->EndWrite()) failed = true;

    if (failed)
    {
        LogPrintf("Failed to write the '%s' lump\n", name);
        Dialog_Notify(
            "Unable to save the %s lump: writing the wad failed.\n\nThe text is still in the editor "
            "and has not been saved.",
            name);
        return false;
    }
    return true;
}

void UI_TextEditor::SaveMemory(std::vector<uint8_t> &data)
{
    std::string bytes = TextBytes();
    data.assign(bytes.begin(), bytes.end());
}

void UI_TextEditor::SetTitle(const char *name)
{
    char title[256];
    // A new lump is marked as such even when read_only is set, because is_new is tested first. A
    // long name is cut to fit the buffer.
    snprintf(title, sizeof(title), "Editing '%s' lump%s", name,
             is_new      ? " [NEW]"
             : read_only ? " [Read-Only]"
                         : "");
    // The window needs its own copy, as the buffer is gone when this function returns.
    copy_label(title);
}

// Menu actions raise want_save or want_close and this loop answers them. A save returns with the
// window still shown and its flag cleared, so the caller can store the text and call Run again; a
// close hides the window first.
int UI_TextEditor::Run()
{
    set_modal();
    show();
    for (;;)
    {
        if (want_save)
        {
            want_save = false;
            return 1;
        }
        if (want_close)
        {
            hide();
            return 0;
        }
        // Handles events, or returns after about 0.2 seconds without any. The status is then
        // refreshed by polling, which also catches plain cursor moves that change no text.
        Fl::wait(0.2);
        UpdateStatus();
    }
}

void UI_TextEditor::UpdateStatus()
{
    int pos = ted->insert_position();
    int line = tbuf->count_lines(0, pos) + 1;
    int col = pos - tbuf->line_start(pos);
    status->SetPosition(line, col + 1);
    status->SetModified(has_changes);
}

bool UI_TextEditor::ContainsUnicode() const
{
    std::string bytes = TextBytes();
    // The bytes are read as unsigned because a plain char may be signed, and then no value would
    // reach 0x80. This finds non-ASCII bytes without checking that they form valid UTF-8.
    for (unsigned char c : bytes)
        if (c >= 0x80) return true;
    return false;
}

int UI_TextEditor::ExportTo(const char *path, std::string *error)
{
    // Binary mode keeps the C library from translating line ends on Windows, where the CR added
    // below would otherwise be doubled.
    FILE *fp = fopen(path, "wb");
    if (!fp)
    {
        *error = strerror(errno);
        return EXPORT_CANNOT_CREATE;
    }
    LogPrintf("Writing text to file: %s\n", path);

    std::string out;
    if (ContainsUnicode()) out = "\xEF\xBB\xBF";
    // "a\nb" is written as a, CR, LF, b. TextBytes has already removed carriage returns, so no
    // line end gets two.
    for (char c : TextBytes())
    {
        if (c == '\n') out += '\r';
        out += c;
    }
    // A short write need not set errno; starting from zero lets such a case be reported as
    // "unknown error" instead of with a stale reason.
    errno = 0;
    // The flush pushes buffered bytes out here, so a full disk shows up while its reason can still
    // be read.
    bool ok = fwrite(out.data(), 1, out.size(), fp) == out.size() && fflush(fp) == 0;
    int err = errno;
    // The file is closed whatever happened before, but a close error is reported only when the
    // write succeeded, so the first reason is the one kept.
    if (fclose(fp) != 0 && ok)
    {
        ok = false;
        err = errno;
    }
    if (!ok)
    {
        *error = err ? strerror(err) : "unknown error";
        return EXPORT_WRITE_ERROR;
    }
    has_changes = false;
    return EXPORT_OK;
}

bool UI_TextEditor::InsertFrom(const char *path, std::string *error)
{
    tbuf->remove_selection();
    FILE *fp = fopen(path, "rb");
    if (!fp)
    {
        *error = strerror(errno);
        return false;
    }
    LogPrintf("Reading text from file: %s\n", path);
    std::string raw;
    char chunk[8192];
    size_t n;
    while ((n = fread(chunk, 1, sizeof(chunk), fp)) > 0)
        raw.append(chunk, n);
    // fread returns 0 both at the end of the file and on an error, so ferror tells them apart.
    // errno is saved before fclose can change it.
    bool read_error = ferror(fp) != 0;
    int err = errno;
    fclose(fp);
    if (read_error)
    {
        *error = strerror(err);
        return false;
    }
    // a UTF-8 byte-order mark is a property of the file, not text
    if (raw.compare(0, 3, "\xEF\xBB\xBF") == 0) raw.erase(0, 3);
    std::string text = TidyBytes(raw.data(), raw.size());
    // Read after the selection was removed, because that removal moves the cursor. The cursor then
    // advances by the tidied size: "a\r\nb" inserted at 10 adds three bytes and leaves it at 13.
    int pos = ted->insert_position();
    tbuf->insert(pos, text.c_str());
    ted->insert_position(pos + (int)text.size());
    return true;
}

// ---- menu actions ----

void UI_TextEditor::menu_do_close(Fl_Widget *, void *data)
{
    MENU_WIN(data);
    // An unchanged text closes without a question. Otherwise the answer 1, the Discard button, is
    // needed; hiding the window is left to Run.
    if (!win->has_changes ||
        Dialog_Confirm("Cancel|&Discard",
                       "You have unsaved changes to this lump.  Are you sure you want to discard them?") == 1)
        win->want_close = true;
}

void UI_TextEditor::menu_do_save(Fl_Widget *w, void *data)
{
    MENU_WIN(data);
    // A read-only window never gets want_save from here, so Run does not return for a save; the
    // user is offered an export instead.
    if (!win->read_only)
    {
        win->want_save = true;
        return;
    }
    if (Dialog_Confirm("Cancel|&Export",
                       "The current wad is READ-ONLY.  Do you want to export the text into a new file?") == 1)
        menu_do_export(w, data);
}

void UI_TextEditor::menu_do_insert(Fl_Widget *, void *data)
{
    MENU_WIN(data);
    std::string path, error;
    int r = UI_ChooseFile(CHOOSE_OPEN, "Pick file to insert", "", UI_PwadFolder().c_str(), &path, &error);
    // A negative result is an error with its reason in error, 0 means a path was chosen, and other
    // results end the action silently.
    if (r < 0) Dialog_Notify("Unable to open the file:\n\n%s", error.c_str());
    if (r != 0) return;
    if (!win->InsertFrom(path.c_str(), &error))
        Dialog_Notify("Unable to open text file:\n\n%s", error.c_str());
}

void UI_TextEditor::menu_do_export(Fl_Widget *, void *data)
{
    MENU_WIN(data);
    std::string path, error;
    int r = UI_ChooseFile(CHOOSE_SAVE_CONFIRM, "Pick file to export to", "", UI_PwadFolder().c_str(), &path,
                          &error);
    if (r < 0) Dialog_Notify("Unable to export the file:\n\n%s", error.c_str());
    if (r != 0) return;
    int r2 = win->ExportTo(path.c_str(), &error);
    if (r2 == EXPORT_CANNOT_CREATE) Dialog_Notify("Unable to create output file:\n\n%s", error.c_str());
    if (r2 == EXPORT_WRITE_ERROR) Dialog_Notify("A write error occurred:\n\n%s", error.c_str());
}

bool UI_TextEditor::AskFindString()
{
    const char *answer = fl_input("Find what:", find_string ? find_string : "");
    // Cancel gives null. That and an empty answer keep the earlier string, so find_string is
    // either null or non-empty, as FindNext asserts.
    if (!answer || !answer[0]) return false;
    // Freed only now because the dialog used it as its default text. The answer lies in storage
    // owned by FLTK, so it is copied.
    free(find_string);
    find_string = strdup(answer);
    return true;
}

void UI_TextEditor::menu_do_find(Fl_Widget *, void *data)
{
    MENU_WIN(data);
    if (win->AskFindString()) win->FindNext(2);
}

void UI_TextEditor::menu_do_find_next(Fl_Widget *, void *data)
{
    MENU_WIN(data);
    // The last string is reused without asking; the dialog appears only while there is none, and
    // cancelling it ends the action.
    if (!win->find_string && !win->AskFindString()) return;
    win->FindNext(1);
}

void UI_TextEditor::menu_do_find_prev(Fl_Widget *, void *data)
{
    MENU_WIN(data);
    if (!win->find_string && !win->AskFindString()) return;
    win->FindNext(-1);
}

int UI_TextEditor::Search(int pos, int dir) const
{
    int found = -1;
    if (dir > 0)
    {
        // A forward step from the end of the text starts at length + 1, and a backward step from
        // the top at -1; both are answered here without asking the buffer. The final 0 in the
        // searches turns case matching off.
        if (pos > tbuf->length()) return -1;
        return tbuf->search_forward(pos, find_string, &found, 0) ? found : -1;
    }
    if (pos < 0) return -1;
    return tbuf->search_backward(pos, find_string, &found, 0) ? found : -1;
}

void UI_TextEditor::SelectMatch(int pos)
{
    // The cursor goes to the start of the match, not its end, so that starting one further or one
    // back leaves this match out. Overlapping matches are found: "aa" in "aaa" at 0, then at 1.
    tbuf->select(pos, pos + (int)strlen(find_string));
    ted->insert_position(pos);
    ted->show_insert_position();
}

bool UI_TextEditor::FindNext(int dir)
{
    SYS_ASSERT(find_string);
    SYS_ASSERT(find_string[0]);

    int cursor = ted->insert_position();
    int start;
    // A new search may match right at the cursor. With a selection, usually the previous match, it
    // starts one further on, so repeating the search from 10 starts at 11.
    if (dir == 2)
        start = tbuf->selected() ? cursor + 1 : cursor;
    else if (dir == 1)
        start = cursor + 1;
    else
        start = cursor - 1;

    int found = Search(start, dir == -1 ? -1 : 1);
    if (found >= 0)
    {
        SelectMatch(found);
        return true;
    }

    fl_beep();
    if (dir == -1)
    {
        Dialog_Notify("No %sresults.", "more ");
        return false;
    }
    // With the cursor past the top there is text before it that this search did not cover, so
    // another pass from position 0 is offered. Backward searches have already returned and do not
    // wrap.
    if (cursor > 0)
    {
        if (Dialog_Confirm("Cancel|&Search", "No more results.\n\nSearch again from the top?") == 1)
        {
            found = Search(0, 1);
            if (found >= 0)
            {
                SelectMatch(found);
                return false;
            }
            fl_beep();
            Dialog_Notify("No %sresults.", "");
        }
        return false;
    }
    Dialog_Notify("No %sresults.", "");
    return false;
}
