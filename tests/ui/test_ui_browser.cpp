// The side browser on Freedoom's resources: what each box holds, the search against the C library's
// fnmatch over the names, the three gapped sorting passes (RECENT and leaving it included) against a
// reference, categories and cycling, the user-state lines (a saved category survives the resources
// loaded after the map), the mode rules, and the generalised box with the boom port (the 0x6004 case,
// pages rebuilt from new definitions, a field value without a keyword kept).
#include "app/main.h"
#include "document/m_config.h"
#include "document/m_features.h"
#include "document/main.h"
#include "edit/e_recent.h"
#include "game/im_img.h"
#include "game/m_game.h"
#include "game/w_texture.h"
#include "support/editor_session.h"
#include "support/option_state.h"
#include "support/test_support.h"
#include "ui/ui_browser.h"
#include "ui/ui_gentype.h"
#include "ui/ui_pic.h"
#include "ui/ui_scroll.h"

#include <FL/Fl.H>
#include <fnmatch.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string DataDir()
{
    return std::string(VARNEL_SOURCE_DIR) + "/data";
}

// The numbers (or names) of a box's items in their order.
std::vector<std::string> Order(const UI_Browser_Box *box, bool only_shown = false)
{
    std::vector<std::string> out;
    for (int i = 0; i < box->NumItems(); i++)
    {
        const Browser_Item *item = box->Item(i);
        if (only_shown && !item->visible()) continue;
        out.push_back(item->real_name.empty() ? std::to_string(item->number) : item->real_name);
    }
    return out;
}

void Type(Fl_Input *input, const char *text)
{
    input->value(text);
    input->do_callback();
}

// The sorting passes written out on their own: each item is lifted and dropped into its place in
// steps of the gap, past the items that compare greater.
void ReferencePasses(std::vector<const Browser_Item *> &v, int rule)
{
    for (int gap : {9, 4, 1})
        for (size_t i = gap; i < v.size(); i++)
        {
            const Browser_Item *lifted = v[i];
            size_t j = i;
            while (j >= (size_t)gap && Browser_CompareItems(v[j - gap], lifted, rule) > 0)
            {
                v[j] = v[j - gap];
                j -= gap;
            }
            v[j] = lifted;
        }
}

std::vector<std::string> Names(const std::vector<const Browser_Item *> &v)
{
    std::vector<std::string> out;
    for (const Browser_Item *item : v)
        out.push_back(item->real_name.empty() ? std::to_string(item->number) : item->real_name);
    return out;
}

class BrowserTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        session.reset(new EditorSession(DataDir().c_str()));
        if (!session->ok()) GTEST_SKIP() << "freedoom2.wad is not installed";
        browser.reset(new UI_Browser(0, 0, 316, 600));
        browser->Populate();
    }
    void TearDown() override
    {
        browser.reset();
        session.reset();
    }
    UI_Browser_Box *Box(char kind) { return browser->boxes[strchr("TFOLS", kind) - "TFOLS"]; }

    OptionState options;
    std::unique_ptr<EditorSession> session;
    std::unique_ptr<UI_Browser> browser;
};
} // namespace

