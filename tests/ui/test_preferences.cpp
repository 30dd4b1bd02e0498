// The preferences window and its key-binding page as real windows under X, opened by their command
// and driven by toolkit events: Apply writes "config.cfg" and "bindings.cfg", a factory reset followed
// by Discard keeps every old value, a key re-bound by pressing it runs its command after Apply, and
// conflicting bindings show in red.
#include <gtest/gtest.h>

#include "document/m_config.h"
#include "document/m_log.h"
#include "document/main.h"
#include "edit/e_commands.h"
#include "support/child_process.h"
#include "support/def_files.h"
#include "support/fake_input.h"
#include "support/option_state.h"
#include "support/test_support.h"
#include "support/window_script.h"
#include "ui/ui_prefs.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Float_Input.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Int_Input.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Tabs.H>

// Checks that preference values survive the trip between option variables, widgets and the two
// config files. The parsing and choice mappings are called directly; the window tests set the
// option globals first, then queue steps that work the live dialog and end by clicking Apply or
// Discard. Once the opening command has returned, the test body compares the globals and the files
// on disk with what the steps entered. Key edits go to a working list, pref_binds, and reach
// all_bindings through Apply. These globals outlive a test, so the fixture resets the binding
// lists and the remembered tab around each one.
static const std::string artifacts = std::string(VARNEL_BINARY_DIR) + "/test-artifacts";

TEST(PreferenceValues, RatioAspectAndChoiceMappings)
{
    // The larger number ends up first, so "2:7" gives 7 and 2. An unusable first number counts as
    // 3 and a missing second as 1: "abc" gives 3:1, the overflowing number before ":2" gives 3:2,
    // and "0:4" becomes 3:4, which is then swapped to 4:3.
    const struct
    {
        const char *text;
        int high, low;
    } ratios[] = {{"5", 5, 1},   {"0:4", 4, 3},   {"abc", 3, 1},
                  {"2:7", 7, 2}, {"16:9", 16, 9}, {"99999999999999999999:2", 3, 2}};
    for (const auto &r : ratios)
    {
        int high = 0, low = 0;
        Prefs_ParseRatio(r.text, &high, &low);
        EXPECT_EQ(high, r.high) << r.text;
        EXPECT_EQ(low, r.low) << r.text;
    }

    // The aspect is kept in whole hundredths with the rest cut off, so "0.835" gives 83. Results
    // stay within 25 to 400: "9" would be 900 and stops at 400, and text that is no number ends at
    // the lower limit.
    const struct
    {
        const char *text;
        int value;
    } aspects[] = {{"0.83", 83},   {"0.835", 83},  {"2", 200},  {"9", 400}, {"0.1", 25},
                   {"1e999", 400}, {"-1e999", 25}, {"nan", 25}, {"abc", 25}};
    for (const auto &a : aspects)
        EXPECT_EQ(Prefs_ParseAspect(a.text), a.value) << a.text;

    // 1024|512|256|192|128|64|32|16|8|4|2
    for (auto [size, choice] : std::vector<std::pair<int, int>>{
             {64, 5}, {192, 3}, {100, 4}, {5000, 0}, {513, 0}, {512, 1}, {3, 9}, {2, 10}, {-7, 10}})
        EXPECT_EQ(Prefs_GridSizeToChoice(size), choice) << size;
    // 32768|16384|8192|4096|2048|1024
    for (auto [clip, choice] : std::vector<std::pair<int, int>>{{24001, 0}, {24000, 1}, {8192, 2}, {1500, 5}})
        EXPECT_EQ(Prefs_FarClipToChoice(clip), choice) << clip;
    // NORMAL|Minimize Splits|Balance BSP Tree
    for (auto [factor, choice] : std::vector<std::pair<int, int>>{{6, 2}, {7, 0}, {15, 0}, {16, 1}})
        EXPECT_EQ(Prefs_SplitToChoice(factor), choice) << factor;
}

