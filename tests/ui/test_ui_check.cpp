// The map checks' result window as a real window under X: the layout of a group's dialog, the colours
// of its lines read back from the screen, its buttons pressed by events sent through the toolkit (a
// repair rebuilds the lines in the same window, Show closes it with the findings selected and framed,
// Escape closes it like OK), the Continue button of the check-all sequence, and a screenshot kept
// beside the build.
#include <gtest/gtest.h>

#include "document/e_basis.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"
#include "edit/e_checks.h"
#include "edit/e_main.h"
#include "edit/test_checks_util.h"
#include "support/level_builder.h"
#include "support/main_window.h"
#include "support/option_state.h"
#include "support/png_write.h"
#include "support/seam_recorder.h"
#include "support/window_script.h"
#include "support/window_suite.h"
#include "ui/ui_check.h"
#include "ui/ui_menu.h"
#include "ui/ui_services.h"
#include "ui/ui_window.h"
#include "grid/r_grid.h"
#include "view/ui_canvas.h"
#include "view/view_services.h"

#include <gtest/gtest.h>

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Device.H>
#include <FL/Fl_Image_Surface.H>
#include <FL/Fl_Menu_Bar.H>
#include <FL/fl_draw.H>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <sys/stat.h>

namespace
{

// The result window now open, if any.
UI_Check_base *OpenCheckWindow()
{
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
        if (UI_Check_base *c = dynamic_cast<UI_Check_base *>(w)) return c;
    return nullptr;
}

// Steps run one after another from the toolkit's loop while a check window is modal.
std::vector<std::function<void(UI_Check_base *)>> steps;
std::vector<std::string> step_failures;

void RunNextStep(void *)
{
    UI_Check_base *win = OpenCheckWindow();
    if (!win || !win->shown())
    {
        Fl::repeat_timeout(0.05, &RunNextStep);
        return;
    }
    if (steps.empty()) return;
    auto step = steps.front();
    steps.erase(steps.begin());
    step(win);
    if (!steps.empty()) Fl::add_timeout(0.1, &RunNextStep);
}

void Script(std::vector<std::function<void(UI_Check_base *)>> s)
{
    steps = std::move(s);
    Fl::add_timeout(0.1, &RunNextStep);
}

// A left click on a widget of the window, as the toolkit delivers it.
void Click(UI_Check_base *win, Fl_Widget *w)
{
    Fl::e_x = w->x() + w->w() / 2;
    Fl::e_y = w->y() + w->h() / 2;
    Fl::e_x_root = win->x_root() + Fl::e_x;
    Fl::e_y_root = win->y_root() + Fl::e_y;
    Fl::e_keysym = FL_Button + 1;
    Fl::e_state = FL_BUTTON1;
    Fl::handle(FL_PUSH, win);
    Fl::e_state = 0;
    Fl::handle(FL_RELEASE, win);
}

Fl_Widget *ButtonOn(UI_Check_base *win, int line, const char *label)
{
    for (const auto &b : win->line_buttons)
        if (b.line == line && std::string(b.widget->label()) == label) return b.widget;
    return nullptr;
}

// How many pixels inside the box have (nearly) the toolkit colour.
int PixelsOf(const std::vector<uint8_t> &rgb, int win_w, int x, int y, int w, int h, Fl_Color colour)
{
    uchar r, g, b;
    Fl::get_color(colour, r, g, b);
    int n = 0;
    for (int j = y; j < y + h; j++)
        for (int i = x; i < x + w; i++)
        {
            const uint8_t *p = &rgb[((size_t)j * win_w + i) * 3];
            if (abs(p[0] - r) < 24 && abs(p[1] - g) < 24 && abs(p[2] - b) < 24) n++;
        }
    return n;
}

class CheckWindowTest : public MainWindowSuite<OBJ_THINGS>
{
  protected:
    void SetUp() override
    {
        MainWindowSuite::SetUp();
        if (IsSkipped()) return;
        UI_Check_Register();
        Grid_Reset();
        edit.mode = OBJ_THINGS;
        edit.Selected->change_type(OBJ_THINGS);
        step_failures.clear();
    }
    void TearDown() override
    {
        Checks_SetDialogMaker(nullptr);
        Fl::remove_timeout(&RunNextStep);
        edit.mode = OBJ_THINGS;
        edit.Selected->change_type(OBJ_THINGS);
        edit.error_mode = false;
        LastSel_Forget();
        Rec_Install();
        EXPECT_TRUE(steps.empty());
        steps.clear();
    }
    OptionState options;
    TestLevelGuard level;
};

TEST_F(CheckWindowTest, LayoutColoursAndAScreenshot)
{
    BuildSquareRoom(0, 0, 64);
    int a = TestLevel_AddVertex(300, 300), b = TestLevel_AddVertex(300, 300); // overlapping: major
    (void)a, (void)b;                                                         // and unused: minor
    Script({[](UI_Check_base *win)
            {
                EXPECT_STREQ(win->label(), "Check : Vertices");
                EXPECT_EQ(win->w(), 520);
                EXPECT_EQ(win->h(), 224);
                EXPECT_TRUE(win->modal());
                EXPECT_STREQ(win->ok_button->label(), "OK");
                EXPECT_EQ(win->ok_button->x(), 520 / 2 - 35);
                EXPECT_EQ(win->ok_button->y(), 224 - 48);
                ASSERT_EQ(win->line_labels.size(), 3u);
                EXPECT_STREQ(win->line_labels[0]->label(), "1 overlapping vertices");
                EXPECT_EQ(win->line_labels[0]->labelcolor(), (Fl_Color)88);
                EXPECT_EQ(win->line_labels[2]->labelcolor(), (Fl_Color)216);
                // a line's buttons start at its width + 30, 80 wide, 90 apart
                Fl_Widget *merge = ButtonOn(win, 0, "Merge");
                ASSERT_NE(merge, nullptr);
                EXPECT_EQ(merge->x(), 210 + 120);
                EXPECT_EQ(ButtonOn(win, 0, "Show")->x(), 210 + 30);
                EXPECT_EQ(win->line_labels[1]->w(), 480); // the all-clear line is w - 40 wide

                std::vector<uint8_t> rgb = WinPixels(win);
                EXPECT_GT(PixelsOf(rgb, win->w(), 30, 45, 210, 25, 88), 10) << "red text on the major line";
                EXPECT_GT(PixelsOf(rgb, win->w(), 30, 105, 210, 25, 216), 10)
                    << "blue text on the minor line";
                EXPECT_EQ(PixelsOf(rgb, win->w(), 30, 75, 210, 25, 88), 0);
                // the top row first: flip for the PNG writer, which takes OpenGL's order
                std::vector<uint8_t> flipped(rgb.size());
                size_t row = (size_t)win->w() * 3;
                for (int y = 0; y < win->h(); y++)
                    std::copy(rgb.begin() + y * row, rgb.begin() + (y + 1) * row,
                              flipped.begin() + (win->h() - 1 - y) * row);
                std::string dir = std::string(VARNEL_BINARY_DIR) + "/test-artifacts";
                mkdir(dir.c_str(), 0755);
                EXPECT_TRUE(WritePNG(dir + "/check_vertices.png", win->w(), win->h(), flipped));
            },
            [](UI_Check_base *win) { Click(win, win->ok_button); }});
    EXPECT_EQ(Checks_Vertices(0), CHECK_MAJOR);
    EXPECT_EQ(OpenCheckWindow(), nullptr); // destroyed before the checker returns
}

TEST_F(CheckWindowTest, RepairRebuildsTheSameWindowUntilOK)
{
    BuildSquareRoom(0, 0, 64);
    TestLevel_AddVertex(300, 300);
    UI_Check_base *first = nullptr;
    Script({[&first](UI_Check_base *win)
            {
                first = win;
                EXPECT_STREQ(win->line_labels[2]->label(), "1 unused vertices");
                Click(win, ButtonOn(win, 2, "Remove"));
            },
            [&first](UI_Check_base *win)
            {
                EXPECT_EQ(win, first);
                ASSERT_EQ(win->line_labels.size(), 3u);
                EXPECT_STREQ(win->line_labels[2]->label(), "No unused vertices");
                EXPECT_TRUE(win->line_buttons.empty());
                Click(win, win->ok_button);
            }});
    EXPECT_EQ(Checks_Vertices(0), CHECK_MINOR); // the worst line before the repair
    EXPECT_EQ(NumVertices, 4);
    EXPECT_EQ(undo_history.size(), 1u);
}

TEST_F(CheckWindowTest, ShowSelectsTheFindingsAndBringsThemIntoView)
{
    BuildSquareRoom(0, 0, 64);
    int far = TestLevel_AddVertex(6000, -4000);
    grid.SetOrigin(0, 0);
    Script({[](UI_Check_base *win) { Click(win, ButtonOn(win, 2, "Show")); }});
    EXPECT_EQ(Checks_Vertices(0), CHECK_SHOW);
    EXPECT_EQ(OpenCheckWindow(), nullptr);
    EXPECT_EQ(edit.mode, OBJ_VERTICES);
    EXPECT_EQ(edit.Selected->count(), 1);
    EXPECT_TRUE(edit.Selected->get(far));
    EXPECT_TRUE(edit.error_mode);
    EXPECT_NEAR(grid.orig_x, 6000, 1);
    EXPECT_NEAR(grid.orig_y, -4000, 1);
    EXPECT_LE(main_win->canvas->BoxNeedsRefit(6000, -4000, 6000, -4000), 0);
}

TEST_F(CheckWindowTest, EscapeClosesLikeOK)
{
    BuildSquareRoom(0, 0, 64);
    Script({[](UI_Check_base *win)
            {
                Fl::e_keysym = FL_Escape;
                Fl::e_text = (char *)"\033";
                Fl::e_length = 1;
                Fl::handle(FL_KEYDOWN, win);
            }});
    EXPECT_EQ(Checks_Vertices(0), CHECK_OK);
    EXPECT_EQ(OpenCheckWindow(), nullptr);
}

TEST_F(CheckWindowTest, CheckAllShowsOnlyTheGroupWithAProblemWithContinue)
{
    BuildSquareRoom(0, 0, 512);
    for (int i = 0; i < 4; i++)
    {
        Things[TestLevel_AddThing(64 + 64 * i, 64, 1 + i)]->options = 7;
        Things[TestLevel_AddThing(64 + 64 * i, 448, 11)]->options = 7;
    }
    Sectors[0]->ceil_h = -8;
    std::vector<std::string> titles;
    // every other group may show lines the test's bare resources give; each is continued
    for (int i = 0; i < 6; i++)
        steps.push_back(
            [&titles](UI_Check_base *win)
            {
                titles.push_back(win->label());
                EXPECT_STREQ(win->ok_button->label(), "Continue");
                EXPECT_EQ(win->ok_button->w(), 110);
                Click(win, win->ok_button);
            });
    Fl::add_timeout(0.1, &RunNextStep);
    Checks_RunAll(false);
    steps.clear();
    ASSERT_FALSE(titles.empty());
    EXPECT_EQ(std::find(titles.begin(), titles.end(), "Check : Vertices"), titles.end());
    EXPECT_NE(std::find(titles.begin(), titles.end(), "Check : Sectors"), titles.end());
}

} // namespace