TEST_F(BrowserTest, BoxesHoldTheResources)
{
    EXPECT_EQ(Box('T')->NumItems(), 902);
    EXPECT_EQ(Box('F')->NumItems(), 233);
    EXPECT_EQ(thing_type_table.size(), 124u);
    EXPECT_EQ(Box('O')->NumItems(), 122); // all but the two whose sprite is "NULL"
    EXPECT_TRUE(Box('T')->pic_mode);
    EXPECT_FALSE(Box('L')->pic_mode);
    EXPECT_EQ(Box('L')->NumItems(), (int)line_type_table.size());
    EXPECT_EQ(Box('S')->NumItems(), (int)sector_type_table.size());
    EXPECT_EQ(Box('S')->category->size() - 1, 1); // ALL alone

    // a type whose sprite is "NULL" has a text item but no picture item
    int null_type = -1;
    for (const auto &pair : thing_type_table)
        if (pair.second->sprite && strcmp(pair.second->sprite, "NULL") == 0) null_type = pair.first;
    ASSERT_GE(null_type, 0);
    std::vector<std::string> pics = Order(Box('O'));
    EXPECT_EQ(std::count(pics.begin(), pics.end(), std::to_string(null_type)), 0);
    Box('O')->pics->value(0);
    Box('O')->pics->do_callback();
    EXPECT_EQ(Box('O')->NumItems(), (int)thing_type_table.size());
    EXPECT_FALSE(Box('O')->pic_mode);

    // picture sizes: a wide 128-high texture is shown 128 x 64 in a 138 x 98 item, also when small
    for (bool small : {false, true})
    {
        browser_small_tex = small;
        Box('T')->Populate();
        int wide = 0;
        for (int i = 0; i < Box('T')->NumItems(); i++)
        {
            const Browser_Item *item = Box('T')->Item(i);
            const Image16_c *img = texture_cache[item->real_name];
            if (img->width >= 256 && img->height == 128)
            {
                wide++;
                EXPECT_EQ(item->pic->w(), 128);
                EXPECT_EQ(item->pic->h(), 64);
                EXPECT_EQ(item->w(), 138);
                EXPECT_EQ(item->h(), 98);
            }
            else if (small)
            {
                EXPECT_EQ(item->pic->w(), 64) << item->real_name;
            }
            EXPECT_EQ(item->pic->x() - item->x(), 8);
            EXPECT_EQ(item->pic->y() - item->y(), 4);
        }
        EXPECT_GT(wide, 0);
    }

    browser_combine_tex = true;
    browser->Populate();
    EXPECT_EQ(Box('T')->NumItems(), 902 + 233);
    EXPECT_EQ(Box('F')->NumItems(), 0);
    Box('T')->do_flats->value(0);
    Box('T')->Filter();
    EXPECT_EQ(Order(Box('T'), true).size(), 902u);
}

TEST_F(BrowserTest, SearchEqualsFnmatchOverTheNames)
{
    std::vector<std::string> names;
    for (const auto &pair : texture_cache)
        names.push_back(pair.first);
    struct
    {
        const char *typed, *glob;
        bool negate;
    } cases[] = {
        {"door", "*door*", false}, {"^sw", "sw*", false}, {"1$", "*1", false}, {"!^sky", "sky*", true}};
    UI_Browser_Box *box = Box('T');
    for (auto &c : cases)
    {
        Type(box->search, c.typed);
        std::vector<std::string> expect;
        for (const std::string &n : names)
            if ((fnmatch(c.glob, n.c_str(), FNM_CASEFOLD) == 0) != c.negate) expect.push_back(n);
        std::vector<std::string> shown = Order(box, true);
        std::sort(shown.begin(), shown.end());
        EXPECT_EQ(shown, expect) << c.typed;
        EXPECT_FALSE(shown.empty()) << c.typed;
    }
    // RECENT ignores the search
    recent_textures.Insert("SW1BRN1");
    box->RecentUpdate();
    box->ToggleRecent(false);
    Type(box->search, "door");
    EXPECT_EQ(Order(box, true), std::vector<std::string>{"SW1BRN1"});

    // the things box searches its labels: sprite names, or numbers with Alpha off
    UI_Browser_Box *things = Box('O');
    Type(things->search, "^troo$");
    EXPECT_EQ(Order(things, true), std::vector<std::string>{"3001"});
    things->alpha->value(0);
    things->alpha->do_callback();
    Type(things->search, "^3001$");
    EXPECT_EQ(Order(things, true), std::vector<std::string>{"3001"});
}

