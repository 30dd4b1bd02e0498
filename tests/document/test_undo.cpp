// Undo groups: recording, the delete cascade, undo and redo, aborting, messages and misuse.
#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_recent.h"
#include "support/level_builder.h"
#include "document/m_ui_seam.h"
#include "support/seam_recorder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

// The records of a group as action, kind:number(.field); an applied delete reads as a pending insert.
static std::string OpSummary(const edit_group_c *grp)
{
    std::string s;
    for (const edit_op_c &op : grp->ops)
    {
        if (!s.empty()) s += " ";
        // The kind is printed as its number: 1 for linedefs, 2 for sidedefs, 3 for vertices and 4
        // for sectors. "c1:0.2" is thus a change of field 2, the right side, on linedef 0.
        s += std::string(1, op.action) + std::to_string(op.objtype) + ":" + std::to_string(op.objnum);
        if (op.action == 'c') s += "." + std::to_string(op.field);
    }
    return s;
}

// Two linedefs share vertex 1; the second is two-sided between sectors 0 and 1.
static void BuildTwoLines()
{
    for (int i = 0; i < 3; i++)
        TestLevel_AddVertex(i * 64, 0);
    TestLevel_AddSector();
    TestLevel_AddSector();
    // Sidedefs 0 and 1 face sector 0 and sidedef 2 faces sector 1, so deleting sector 0 takes two
    // sidedefs and leaves one to be renumbered.
    TestLevel_AddSideDef(0);
    TestLevel_AddSideDef(0);
    TestLevel_AddSideDef(1);
    TestLevel_AddLineDef(0, 1, 0);
    TestLevel_AddLineDef(1, 2, 1, 2);
    TestLevel_AddThing(10, 10, 1);
}

TEST(Undo, EmptyGroupLeavesNoStep)
{
    TestLevelGuard level;
    BuildTwoLines();
    // A known text on the status bar shows whether ending an empty group overwrites it.
    StatusBar_Printf("%s", "before");
    BA_Begin();
    BA_End();
    EXPECT_TRUE(undo_history.empty());
    EXPECT_EQ(level_modified, 0);
    EXPECT_STREQ(Rec_StatusText(), "before");
}

TEST(Undo, StatusTextsAreOneLine)
{
    // messages written with the log's line end (a group's, a beep's) show on the one-line status bar
    // without it, and a break inside one becomes a blank
    const char *cases[][2] = {
        {"split linedef #12\n", "split linedef #12"},
        {"Unknown mode: r\n", "Unknown mode: r"},
        {"two\nlines\r\n\n", "two lines"},
        {"\n", ""},
    };
    for (const auto &c : cases)
    {
        StatusBar_Printf("%s", c[0]);
        EXPECT_STREQ(Rec_StatusText(), c[1]) << c[0];
    }

    TestLevelGuard level;
    BuildTwoLines();
    BA_Begin();
    BA_Message("merged dangling vertex #%d\n", 2);
    // The group needs a real change, because an empty one would end without showing its message.
    BA_ChangeVT(2, Vertex::F_X, 4096);
    BA_End();
    EXPECT_STREQ(Rec_StatusText(), "merged dangling vertex #2");
}

TEST(Undo, DeletingAVertexDeletesItsLinesLaterFirst)
{
    TestLevelGuard level;
    BuildTwoLines();
    level_snapshot_t before = TestLevel_Snapshot();

    BA_Begin();
    BA_Message("deleted %s", "a vertex");
    BA_Delete(OBJ_VERTICES, 1);
    BA_End();
    ASSERT_EQ(undo_history.size(), 1u);
    // Both linedefs use vertex 1. They go from the highest index down, so removing one does not
    // shift the index of the next, and the vertex goes last. Read backwards, the records are
    // inserts whose indexes fit at each step: vertex 1, linedef 0, linedef 1.
    EXPECT_EQ(OpSummary(undo_history.front()), "i1:1 i1:0 i3:1");
    EXPECT_EQ(NumLineDefs, 0);
    EXPECT_EQ(NumVertices, 2);
    EXPECT_EQ(level_modified, 1);
    EXPECT_STREQ(Rec_StatusText(), "deleted a vertex");

    EXPECT_TRUE(BA_Undo());
    EXPECT_STREQ(Rec_StatusText(), "UNDO: deleted a vertex");
    EXPECT_EQ(TestLevel_Snapshot(), before);
    EXPECT_TRUE(BA_Redo());
    EXPECT_STREQ(Rec_StatusText(), "Redo: deleted a vertex");
    EXPECT_EQ(NumLineDefs, 0);
    // The only undone step has been redone, so nothing is left.
    EXPECT_FALSE(BA_Redo());
}