// Every group's window holds all its lines above the button bar: each line's row shows its text
// and none of the bar's colour, read from the window's pixels, with every line the group can show
// (the Medusa line of the textures, the Apply line of the tags). A screenshot of each is kept.
TEST_F(CheckWindowTest, EveryGroupFitsItsLinesAboveTheButtonBar)
{
    BuildSquareRoom(0, 0, 64);
    struct Group
    {
        const char *name;
        check_result_e (*checker)(int);
    } groups[] = {{"vertices", &Checks_Vertices}, {"sectors", &Checks_Sectors},
                  {"linedefs", &Checks_LineDefs}, {"things", &Checks_Things},
                  {"textures", &Checks_Textures}, {"tags", &Checks_Tags}};
    for (const Group &g : groups)
    {
        // the tags' Apply line needs linedefs selected
        edit.mode = OBJ_LINEDEFS;
        edit.Selected->change_type(OBJ_LINEDEFS);
        edit.Selected->set(0);
        std::string name = g.name;
        Script({[name](UI_Check_base *win)
                {
                    std::vector<uint8_t> rgb = WinPixels(win);
                    int bar_top = win->h() - 66;
                    const uint8_t *bar = &rgb[((size_t)(win->h() - 5) * win->w() + 5) * 3];
                    ASSERT_FALSE(std::equal(bar, bar + 3, &rgb[((size_t)5 * win->w() + 5) * 3]))
                        << "the bar's colour differs from the window's";
                    ASSERT_FALSE(win->line_labels.empty()) << name;
                    if (name == "tags" || name == "textures")
                    {
                        EXPECT_EQ(win->line_labels.size(), 6u) << name;
                    }
                    for (Fl_Widget *label : win->line_labels)
                    {
                        int text = PixelsOf(rgb, win->w(), 30, label->y(), 200, 25, FL_FOREGROUND_COLOR) +
                                   PixelsOf(rgb, win->w(), 30, label->y(), 200, 25, 88) +
                                   PixelsOf(rgb, win->w(), 30, label->y(), 200, 25, 216);
                        EXPECT_GT(text, 10) << name << ": " << label->label();
                        // the right margin of the row, where nothing is drawn, shows the window and
                        // not the bar
                        for (int y = label->y(); y < label->y() + 25; y++)
                            if (!std::equal(bar, bar + 3, &rgb[((size_t)y * win->w() + win->w() - 5) * 3]))
                                continue;
                            else
                            {
                                ADD_FAILURE()
                                    << name << ": " << label->label() << " lies under the button bar";
                                break;
                            }
                        EXPECT_LE(label->y() + label->h(), bar_top) << name;
                    }
                    for (const auto &b : win->line_buttons)
                        EXPECT_LE(b.widget->y() + b.widget->h(), bar_top) << name;
                    std::vector<uint8_t> flipped(rgb.size());
                    size_t row = (size_t)win->w() * 3;
                    for (int y = 0; y < win->h(); y++)
                        std::copy(rgb.begin() + y * row, rgb.begin() + (y + 1) * row,
                                  flipped.begin() + (win->h() - 1 - y) * row);
                    std::string dir = std::string(VARNEL_BINARY_DIR) + "/test-artifacts";
                    mkdir(dir.c_str(), 0755);
                    EXPECT_TRUE(WritePNG(dir + "/check_fit_" + name + ".png", win->w(), win->h(), flipped));
                },
                [](UI_Check_base *win) { Click(win, win->ok_button); }});
        g.checker(0);
        EXPECT_TRUE(steps.empty()) << name;
    }
}