TEST_F(BrowserTest, SortingIsTheThreeGappedPasses)
{
    // the things box sorts by sprite name, and several types share one: equal keys keep the order
    // the passes give them, which a stable sort would not
    UI_Browser_Box *box = Box('O');
    std::vector<const Browser_Item *> by_number;
    for (int i = 0; i < box->NumItems(); i++)
        by_number.push_back(box->Item(i));
    std::sort(by_number.begin(), by_number.end(),
              [](const Browser_Item *a, const Browser_Item *b) { return a->number < b->number; });
    std::vector<const Browser_Item *> ref = by_number;
    ReferencePasses(ref, 1);
    EXPECT_EQ(Order(box), Names(ref));
    std::vector<const Browser_Item *> stable = by_number;
    std::stable_sort(stable.begin(), stable.end(),
                     [](const Browser_Item *a, const Browser_Item *b)
                     { return Browser_CompareItems(a, b, 1) < 0; });
    EXPECT_NE(Names(stable), Names(ref));

    // RECENT: newest first, every other item at -1 ordered by the passes; leaving it by the menu keeps
    // that order until the next sort
    for (int n : {3004, 9, 3001, 2011})
        recent_things.InsertNumber(n);
    box->RecentUpdate();
    std::vector<const Browser_Item *> before;
    for (int i = 0; i < box->NumItems(); i++)
        before.push_back(box->Item(i));
    box->ToggleRecent(false);
    EXPECT_EQ(box->CategoryLetter(), '^');
    ReferencePasses(before, 3);
    EXPECT_EQ(Order(box), Names(before));
    EXPECT_EQ(Order(box, true), (std::vector<std::string>{"2011", "3001", "9", "3004"}));
    box->category->value(0);
    box->category->do_callback();
    EXPECT_EQ(Order(box), Names(before));

    // line types compare past their trigger codes
    UI_Browser_Box *lines = Box('L');
    lines->alpha->value(1);
    lines->alpha->do_callback();
    std::vector<std::string> descs;
    for (int i = 0; i < lines->NumItems(); i++)
        descs.push_back(lines->Item(i)->desc);
    std::vector<const Browser_Item *> lref;
    for (const auto &pair : line_type_table)
        for (int i = 0; i < lines->NumItems(); i++)
            if (lines->Item(i)->number == pair.first) lref.push_back(lines->Item(i));
    ReferencePasses(lref, 2);
    EXPECT_EQ(Order(lines), Names(lref));
}

TEST_F(BrowserTest, CategoriesAndCycling)
{
    UI_Browser_Box *box = Box('O');
    ASSERT_GE(box->category->size() - 1, 4);
    EXPECT_EQ(box->cat_letters[0], '*');
    EXPECT_EQ(box->cat_letters[1], '^');
    box->CycleCategory(+1);
    EXPECT_EQ(box->category->value(), 2); // RECENT is skipped
    box->CycleCategory(-1);
    EXPECT_EQ(box->category->value(), 0);
    box->CycleCategory(-1);
    EXPECT_EQ(box->category->value(), box->category->size() - 2); // the last
    EXPECT_TRUE(box->SetCategory('m'));
    for (int i = 0; i < box->NumItems(); i++)
        EXPECT_EQ(box->Item(i)->visible() != 0, box->Item(i)->category == 'm');
    EXPECT_FALSE(box->SetCategory('#'));
    EXPECT_EQ(box->CategoryLetter(), 'm');

    // 'X' stands for every upper-case group
    box->SetCategories("ALL|Upper", "*X");
    box->Item(0)->category = 'Q';
    box->SetCategory('X');
    EXPECT_EQ(Order(box, true).size(), 1u);

    // choosing a category from the menu empties the search
    Type(box->search, "troo");
    box->category->value(0);
    box->category->do_callback();
    EXPECT_STREQ(box->search->value(), "");
}