TEST(Undo, DeletingASideDefDetachesBothSidesRightFirst)
{
    TestLevelGuard level;
    BuildTwoLines();
    LineDefs[1]->left = 1; // sidedef 1 is both sides of linedef 1
    BA_Begin();
    BA_Delete(OBJ_SIDEDEFS, 1);
    BA_End();
    // Fields 2 and 3 are the right and left side. Both are set to -1 before the sidedef goes, so
    // that undo can put each reference back.
    EXPECT_EQ(OpSummary(undo_history.front()), "c1:1.2 c1:1.3 i2:1");
    EXPECT_EQ(LineDefs[1]->right, -1);
    EXPECT_EQ(LineDefs[1]->left, -1);
    EXPECT_EQ(LineDefs[0]->right, 0);
}

TEST(Undo, DeletingASectorDeletesItsSideDefs)
{
    TestLevelGuard level;
    BuildTwoLines();
    level_snapshot_t before = TestLevel_Snapshot();
    BA_Begin();
    BA_Delete(OBJ_SECTORS, 0);
    BA_End();
    // Sidedef 1 goes before sidedef 0, each directly after the linedef using it has been detached,
    // and the sector goes last.
    EXPECT_EQ(OpSummary(undo_history.front()), "c1:1.2 i2:1 c1:0.2 i2:0 i4:0");
    EXPECT_EQ(NumSideDefs, 1);
    EXPECT_EQ(LineDefs[0]->right, -1);
    EXPECT_EQ(LineDefs[1]->right, -1);
    // This side was sidedef 2; with 1 and 0 removed below it, its number fell by two.
    EXPECT_EQ(LineDefs[1]->left, 0);
    EXPECT_EQ(SideDefs[0]->sector, 0); // the former sector 1 moved down
    BA_Undo();
    EXPECT_EQ(TestLevel_Snapshot(), before);
}

TEST(Undo, NewGroupForgetsTheRedoList)
{
    TestLevelGuard level;
    BuildTwoLines();
    BA_Begin();
    BA_ChangeTH(0, Thing::F_ANGLE, 90);
    BA_End();
    BA_Undo();
    EXPECT_EQ(redo_future.size(), 1u);
    BA_Begin();
    // The redo list is dropped as soon as a group begins, even if that group then records nothing.
    EXPECT_TRUE(redo_future.empty());
    BA_End();
    EXPECT_FALSE(BA_Redo());
    // The first group was undone and the empty one left no step, so there is nothing to undo
    // either.
    EXPECT_FALSE(BA_Undo());
}

TEST(Undo, NewObjectsStartEmptyAndKeepTheirFields)
{
    TestLevelGuard level;
    BA_Begin();
    int v = BA_New(OBJ_VERTICES);
    int l = BA_New(OBJ_LINEDEFS);
    EXPECT_EQ(LineDefs[l]->start, 0);
    EXPECT_EQ(LineDefs[l]->end, 0);
    EXPECT_EQ(LineDefs[l]->right, -1);
    EXPECT_EQ(LineDefs[l]->left, -1);
    Vertices[v]->x = 99; // filling a new object directly, inside its own group
    BA_End();
    // No change of x was recorded. The value still survives undo and redo because the record holds
    // on to the object itself and does not build a new one.
    BA_Undo();
    EXPECT_EQ(NumVertices, 0);
    BA_Redo();
    ASSERT_EQ(NumVertices, 1);
    EXPECT_EQ(Vertices[0]->x, 99);
}

