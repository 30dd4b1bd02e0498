// The browser and the find panel in the real main window on Freedoom's resources, driven through the X
// server (xdotool, US layout): F5, F6 and F7 with their boxes, a search typed key by key into the
// box's input and compared with fnmatch over the names, PGDN, PGUP, Shift+Tab and Ctrl+B with the
// browser open, a picture clicked with linedefs selected, and Ctrl+F with the find panel. Screenshots of
// every box and of the find panel are kept in build/test-artifacts.
#include "document/e_basis.h"
#include "document/m_select.h"
#include "document/m_view_seam.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/m_keys.h"
#include "game/w_texture.h"
#include "support/child_process.h"
#include "support/editor_session.h"
#include "support/main_window.h"
#include "support/png_write.h"
#include "support/reset_state.h"
#include "ui/ui_browser.h"
#include "ui/ui_infobar.h"
#include "ui/ui_pic.h"
#include "ui/ui_replace.h"
#include "ui/ui_scroll.h"
#include "ui/ui_window.h"
#include "view/ui_canvas.h"

#include <gtest/gtest.h>
// after the test framework: the X headers it pulls in define words such as None
#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <fnmatch.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <string>
#include <vector>

namespace
{
bool display_ok = false;

void Settle(int passes = 20)
{
    for (int i = 0; i < passes; i++)
        Fl::wait(0.01);
}

// Runs one xdotool command and lets the window handle what it sent.
void Xdo(const std::vector<std::string> &args)
{
    std::vector<std::string> all = {"xdotool"};
    all.insert(all.end(), args.begin(), args.end());
    int code = -1;
    RunAndCapture(all, &code);
    EXPECT_EQ(code, 0);
    Settle();
}

void PointAt(const Fl_Widget *w)
{
    Xdo({"mousemove", std::to_string(w->x() + main_win->x_root() - main_win->x() + w->w() / 2),
         std::to_string(w->y() + main_win->y_root() - main_win->y() + w->h() / 2)});
}

// A key to the editor's input handler: the pointer over the map, the focus on the canvas.
void MapKey(const char *key)
{
    PointAt(main_win->canvas);
    Canvas_TakeFocus();
    Settle(5);
    Xdo({"key", key});
}

// The window as shown, into build/test-artifacts.
void Screenshot(const char *name)
{
    main_win->redraw();
    Settle();
    main_win->make_current();
    int w = main_win->w(), h = main_win->h();
    std::vector<uint8_t> top_down(w * h * 3);
    fl_read_image(top_down.data(), 0, 0, w, h);
    std::vector<uint8_t> rgb(w * h * 3);
    for (int y = 0; y < h; y++)
        std::copy(&top_down[(h - 1 - y) * w * 3], &top_down[(h - y) * w * 3], &rgb[y * w * 3]);
    std::string dir = std::string(VARNEL_BINARY_DIR) + "/test-artifacts";
    mkdir(dir.c_str(), 0755);
    EXPECT_TRUE(WritePNG(dir + "/browser_" + name + ".png", w, h, rgb));
}

UI_Browser_Box *Shown()
{
    UI_Browser *b = main_win->browser;
    return b->active < 5 ? b->boxes[b->active] : nullptr;
}

std::vector<std::string> ShownNames(const UI_Browser_Box *box)
{
    std::vector<std::string> out;
    for (int i = 0; i < box->NumItems(); i++)
        if (box->Item(i)->visible()) out.push_back(box->Item(i)->real_name);
    std::sort(out.begin(), out.end());
    return out;
}

class BrowserWindowTest : public ::testing::Test
{
  protected:
    static void SetUpTestSuite()
    {
        display_ok = UseOwnDisplayForToolkit() && !FindProgram("xdotool").empty();
    }
    static void TearDownTestSuite() { test_leak_check_unsafe_alone = true; }

    void SetUp() override
    {
        if (!display_ok) GTEST_SKIP() << "no display or no xdotool";
        session.reset(new EditorSession((std::string(VARNEL_SOURCE_DIR) + "/data").c_str()));
        if (!session->ok()) GTEST_SKIP() << "freedoom2.wad is not installed";
        M_LoadBindings();
        edit.mode = OBJ_LINEDEFS;
        TestWindow_Open(OBJ_LINEDEFS);
        main_win->resize(0, 0, 1100, 800);
        main_win->browser->Populate();
        main_win->NewEditMode(edit.mode);
        Settle();
    }
    void TearDown() override
    {
        TestWindow_Close();
        session.reset();
    }

    std::unique_ptr<EditorSession> session;
};
} // namespace

