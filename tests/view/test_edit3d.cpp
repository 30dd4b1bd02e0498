// Editing in the 3D view through the commands a mapper runs: the texture and flat clipboard on the
// parts of the selection or the highlight, the finishes of the 3D drags, the click's measure along the
// view, and Delete forgetting the hovered object. The map-view services are the product's.
#include "document/e_basis.h"
#include "document/m_select.h"
#include "document/m_view_seam.h"
#include "edit/e_actions.h"
#include "edit/e_commands.h"
#include "edit/e_cutpaste.h"
#include "edit/e_main.h"
#include "edit/edit_fixture.h"
#include "support/seam_recorder.h"
#include "view/r_commands.h"
#include "view/r_edit3d.h"
#include "view/r_render.h"
#include "view/view_services.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

class Edit3D : public EditTest
{
  protected:
    void SetUp() override
    {
        EditTest::SetUp();
        View_SetServices(View_ProductServices());
        edit.render3d = true;
        BuildRooms();
    }
    void TearDown() override
    {
        edit.render3d = false;
        view3d.hover.clear();
        EditTest::TearDown();
        Rec_Install();
    }

    // West room (floor 0, ceiling 256) and east room (floor 24, ceiling 200) joined by the two-sided
    // line `mid` whose right side faces west; a one-sided wall `wall`; `left_only`, a line with only
    // a left side.
    void BuildRooms()
    {
        west = TestLevel_AddSector(0, 256);
        east = TestLevel_AddSector(24, 200);
        int a = TestLevel_AddVertex(512, 256), b = TestLevel_AddVertex(512, 0);
        int c = TestLevel_AddVertex(0, 0), d = TestLevel_AddVertex(0, 256);
        mid = TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(west), TestLevel_AddSideDef(east));
        LineDefs[mid]->flags = 0x04;
        wall = TestLevel_AddLineDef(c, d, TestLevel_AddSideDef(west));
        left_only = TestLevel_AddLineDef(d, a, -1, TestLevel_AddSideDef(west));

        const char *names[] = {"RL", "RU", "RM", "LL", "LU", "LM"};
        SideDef *R = SideDefs[LineDefs[mid]->right], *L = SideDefs[LineDefs[mid]->left];
        int *fields[] = {&R->lower_tex, &R->upper_tex, &R->mid_tex,
                         &L->lower_tex, &L->upper_tex, &L->mid_tex};
        for (int i = 0; i < 6; i++)
            *fields[i] = BA_InternString(names[i]);
        SideDefs[LineDefs[wall]->right]->mid_tex = BA_InternString("WALLMID");
        SideDefs[LineDefs[left_only]->left]->mid_tex = BA_InternString("LEFTMID");
    }

    std::string Tex(int line, int side, int field)
    {
        const LineDef *L = LineDefs[line];
        const SideDef *SD = SideDefs[side > 0 ? L->right : L->left];
        int v = (field == SideDef::F_LOWER_TEX)   ? SD->lower_tex
                : (field == SideDef::F_UPPER_TEX) ? SD->upper_tex
                                                  : SD->mid_tex;
        return BA_GetString(v);
    }
    std::string Mid6()
    {
        std::string s;
        for (int side : {1, -1})
            for (int f : {SideDef::F_LOWER_TEX, SideDef::F_UPPER_TEX, SideDef::F_MID_TEX})
                s += Tex(mid, side, f) + " ";
        return s;
    }
    void Highlight(int kind, int num, int parts) { edit.highlight = obj_ref_c(kind, num, parts); }

    int west = 0, east = 0, mid = 0, wall = 0, left_only = 0;
};