TEST(Undo, AbortTakesBackOrKeepsChanges)
{
    TestLevelGuard level;
    BuildTwoLines();
    level_snapshot_t before = TestLevel_Snapshot();
    bool redrawn = false;
    // basis_redraw is a plain function pointer, which a lambda with captures cannot become, so the
    // flag is reached through a static.
    static bool *flag;
    flag = &redrawn;
    void (*saved)() = basis_redraw;
    basis_redraw = [] { *flag = true; };

    BA_Begin();
    // Deleting vertex 0 takes linedef 0 with it, so the abort has to take back a cascade as well
    // as the sector change.
    BA_Delete(OBJ_VERTICES, 0);
    BA_ChangeSEC(1, Sector::F_LIGHT, 255);
    BA_Abort();
    EXPECT_EQ(TestLevel_Snapshot(), before);

    BA_Begin();
    int t = BA_New(OBJ_THINGS);
    Things[t]->type = 3004;
    // With true the new thing stays in the level, but no undo step is left and the level does not
    // count as modified.
    BA_Abort(true);
    // The hook is put back before the test ends, since the flag it writes to is a local variable.
    basis_redraw = saved;

    EXPECT_EQ(NumThings, 2);
    EXPECT_EQ(Things[1]->type, 3004);
    EXPECT_TRUE(undo_history.empty());
    EXPECT_EQ(level_modified, 0);
    EXPECT_FALSE(redrawn);
}

TEST(Undo, MessagesAreCutAndNamedAfterSelections)
{
    TestLevelGuard level;
    BA_Begin();
    EXPECT_STREQ(cur_group->message, "[something]");
    BA_Message("%s", std::string(300, 'x').c_str());
    // Of 300 characters, 199 are kept.
    EXPECT_EQ(std::string(cur_group->message), std::string(199, 'x'));

    sel_set_c things(OBJ_THINGS);
    BA_MessageForSelection("mirrored", &things, " horizontally");
    EXPECT_EQ(std::string(cur_group->message), std::string(199, 'x')); // empty selection: unchanged
    things.set(4);
    things.set(2);
    things.set(9);
    BA_MessageForSelection("mirrored", &things, " horizontally");
    // Several objects are named by their count, a single one by its number, as in "vertex #12"
    // below.
    EXPECT_STREQ(cur_group->message, "mirrored 3 things horizontally");

    sel_set_c verts(OBJ_VERTICES);
    verts.set(12);
    BA_MessageForSelection("deleted", &verts);
    EXPECT_STREQ(cur_group->message, "deleted vertex #12");
    BA_End();
}

// Typed changes of names and thing types note the new value in front of its recent-use list, even when
// the field already held it; other fields leave the lists alone.
TEST(Undo, TypedChangesFeedTheRecentLists)
{
    TestLevelGuard level;
    BuildTwoLines();
    // The recent lists are globals that outlive a level, so they are emptied before and after.
    Recent_ClearAll();
    auto front = [](const RecentList &list) { return std::string(list.size > 0 ? list.names[0] : ""); };

    BA_Begin();
    // Offsets, light and angle are neither names nor thing types, so the three lists must stay
    // empty.
    BA_ChangeSD(0, SideDef::F_X_OFFSET, 8);
    BA_ChangeSEC(0, Sector::F_LIGHT, 96);
    BA_ChangeTH(0, Thing::F_ANGLE, 90);
    EXPECT_EQ(recent_textures.size + recent_flats.size + recent_things.size, 0);

    BA_ChangeSD(0, SideDef::F_LOWER_TEX, BA_InternString("BRICK1"));
    BA_ChangeSD(1, SideDef::F_UPPER_TEX, BA_InternString("STARTAN3"));
    // The argument itself stores the name in the field first, so the call changes nothing, yet
    // DOOR3 must still move to the front.
    BA_ChangeSD(2, SideDef::F_MID_TEX, SideDefs[2]->mid_tex = BA_InternString("DOOR3"));
    BA_ChangeSEC(0, Sector::F_FLOOR_TEX, BA_InternString("FLOOR4_8"));
    BA_ChangeSEC(1, Sector::F_CEIL_TEX, BA_InternString("CEIL3_5"));
    BA_ChangeTH(0, Thing::F_TYPE, 3004);
    BA_End();

    EXPECT_EQ(recent_textures.size, 3);
    EXPECT_EQ(front(recent_textures), "DOOR3");
    EXPECT_EQ(recent_flats.size, 2);
    EXPECT_EQ(front(recent_flats), "CEIL3_5");
    // Thing types are kept in the list as text.
    EXPECT_EQ(front(recent_things), "3004");
    Recent_ClearAll();
}