namespace
{
class PrefsTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // A skip here prevents the test body from running, but googletest still calls TearDown,
        // which therefore has to work when no window was opened.
        if (!UseOwnDisplayForToolkit()) GTEST_SKIP() << "no display";
        std::string data = std::string(VARNEL_SOURCE_DIR) + "/data/";
        // The shipped files are copied into the temporary install before M_LoadBindings, so the
        // tests work on the real default bindings.
        WriteFile(inst.install() + "/defaults.cfg", ReadFile(data + "defaults.cfg"));
        WriteFile(inst.install() + "/bindings.cfg", ReadFile(data + "bindings.cfg"));
        // Apply writes to this path, so it has to point into the temporary home before a dialog is
        // opened.
        config_file = inst.home() + "/config.cfg";
        all_bindings.clear();
        install_binds.clear();
        M_LoadBindings();
        UI_Preferences::last_active_tab = 0;
    }
    void TearDown() override
    {
        // A step still queued means its window did not appear or an earlier step did not finish,
        // so expectations inside it may not have run.
        EXPECT_EQ(WinScript_Stop(), 0u) << "steps left";
        all_bindings.clear();
        install_binds.clear();
        pref_binds.clear();
        UI_Preferences::last_active_tab = 0;
    }
    // The steps are queued before the command runs, because the tests read the results as soon as
    // Open returns.
    void Open(std::vector<win_step_t> steps)
    {
        WinScript(std::move(steps));
        ExecuteCommandByName("PreferenceDialog");
    }
    // Gives null both when no window has this title and when the one found is of another type; the
    // steps then return false.
    static UI_Preferences *Prefs() { return dynamic_cast<UI_Preferences *>(WinFind("Varnel Preferences")); }
    static win_step_t Click(const char *label)
    {
        // The capture copies the pointer and not the text, so the label must outlive the queued
        // step. String literals do.
        return [=]
        {
            UI_Preferences *p = Prefs();
            if (!p) return false;
            WinClick(WinChild(p, label));
            return true;
        };
    }
    std::string Config() { return ReadFile(config_file); }

    // Members are built in this order before SetUp and destroyed in reverse after TearDown, so the
    // temporary folders exist during both.
    FakeInputGuard input;
    OptionState options;
    TempInstall inst;
    WinRecordingUI ui;
};
} // namespace

TEST_F(PrefsTest, ApplyStoresClampedValuesAndWritesTheConfig)
{
    // These start values are out of range or off the list, except the sector size. An aspect of 10
    // is raised to 25 and shows as 0.25; a grid size of 100 maps to choice 4, which is 128.
    render_pix_aspect = 10;
    grid_default_size = 100;
    grid_style = 7;
    new_sector_size = 128;
    Open({[]
          {
              UI_Preferences *p = Prefs();
              if (!p) return false;
              // opening already writes the clamped values back
              EXPECT_EQ(render_pix_aspect, 25);
              EXPECT_EQ(grid_style, 1);
              EXPECT_STREQ(p->rend_aspect->value(), "0.25");
              EXPECT_STREQ(p->grid_size->text(), "128");
              EXPECT_STREQ(p->edit_userratio->value(), "3:1");
              WinType(p->edit_sectorsize, "3");
              WinType(p->edit_userratio, "2:7");
              WinType(p->rend_aspect, "1e999");
              // Choice 1 is "Minimize Splits", which Apply stores as a factor of 29.
              p->nod_factor->value(1);
              p->tabs->value(p->tabs->child(2)); // Editing
              EXPECT_TRUE(WinScreenshot(p, artifacts + "/preferences_editing.png"));
              return true;
          },
          Click("Apply")});
    EXPECT_EQ(new_sector_size, 4);
    EXPECT_EQ(grid_ratio_high, 7);
    EXPECT_EQ(grid_ratio_low, 2);
    EXPECT_EQ(render_pix_aspect, 400);
    EXPECT_EQ(grid_default_size, 128);
    EXPECT_EQ(bsp_split_factor, 29);
    std::string cfg = Config();
    // The newlines on both sides make each entry match a whole line, so a value of 40 cannot pass
    // for 4.
    for (const char *line :
         {"\nnew_sector_size 4\n", "\ngrid_ratio_high 7\n", "\ngrid_ratio_low 2\n",
          "\nrender_pix_aspect 400\n", "\ngrid_default_size 128\n", "\nbsp_split_factor 29\n"})
        EXPECT_NE(cfg.find(line), std::string::npos) << line;
    EXPECT_EQ(UI_Preferences::last_active_tab, 2);
}