TEST_F(Edit3D, TextureOfAPart)
{
    const LineDef *M = LineDefs[mid];
    struct
    {
        int bits;
        const char *want;
    } cases[] = {
        {LINEPART_RIGHT_LOWER, "RL"},
        {LINEPART_RIGHT_UPPER, "RU"},
        {LINEPART_LEFT_LOWER, "LL"},
        {LINEPART_LEFT_UPPER, "LU"},
        {LINEPART_RIGHT_MIDDLE, "RM"},
        {LINEPART_LEFT_MIDDLE, "LM"},
        {LINEPART_RIGHT_MIDDLE | LINEPART_LEFT_LOWER, "LL"}, // lower and upper parts come first
        {0, "RL"},                                           // the right floor is lower
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.bits);
        EXPECT_STREQ(BA_GetString(R3D_LinePartTexture(M, c.bits)), c.want);
    }

    // no part: by the heights of the two sides
    Sectors[west]->floor_h = 24;
    EXPECT_STREQ(BA_GetString(R3D_LinePartTexture(M, 0)), "RU"); // the right ceiling is higher
    Sectors[west]->ceil_h = 200;
    Sectors[west]->floor_h = 40;
    EXPECT_STREQ(BA_GetString(R3D_LinePartTexture(M, 0)), "LL");
    Sectors[west]->floor_h = 24;
    Sectors[west]->ceil_h = 150;
    EXPECT_STREQ(BA_GetString(R3D_LinePartTexture(M, 0)), "LU");
    Sectors[west]->ceil_h = 200;
    EXPECT_STREQ(BA_GetString(R3D_LinePartTexture(M, 0)), "RL");

    // one side: its middle, whatever the part
    EXPECT_STREQ(BA_GetString(R3D_LinePartTexture(LineDefs[wall], LINEPART_RIGHT_UPPER)), "WALLMID");
    EXPECT_STREQ(BA_GetString(R3D_LinePartTexture(LineDefs[left_only], LINEPART_RIGHT_LOWER)), "LEFTMID");
    // no side: the default wall texture
    LineDefs[wall]->right = -1;
    EXPECT_EQ(BA_GetString(R3D_LinePartTexture(LineDefs[wall], 0)), default_mid_tex);
}

TEST_F(Edit3D, CopyTexturesAndFlats)
{
    Mode(OBJ_LINEDEFS);
    Highlight(OBJ_LINEDEFS, mid, LINEPART_LEFT_UPPER);
    ExecuteCommandByName("Clipboard_Copy");
    EXPECT_STREQ(BA_GetString(CopyBoard_GetTex()), "LU");
    EXPECT_STREQ(Rec_StatusText(), "copied LU");
    EXPECT_EQ(clip_board, nullptr); // the object clipboard is not used

    // a selection whose parts show two textures copies nothing
    edit.Selected->set_ext(mid, 1 | LINEPART_RIGHT_UPPER);
    edit.Selected->set_ext(wall, 1);
    ExecuteCommandByName("Clipboard_Copy");
    EXPECT_STREQ(BA_GetString(CopyBoard_GetTex()), "LU");
    // parts showing one texture copy it
    SideDefs[LineDefs[wall]->right]->mid_tex = BA_InternString("RU");
    ExecuteCommandByName("Clipboard_Copy");
    EXPECT_STREQ(BA_GetString(CopyBoard_GetTex()), "RU");

    Mode(OBJ_SECTORS);
    Sectors[east]->ceil_tex = BA_InternString("CEIL5_1");
    Highlight(OBJ_SECTORS, east, SECPART_CEILING);
    ExecuteCommandByName("Clipboard_Copy");
    EXPECT_STREQ(BA_GetString(CopyBoard_GetFlat()), "CEIL5_1");
    Highlight(OBJ_SECTORS, east, SECPART_FLOOR);
    ExecuteCommandByName("Clipboard_Copy");
    EXPECT_STREQ(BA_GetString(CopyBoard_GetFlat()), "FLAT1");

    edit.Selected->set_ext(west, 1 | SECPART_FLOOR);
    edit.Selected->set_ext(east, 1 | SECPART_CEILING);
    ExecuteCommandByName("Clipboard_Copy");
    EXPECT_STREQ(BA_GetString(CopyBoard_GetFlat()), "FLAT1");

    // vertex mode: nothing
    Mode(OBJ_VERTICES);
    edit.highlight = obj_ref_c(OBJ_VERTICES, 0);
    ExecuteCommandByName("Clipboard_Copy");
    EXPECT_EQ(clip_board, nullptr);
}

