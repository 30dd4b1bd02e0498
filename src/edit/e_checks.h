// The map checks' common ground: the result codes, the result dialog as the checks see it (its lines,
// buttons and worst severity; the window that shows it lives in ui/ and plugs in through
// Checks_SetDialogMaker), the checker loop every group shares, the Show and Log actions, the check-all
// sequence and the command MapCheck.
#ifndef VARNEL_E_CHECKS_H
#define VARNEL_E_CHECKS_H

#include "document/m_types.h"

#include <map>
#include <string>
#include <vector>

class sel_set_c;

enum check_result_e
{
    CHECK_OK = 0,    // nothing shown, or nothing wrong
    CHECK_MINOR = 1, // closed; the worst line was minor
    CHECK_MAJOR = 2, // closed; the worst line was major
    CHECK_SHOW = 3,  // a Show, Log or Unpack button was used; the dialog closed, check-all stops
    CHECK_FIXED = 4, // a repair was made; the checker rebuilds the dialog and runs it again
};

// What a line button does; CHECK_OK closes the dialog as its OK button does.
typedef check_result_e (*check_action_t)();

struct check_button_t
{
    const char *label = nullptr; // null: no button
    check_action_t action = nullptr;
};

// One result line as added.
struct check_entry_t
{
    std::string text;
    int severity = 0; // 0 fine, 1 minor, 2 major
    int width = 0;    // of the text box, in pixels
    int y = 0;        // window y of the line
    check_button_t buttons[3];
};

// The result dialog of one group. This base keeps the lines and, while no window exists, closes at
// once when run; the window of ui/ and the tests' scripted dialog derive from it.
class check_dialog_c
{
  public:
    check_dialog_c(int w, int h, bool all_mode, const char *title, const char *header);
    virtual ~check_dialog_c();
    check_dialog_c(const check_dialog_c &) = delete;
    check_dialog_c &operator=(const check_dialog_c &) = delete;

    // Appends one line; width below 0 means the dialog's width - 40.
    virtual void AddEntry(const char *text, int severity, int width = -1, check_button_t b1 = {},
                          check_button_t b2 = {}, check_button_t b3 = {});
    // A vertical gap before the next line.
    void AddSpace(int pixels) { cy += pixels; }
    // Empties the lines for a rebuild; worst_severity stays.
    virtual void ClearLines();
    // Shows the dialog until it closes or a button asks for an answer.
    virtual check_result_e RunModal();

    // Runs button `button` of line `line` (the window's button callbacks call this).
    void Press(int line, int button);
    // The result RunModal gives once its loop ends.
    check_result_e Outcome() const;

    int width, height; // of the window
    bool all_mode;
    std::string title, header;

    bool want_close = false;
    check_result_e user_action = CHECK_OK; // CHECK_OK: none yet
    int cy = 45;
    int worst_severity = 0;
    std::vector<check_entry_t> lines;
};

// Makes the dialog for a checker; null puts back the headless base.
typedef check_dialog_c *(*check_dialog_maker_t)(int w, int h, bool all_mode, const char *title,
                                                const char *header);
void Checks_SetDialogMaker(check_dialog_maker_t maker);

// One group's lines, added in their fixed order into the dialog.
typedef void (*check_lines_t)(check_dialog_c &dialog);

// The checker loop shared by the six groups: build, run, rebuild after a repair, destroy.
check_result_e Checks_Run(int w, int h, const char *title, const char *header, int min_severity,
                          check_lines_t add_lines);

// Adds a test's line: its all-clear text when count is 0, else found (with the count) with its
// severity, width and buttons.
void Checks_AddTest(check_dialog_c &dialog, int count, const char *all_clear, const char *found, int severity,
                    int width, check_button_t b1 = {}, check_button_t b2 = {}, check_button_t b3 = {});

// Show: switch to the mode of letter ('t', 'l', 's', 'v'), let fill put the findings into the
// selection, frame them as the error selection. Answers CHECK_SHOW.
check_result_e Checks_ShowInSelection(char mode_letter, void (*fill)(sel_set_c &selection));
// A Show button: Checks_ShowInSelection with that mode and fill.
template <char mode_letter, void (*fill)(sel_set_c &selection)> check_result_e Checks_Show()
{
    return Checks_ShowInSelection(mode_letter, fill);
}
// A repair button: the repair, answered CHECK_FIXED so that the checker builds the dialog again.
template <void (*repair)()> check_result_e Checks_Repair()
{
    repair();
    return CHECK_FIXED;
}
// How many objects of the kind finder puts into a set: a test line's count.
int Checks_Count(obj_kind_e kind, void (*finder)(sel_set_c &set));
// Log: the title line then one line per key with its count, inside braces; opens the log viewer.
void Checks_LogCounts(const char *title, const std::map<int, int> &counts);
void Checks_LogCounts(const char *title, const std::map<std::string, int> &counts);

// A vertex, sidedef or sector number of the linedef is out of range (the loader repairs such numbers;
// the checks still never follow one).
bool Checks_LineIsBroken(const struct LineDef *L);
// The sector a side (+1 right, -1 left) faces; -1 when that sidedef or its sector is out of range.
int Checks_SectorOfSide(const struct LineDef *L, int side);
// Some linedef is broken: the searches through the lines (rays, sector at a point) cannot be trusted.
bool Checks_LevelHasBrokenLines();

// The selection becomes the error selection, cleared by the next selecting command, and is framed.
void ShowErrorsInView();

// The six groups; min_severity 0 for one group, 1 for the sequence "all", 2 for "major".
check_result_e Checks_Vertices(int min_severity);
check_result_e Checks_Sectors(int min_severity);
check_result_e Checks_LineDefs(int min_severity);
check_result_e Checks_Things(int min_severity);
check_result_e Checks_Textures(int min_severity);
check_result_e Checks_Tags(int min_severity);

// The check-all sequence: every group in order, stopping at a Show.
check_result_e Checks_RunAll(bool major_only);

// The command MapCheck: keywords "all" "major" "vertices" "sectors" "linedefs" "things" "textures"
// "tags" "current".
void CMD_MapCheck();

#endif
