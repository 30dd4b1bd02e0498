// The scripted check dialog, the test definitions, the room builder and the shared test steps.
#include "edit/test_checks_util.h"

#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/main.h"
#include "document/m_types.h"
#include "edit/e_main.h"
#include "support/level_builder.h"

#include <gtest/gtest.h>

namespace
{
// Stands in for the result dialog and supplies the steps the check tests share. A `ScriptedChecks`
// fills `script` and installs `MakeScripted`; each dialog a checker then makes adds an entry to
// `records`, and each of its runs adds a page there and uses up steps of the script. Both lists
// are shared by the whole process, so only one `ScriptedChecks` may live at a time. The rest loads
// definitions, builds rooms and runs the repair-then-undo sequence on top of this.
std::vector<check_step_t> script;
std::vector<check_shown_t> records;

class ScriptedDialog : public check_dialog_c
{
  public:
    // `index` is set before the body appends the record, so it is the number that record will get:
    // 0 for the first dialog.
    ScriptedDialog(int w, int h, bool all_mode, const char *title, const char *header)
        : check_dialog_c(w, h, all_mode, title, header), index(records.size())
    {
        check_shown_t rec;
        rec.title = title;
        rec.w = w;
        rec.h = h;
        rec.all_mode = all_mode;
        records.push_back(rec);
    }

    check_result_e RunModal() override
    {
        // The lines are copied before any button is pressed. A checker that repairs and runs the
        // same dialog again adds a second page, which is how tests compare before and after.
        records[index].pages.push_back({lines});
        while (!want_close && user_action == CHECK_OK)
        {
            // A script that has run out closes the dialog, so a checker can't wait forever for
            // input.
            if (script.empty())
            {
                want_close = true;
                break;
            }
            check_step_t step = script.front();
            // The step is removed before the press, since a press may end this run; the next run
            // then continues with the following step.
            script.erase(script.begin());
            if (step.button.empty())
            {
                want_close = true;
                break;
            }
            bool pressed = false;
            for (size_t i = 0; i < lines.size() && !pressed; i++)
            {
                // Only the beginning of the text has to match, and a line that matches but lacks
                // the button does not stop the search.
                if (lines[i].text.compare(0, step.line.size(), step.line) != 0) continue;
                for (int b = 0; b < 3; b++)
                {
                    // Unused buttons have a null label, which must not reach the string
                    // comparison.
                    if (lines[i].buttons[b].label && step.button == lines[i].buttons[b].label)
                    {
                        Press((int)i, b);
                        pressed = true;
                        break;
                    }
                }
            }
            // The failure is recorded but the loop goes on; it still ends, because every pass uses
            // up a step.
            if (!pressed)
                ADD_FAILURE() << "no button \"" << step.button << "\" on a line \"" << step.line << "\"";
        }
        return Outcome();
    }

  private:
    // A number and not a pointer, because `records` may move its entries as it grows.
    size_t index;
};

check_dialog_c *MakeScripted(int w, int h, bool all_mode, const char *title, const char *header)
{
    return new ScriptedDialog(w, h, all_mode, title, header);
}
} // namespace

std::vector<std::string> check_page_t::Texts() const
{
    std::vector<std::string> out;
    for (const check_entry_t &e : lines)
        out.push_back(e.text);
    return out;
}

std::vector<std::string> check_page_t::Rows() const
{
    std::vector<std::string> out;
    for (const check_entry_t &e : lines)
    {
        std::string row = e.text + "|" + std::to_string(e.severity) + "|" + std::to_string(e.width) + "|";
        for (int b = 0; b < 3; b++)
        {
            if (!e.buttons[b].label) continue;
            // The row ends in '|' only before the first button, so the comma appears from the
            // second one on: "210|", then "210|Show", then "210|Show,Merge".
            if (row.back() != '|') row += ",";
            row += e.buttons[b].label;
        }
        out.push_back(row);
    }
    return out;
}

ScriptedChecks::ScriptedChecks(std::initializer_list<check_step_t> steps)
{
    script.assign(steps.begin(), steps.end());
    records.clear();
    Checks_SetDialogMaker(&MakeScripted);
}

ScriptedChecks::~ScriptedChecks()
{
    Checks_SetDialogMaker(nullptr);
    // Checked before the script is cleared: a step left over means the dialog closed earlier than
    // the test expected.
    EXPECT_TRUE(script.empty()) << script.size() << " dialog steps were not used";
    script.clear();
    // References obtained from `shown()` are invalid after this.
    records.clear();
}

std::vector<check_shown_t> &ScriptedChecks::shown()
{
    return records;
}

std::vector<std::string> ScriptedChecks::Texts()
{
    // With more than one dialog it would be unclear whose lines are meant, so that fails the test
    // and gives an empty list.
    if (records.size() != 1 || records[0].pages.empty())
    {
        ADD_FAILURE() << records.size() << " dialogs";
        return {};
    }
    return records[0].pages[0].Texts();
}

std::vector<std::string> CheckTexts(check_result_e (*checker)(int))
{
    // With no steps the dialog closes at once. The texts are returned as a copy, made before the
    // destructor clears the records.
    ScriptedChecks dialogs;
    checker(0);
    return dialogs.Texts();
}