// Every refusal beeps its own message and changes nothing.
TEST_F(Edit3D, NothingToWorkOn)
{
    level_snapshot_t before = TestLevel_Snapshot();
    struct
    {
        obj_kind_e mode;
        const char *cmd;
        const char *beep;
    } cases[] = {
        {OBJ_LINEDEFS, "Clipboard_Copy", "no linedefs for copy/cut tex"},
        {OBJ_LINEDEFS, "Clipboard_Paste", "no linedefs for paste tex"},
        {OBJ_LINEDEFS, "Clipboard_Cut", "no linedefs for paste tex"},
        {OBJ_SECTORS, "Clipboard_Copy", "no sectors for copy/cut flat"},
        {OBJ_SECTORS, "Clipboard_Paste", "no sectors for paste flat"},
        {OBJ_SECTORS, "Clipboard_Cut", "no sectors for default"},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.cmd);
        Mode(c.mode);
        ExecuteCommandByName(c.cmd);
        EXPECT_STREQ(Rec_StatusText(), c.beep);
    }
    EXPECT_EQ(TestLevel_Snapshot(), before);
    EXPECT_FALSE(BA_Undo());
}

TEST_F(Edit3D, PasteOntoWallParts)
{
    Mode(OBJ_LINEDEFS);
    CopyBoard_SetTex("NEWTEX");

    // a whole selected two-sided line: its four lower and upper textures, not its middles
    edit.Selected->set(mid);
    ExecuteCommandByName("Clipboard_Paste");
    EXPECT_EQ(Mid6(), "NEWTEX NEWTEX RM NEWTEX NEWTEX LM ");
    EXPECT_STREQ(Rec_StatusText(), "pasted NEWTEX");
    EXPECT_TRUE(BA_Undo());
    EXPECT_EQ(Mid6(), "RL RU RM LL LU LM ");
    EXPECT_FALSE(BA_Undo()); // one undo group

    // the highlighted part alone; the selection it borrowed is given back
    edit.Selected->clear_all();
    Highlight(OBJ_LINEDEFS, mid, LINEPART_LEFT_MIDDLE);
    ExecuteCommandByName("Clipboard_Paste");
    EXPECT_EQ(Mid6(), "RL RU RM LL LU NEWTEX ");
    EXPECT_TRUE(edit.Selected->empty());

    // chosen parts of both sides
    edit.Selected->set_ext(mid, 1 | LINEPART_RIGHT_MIDDLE | LINEPART_LEFT_LOWER);
    ExecuteCommandByName("Clipboard_Paste");
    EXPECT_EQ(Mid6(), "RL RU NEWTEX NEWTEX LU NEWTEX ");

    // one-sided lines take it as their middle, whatever part was picked; the missing side stays
    edit.Selected->clear_all();
    edit.Selected->set_ext(wall, 1 | LINEPART_RIGHT_UPPER);
    edit.Selected->set(left_only);
    ExecuteCommandByName("Clipboard_Paste");
    EXPECT_EQ(Tex(wall, 1, SideDef::F_MID_TEX), "NEWTEX");
    EXPECT_EQ(Tex(left_only, -1, SideDef::F_MID_TEX), "NEWTEX");
    EXPECT_EQ(LineDefs[left_only]->right, -1);
    EXPECT_EQ(LineDefs[wall]->left, -1);
}