TEST_F(BrowserWindowTest, FunctionKeysSearchAndBrowserKeys)
{
    MapKey("F5");
    ASSERT_TRUE(main_win->BrowserShown());
    EXPECT_EQ(main_win->browser->GetMode(), 'T');
    Screenshot("textures");
    MapKey("F6");
    EXPECT_EQ(main_win->browser->GetMode(), 'F');
    Screenshot("flats");
    MapKey("F7");
    EXPECT_EQ(main_win->browser->GetMode(), 'O');
    Screenshot("things");
    MapKey("F7"); // the box already shown: the browser goes
    EXPECT_FALSE(main_win->BrowserShown());
    MapKey("F5");
    ASSERT_EQ(main_win->browser->GetMode(), 'T');

    // typed one key at a time into the box's input, which keeps the focus
    std::vector<std::string> names;
    for (const auto &pair : texture_cache)
        names.push_back(pair.first);
    struct
    {
        const char *typed, *glob;
        bool negate;
    } cases[] = {
        {"door", "*door*", false}, {"^sw", "sw*", false}, {"1$", "*1", false}, {"!^sky", "sky*", true}};
    UI_Browser_Box *box = Shown();
    for (auto &c : cases)
    {
        PointAt(box->search);
        Xdo({"click", "1"});
        Xdo({"key", "ctrl+a", "BackSpace"});
        Xdo({"type", "--delay", "60", c.typed});
        EXPECT_STREQ(box->search->value(), c.typed);
        std::vector<std::string> expect;
        for (const std::string &n : names)
            if ((fnmatch(c.glob, n.c_str(), FNM_CASEFOLD) == 0) != c.negate) expect.push_back(n);
        EXPECT_EQ(ShownNames(box), expect) << c.typed;
    }
    Screenshot("textures_search");

    // the browser's own keys, pressed over the map
    MapKey("ctrl+b");
    EXPECT_STREQ(box->search->value(), "");
    EXPECT_EQ(ShownNames(box).size(), names.size());
    MapKey("Next");
    EXPECT_GT(box->scroll->scrollbar->value(), 0);
    int page = box->scroll->scrollbar->value();
    MapKey("Next");
    EXPECT_GT(box->scroll->scrollbar->value(), page);
    MapKey("Prior");
    EXPECT_EQ(box->scroll->scrollbar->value(), page);
    MapKey("Prior");
    EXPECT_EQ(box->scroll->scrollbar->value(), 0);
    MapKey("F7");
    box = Shown();
    ASSERT_EQ(box->kind, 'O');
    MapKey("shift+Tab");
    EXPECT_EQ(box->category->value(), box->category->size() - 2); // back from ALL to the last
    MapKey("shift+Tab");
    EXPECT_EQ(box->category->value(), box->category->size() - 3);
    Screenshot("things_category");

    // the line types, sector types and generalized boxes
    main_win->BrowserMode('L');
    Screenshot("line_specials");
    main_win->BrowserMode('S');
    Screenshot("sector_types");
    main_win->BrowserMode('G');
    EXPECT_EQ(main_win->browser->w(), 250);
    Screenshot("generalized");

    // with the browser hidden its keys are not in force, and its commands beep
    main_win->BrowserMode(0);
    MapKey("ctrl+b");
    EXPECT_FALSE(main_win->BrowserShown());
    for (const char *cmd : {"BR_ClearSearch", "BR_Scroll", "BR_CycleCategory"})
    {
        main_win->status_bar->SetStatus("");
        ExecuteCommandByName(cmd, "1", "", "", "");
        EXPECT_EQ(main_win->status_bar->status, "Browser not open") << cmd;
    }

    // "Toggle recent" shows a hidden browser with RECENT; "BrowserMode /recent" keeps it
    main_win->browser->ChangeMode('O');
    ExecuteCommandByName("Toggle", "recent", "", "", "");
    EXPECT_TRUE(main_win->BrowserShown());
    EXPECT_EQ(Shown()->CategoryLetter(), '^');
    ExecuteCommandByName("BrowserMode", "obj", "/recent", "", "");
    EXPECT_TRUE(main_win->BrowserShown());
    EXPECT_EQ(Shown()->CategoryLetter(), '^');
    ExecuteCommandByName("Toggle", "recent", "", "", "");
    EXPECT_EQ(Shown()->CategoryLetter(), '*');
}

TEST_F(BrowserWindowTest, APictureClickChangesTheSelectedLinedefs)
{
    MapKey("F5");
    UI_Browser_Box *box = Shown();
    ASSERT_EQ(box->kind, 'T');
    PointAt(box->search);
    Xdo({"click", "1"});
    Xdo({"type", "--delay", "40", "^startan3$"});
    ASSERT_EQ(ShownNames(box), std::vector<std::string>{"STARTAN3"});

    // three one-sided linedefs selected, shown in the linedef panel
    std::vector<int> picked;
    for (int l = 0; l < NumLineDefs && picked.size() < 3; l++)
        if (LineDefs[l]->left < 0 && strcmp(LineDefs[l]->Right()->MidTex(), "STARTAN3") != 0)
            picked.push_back(l);
    ASSERT_EQ(picked.size(), 3u);
    for (int l : picked)
        edit.Selected->set(l);
    Edit_UpdatePanel();
    Settle();

    const Browser_Item *item = nullptr;
    for (int i = 0; i < box->NumItems(); i++)
        if (box->Item(i)->visible()) item = box->Item(i);
    ASSERT_TRUE(item);
    PointAt(item->pic);
    Xdo({"click", "1"});
    for (int l : picked)
        EXPECT_STREQ(LineDefs[l]->Right()->MidTex(), "STARTAN3") << l;
    Screenshot("picked");
}