TEST(UndoDeath, MisuseIsFatal)
{
    TestLevelGuard level;
    BuildTwoLines();
    // EXPECT_EXIT runs its statement in a child process. The fatal error ends only the child, and
    // the level and group state here stay as they were for the next line.
    EXPECT_EXIT(BA_End(), testing::ExitedWithCode(2), "BA_End called without a previous BA_Begin");
    EXPECT_EXIT(BA_Abort(), testing::ExitedWithCode(2), "BA_Abort called without a previous BA_Begin");
    EXPECT_EXIT(BA_New(OBJ_THINGS), testing::ExitedWithCode(2), "\\(cur_group\\) failed\nIn function BA_New");
    EXPECT_EXIT(BA_Change(OBJ_THINGS, 0, 0, 1), testing::ExitedWithCode(2), "In function BA_Change");
    EXPECT_EXIT(BA_Delete(OBJ_THINGS, 0), testing::ExitedWithCode(2), "In function BA_Delete");
    EXPECT_EXIT(BA_Message("x"), testing::ExitedWithCode(2), "\\(cur_group\\) failed");

    // From here to the abort a group is open, so these calls get past the check for one and fail
    // on their own arguments.
    BA_Begin();
    EXPECT_EXIT(BA_Begin(), testing::ExitedWithCode(2), "BA_Begin called twice without BA_End");
    EXPECT_EXIT(BA_Message(nullptr), testing::ExitedWithCode(2), "\\(msg\\) failed");
    // Kinds run from 0 to 4, so 5 is the first that does not exist.
    EXPECT_EXIT(BA_New((obj_kind_e)5), testing::ExitedWithCode(2), "BA_New: unknown type");
    // The level holds one thing, number 0.
    EXPECT_EXIT(BA_ChangeTH(1, 0, 0), testing::ExitedWithCode(2), "\\(is_thing\\(thing\\)\\) failed");
    EXPECT_EXIT(BA_ChangeTH(0, 13, 0), testing::ExitedWithCode(2), "\\(field <= Thing::F_ARG5\\) failed");
    EXPECT_EXIT(BA_ChangeVT(0, 2, 0), testing::ExitedWithCode(2), "\\(field <= Vertex::F_Y\\) failed");
    EXPECT_EXIT(BA_ChangeSEC(2, 0, 0), testing::ExitedWithCode(2), "\\(is_sector\\(sec\\)\\) failed");
    EXPECT_EXIT(BA_ChangeSD(0, 6, 0), testing::ExitedWithCode(2), "\\(field <= SideDef::F_SECTOR\\) failed");
    EXPECT_EXIT(BA_ChangeLD(0, 11, 0), testing::ExitedWithCode(2), "\\(field <= LineDef::F_ARG5\\) failed");
    // Clearing, undoing or redoing under an open group would orphan its records.
    EXPECT_EXIT(BA_ClearAll(), testing::ExitedWithCode(2),
                "\\(!cur_group\\) failed\nIn function BA_ClearAll");
    EXPECT_EXIT(BA_Undo(), testing::ExitedWithCode(2), "In function BA_Undo");
    EXPECT_EXIT(BA_Redo(), testing::ExitedWithCode(2), "In function BA_Redo");
    // The group opened in this process has to be closed, because clearing the level while one is
    // open is fatal.
    BA_Abort();

    edit_op_c bad;
    bad.action = 'x';
    EXPECT_EXIT(bad.Apply(), testing::ExitedWithCode(2), "edit_op_c::Apply");
    edit_op_c orphan;
    orphan.action = 'i';
    EXPECT_EXIT(orphan.Destroy(), testing::ExitedWithCode(2), "\\(ptr\\) failed");
    // Any non-null pointer will do to get past the first check; the unknown type 7 stops the call
    // before anything is deleted.
    orphan.ptr = &orphan;
    orphan.objtype = 7;
    EXPECT_EXIT(orphan.Destroy(), testing::ExitedWithCode(2), "DeleteFinally: bad objtype 7");
}