TEST_F(Edit3D, CutPutsTheDefaultsBackAndCopiesNothing)
{
    CopyBoard_SetTex("KEPT");
    CopyBoard_SetFlat("KEPTFLAT");

    Mode(OBJ_LINEDEFS);
    Highlight(OBJ_LINEDEFS, mid, LINEPART_RIGHT_UPPER);
    ExecuteCommandByName("Clipboard_Cut");
    EXPECT_EQ(Tex(mid, 1, SideDef::F_UPPER_TEX), default_mid_tex);
    EXPECT_EQ(NumLineDefs, 3); // nothing deleted

    // a sector selected as a whole: the default floor and ceiling flats
    Mode(OBJ_SECTORS);
    Sectors[east]->floor_tex = BA_InternString("NUKAGE1");
    Sectors[east]->ceil_tex = BA_InternString("F_SKY1");
    edit.Selected->set(east);
    ExecuteCommandByName("Clipboard_Cut");
    EXPECT_EQ(Sectors[east]->FloorTex(), default_floor_tex);
    EXPECT_EQ(Sectors[east]->CeilTex(), default_ceil_tex);
    EXPECT_STREQ(Rec_StatusText(), "defaulted flats");
    EXPECT_EQ(NumSectors, 2);

    EXPECT_STREQ(BA_GetString(CopyBoard_GetTex()), "KEPT");
    EXPECT_STREQ(BA_GetString(CopyBoard_GetFlat()), "KEPTFLAT");

    // pasting flats: only the parts picked
    Sectors[east]->ceil_tex = BA_InternString("F_SKY1");
    edit.Selected->clear_all();
    edit.Selected->set_ext(east, 1 | SECPART_CEILING);
    ExecuteCommandByName("Clipboard_Paste");
    EXPECT_STREQ(Sectors[east]->CeilTex(), "KEPTFLAT");
    EXPECT_EQ(Sectors[east]->FloorTex(), default_floor_tex);
    EXPECT_STREQ(Rec_StatusText(), "pasted KEPTFLAT");
}

TEST_F(Edit3D, ThingModeKeepsTheObjectClipboard)
{
    Mode(OBJ_THINGS);
    int t = TestLevel_AddThing(100, 100, 3004);
    Highlight(OBJ_THINGS, t, 0);
    ExecuteCommandByName("Clipboard_Copy");
    ASSERT_NE(clip_board, nullptr);
    EXPECT_EQ(clip_board->things.size(), 1u);
}

TEST_F(Edit3D, SectorDragFinish)
{
    Mode(OBJ_SECTORS);
    struct
    {
        float dz;
        int floor, ceil;
        const char *msg;
    } cases[] = {
        {24, 24, 256, "raised sectors"},
        {-8, -8, 256, "lowered sectors"},
        {0.4f, 0, 256, nullptr},
    };
    for (const auto &c : cases)
    {
        SCOPED_TRACE(c.dz);
        edit.dragged = obj_ref_c(OBJ_SECTORS, west, SECPART_FLOOR);
        edit.drag_sector_dz = c.dz;
        EditAct_SetAction(ACTION_DRAG);
        Drag_Finish();
        EXPECT_EQ(edit.action, ACTION_NOTHING);
        EXPECT_EQ(Sectors[west]->floor_h, c.floor);
        EXPECT_EQ(Sectors[west]->ceil_h, c.ceil);
        if (c.msg)
        {
            EXPECT_STREQ(Rec_StatusText(), c.msg);
            EXPECT_TRUE(BA_Undo());
        }
        EXPECT_FALSE(BA_Undo());
        EXPECT_EQ(Sectors[west]->floor_h, 0);
    }

    // the whole selection, each sector by its part byte (a whole sector: floor and ceiling)
    edit.Selected->set(west);
    edit.Selected->set_ext(east, 1 | SECPART_CEILING);
    edit.dragged.clear();
    edit.drag_sector_dz = 16;
    EditAct_SetAction(ACTION_DRAG);
    Drag_Finish();
    EXPECT_EQ(Sectors[west]->floor_h, 16);
    EXPECT_EQ(Sectors[west]->ceil_h, 272);
    EXPECT_EQ(Sectors[east]->floor_h, 24);
    EXPECT_EQ(Sectors[east]->ceil_h, 216);
    EXPECT_TRUE(BA_Undo());
    EXPECT_FALSE(BA_Undo());
}

