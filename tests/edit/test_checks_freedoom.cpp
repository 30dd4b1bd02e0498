// Every check on every map of both Freedoom IWADs, with the game's definitions (vanilla port) and the
// IWAD's textures and flats: every group runs to the end, and the lines its dialog shows must equal the
// committed expectation in tests/fixtures/, so any change in what a check reports is seen in review.
// Beside it, the searches that avoid comparing every pair (crossings, stuck things, shared sidedefs,
// open outlines) must find what the plain pairwise scans find. VARNEL_UPDATE_DUMP=1 rewrites the
// expectation from this build instead of comparing.
#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_loadsave.h"
#include "document/m_select.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_checks.h"
#include "edit/e_checks_lines.h"
#include "edit/e_checks_sectors.h"
#include "edit/e_checks_things.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "edit/test_checks_util.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "game/w_texture.h"
#include "support/def_files.h"
#include "support/fake_input.h"
#include "support/freedoom_suite.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "support/pic_builder.h"
#include "support/test_support.h"
#include "support/text_diff.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <set>

namespace
{

bool UpdateMode()
{
    const char *v = getenv("VARNEL_UPDATE_DUMP");
    return v && *v && std::string(v) != "0";
}

std::set<int> Members(const sel_set_c &set)
{
    std::set<int> out;
    for (sel_iter_c it(set); !it.done(); it.next())
        out.insert(*it);
    return out;
}

// The crossing search as a sweep over every line sorted by its smaller x.
std::set<int> SweepCrossings()
{
    std::vector<int> list;
    for (int n = 0; n < NumLineDefs; n++)
        list.push_back(n);
    auto min_x = [](int n) { return std::min(LineDefs[n]->Start()->x, LineDefs[n]->End()->x); };
    auto max_x = [](int n) { return std::max(LineDefs[n]->Start()->x, LineDefs[n]->End()->x); };
    std::stable_sort(list.begin(), list.end(), [&](int a, int b) { return min_x(a) < min_x(b); });
    std::set<int> out;
    for (size_t k = 0; k < list.size(); k++)
        for (size_t j = k + 1; j < list.size() && min_x(list[j]) <= max_x(list[k]); j++)
            if (CheckLinesCross(std::min(list[k], list[j]), std::max(list[k], list[j])))
            {
                out.insert(list[k]);
                out.insert(list[j]);
            }
    return out;
}

// Stuck things by the plain scans: every actor against every blocking line, every later candidate.
std::set<int> PairwiseStuck()
{
    std::vector<int> cands;
    for (int n = 0; n < NumThings; n++)
    {
        const thing_type_c *t = M_ThingTypeInfo(Things[n]->type);
        if (!(t->flags & TF_NONBLOCKING) && strncmp(t->desc, "UNKNOWN", 7) != 0) cands.push_back(n);
    }
    std::set<int> out;
    for (size_t i = 0; i < cands.size(); i++)
    {
        int T1 = cands[i];
        const thing_type_c *t1 = M_ThingTypeInfo(Things[T1]->type);
        for (size_t j = i + 1; j < cands.size(); j++)
            if (ThingStuckInThing(T1, t1, cands[j], M_ThingTypeInfo(Things[cands[j]]->type))) out.insert(T1);
    }
    return out;
}

std::set<int> PairwiseSharedSides()
{
    std::set<int> out;
    for (int a = 0; a < NumLineDefs; a++)
    {
        const LineDef *A = LineDefs[a];
        if (A->right >= 0 && A->right == A->left) out.insert(A->right);
        for (int b = a + 1; b < NumLineDefs; b++)
        {
            const LineDef *B = LineDefs[b];
            for (int sd : {B->right, B->left})
                if (sd >= 0 && (sd == A->right || sd == A->left)) out.insert(sd);
        }
    }
    return out;
}

// Open outlines by every linedef for every sector.
std::set<int> PairwiseUnclosed()
{
    std::set<int> out;
    std::vector<uint8_t> bits((size_t)NumVertices);
    for (int s = 0; s < NumSectors; s++)
    {
        std::fill(bits.begin(), bits.end(), 0);
        for (const LineDef *L : LineDefs)
        {
            if (!L->TouchesSector(s) || L->SameSectorBothSides()) continue;
            if (L->SectorOfSide(+1) == s)
            {
                bits[L->start] |= 1;
                bits[L->end] |= 2;
            }
            if (L->SectorOfSide(-1) == s)
            {
                bits[L->start] |= 2;
                bits[L->end] |= 1;
            }
        }
        for (uint8_t b : bits)
            if (b == 1 || b == 2) out.insert(s);
    }
    return out;
}

class FreedoomChecks : public FreedoomGameTest
{
  protected:
    void TearDown() override
    {
        FreedoomGameTest::TearDown();
        CheckTest_ResetEditor();
    }
    FakeInputGuard input;
    OptionState options;
    TestLevelGuard level;
};

} // namespace