CheckDefs::CheckDefs(const std::string &port_extra, map_format_e format)
{
    // The tests depend on these entries: radius 16 for player starts, 20 for type 3004, and no
    // entry at all for 998, 999 and 32000, which makes those types unknown.
    inst_.Def("games", "ck",
              "base_game doom\n"
              "thinggroup p 00ff00 \"Player starts\"\n"
              "thinggroup m ff0000 \"Monsters\"\n"
              "thinggroup d 808080 \"Decoration\"\n"
              "thing 1 p - 16 PLAY \"Player 1 start\"\n"
              "thing 2 p - 16 PLAY \"Player 2 start\"\n"
              "thing 3 p - 16 PLAY \"Player 3 start\"\n"
              "thing 4 p - 16 PLAY \"Player 4 start\"\n"
              "thing 11 p - 16 PLAYF \"Deathmatch start\"\n"
              "thing 3004 m - 20 POSS \"Former human\"\n"
              "thing 3002 m - 30 SARG \"Demon\"\n"
              "thing 2035 d - 10 BAR1 \"Barrel\"\n"
              "thing 2014 d n 20 BON1 \"Health bonus\"\n"
              "thing 2025 d v 20 SUIT \"Floating thing\"\n"
              "thing 72 d - 16 KEEN \"Commander Keen\"\n"
              "thing 1400 d n 16 NULL \"Sound sequence\"\n"
              "linegroup d \"Doors\"\n"
              "linegroup s \"Stairs\"\n"
              "linegroup x \"Exits\"\n"
              "line 1 d \"DR Door\"\n"
              "line 31 d \"D1 Door stay open\"\n"
              "line 26 d \"DR Door blue key\"\n"
              "line 2 d \"W1 Door open stay\"\n"
              "line 11 x \"S1 Exit level\"\n"
              "line 48 s \"-- Scroll texture left\"\n"
              "line 7 s \"S1 Stairs raise by 8\"\n"
              "sector 0 \"Normal\"\n"
              "sector 1 \"Light blinks randomly\"\n"
              "sector 9 \"Secret\"\n"
              "default_textures STARTAN3 FLOOR4_8 CEIL3_5\n");
    inst_.Def("ports", "ckport", "supported_games ck\n" + port_extra);
    opt_quiet = true;
    LoadGameAndPort("ck", "ckport", format);
}

int BuildSquareRoom(int x0, int y0, int size, int floor_h, int ceil_h)
{
    int s = TestLevel_AddSector(floor_h, ceil_h);
    int v0 = TestLevel_AddVertex(x0, y0), v1 = TestLevel_AddVertex(x0, y0 + size);
    int v2 = TestLevel_AddVertex(x0 + size, y0 + size), v3 = TestLevel_AddVertex(x0 + size, y0);
    // The first corner is repeated at the end so that the fourth line closes the square.
    int corners[5] = {v0, v1, v2, v3, v0};
    for (int i = 0; i < 4; i++)
    {
        int L = TestLevel_AddLineDef(corners[i], corners[i + 1], TestLevel_AddSideDef(s));
        LineDefs[L]->flags = 0x0001;
    }
    return s;
}

std::string LogSince(int start)
{
    // Kept lines are joined without a separator; a `start` equal to the current count gives an
    // empty text.
    std::string out;
    for (int i = start; i < LogKeptCount(); i++)
        out += LogKeptLine(i);
    return out;
}

void CheckTest_ResetEditor()
{
    edit.mode = OBJ_THINGS;
    // The selection's kind has to follow the mode, because its numbers mean nothing for another
    // kind of object.
    edit.Selected->change_type(OBJ_THINGS);
    edit.error_mode = false;
    LastSel_Forget();
}

std::vector<int> CheckTest_Members(const sel_set_c &set)
{
    std::vector<int> out;
    // `max_obj()` is itself a possible member, hence `<=`. Counting upwards gives the ascending
    // order that expected lists must be written in.
    for (int n = 0; n <= set.max_obj(); n++)
        if (set.get(n)) out.push_back(n);
    return out;
}

std::vector<int> CheckTest_Found(void (*finder)(sel_set_c &), obj_kind_e kind)
{
    sel_set_c set(kind);
    finder(set);
    return CheckTest_Members(set);
}

void CheckTest_RepairAndUndo(check_result_e (*checker)(int), const std::string &line_start,
                             const char *button, const std::string &found_row, const std::string &cleared,
                             size_t row)
{
    // Taken after the fixture is built and before the dialog changes anything; this is the state
    // undo has to bring back.
    level_snapshot_t before = TestLevel_Snapshot();
    {
        ScriptedChecks dialogs{{line_start, button}};
        checker(0);
        // Two pages mean that the button led to a second run. Asserted because `pages[1]` is read
        // below; a failure leaves only this helper, and the calling test continues.
        ASSERT_EQ(dialogs.shown()[0].pages.size(), 2u);
        EXPECT_EQ(dialogs.shown()[0].pages[0].Rows()[row], found_row);
        EXPECT_EQ(dialogs.shown()[0].pages[1].Texts()[row], cleared);
    }
    // This holds only if the history was empty on entry, so a test can't make another undoable
    // change first.
    ASSERT_EQ(undo_history.size(), 1u);
    ASSERT_TRUE(BA_Undo());
    EXPECT_EQ(TestLevel_Snapshot(), before);
}

void CheckTest_RepairAndUndo(check_result_e (*checker)(int), const char *button, const std::string &found_row,
                             const std::string &cleared, size_t row)
{
    // For "2 unknown things" the space is at 1, so three characters are kept: "2 u". For a count
    // of 12 it would be "12 u".
    CheckTest_RepairAndUndo(checker, found_row.substr(0, found_row.find(' ') + 2), button, found_row, cleared,
                            row);
}