// A click on a text item (a line special) is one pick: one undo group, which one undo takes back. Its
// button called back as it went down and again as it came up, so each click made two equal groups and
// the first undo seemed to do nothing.
TEST_F(BrowserWindowTest, AClickOnALineSpecialIsOneUndoStep)
{
    std::vector<int> picked;
    for (int l = 0; l < NumLineDefs && picked.size() < 2; l++)
        if (LineDefs[l]->type == 0) picked.push_back(l);
    ASSERT_EQ(picked.size(), 2u);
    for (int l : picked)
        edit.Selected->set(l);
    Edit_UpdatePanel();
    main_win->BrowserMode('L');
    Settle();
    UI_Browser_Box *box = Shown();
    ASSERT_EQ(box->kind, 'L');

    const Browser_Item *item = nullptr;
    for (int i = 0; i < box->NumItems() && !item; i++)
        if (box->Item(i)->visible() && box->Item(i)->button && box->Item(i)->number > 0) item = box->Item(i);
    ASSERT_TRUE(item);
    size_t steps = undo_history.size();
    PointAt(item->button);
    Xdo({"click", "1"});
    for (int l : picked)
        EXPECT_EQ(LineDefs[l]->type, item->number) << l;
    EXPECT_EQ(undo_history.size(), steps + 1);
    BA_Undo();
    for (int l : picked)
        EXPECT_EQ(LineDefs[l]->type, 0) << l;
}

// The pictures a box shows (at its top, and at its end after scrolling there) are those of their
// textures, flats and sprites, as a picture widget of the same size makes them.
TEST_F(BrowserWindowTest, ShownPicturesAreTheirImages)
{
    for (const char *key : {"F5", "F6", "F7"})
    {
        MapKey(key);
        UI_Browser_Box *box = Shown();
        ASSERT_TRUE(box && box->pic_mode) << key;
        for (int at_end = 0; at_end < 2; at_end++)
        {
            if (at_end) box->scroll->Scroll(99);
            box->redraw();
            Settle();
            int checked = 0;
            for (int i = 0; i < box->NumItems(); i++)
            {
                const Browser_Item *item = box->Item(i);
                const UI_Pic *pic = item->pic;
                if (!item->visible() || pic->y() < box->scroll->y() ||
                    pic->y() + pic->h() > box->scroll->y() + box->scroll->h())
                    continue;
                UI_Pic want(0, 0, pic->w(), pic->h());
                if (box->kind == 'O')
                    want.GetSprite(item->number, FL_BLACK);
                else if (item->kind == 'F')
                    want.GetFlat(item->real_name.c_str());
                else
                    want.GetTex(item->real_name.c_str());
                ASSERT_TRUE(want.rgb && pic->rgb) << key << " " << item->desc;
                EXPECT_EQ(memcmp(want.rgb->array, pic->rgb->array, (size_t)pic->w() * pic->h() * 3), 0)
                    << key << " " << item->desc;
                checked++;
            }
            EXPECT_GT(checked, 3) << key << (at_end ? " at the end" : " at the top");
        }
    }
}

TEST_F(BrowserWindowTest, FindPanelFromTheKeys)
{
    MapKey("ctrl+f");
    UI_FindAndReplace *find = main_win->find_box;
    ASSERT_TRUE(find->visible());
    EXPECT_EQ(find->what->value(), 1); // linedef mode: Line Textures
    Xdo({"type", "--delay", "40", "AQMETL*"});
    EXPECT_STREQ(find->find_match->value(), "AQMETL*");
    EXPECT_TRUE(find->find_but->active());
    PointAt(find->find_but);
    Xdo({"click", "1"});
    EXPECT_STREQ(find->find_but->label(), "Next");
    int first = find->cur_obj.num;
    EXPECT_GE(first, 0);
    MapKey("ctrl+g"); // FindNext
    EXPECT_GT(find->cur_obj.num, first);
    PointAt(find->filter_toggle);
    Xdo({"click", "1"});
    EXPECT_TRUE(find->filter_group->visible());
    Screenshot("find_panel");
    MapKey("ctrl+f");
    EXPECT_FALSE(find->visible());
    MapKey("ctrl+g"); // also while the panel is hidden
    EXPECT_GT(find->cur_obj.num, first);
}