TEST_F(BrowserTest, UserStateLinesAndASavedCategory)
{
    // the lines arrive before the resources: the category waits for its entry
    UI_Browser fresh(0, 0, 316, 600);
    const char *cat[] = {"browser", "O", "cat", "^"};
    const char *search[] = {"browser", "O", "search", "imp"};
    const char *pics[] = {"browser", "O", "pics", "0"};
    const char *junk[] = {"browser", "O", "nonsense"};
    EXPECT_TRUE(fresh.ParseUser(cat, 4));
    EXPECT_TRUE(fresh.ParseUser(search, 4));
    EXPECT_TRUE(fresh.ParseUser(junk, 3));
    recent_things.InsertNumber(3001);
    fresh.Populate();
    UI_Browser_Box *box = fresh.boxes[2];
    EXPECT_EQ(box->CategoryLetter(), '^');
    EXPECT_STREQ(box->search->value(), "imp");
    EXPECT_EQ(Order(box, true), std::vector<std::string>{"3001"});

    // read again at the next map of the PWAD, then the resources are loaded again
    box->category->value(0);
    EXPECT_TRUE(fresh.ParseUser(cat, 4));
    fresh.Populate();
    EXPECT_EQ(box->CategoryLetter(), '^');

    // pics 0 shows the toggle off but keeps the pictures until the box is rebuilt
    EXPECT_TRUE(fresh.ParseUser(pics, 4));
    EXPECT_FALSE(box->pics->value());
    EXPECT_TRUE(box->pic_mode);

    std::string text = TextWrittenBy([&](FILE *fp) { fresh.WriteUser(fp); });
    EXPECT_NE(text.find("\nopen_browser -\n"), std::string::npos);
    EXPECT_NE(text.find("browser O cat ^\n"), std::string::npos);
    EXPECT_NE(text.find("browser O sort 0\n"), std::string::npos);
    EXPECT_NE(text.find("browser O search \"imp\"\n"), std::string::npos);
    EXPECT_NE(text.find("browser O pics 0\n"), std::string::npos);
    EXPECT_NE(text.find("browser T do_flats 1\nbrowser T do_tex 1\n"), std::string::npos);
    EXPECT_NE(text.find("browser S search \"\"\n"), std::string::npos);
    EXPECT_NE(text.find("browser S sort 1\n"), std::string::npos);
    EXPECT_EQ(text.find("browser T sort"), std::string::npos);
    EXPECT_NE(text.find("browser L sort 1\n"), std::string::npos);
}

TEST_F(BrowserTest, ModeRules)
{
    EXPECT_EQ(browser->GetMode(), 'O');
    browser->NewEditMode(OBJ_LINEDEFS);
    EXPECT_EQ(browser->GetMode(), 'T');
    browser->ChangeMode('L');
    browser->NewEditMode(OBJ_LINEDEFS);
    EXPECT_EQ(browser->GetMode(), 'L');
    browser->ChangeMode('G');
    browser->NewEditMode(OBJ_LINEDEFS);
    EXPECT_EQ(browser->GetMode(), 'G');
    browser->NewEditMode(OBJ_VERTICES);
    EXPECT_EQ(browser->GetMode(), 'G');
    browser->NewEditMode(OBJ_SECTORS);
    EXPECT_EQ(browser->GetMode(), 'F');
    browser->ChangeMode('S');
    browser->NewEditMode(OBJ_SECTORS);
    EXPECT_EQ(browser->GetMode(), 'S');
    browser->ChangeMode('x');
    EXPECT_EQ(browser->GetMode(), 'S');
    browser_combine_tex = true;
    browser->ChangeMode('F');
    EXPECT_EQ(browser->GetMode(), 'T');
    browser->ChangeMode('O');
    browser->NewEditMode(OBJ_SECTORS);
    EXPECT_EQ(browser->GetMode(), 'T');
}

// ---- The generalised box -------------------------------------------------------------------------

namespace
{
// The resources again with the boom port.
void LoadBoom()
{
    Port_name = "boom";
    Main_LoadResources();
}

// The page and item of a field by name.
UI_Generalized_Item *Field(UI_Generalized_Box &box, const char *name)
{
    UI_Generalized_Page *page = box.pages[box.category->value() - 1];
    for (int j = 0; j < page->num_items; j++)
        if (page->items[j]->field->name == name) return page->items[j];
    return nullptr;
}

void Choose(Fl_Choice *choice, int value)
{
    choice->value(value);
    choice->do_callback();
}
} // namespace

TEST(GenTypes, WithoutBoomOnlyTheNoticeShows)
{
    EditorSession session(DataDir().c_str());
    if (!session.ok()) GTEST_SKIP() << "freedoom2.wad is not installed";
    UI_Generalized_Box box(0, 0, 250, 600, "Generalized");
    box.Populate();
    EXPECT_TRUE(box.no_boom->visible());
    EXPECT_FALSE(box.category->visible());
    EXPECT_EQ(box.num_pages, 0);
    box.UpdateGenType(0x6004);
    EXPECT_EQ(box.category->value(), 0);
}