TEST_F(PrefsTest, ResetThenDiscardKeepsTheOldValues)
{
    new_sector_size = 100;
    grid_ratio_high = 5;
    default_port = "boom";
    // The answer must be waiting before the dialog opens, since the question comes up while the
    // step clicks the reset button.
    ui.answers = {1}; // "Reset"
    Open({[]
          {
              UI_Preferences *p = Prefs();
              if (!p) return false;
              p->tabs->value(p->tabs->child(6));
              WinClick(p->reset_config);
              // the widgets show the factory values at once
              EXPECT_STREQ(p->edit_sectorsize->value(), "128");
              EXPECT_STREQ(p->edit_userratio->value(), "3:1");
              return true;
          },
          Click("Discard")});
    // Stops the test if no question was asked, because the next line reads the first one.
    ASSERT_EQ(ui.questions.size(), 1u);
    EXPECT_NE(ui.questions[0].find("This will reset all preferences"), std::string::npos);
    EXPECT_EQ(new_sector_size, 100);
    EXPECT_EQ(grid_ratio_high, 5);
    EXPECT_EQ(default_port, "boom");
    EXPECT_EQ(Config(), "") << "Discard writes nothing";

    // the next opening shows the old values, on the tab last shown
    Open({[]
          {
              UI_Preferences *p = Prefs();
              if (!p) return false;
              EXPECT_STREQ(p->edit_sectorsize->value(), "100");
              // Discard drops the values but still remembers the tab.
              EXPECT_EQ(p->tabs->find(p->tabs->value()), 6);
              return true;
          },
          Click("Discard")});
}

TEST_F(PrefsTest, AKeyReboundByPressingItWorksAfterApply)
{
    // the line of "Zoom: -1 /center", the key '-' in the general context
    auto zoom_line = []
    {
        // Bindings count from 0 and browser lines from 1, which leaves 0 free to mean "not found".
        for (int i = 0; i < M_NumBindings(); i++)
            if (strstr(M_StringForBinding(i), "Zoom: -1 /center")) return i + 1;
        return 0;
    };
    Open({[&]
          {
              UI_Preferences *p = Prefs();
              if (!p) return false;
              p->tabs->value(p->tabs->child(1));
              int line = zoom_line();
              EXPECT_GT(line, 0);
              p->key_list->select(line);
              // Rebinding applies to the selected line, and awaiting_line holds that line until a
              // key or Escape sets it back to 0.
              WinClick(p->key_rebind);
              EXPECT_EQ(p->awaiting_line, line);
              EXPECT_NE(std::string(p->key_list->text(line)).find("<?"), std::string::npos);
              // Escape: nothing changes
              fake_input.key = FL_Escape;
              WinKey(p, FL_Escape);
              EXPECT_EQ(p->awaiting_line, 0);
              EXPECT_EQ(KeyBase(pref_binds[line - 1].key), '-');

              WinClick(p->key_rebind);
              fake_input.key = FL_F + 9;
              WinKey(p, FL_F + 9);
              EXPECT_EQ(p->awaiting_line, 0);
              EXPECT_EQ(pref_binds[line - 1].key, (keyval_t)(FL_F + 9));
              EXPECT_STREQ(M_KeyToString(pref_binds[line - 1].key), "F9");
              return true;
          },
          Click("Apply")});
    // Looks in the live list, which shows that Apply carried the change over from pref_binds.
    int index = FindBinding(FL_F + 9, KCTX_General, false);
    ASSERT_GE(index, 0);
    EXPECT_STREQ(all_bindings[index].param[0], "-1");
    EXPECT_NE(ReadFile(inst.home() + "/bindings.cfg").find("F9\tZoom\t-1\t/center"), std::string::npos)
        << ReadFile(inst.home() + "/bindings.cfg");
}

