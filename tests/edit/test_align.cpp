// Texture alignment: x offsets along a row of walls (both directions, chains), y offsets from reference
// heights with the unpegging rule, clearing, lines without a usable neighbour, and the command's beeps.
#include "edit/e_align.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "geometry_util.h"
#include "support/fake_input.h"
#include "support/level_builder.h"
#include "support/option_state.h"
#include "support/seam_recorder.h"

#include <gtest/gtest.h>

namespace
{

class Align : public testing::Test
{
  protected:
    void SetUp() override { Geo_SetMode(OBJ_LINEDEFS); }
    void TearDown() override { Geo_SetMode(OBJ_THINGS); }
    FakeInputGuard input;
    OptionState options;
    TestLevelGuard level;
};

// A vertex at (x, y), shared with one already there.
int Vert(int x, int y)
{
    for (int v = 0; v < NumVertices; v++)
        if (Vertices[v]->x == x * 4096 && Vertices[v]->y == y * 4096) return v;
    return TestLevel_AddVertex(x, y);
}

int Wall(int x1, int y1, int x2, int y2, int right, int left = -1)
{
    return TestLevel_AddLineDef(Vert(x1, y1), Vert(x2, y2), right, left);
}

void SetTex(int sd, const char *upper, const char *mid, const char *lower)
{
    SideDefs[sd]->upper_tex = BA_InternString(upper);
    SideDefs[sd]->mid_tex = BA_InternString(mid);
    SideDefs[sd]->lower_tex = BA_InternString(lower);
}

void RunAlign(std::vector<int> lines, const char *f1, const char *f2 = "", const char *f3 = "")
{
    edit.Selected->clear_all();
    for (int l : lines)
        edit.Selected->set(l);
    ExecuteCommandByName("LIN_Align", f1, f2, f3);
}

TEST_F(Align, XOffsetsContinueAlongARowOfWalls)
{
    struct
    {
        const char *flag;
        int first_x, second_x;
        int line; // the line aligned
        int want;
    } cases[] = {
        {"", 10, 0, 1, 74},        // the second takes the first's offset plus the first's length
        {"", 1000, 0, 1, 40},      // ... modulo 1024
        {"/right", 0, 20, 0, -44}, // the first takes the second's offset minus its own length
        {"/right", 0, 0, 0, -64},
        {"/right", 0, -2000, 0, -16}, // a negative result keeps its sign: -(2064 & 1023)
    };
    for (const auto &c : cases)
    {
        TestLevel_Clear();
        int sec = TestLevel_AddSector();
        int a = Wall(0, 0, 64, 0, TestLevel_AddSideDef(sec));
        int b = Wall(64, 0, 192, 0, TestLevel_AddSideDef(sec));
        LineDefs[a]->Right()->x_offset = c.first_x;
        LineDefs[b]->Right()->x_offset = c.second_x;
        level_snapshot_t before = TestLevel_Snapshot();

        RunAlign({c.line}, "/x", c.flag);
        EXPECT_EQ(c.want, LineDefs[c.line]->Right()->x_offset) << c.flag << " " << c.first_x;
        EXPECT_EQ(c.line == 0 ? c.second_x : c.first_x, LineDefs[1 - c.line]->Right()->x_offset);
        BA_Undo();
        EXPECT_EQ(before, TestLevel_Snapshot());
    }
}

TEST_F(Align, AChainIsAlignedFromItsHead)
{
    // numbered against the chain's direction, so iteration order alone would align the tail first
    int sec = TestLevel_AddSector();
    int cd = Wall(128, 0, 192, 0, TestLevel_AddSideDef(sec));
    int bc = Wall(64, 0, 128, 0, TestLevel_AddSideDef(sec));
    int ab = Wall(0, 0, 64, 0, TestLevel_AddSideDef(sec));
    LineDefs[ab]->Right()->x_offset = 5;
    RunAlign({cd, bc, ab}, "/x");
    EXPECT_EQ(5, LineDefs[ab]->Right()->x_offset); // nothing before the head
    EXPECT_EQ(69, LineDefs[bc]->Right()->x_offset);
    EXPECT_EQ(133, LineDefs[cd]->Right()->x_offset);
    EXPECT_TRUE(edit.Selected->get(cd)); // a real selection stays
}

TEST_F(Align, TheBestNeighbourSharesTheTextureAndRunsStraightOn)
{
    // two walls leave the shared vertex: one straight on with another texture, one bent with the same
    int sec = TestLevel_AddSector();
    int l = Wall(64, 0, 128, 0, TestLevel_AddSideDef(sec));
    int straight = Wall(0, 0, 64, 0, TestLevel_AddSideDef(sec));
    int bent = Wall(32, -40, 64, 0, TestLevel_AddSideDef(sec));
    SetTex(LineDefs[straight]->right, "-", "BRICK", "-");
    LineDefs[straight]->Right()->x_offset = 300;
    LineDefs[bent]->Right()->x_offset = 7;
    RunAlign({l}, "/x");
    EXPECT_EQ(7 + 51, LineDefs[l]->Right()->x_offset); // the bent wall is 51.2 units long
}

TEST_F(Align, YOffsetsFromReferenceHeights)
{
    int front = TestLevel_AddSector(0, 128);
    int back = TestLevel_AddSector(0, 96);
    int wall = Wall(0, 0, 64, 0, TestLevel_AddSideDef(front));
    int rsd = TestLevel_AddSideDef(front), lsd = TestLevel_AddSideDef(back);
    int step = Wall(64, 0, 128, 0, rsd, lsd);
    LineDefs[step]->flags = 0x4;
    SetTex(rsd, "GRAY1", "-", "-");
    LineDefs[wall]->Right()->y_offset = 3;

    // the upper part, not upper-unpegged, is pinned at the back ceiling plus its height (128 for an
    // unknown texture): 128 + 3 - (96 + 128)
    edit.Selected->clear_all();
    edit.Selected->set_ext(step, LINEPART_RIGHT_UPPER | 1);
    ExecuteCommandByName("LIN_Align", "/y");
    EXPECT_EQ(-93, SideDefs[rsd]->y_offset);
    EXPECT_EQ(0x4, LineDefs[step]->flags);

    // upper-unpegged it is pinned at the front ceiling
    LineDefs[step]->flags |= 0x8;
    edit.Selected->set_ext(step, LINEPART_RIGHT_UPPER | 1);
    ExecuteCommandByName("LIN_Align", "/y");
    EXPECT_EQ(3, SideDefs[rsd]->y_offset);
}

TEST_F(Align, MatchingUpperAndLowerBecomeUnpeggedAfterTheOffsetIsTaken)
{
    int front = TestLevel_AddSector(0, 128);
    int back = TestLevel_AddSector(32, 96);
    Wall(0, 0, 64, 0, TestLevel_AddSideDef(front));
    int rsd = TestLevel_AddSideDef(front), lsd = TestLevel_AddSideDef(back);
    int step = Wall(64, 0, 128, 0, rsd, lsd);
    LineDefs[step]->flags = 0x4;
    SetTex(rsd, "STEP1", "-", "STEP1");
    SetTex(lsd, "-", "-", "-");

    // the whole line selected: its lower part, pinned at the back floor before the flags change
    RunAlign({step}, "/y");
    EXPECT_EQ(128 - 32, SideDefs[rsd]->y_offset);
    EXPECT_EQ(0x4 | 0x18, LineDefs[step]->flags);

    // a middle texture keeps the flags as they are
    LineDefs[step]->flags = 0x4;
    SetTex(rsd, "STEP1", "MIDBARS", "STEP1");
    RunAlign({step}, "/y");
    EXPECT_EQ(0x4, LineDefs[step]->flags);
}

TEST_F(Align, ClearSetsOffsetsWithoutANeighbour)
{
    int sec = TestLevel_AddSector();
    int l = Wall(0, 0, 100, 0, TestLevel_AddSideDef(sec));
    LineDefs[l]->Right()->x_offset = 17;
    LineDefs[l]->Right()->y_offset = 9;
    RunAlign({l}, "/clear", "/x", "/right");
    EXPECT_EQ(-100, LineDefs[l]->Right()->x_offset);
    EXPECT_EQ(9, LineDefs[l]->Right()->y_offset);
    RunAlign({l}, "/clear", "/y");
    EXPECT_EQ(0, LineDefs[l]->Right()->y_offset);
    RunAlign({l}, "/clear", "/x");
    EXPECT_EQ(0, LineDefs[l]->Right()->x_offset);
    EXPECT_STREQ("cleared offsets", undo_history.back()->message);
}

TEST_F(Align, ZeroLengthNeighboursAreNoNeighbours)
{
    int sec = TestLevel_AddSector();
    int l = Wall(0, 0, 64, 0, TestLevel_AddSideDef(sec));
    int dot = TestLevel_AddLineDef(LineDefs[l]->start, Vert(0, 0), TestLevel_AddSideDef(sec));
    (void)dot;
    LineDefs[l]->Right()->x_offset = 4;
    level_snapshot_t before = TestLevel_Snapshot();
    RunAlign({l}, "/x", "/y");
    EXPECT_EQ(before, TestLevel_Snapshot());
}

TEST_F(Align, MistakesBeepAndChangeNothing)
{
    int sec = TestLevel_AddSector(0, 128);
    int l = Wall(0, 0, 64, 0, TestLevel_AddSideDef(sec));
    RunAlign({l}, "/clear");
    EXPECT_STREQ("LIN_Align: need x or y flag", Rec_StatusText());

    edit.Selected->clear_all();
    ExecuteCommandByName("LIN_Align", "/x");
    EXPECT_STREQ("no lines to align", Rec_StatusText());

    // a two-sided line between equal sectors shows neither lower nor upper texture
    int other = TestLevel_AddSector(0, 128);
    int open = Wall(64, 0, 128, 0, TestLevel_AddSideDef(sec), TestLevel_AddSideDef(other));
    RunAlign({open}, "/x");
    EXPECT_STREQ("no visible surfaces", Rec_StatusText());
    EXPECT_TRUE(undo_history.empty());
}

TEST_F(Align, HighlightStandsInAndIsNotLeftSelected)
{
    int sec = TestLevel_AddSector();
    Wall(0, 0, 64, 0, TestLevel_AddSideDef(sec));
    int b = Wall(64, 0, 128, 0, TestLevel_AddSideDef(sec));
    LineDefs[0]->Right()->x_offset = 1;
    edit.Selected->clear_all();
    edit.highlight = obj_ref_c(OBJ_LINEDEFS, b);
    ExecuteCommandByName("LIN_Align", "/x");
    EXPECT_EQ(65, LineDefs[b]->Right()->x_offset);
    EXPECT_TRUE(edit.Selected->empty());
}

} // namespace