TEST(GenTypes, FieldsMakeTheTypeAndBack)
{
    EditorSession session(DataDir().c_str());
    if (!session.ok()) GTEST_SKIP() << "freedoom2.wad is not installed";
    LoadBoom();
    ASSERT_TRUE(feature_set.gen_types);
    UI_Generalized_Box box(0, 0, 250, 600, "Generalized");
    box.Populate();
    ASSERT_GE(box.num_pages, 1);
    EXPECT_FALSE(box.no_boom->visible());
    EXPECT_EQ(box.ComputeType(), 0); // NONE

    // the Floor category at 0x6000: Trigger (mask 7, shift 0) at its fifth keyword, the rest at 0
    int floor = -1;
    for (int i = 0; i < box.num_pages; i++)
        if (box.pages[i]->base == 0x6000) floor = i;
    ASSERT_GE(floor, 0);
    Choose(box.category, floor + 1);
    EXPECT_TRUE(box.pages[floor]->visible());
    UI_Generalized_Page *page = box.pages[floor];
    for (int j = 0; j < page->num_items; j++)
        page->items[j]->value(0);
    page->ApplyChangeRule();
    Choose(Field(box, "Trigger"), 4);
    EXPECT_EQ(box.ComputeType(), 0x6004);

    // the Change rule: its first choice leaves Model out and Monsters in, any other the reverse
    EXPECT_FALSE(Field(box, "Model")->active());
    EXPECT_TRUE(Field(box, "Monsters")->active());
    Choose(Field(box, "Monsters"), 1);
    EXPECT_EQ(box.ComputeType(), 0x6004 | 0x20);
    Choose(Field(box, "Change"), 2);
    EXPECT_TRUE(Field(box, "Model")->active());
    EXPECT_FALSE(Field(box, "Monsters")->active()); // its bit no longer counts
    EXPECT_EQ(box.ComputeType(), 0x6004 | (2 << 10));

    // back from a type: the category and every field from its bits; an ordinary type resets them
    box.UpdateGenType(0x6000 | 3 | (1 << 3) | (1 << 6));
    EXPECT_EQ(box.category->value(), floor + 1);
    EXPECT_EQ(Field(box, "Trigger")->value(), 3);
    EXPECT_EQ(Field(box, "Speed")->value(), 1);
    EXPECT_EQ(Field(box, "Direction")->value(), 1);
    EXPECT_EQ(box.ComputeType(), 0x6000 | 3 | (1 << 3) | (1 << 6));
    box.UpdateGenType(1);
    EXPECT_EQ(box.category->value(), 0);
    EXPECT_EQ(page->items[0]->value(), 1); // its default
}

TEST(GenTypes, NewDefinitionsRebuildThePagesAndUnknownValuesSurvive)
{
    EditorSession session(DataDir().c_str());
    if (!session.ok()) GTEST_SKIP() << "freedoom2.wad is not installed";
    LoadBoom();
    UI_Generalized_Box box(0, 0, 250, 600, "Generalized");
    box.Populate();
    int boom_pages = box.num_pages;

    // the user's own generalised definitions, read at the next load of the resources
    std::string folder = home_dir + "/common";
    mkdir(folder.c_str(), 0755);
    std::ofstream(folder + "/boom_gen.ugh") << "gen_line f 0x6000 0x2000 \"Floor\"\n"
                                               "gen_field 2 0 0 Trigger W1 WR\n"
                                               "gen_field 2 2 1 Speed Slow Normal Fast Turbo\n";
    Main_LoadResources();
    box.Populate();
    ASSERT_EQ(box.num_pages, 1);
    EXPECT_NE(boom_pages, 1);
    EXPECT_EQ(box.pages[0]->num_items, 2);
    EXPECT_EQ(box.pages[0]->items[0]->field, &gen_line_table[0].fields[0]);
    EXPECT_EQ(box.pages[0]->items[1]->value(), 1); // the new default

    // Trigger 3 has no keyword: shown as unknown, its bits kept when Speed changes
    box.UpdateGenType(0x6000 | 3 | (2 << 2));
    EXPECT_EQ(Field(box, "Trigger")->FieldValue(), 3);
    EXPECT_EQ(Field(box, "Speed")->value(), 2);
    Choose(Field(box, "Speed"), 0);
    EXPECT_EQ(box.ComputeType(), 0x6003);
    Choose(Field(box, "Trigger"), 1);
    EXPECT_EQ(box.ComputeType(), 0x6001);
    EXPECT_EQ(Field(box, "Trigger")->size() - 1, 2); // the unknown entry is gone
}