TEST(Undo, ClearAllEmptiesLevelAndHistoriesButNotThePool)
{
    TestLevelGuard level;
    BuildTwoLines();
    HeaderData = {1, 2, 3};
    ScriptsData = {4};
    BA_Begin();
    BA_ChangeVT(0, Vertex::F_X, 7);
    BA_End();
    int off = BA_InternString("KEEPME");
    BA_ClearAll();
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(NumObjects((obj_kind_e)k), 0);
    EXPECT_TRUE(HeaderData.empty());
    EXPECT_TRUE(ScriptsData.empty());
    EXPECT_TRUE(undo_history.empty());
    // An offset obtained before the clearing still leads to its string, so code holding on to name
    // offsets may keep using them.
    EXPECT_STREQ(BA_GetString(off), "KEEPME");
}

// ---- randomized model test ----

// A plain copy of the level with the documented semantics of insert, delete (with its cascade) and change,
// kept beside the real level to check every group forwards; the snapshots check undo and redo.
struct ShadowLevel
{
    // One list for each of the five kinds, indexed by kind. An object is a row of ints indexed by
    // field number, the same form a snapshot has, so the two can be compared directly.
    level_snapshot_t objs = level_snapshot_t(5);

    void Insert(int kind, const std::vector<int> &fields) { objs[kind].push_back(fields); }
    void Change(int kind, int n, int field, int value) { objs[kind][n][field] = value; }

    // Works in three steps that must keep this order: first drop or detach what refers to the
    // object, then erase it, then lower the references to those behind it. Renumbering first would
    // make a reference to n + 1 look like one to n.
    void Delete(int kind, int n)
    {
        auto &lines = objs[OBJ_LINEDEFS];
        if (kind == OBJ_SIDEDEFS)
        {
            for (int i = (int)lines.size() - 1; i >= 0; i--)
                for (int f : {LineDef::F_RIGHT, LineDef::F_LEFT})
                    if (lines[i][f] == n) lines[i][f] = -1;
        }
        else if (kind == OBJ_VERTICES)
        {
            // Running from the end lets Delete erase the current linedef without moving those
            // still to be visited.
            for (int i = (int)lines.size() - 1; i >= 0; i--)
                if (lines[i][LineDef::F_START] == n || lines[i][LineDef::F_END] == n) Delete(OBJ_LINEDEFS, i);
        }
        else if (kind == OBJ_SECTORS)
        {
            auto &sides = objs[OBJ_SIDEDEFS];
            // Each of these deletions also detaches and renumbers the linedefs, so a sector
            // reaches the lines through its sidedefs.
            for (int i = (int)sides.size() - 1; i >= 0; i--)
                if (sides[i][SideDef::F_SECTOR] == n) Delete(OBJ_SIDEDEFS, i);
        }
        objs[kind].erase(objs[kind].begin() + n);

        auto renumber = [n](int &ref)
        {
            // With n = 1, a reference of 2 becomes 1 while 0 stays. A side of -1 is never greater
            // than n and stays too.
            if (ref > n) ref--;
        };
        if (kind == OBJ_SIDEDEFS)
            for (auto &L : lines)
            {
                renumber(L[LineDef::F_RIGHT]);
                renumber(L[LineDef::F_LEFT]);
            }
        if (kind == OBJ_VERTICES)
            for (auto &L : lines)
            {
                renumber(L[LineDef::F_START]);
                renumber(L[LineDef::F_END]);
            }
        if (kind == OBJ_SECTORS)
            for (auto &S : objs[OBJ_SIDEDEFS])
                renumber(S[SideDef::F_SECTOR]);
    }
};

