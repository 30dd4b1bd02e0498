// The map checks' framework: the headless result dialog, the checker loop, the Show and Log actions,
// the check-all sequence and the command MapCheck.
#include "edit/e_checks.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/e_path.h"
#include "document/m_ui_seam.h"

#include <algorithm>
#include <cstdio>

//------------------------------------------------------------------------------------------------------
// The dialog as the checks see it

check_dialog_c::check_dialog_c(int w_, int h_, bool all_mode_, const char *title_, const char *header_)
    : width(w_), height(h_), all_mode(all_mode_), title(title_), header(header_)
{
}

check_dialog_c::~check_dialog_c() = default;

void check_dialog_c::AddEntry(const char *text, int severity, int width_, check_button_t b1,
                              check_button_t b2, check_button_t b3)
{
    check_entry_t entry;
    entry.text = text;
    entry.severity = severity;
    // A negative width asks for the default, the dialog's width less 40.
    entry.width = width_ < 0 ? this->width - 40 : width_;
    entry.y = cy;
    entry.buttons[0] = b1;
    entry.buttons[1] = b2;
    entry.buttons[2] = b3;
    lines.push_back(entry);

    cy += 30;
    // Kept as a running maximum, since Checks_Run and Outcome judge the dialog by its worst entry.
    worst_severity = std::max(worst_severity, severity);
}

// Readies the same dialog for another round of the finders: the last button's result is forgotten,
// or Outcome would go on returning it, and rows start again at the top.
void check_dialog_c::ClearLines()
{
    want_close = false;
    user_action = CHECK_OK;
    cy = 45;
    lines.clear();
}

void check_dialog_c::Press(int line, int button)
{
    if (line < 0 || line >= (int)lines.size() || button < 0 || button > 2) return;
    check_action_t action = lines[line].buttons[button].action;
    // A row may have fewer than three working buttons; an empty one does nothing.
    if (!action) return;

    check_result_e result = action();
    // An action that returns CHECK_OK just asks the dialog to close. Any other result is kept for
    // Outcome, which puts it before the severities.
    if (result == CHECK_OK)
        want_close = true;
    else
        user_action = result;
}

// A button's result comes first; without one, severity 0 or less is CHECK_OK, 1 is CHECK_MINOR and
// anything above is CHECK_MAJOR.
check_result_e check_dialog_c::Outcome() const
{
    if (user_action != CHECK_OK) return user_action;
    if (worst_severity <= 0) return CHECK_OK;
    return worst_severity == 1 ? CHECK_MINOR : CHECK_MAJOR;
}

// Without a window nobody can press a button: the dialog closes at once.
check_result_e check_dialog_c::RunModal()
{
    return Outcome();
}

// The caller owns the dialog; Checks_Run deletes it on both of its ways out. A replacement maker
// has to return one allocated with new as well.
static check_dialog_c *HeadlessDialog(int w, int h, bool all_mode, const char *title, const char *header)
{
    return new check_dialog_c(w, h, all_mode, title, header);
}

static check_dialog_maker_t dialog_maker = &HeadlessDialog;

void Checks_SetDialogMaker(check_dialog_maker_t maker)
{
    // Null brings the headless dialog back, so dialog_maker can be called without a test.
    dialog_maker = maker ? maker : &HeadlessDialog;
}

//------------------------------------------------------------------------------------------------------
// Checker loop and lines

check_result_e Checks_Run(int w, int h, const char *title, const char *header, int min_severity,
                          check_lines_t add_lines)
{
    check_dialog_c *dialog = dialog_maker(w, h, min_severity > 0, title, header);

    add_lines(*dialog);
    // The rows must be added before this is known. With a minimum of 2, a dialog whose worst entry
    // is 1 is dropped without being shown and reports CHECK_OK.
    if (dialog->worst_severity < min_severity)
    {
        delete dialog;
        return CHECK_OK;
    }

    for (;;)
    {
        check_result_e result = dialog->RunModal();
        // Only CHECK_FIXED goes round again; a repair may have cured or caused other problems, so
        // old rows can't be kept.
        if (result != CHECK_FIXED)
        {
            delete dialog;
            return result;
        }
        // every finder runs again on the repaired level, in the same window
        dialog->ClearLines();
        add_lines(*dialog);
    }
}

void Checks_AddTest(check_dialog_c &dialog, int count, const char *all_clear, const char *found, int severity,
                    int width, check_button_t b1, check_button_t b2, check_button_t b3)
{
    if (count == 0)
    {
        dialog.AddEntry(all_clear, 0);
        return;
    }
    char text[1024];
    // The found text is a printf format that must take exactly one int, the count. Text beyond the
    // buffer is cut off.
    snprintf(text, sizeof(text), found, count);
    dialog.AddEntry(text, severity, width, b1, b2, b3);
}

//------------------------------------------------------------------------------------------------------
// Broken references

bool Checks_LineIsBroken(const LineDef *L)
{
    if (!is_vertex(L->start) || !is_vertex(L->end)) return true;
    for (int sd : {L->right, L->left})
    {
        // A negative number means the line has no such side, which is allowed and not a broken
        // reference.
        if (sd < 0) continue;
        // The sidedef number is tested first, because the sector is read through it.
        if (!is_sidedef(sd) || !is_sector(SideDefs[sd]->sector)) return true;
    }
    return false;
}