TEST_F(Edit3D, ThingDragFinish)
{
    Mode(OBJ_THINGS);
    int a = TestLevel_AddThing(100, 100, 3004), b = TestLevel_AddThing(200, 100, 3004);
    auto drag = [&](obj_ref_c dragged, bool up_down)
    {
        edit.dragged = dragged;
        edit.drag_start_x = 100, edit.drag_start_y = 100, edit.drag_start_z = 0;
        edit.drag_cur_x = 132, edit.drag_cur_y = 68, edit.drag_cur_z = 40;
        edit.drag_thing_up_down = up_down;
        EditAct_SetAction(ACTION_DRAG);
        Drag_Finish();
    };

    // a sideways drag of one thing moves it in x and y only
    drag(obj_ref_c(OBJ_THINGS, a), false);
    EXPECT_EQ(Things[a]->x, 132 * 4096);
    EXPECT_EQ(Things[a]->y, 68 * 4096);
    EXPECT_EQ(Things[a]->height, 0);
    EXPECT_EQ(Things[b]->x, 200 * 4096);
    EXPECT_TRUE(BA_Undo());
    EXPECT_FALSE(BA_Undo());

    // a vertical drag of the selection changes the height too
    edit.Selected->set(a);
    edit.Selected->set(b);
    drag(obj_ref_c(OBJ_THINGS, -1), true);
    EXPECT_EQ(Things[b]->x, 232 * 4096);
    EXPECT_EQ(Things[b]->height, 40 * 4096);
    EXPECT_EQ(Things[a]->height, 40 * 4096);
    EXPECT_TRUE(BA_Undo());
    EXPECT_FALSE(BA_Undo());

    // a thing taken away while the button was held (an undo of its insertion) is not moved
    delete Things.back();
    Things.pop_back();
    drag(obj_ref_c(OBJ_THINGS, b), false);
    EXPECT_FALSE(BA_Undo());
}

TEST_F(Edit3D, ClickMeasuresAlongTheView)
{
    LoadShippedBindings();
    Mode(OBJ_THINGS);
    int t = TestLevel_AddThing(300, 50, 3004);
    view3d.TurnTo(0);
    View3D_SetPosition(100, 50, 41);

    Highlight(OBJ_THINGS, t, 0);
    Press(1);
    EXPECT_EQ(edit.action, ACTION_CLICK);
    EXPECT_FLOAT_EQ(edit.drag_point_dist, 200); // the thing's place, not the pointer's
    Release(1);

    // other modes: the pointer's map point
    Mode(OBJ_SECTORS);
    Highlight(OBJ_SECTORS, west, SECPART_FLOOR);
    edit.map_x = 180, edit.map_y = 0;
    Press(1);
    EXPECT_FLOAT_EQ(edit.drag_point_dist, 80);
    Release(1);
}

TEST_F(Edit3D, DeleteForgetsTheHover)
{
    Mode(OBJ_THINGS);
    int t = TestLevel_AddThing(300, 50, 3004);
    view3d.hover = obj_ref_c(OBJ_THINGS, t, 0);
    Highlight(OBJ_THINGS, t, 0);
    ExecuteCommandByName("Delete");
    EXPECT_EQ(NumThings, 0);
    EXPECT_FALSE(view3d.hover.valid());
    EXPECT_FALSE(edit.highlight.valid());
}

} // namespace

namespace
{
// 3D_Align is LIN_Align on the parts picked in the 3D view: the highlighted lower part of a wall takes
// the x offset that continues its neighbour's texture; the other side and parts stay.
TEST_F(Edit3D, AlignThePickedPart)
{
    if (!FindEditorCommand("3D_Align")) R3D_AddCommands();
    Mode(OBJ_LINEDEFS);
    int sec = TestLevel_AddSector();
    int a = TestLevel_AddVertex(0, -100), b = TestLevel_AddVertex(64, -100),
        c = TestLevel_AddVertex(128, -100);
    int ab = TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(sec));
    int bc = TestLevel_AddLineDef(b, c, TestLevel_AddSideDef(sec));
    LineDefs[ab]->Right()->x_offset = 5;
    Highlight(OBJ_LINEDEFS, bc, LINEPART_RIGHT_LOWER);
    ExecuteCommandByName("3D_Align", "/x");
    EXPECT_EQ(LineDefs[bc]->Right()->x_offset, 69);
    EXPECT_EQ(LineDefs[ab]->Right()->x_offset, 5);
    EXPECT_TRUE(edit.Selected->empty()); // the borrowed highlight is given back
}
} // namespace