TEST_F(PrefsTest, SortingConflictsAndTheEditDialog)
{
    Open({[]
          {
              UI_Preferences *p = Prefs();
              if (!p) return false;
              p->tabs->value(p->tabs->child(1));
              WinClick(WinChild(p, "MODE"));
              std::string first = p->key_list->text(1);
              WinClick(WinChild(p, "MODE"));
              EXPECT_NE(p->key_list->text(1), first) << "the same heading again reverses";
              WinClick(WinChild(p, "KEY"));
              EXPECT_EQ(p->key_sort, 'k');
              EXPECT_FALSE(p->key_reverse);

              // two bindings of one key in one context: both red until one changes
              M_ChangeBindingKey(1, pref_binds[0].key);
              pref_binds[1].context = pref_binds[0].context;
              // The bindings were changed behind the window's back, so the list texts have to be
              // rebuilt before the conflict shows.
              p->UpdateKeyTexts();
              // "@C1" is the FLTK browser's format code for text in colour 1, which is red.
              EXPECT_EQ(std::string(p->key_list->text(1)).substr(0, 3), "@C1");
              EXPECT_EQ(std::string(p->key_list->text(2)).substr(0, 3), "@C1");
              p->key_list->select(3);
              EXPECT_TRUE(WinScreenshot(p, artifacts + "/preferences_key_conflict.png"));
              WinClick(WinChild(p, "Delete"));
              EXPECT_EQ(p->key_list->value(), 3);
              return true;
          },
          Click("Discard")});

    // the Edit Key Binding dialog on its own
    UI_EditKey dlg(0, KCTX_General, "Mirror: vert");
    EXPECT_STREQ(dlg.params->value(), "vert");
    EXPECT_FALSE(dlg.ok_but->active()) << "no key yet";
    WinType(dlg.key_name, "CTRL-m");
    EXPECT_TRUE(dlg.ok_but->active());
    // A keyword replaces the first parameter and keeps the rest, so "first second" becomes "new
    // second" below.
    dlg.AddKeyword("horiz");
    EXPECT_STREQ(dlg.params->value(), "horiz");
    dlg.params->value("first second");
    dlg.AddKeyword("new");
    EXPECT_STREQ(dlg.params->value(), "new second");
    dlg.ToggleFlag("/x");
    EXPECT_STREQ(dlg.params->value(), "new second /x");
    // The second toggle removes the flag but leaves the space before it, which is still there in
    // the FunctionText result at the end.
    dlg.ToggleFlag("/x");
    EXPECT_STREQ(dlg.params->value(), "new second ");

    int flip = -1;
    for (int i = 0; LookupEditorCommand(i); i++)
        if (strcmp(LookupEditorCommand(i)->name, "LIN_Flip") == 0) flip = i;
    ASSERT_GE(flip, 0);
    dlg.ChooseCommand(flip);
    EXPECT_EQ(dlg.ChosenContext(), KCTX_Line);
    // LIN_Flip requires the line context, so just that entry, index 1, can be chosen.
    for (int i = 0; i < 7; i++)
        EXPECT_EQ(dlg.mode->menu()[i].active() != 0, i == 1) << i;
    dlg.ChooseCommand(0); // "Nothing" has no required context
    EXPECT_EQ(dlg.ChosenContext(), KCTX_General);
    EXPECT_EQ(dlg.FunctionText(), "Nothing: new second ");
}