// Makes random edits on the real level and repeats each one on the shadow, so that the two can be
// compared after every group. Its edits need an open undo group. The generator has a fixed seed,
// so a failing group number can be reached again.
class UndoModel
{
  public:
    std::mt19937 rng{12345};
    ShadowLevel shadow;

    // Gives 0 to n - 1. n must be above zero, since the remainder by zero is undefined, which is
    // why callers first check that there are objects.
    int Rand(int n) { return (int)(rng() % (unsigned)n); }

    // A value for a field that keeps the level's references valid.
    int ValueFor(int kind, int field)
    {
        if (kind == OBJ_LINEDEFS && (field == LineDef::F_START || field == LineDef::F_END))
            return Rand(NumVertices);
        // Gives -1 to the last sidedef. The added one also lets this work without any sidedefs,
        // when -1 is the sole result.
        if (kind == OBJ_LINEDEFS && (field == LineDef::F_RIGHT || field == LineDef::F_LEFT))
            return Rand(NumSideDefs + 1) - 1;
        if (kind == OBJ_SIDEDEFS && field == SideDef::F_SECTOR) return Rand(NumSectors);
        return (int32_t)rng(); // any 32-bit value
    }

    // A linedef needs a vertex for its ends and a sidedef needs a sector; without one, ValueFor
    // would have nothing to pick from.
    bool Possible(int kind)
    {
        if (kind == OBJ_LINEDEFS) return NumVertices > 0;
        if (kind == OBJ_SIDEDEFS) return NumSectors > 0;
        return true;
    }

    void RandomInsert()
    {
        int kind = Rand(5);
        if (!Possible(kind)) return;
        int n = BA_New((obj_kind_e)kind);
        int nf = NumFieldsOfKind((obj_kind_e)kind);
        int *fields = nullptr;
        // Each object is viewed as a row of ints in field order, which lets one loop fill any
        // kind. This holds only while the structs consist of ints in the order of their field
        // numbers.
        switch (kind)
        {
        case OBJ_THINGS:
            fields = reinterpret_cast<int *>(Things[n]);
            break;
        case OBJ_LINEDEFS:
            fields = reinterpret_cast<int *>(LineDefs[n]);
            break;
        case OBJ_SIDEDEFS:
            fields = reinterpret_cast<int *>(SideDefs[n]);
            break;
        case OBJ_VERTICES:
            fields = reinterpret_cast<int *>(Vertices[n]);
            break;
        case OBJ_SECTORS:
            fields = reinterpret_cast<int *>(Sectors[n]);
            break;
        }
        // The fields are written directly and leave no change records, which is allowed for an
        // object made within the open group.
        for (int f = 0; f < nf; f++)
            fields[f] = ValueFor(kind, f);
        shadow.Insert(kind, std::vector<int>(fields, fields + nf));
    }

    void RandomDelete()
    {
        int kind = Rand(5);
        int count = NumObjects((obj_kind_e)kind);
        if (count == 0) return;
        int n = Rand(count);
        // The real level and the shadow get the same kind and index, and each works out the
        // cascade by itself.
        BA_Delete((obj_kind_e)kind, n);
        shadow.Delete(kind, n);
    }

    void RandomChange()
    {
        int kind = Rand(5);
        int count = NumObjects((obj_kind_e)kind);
        if (count == 0) return;
        int n = Rand(count);
        int field = Rand(NumFieldsOfKind((obj_kind_e)kind));
        // The value is drawn once and given to both sides. An existing linedef or sidedef implies
        // a vertex or sector to refer to, so no check like the one for inserting is needed.
        int value = ValueFor(kind, field);
        switch (kind)
        {
        case OBJ_THINGS:
            BA_ChangeTH(n, (uint8_t)field, value);
            break;
        case OBJ_LINEDEFS:
            BA_ChangeLD(n, (uint8_t)field, value);
            break;
        case OBJ_SIDEDEFS:
            BA_ChangeSD(n, (uint8_t)field, value);
            break;
        case OBJ_VERTICES:
            BA_ChangeVT(n, (uint8_t)field, value);
            break;
        case OBJ_SECTORS:
            BA_ChangeSEC(n, (uint8_t)field, value);
            break;
        }
        shadow.Change(kind, n, field, value);
    }