TEST_P(FreedoomChecks, EveryMapRunsEveryCheckToTheEnd)
{
    const std::string game = GetParam();
    Wad_file *wad = AddIwad();
    if (!wad) return;
    LoadGameAndPort(game.c_str(), "vanilla");
    PAL_ReadPlaypalLump();
    W_LoadFlats();
    W_ReloadTextures();

    std::string dump = "# " + game + ".wad: the lines of the six check dialogs, map by map\n";
    for (int16_t lev = 0; lev < wad->LevelCount(); lev++)
    {
        LoadLevel(wad, lev);
        Level_name = wad->GetLump(wad->LevelHeader(lev))->Name();
        NearObject_InvalidateIndex();
        dump += Level_name + "\n";
        ScriptedChecks dialogs;
        for (auto group : {&Checks_Vertices, &Checks_Sectors, &Checks_LineDefs, &Checks_Things,
                           &Checks_Textures, &Checks_Tags})
            EXPECT_EQ(group(0) == CHECK_SHOW, false);
        for (const check_shown_t &d : dialogs.shown())
        {
            ASSERT_EQ(d.pages.size(), 1u) << Level_name << " " << d.title;
            dump += "  " + d.title.substr(8) + ":";
            for (const check_entry_t &e : d.pages[0].lines)
                if (e.severity > 0) dump += " [" + e.text + "]";
            dump += "\n";
        }

        sel_set_c lines(OBJ_LINEDEFS), things(OBJ_THINGS), sides(OBJ_SIDEDEFS), secs(OBJ_SECTORS),
            verts(OBJ_VERTICES);
        LineDefs_FindCrossings(lines);
        EXPECT_EQ(Members(lines), SweepCrossings()) << Level_name;
        SideDefs_FindShared(sides, lines);
        EXPECT_EQ(Members(sides), PairwiseSharedSides()) << Level_name;
        Sectors_FindUnclosed(secs, verts);
        EXPECT_EQ(Members(secs), PairwiseUnclosed()) << Level_name;
        // the thing pairs: without walls in the way, the finder's set is exactly the pairwise one
        std::vector<LineDef *> saved;
        saved.swap(LineDefs);
        Things_FindStuck(things);
        std::set<int> by_grid = Members(things);
        saved.swap(LineDefs);
        EXPECT_EQ(by_grid, PairwiseStuck()) << Level_name;
    }

    const std::string expect_path =
        std::string(VARNEL_SOURCE_DIR) + "/tests/fixtures/" + game + "_checks.txt";
    if (UpdateMode())
    {
        WriteFile(expect_path, dump);
        return;
    }
    std::string expected = ReadFile(expect_path);
    EXPECT_EQ(UnifiedDiff(expected, dump, expect_path, "this build"), "");
}

// freedoom2's MAP20 under Boom: its translucent lines (260) and line teleport (244) name linedefs,
// the scrollers tagged for them need no sector, and nothing wants a tag it lacks.
TEST_F(FreedoomChecks, Map20UnderBoomHasNoFalseTagFindings)
{
    const std::string path = FreedoomPath("freedoom2.wad");
    if (path.empty()) GTEST_SKIP() << "freedoom2.wad is not installed";
    Wad_file *wad = wads_->AddFile(path);
    ASSERT_NE(wad, nullptr);
    LoadGameAndPort("freedoom2", "boom");
    LoadLevel(wad, wad->LevelFind("MAP20"));
    Level_name = "MAP20";
    ScriptedChecks dialogs;
    Checks_Tags(0);
    EXPECT_EQ(dialogs.Texts(), (std::vector<std::string>{
                                   "No linedefs missing a needed tag",
                                   "No tagged linedefs w/o a matching sector",
                                   "2 tagged sectors w/o a matching linedef",
                                   "No sectors with tag 666 or 667 used on the wrong map",
                                   "Lowest tag: 1   Highest tag: 409",
                               }));
}

INSTANTIATE_TEST_SUITE_P(IWADs, FreedoomChecks, testing::Values("freedoom1", "freedoom2"));
