// The message box, the map dialogs, the project setup dialog and the About box, built as real widgets
// (under X) and answered with toolkit events (a key, a click) where they wait.
#include "document/main.h"
#include "document/w_wad.h"
#include "game/m_files.h"
#include "support/child_process.h"
#include "support/def_files.h"
#include "support/option_state.h"
#include "support/wad_builder.h"
#include "ui/ui_about.h"
#include "ui/ui_dialog.h"
#include "ui/ui_file.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Output.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Scroll.H>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#define NEED_DISPLAY()                                                                                       \
    if (!UseOwnDisplayForToolkit()) GTEST_SKIP() << "no display"

TEST(MessageBox, ButtonLabels)
{
    EXPECT_EQ(ParseButtons("Cancel|&Delete"), (std::vector<std::string>{"Cancel", "&Delete"}));
    EXPECT_EQ(ParseButtons("a|b|"), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(ParseButtons("OK"), (std::vector<std::string>{"OK"}));
}

TEST(MessageBoxDeath, EmptyLabelBeforeABar)
{
    EXPECT_DEATH(ParseButtons("a||b"), "len > 0");
}

namespace
{
// What the next box is answered with: Escape, or a click on the button of that label.
std::string button_to_click;

Fl_Button *FindButton(Fl_Group *g, const std::string &label)
{
    for (int i = 0; i < g->children(); i++)
    {
        Fl_Widget *w = g->child(i);
        if (Fl_Button *b = dynamic_cast<Fl_Button *>(w))
            if (b->label() && label == b->label()) return b;
        if (Fl_Group *sub = w->as_group())
            if (Fl_Button *b = FindButton(sub, label)) return b;
    }
    return nullptr;
}

// The message box being shown, or null while it is not up yet.
Fl_Window *ShownBox()
{
    for (Fl_Window *w = Fl::first_window(); w; w = Fl::next_window(w))
        if (w->shown() && w->label() && std::string(w->label()).rfind("Varnel - ", 0) == 0) return w;
    return nullptr;
}

// Runs while the box waits: delivers the answer as the toolkit would deliver the user's.
void Answer(void *)
{
    Fl_Window *w = ShownBox();
    if (!w)
    {
        Fl::repeat_timeout(0.05, Answer); // a slow machine (or a sanitizer build) has not shown it yet
        return;
    }
    if (button_to_click.empty())
    {
        Fl::e_keysym = FL_Escape;
        w->handle(FL_KEYDOWN);
    }
    else if (Fl_Button *b = FindButton(w, button_to_click))
    {
        Fl::e_x = b->x() + b->w() / 2;
        Fl::e_y = b->y() + b->h() / 2;
        Fl::e_keysym = FL_Button + 1;
        Fl::e_state = FL_BUTTON1;
        Fl::handle(FL_PUSH, w);
        Fl::e_state = 0;
        Fl::handle(FL_RELEASE, w);
    }
    // the box's wait has no time-out: one more timer makes it return and see its answer
    Fl::add_timeout(0.05, [](void *) {});
}
int Ask(const std::string &click, const char *buttons, const char *text)
{
    button_to_click = click;
    Fl::add_timeout(0.3, Answer);
    return UI_ShowConfirm(buttons, text);
}
} // namespace

// The boxes wait for events: only in a process of their own (as ctest runs each test) and on a display
// of its own, where no other test's windows, timers or events are about.
#define NEED_OWN_DISPLAY()                                                                                   \
    if (::testing::UnitTest::GetInstance()->test_to_run_count() > 1 || !ToolkitOnOwnDisplay())               \
    GTEST_SKIP() << "needs a process and display of its own"

TEST(MessageBox, SizesAndAnswers)
{
    NEED_OWN_DISPLAY();
    int w, h;
    button_to_click.clear();
    Fl::add_timeout(0.3, Answer);
    UI_ShowNotify("Hello");
    UI_LastDialogSize(&w, &h);
    EXPECT_EQ(w, 286); // the smallest box
    EXPECT_EQ(h, 138);

    std::string many;
    for (int i = 0; i < 60; i++)
        many += "word ";
    Fl::add_timeout(0.3, Answer);
    UI_ShowNotify(many.c_str());
    UI_LastDialogSize(&w, &h);
    EXPECT_LE(w, 566);
    EXPECT_GT(h, 138);

    EXPECT_EQ(Ask("", "Cancel|&Delete", "Delete it?"), 0); // Escape
    EXPECT_EQ(Ask("&Delete", "Cancel|&Delete", "Delete it?"), 1);
    EXPECT_EQ(Ask("Two", "One|Two|&Three", "Which?"), 1);
    EXPECT_EQ(Ask("&Three", "One|Two|&Three", "Which?"), 2);
}

TEST(ChooseMap, SlotGridsAndNames)
{
    NEED_DISPLAY();
    struct
    {
        const char *name;
        bool valid;
    } names[] = {{"MAP01", true},      {"e1m1", true},   {"A", true},     {"ABCDEFGH", true},
                 {"A_1", true},        {"", false},      {"1MAP", false}, {"_X", false},
                 {"ABCDEFGHI", false}, {"MAP 1", false}, {"MAP.1", false}};
    for (const auto &n : names)
        EXPECT_EQ(ValidMapName(n.name), n.valid) << n.name;

    TempDir tmp;
    std::string path = tmp.file("x.wad");
    WriteFile(path, BuildWad(EmptyLumps({"MAP03", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"})));
    std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'r'));

    std::unique_ptr<UI_ChooseMap> dlg(new UI_ChooseMap("MAP03", wad.get()));
    dlg->PopulateButtons('M', wad.get());
    ASSERT_EQ(dlg->button_grid->children(), 32);
    Fl_Widget *third_row = nullptr;
    for (int i = 0; i < 32; i++)
        if (std::string(dlg->button_grid->child(i)->label()) == "MAP10")
            third_row = dlg->button_grid->child(i);
    ASSERT_NE(third_row, nullptr);
    EXPECT_EQ(third_row->x(), 30);
    EXPECT_EQ(third_row->y(), 80 + 48 + 10);
    for (int i = 0; i < 32; i++)
    {
        if (std::string(dlg->button_grid->child(i)->label()) == "MAP03")
        {
            EXPECT_FALSE(dlg->button_grid->child(i)->active()); // its level exists: not to be chosen
        }
    }
    EXPECT_FALSE(dlg->ok_but->active()); // the name of an existing level is refused
    EXPECT_EQ(dlg->map_name->textcolor(), FL_RED);
    dlg->map_name->value("map04");
    dlg->CheckMapName();
    EXPECT_TRUE(dlg->ok_but->active());

    std::unique_ptr<UI_ChooseMap> epi(new UI_ChooseMap("E1M1", nullptr));
    epi->PopulateButtons('E', wad.get());
    EXPECT_EQ(epi->button_grid->children(), 36);
}

TEST(ChooseMap, FillingTheSlotsLeavesNoWindowCurrent)
{
    // the dialogs fill their slot grids after they are built: the grid's end must not leave the
    // dialog the current group, or the next widget made anywhere goes into it (after Export, the
    // browser's items went into the deleted dialog and the editor crashed)
    NEED_DISPLAY();
    Fl_Group::current(nullptr);
    {
        std::unique_ptr<UI_ChooseMap> dlg(new UI_ChooseMap("MAP03", nullptr));
        dlg->PopulateButtons('M', nullptr);
        EXPECT_EQ(Fl_Group::current(), nullptr);
    }
    {
        std::unique_ptr<UI_OpenMap> dlg(new UI_OpenMap());
        dlg->Populate();
        EXPECT_EQ(Fl_Group::current(), nullptr);
    }
}

TEST(OpenMap, LevelButtonsAreGroupedInRows)
{
    NEED_DISPLAY();
    TempDir tmp;
    std::vector<test_lump_t> lumps;
    for (const char *m : {"MAP01", "MAP02", "MAP03", "MAP04", "MAP05", "MAP06", "MAP07", "E2M1"})
    {
        std::vector<test_lump_t> l = EmptyLumps({m, "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"});
        lumps.insert(lumps.end(), l.begin(), l.end());
    }
    std::string path = tmp.file("x.wad");
    WriteFile(path, BuildWad(lumps));
    Wad_file *saved_edit = edit_wad;
    std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'r'));
    edit_wad = wad.get();

    std::unique_ptr<UI_OpenMap> dlg(new UI_OpenMap());
    dlg->look_where->value(0);
    dlg->Populate();
    edit_wad = saved_edit;
    Fl_Scroll *grid = dlg->button_grid;
    std::map<std::string, std::pair<int, int>> at; // name -> (column, row)
    for (int i = 0; i < grid->children(); i++)
    {
        Fl_Widget *b = grid->child(i);
        if (!b->label() || dynamic_cast<Fl_Button *>(b) == nullptr) continue;
        int col = (b->x() - grid->x() - 25) / 72;
        int y = b->y() - grid->y() - 5;
        int row = y >= 24 * 2 + 8 ? (y - 8) / 24 : y / 24;
        at[b->label()] = {col, row};
    }
    ASSERT_EQ(at.size(), 8u);
    EXPECT_EQ(at["E2M1"], std::make_pair(0, 0));
    EXPECT_EQ(at["MAP01"], std::make_pair(0, 1));
    EXPECT_EQ(at["MAP05"], std::make_pair(4, 1));
    EXPECT_EQ(at["MAP06"], std::make_pair(0, 2));
    EXPECT_EQ(at["MAP07"], std::make_pair(1, 2));

    // no resource WAD open: nothing found, OK stays inactive
    dlg->look_where->value(2);
    dlg->Populate();
    dlg->CheckMapName();
    EXPECT_STREQ(grid->label(), "\n\n\n\n\nNO   MAPS   FOUND");
    EXPECT_FALSE(dlg->ok_but->active());
}

TEST(ProjectSetup, FormatsPortsAndResources)
{
    NEED_DISPLAY();
    OptionState options;
    TempInstall inst;
    inst.Def("games", "doom2", "base_game doom2\n");
    inst.Def("ports", "vanilla", "supported_games doom2\nmap_formats DOOM\n");
    inst.Def("ports", "hexy", "supported_games doom2\nmap_formats HEXEN UDMF\n");
    inst.Def("ports", "textonly", "supported_games doom2\nmap_formats UDMF\n");
    M_ResetFilesState();
    Game_name = "doom2";
    Level_format = MAPF_Doom;
    opt_udmftest = false;

    {
        // no known IWAD: no game, OK inactive, Doom format and no namespace
        std::unique_ptr<UI_ProjectSetup> dlg(new UI_ProjectSetup(true, false));
        dlg->PopulateIWADs();
        dlg->PopulatePort();
        dlg->PopulateMapFormat();
        EXPECT_TRUE(dlg->game.empty());
        EXPECT_FALSE(dlg->ok_but->active());
        EXPECT_EQ(dlg->port_choice->size(), 0);
        EXPECT_EQ(dlg->map_format, MAPF_Doom);
        EXPECT_STREQ(dlg->ok_but->label(), "OK");
    }

    iwad_paths["doom2"] = "/i/doom2.wad";
    struct
    {
        const char *port;
        int items;
        map_format_e format;
        const char *name_space;
    } cases[] = {
        {"hexy", 1, MAPF_Hexen, ""},         // UDMF hidden without udmftest: Hexen whatever was kept
        {"textonly", 1, MAPF_UDMF, "Hexen"}, // only UDMF: offered anyway, never an invalid format
        {"vanilla", 1, MAPF_Doom, ""},
    };
    for (const auto &c : cases)
    {
        Port_name = c.port;
        std::unique_ptr<UI_ProjectSetup> dlg(new UI_ProjectSetup(false, false));
        EXPECT_STREQ(dlg->ok_but->label(), "Use");
        dlg->PopulateIWADs();
        dlg->PopulatePort();
        dlg->PopulateMapFormat();
        EXPECT_EQ(dlg->game, "doom2");
        EXPECT_EQ(dlg->port, c.port);
        EXPECT_EQ(dlg->format_choice->size() - 1, c.items) << c.port; // a menu counts its end marker
        EXPECT_EQ(dlg->map_format, c.format) << c.port;
        EXPECT_EQ(dlg->name_space, c.name_space) << c.port;
    }

    // five resources: four in the slots, the fifth kept for the caller
    Resource_list = {"/r/a.wad", "/r/b.wad", "/r/c.ugh", "/r/d.wad", "/r/e.wad"};
    std::unique_ptr<UI_ProjectSetup> dlg(new UI_ProjectSetup(false, false));
    dlg->PopulateResources();
    EXPECT_EQ(dlg->res[3], "/r/d.wad");
    EXPECT_STREQ(dlg->res_name[2]->value(), "c.ugh");
    EXPECT_EQ(dlg->extra_res, (std::vector<std::string>{"/r/e.wad"}));

    // names with the toolkit's marks are shown and taken as written, one entry each
    iwad_paths.clear();
    iwad_paths["doom2"] = "/i/doom2.wad";
    iwad_paths["rock&roll_2"] = "/i/rock.wad";
    Game_name = "rock&roll_2";
    std::unique_ptr<UI_ProjectSetup> marks(new UI_ProjectSetup(false, false));
    UI_ProjectSetup::that = marks.get();
    marks->PopulateIWADs();
    ASSERT_EQ(marks->iwad_choice->size() - 1, 2); // a menu counts its end marker
    EXPECT_EQ(marks->game, "rock&roll_2");
    EXPECT_STREQ(marks->iwad_choice->mvalue()->label(), "rock&&roll_2");
    marks->iwad_choice->value(0);
    marks->iwad_choice->do_callback();
    EXPECT_EQ(marks->game, "doom2");
    UI_ProjectSetup::that = nullptr;
    Game_name = "doom2";

    std::unique_ptr<UI_ProjectSetup> short_form(new UI_ProjectSetup(false, true));
    EXPECT_STREQ(short_form->cancel_but->label(), "Quit");
    EXPECT_EQ(short_form->h(), 200);
    M_ResetFilesState();
}

TEST(About, OneWindowAtATime)
{
    NEED_DISPLAY();
    About_Open();
    UI_About *first = About_Window();
    ASSERT_NE(first, nullptr);
    About_Open();
    EXPECT_EQ(About_Window(), first);
    EXPECT_STREQ(first->label(), "About Varnel v" VARNEL_VERSION);
    About_CloseCallback();
    EXPECT_EQ(About_Window(), nullptr);
    About_Open();
    EXPECT_NE(About_Window(), nullptr);
    About_CloseCallback();
    Fl::check();
}

namespace
{
std::string seen_url, seen_link, seen_text;
void LookThenClose(void *)
{
    Fl_Window *w = ShownBox();
    if (!w)
    {
        Fl::repeat_timeout(0.05, LookThenClose);
        return;
    }
    for (int i = 0; i < w->children(); i++)
    {
        Fl_Widget *c = w->child(i);
        if (UI_HyperLink *l = dynamic_cast<UI_HyperLink *>(c))
        {
            seen_url = l->URL();
            seen_link = l->label();
        }
        else if (c->label() && c->x() == 60 && c->y() == 10)
            seen_text = c->label();
    }
    button_to_click.clear();
    Answer(nullptr);
}
} // namespace

TEST(MessageBox, FatalLinksComeOnlyFromTheProgramsOwnText)
{
    NEED_OWN_DISPLAY();
    // a lump name holding a link's markup is shown as it is
    seen_url = seen_link = seen_text = "";
    Fl::add_timeout(0.3, LookThenClose);
    UI_ShowFatalError("Bad lump <a http://evil>click</a>");
    EXPECT_EQ(seen_url, "");
    EXPECT_EQ(seen_text, "Bad lump <a http://evil>click</a>");

    // the program's own link; an argument with markup stays text
    Fl::add_timeout(0.3, LookThenClose);
    UI_FatalErrorWithLink("Cannot read %s.  <a https://example.org/help>Help page</a> ignored", "<a x>y");
    EXPECT_EQ(seen_url, "https://example.org/help");
    EXPECT_EQ(seen_link, "Help page");
    EXPECT_EQ(seen_text, "Cannot read <a x>y.  \n");
}