    // Makes one to six tries, of which about four in ten insert, two delete and four change.
    // Inserts outnumber deletes because one delete can take many objects with it. A try may do
    // nothing, so a group can stay empty.
    void RandomGroup()
    {
        int ops = 1 + Rand(6);
        for (int i = 0; i < ops; i++)
        {
            int r = Rand(10);
            if (r < 4)
                RandomInsert();
            else if (r < 6)
                RandomDelete();
            else
                RandomChange();
        }
    }
};

TEST(UndoModelTest, ThousandsOfRandomGroupsUndoAndRedoExactly)
{
    TestLevelGuard level;
    UndoModel m;
    for (int i = 0; i < 20; i++)
        TestLevel_AddVertex(i, i * 3);
    for (int i = 0; i < 6; i++)
        TestLevel_AddSector(i, 128 + i);
    for (int i = 0; i < 15; i++)
        TestLevel_AddSideDef(i % 6);
    // Linedefs 0 to 14 have a right side and 0 to 6 also a left one, numbered 14 down to 8.
    // Sidedef 8, for example, is the left of linedef 6 and the right of linedef 8, so shared
    // sidedefs are covered from the start.
    for (int i = 0; i < 18; i++)
        TestLevel_AddLineDef(i, i + 1, i < 15 ? i : -1, i < 7 ? 14 - i : -1);
    for (int i = 0; i < 10; i++)
        TestLevel_AddThing(i, -i, 3000 + i);
    // From here on the shadow is changed only by the model's own rules and is never copied from
    // the level again.
    m.shadow.objs = TestLevel_Snapshot();
    const level_snapshot_t start = m.shadow.objs;

    const int groups = 3000;
    int made = 0;
    for (int g = 0; g < groups; g++)
    {
        level_snapshot_t before = TestLevel_Snapshot();
        ShadowLevel shadow_before = m.shadow;
        BA_Begin();
        m.RandomGroup();
        bool abort = m.Rand(40) == 0;
        if (abort)
        {
            BA_Abort();
            // An abort takes the real level back, so the shadow returns to its copy from before
            // the group.
            m.shadow = shadow_before;
            ASSERT_EQ(TestLevel_Snapshot(), before) << "abort of group " << g;
            continue;
        }
        BA_End();
        // Checks the group forwards, cascades and renumbering included, against the model.
        ASSERT_EQ(TestLevel_Snapshot(), m.shadow.objs) << "group " << g;

        // Now and then step back a few groups and forwards again.
        if (m.Rand(25) == 0 && !undo_history.empty())
        {
            level_snapshot_t now = TestLevel_Snapshot();
            BA_Undo();
            ASSERT_EQ(TestLevel_Snapshot(), before) << "undo of group " << g;
            BA_Redo();
            ASSERT_EQ(TestLevel_Snapshot(), now) << "redo of group " << g;
        }
    }
    for (const edit_group_c *grp : undo_history)
        made += grp->ops.empty() ? 0 : 1;
    // Guards against a run in which most groups were empty or aborted and little was tested.
    ASSERT_GT(made, groups / 2);
    const level_snapshot_t end = TestLevel_Snapshot();
    for (int k = 0; k < 5; k++)
        EXPECT_GT(end[k].size() + start[k].size(), 0u);

    // Aborted and empty groups left no step, so undoing until nothing is left must lead exactly to
    // the starting level, and redoing everything to the final one.
    while (BA_Undo())
    {
    }
    EXPECT_EQ(TestLevel_Snapshot(), start);
    while (BA_Redo())
    {
    }
    EXPECT_EQ(TestLevel_Snapshot(), end);
}
