// What the map-check tests share: a scripted result dialog that records every dialog a checker shows
// and presses the buttons a test asks for, a small set of definitions, and the rooms the fixtures are
// built from; the fixture every group's tests start from, and the find and repair-then-undo steps they
// all take.
#ifndef VARNEL_TEST_CHECKS_UTIL_H
#define VARNEL_TEST_CHECKS_UTIL_H

#include "document/m_select.h"
#include "edit/e_checks.h"
#include "support/def_files.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

// One step of a dialog script: press the button labelled `button` on the first line whose text begins
// with `line`; an empty button closes the dialog with OK.
struct check_step_t
{
    std::string line;
    std::string button;
};

// One run of a dialog (RunModal) as it was shown.
struct check_page_t
{
    std::vector<check_entry_t> lines;
    std::vector<std::string> Texts() const;
    // "text|severity|width|Show,Merge" per line, for whole-dialog comparisons.
    std::vector<std::string> Rows() const;
};

struct check_shown_t
{
    std::string title;
    int w = 0, h = 0;
    bool all_mode = false;
    std::vector<check_page_t> pages;
};

// While it lives the checkers show the scripted dialog; every dialog made is recorded (shown or not).
class ScriptedChecks
{
  public:
    ScriptedChecks(std::initializer_list<check_step_t> steps = {});
    ScriptedChecks(const ScriptedChecks &) = delete;
    ~ScriptedChecks();
    std::vector<check_shown_t> &shown();
    // The lines of the first page of the only dialog shown.
    std::vector<std::string> Texts();
};

// The lines the checker of a group shows when its dialog is only closed (the first page).
std::vector<std::string> CheckTexts(check_result_e (*checker)(int));

// A game "ck" with a port "ckport": a few player starts, monsters and other things, line types and
// sector types, loaded for maps of the given format; features may be added to the port.
class CheckDefs
{
  public:
    explicit CheckDefs(const std::string &port_extra = "", map_format_e format = MAPF_Doom);

  private:
    TempInstall inst_;
};

// Everything logged since the kept-line count was start, as one text.
std::string LogSince(int start);

// A closed square sector (x0, y0)-(x0 + size, y0 + size) of one-sided lines facing in; returns the
// sector. Lines run clockwise seen from above, so the sector is on their right.
int BuildSquareRoom(int x0, int y0, int size, int floor_h = 0, int ceil_h = 128);

// Puts the editor back as the check tests find it: things mode, nothing selected, no error mode.
void CheckTest_ResetEditor();

// A test of one check group: scripted input, saved options and an empty level of its own; the editor
// is reset after each test.
class CheckTest : public testing::Test
{
  protected:
    void TearDown() override { CheckTest_ResetEditor(); }
    FakeInputGuard input;
    OptionState options;
    TestLevelGuard level;
};

// The members of a selection, in order.
std::vector<int> CheckTest_Members(const sel_set_c &set);

// What a finder puts into a fresh set of the given kind, in order.
std::vector<int> CheckTest_Found(void (*finder)(sel_set_c &), obj_kind_e kind);

// Runs the group's dialog pressing `button` on the line beginning with `line_start`, expects `found_row`
// (as Rows) at `row` before and `cleared` (as Texts) after, one undo step, and that undo restores the
// level field for field.
void CheckTest_RepairAndUndo(check_result_e (*checker)(int), const std::string &line_start,
                             const char *button, const std::string &found_row, const std::string &cleared,
                             size_t row);
// The same, the line found by the count and the first letter of the words after it in `found_row`.
void CheckTest_RepairAndUndo(check_result_e (*checker)(int), const char *button, const std::string &found_row,
                             const std::string &cleared, size_t row);

#endif