int Checks_SectorOfSide(const LineDef *L, int side)
{
    int sd = side > 0 ? L->right : L->left;
    // Covers both a missing side and a number out of range, so callers can pass broken lines and
    // get -1.
    if (!is_sidedef(sd)) return -1;
    int sec = SideDefs[sd]->sector;
    return is_sector(sec) ? sec : -1;
}

bool Checks_LevelHasBrokenLines()
{
    for (const LineDef *L : LineDefs)
        if (Checks_LineIsBroken(L)) return true;
    return false;
}

//------------------------------------------------------------------------------------------------------
// Show and Log

void ShowErrorsInView()
{
    edit.error_mode = true;
    ShowSelectionInView();
}

int Checks_Count(obj_kind_e kind, void (*finder)(sel_set_c &set))
{
    sel_set_c set(kind);
    finder(set);
    return set.count();
}

check_result_e Checks_ShowInSelection(char mode_letter, void (*fill)(sel_set_c &selection))
{
    static const char letters[] = "tl?vs"; // by obj_kind_e
    // The switch comes first so that edit.Selected, read afterwards, holds the kind of object the
    // finder fills in.
    if (letters[edit.mode] != mode_letter) Edit_SwitchMode(mode_letter);

    fill(*edit.Selected);
    ShowErrorsInView();
    // As a button's action this becomes the dialog's outcome, and it makes Checks_RunAll stop.
    return CHECK_SHOW;
}

void Checks_LogCounts(const char *title, const std::map<int, int> &counts)
{
    LogPrintf("\n");
    LogPrintf("%s", title);
    LogPrintf("{\n");
    // The map is sorted by key, so the lines come out in rising number order.
    for (const auto &c : counts)
        LogPrintf("  %5d  x %d\n", c.first, c.second);
    LogPrintf("}\n");
    LogViewer_Open();
}

void Checks_LogCounts(const char *title, const std::map<std::string, int> &counts)
{
    LogPrintf("\n");
    LogPrintf("%s", title);
    LogPrintf("{\n");
    for (const auto &c : counts)
        LogPrintf("  %-9s x %d\n", c.first.c_str(), c.second);
    LogPrintf("}\n");
    LogViewer_Open();
}

//------------------------------------------------------------------------------------------------------
// Check-all and the command

check_result_e Checks_RunAll(bool major_only)
{
    // At 2, groups with nothing worse than minor problems pass as if they were in order.
    int min_severity = major_only ? 2 : 1;

    check_result_e (*const groups[])(int) = {&Checks_Vertices, &Checks_Sectors,  &Checks_LineDefs,
                                             &Checks_Things,   &Checks_Textures, &Checks_Tags};
    bool all_ok = true;
    for (auto group : groups)
    {
        check_result_e result = group(min_severity);
        // The user wants to look at the shown objects, so the remaining groups are not run and no
        // closing message appears.
        if (result == CHECK_SHOW) return result;
        if (result != CHECK_OK) all_ok = false;
    }

    if (all_ok) Dialog_Notify("%s", major_only ? "No major problems." : "All tests were successful.");
    // The result tells only whether something was left over; major problems also come back as
    // CHECK_MINOR.
    return all_ok ? CHECK_OK : CHECK_MINOR;
}

void CMD_MapCheck()
{
    const char *what = CmdArg_Param[0];

    if (!what[0])
    {
        Beep("MapCheck: missing keyword");
        return;
    }

    // Keywords match in either case. The single checks get a minimum severity of 0, while the two
    // sequences use 1 or 2 and skip groups below that.
    if (y_stricmp(what, "all") == 0)
        Checks_RunAll(false);
    else if (y_stricmp(what, "major") == 0)
        Checks_RunAll(true);
    else if (y_stricmp(what, "vertices") == 0)
        Checks_Vertices(0);
    else if (y_stricmp(what, "sectors") == 0)
        Checks_Sectors(0);
    else if (y_stricmp(what, "linedefs") == 0)
        Checks_LineDefs(0);
    else if (y_stricmp(what, "things") == 0)
        Checks_Things(0);
    else if (y_stricmp(what, "current") == 0)
    {
        // Picks the check for the objects of the current edit mode; textures and tags have no mode
        // and need their own keyword.
        switch (edit.mode)
        {
        case OBJ_LINEDEFS:
            Checks_LineDefs(0);
            break;
        case OBJ_THINGS:
            Checks_Things(0);
            break;
        case OBJ_VERTICES:
            Checks_Vertices(0);
            break;
        case OBJ_SECTORS:
            Checks_Sectors(0);
            break;
        default:
            Beep("Nothing to check");
            break;
        }
    }
    else if (y_stricmp(what, "textures") == 0)
        Checks_Textures(0);
    else if (y_stricmp(what, "tags") == 0)
        Checks_Tags(0);
    else
        Beep("MapCheck: unknown keyword: %s\n", what);
}
