// Raw level changes: renumbering of references, the notices and their order, and the broadcasts.
#include "document/e_basis.h"
#include "support/level_builder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// One log takes the notices of all listeners and the repaint request, so a single comparison
// checks their order relative to each other as well as their text. Tests clear it between steps to
// look at one operation at a time.
static std::vector<std::string> heard;

// Negative arguments are left out of the text, while 0 is printed, since it is a valid kind,
// number and field. Note(1, "change", 4, 1, 4) gives "1change 4:1.4", and Note(0, "begin") gives
// "0begin".
static std::string Note(int who, const char *what, int kind = -1, int num = -1, int field = -1)
{
    std::string s = std::to_string(who) + what;
    if (kind >= 0) s += " " + std::to_string(kind) + ":" + std::to_string(num);
    if (field >= 0) s += "." + std::to_string(field);
    return s;
}

// Listener I records each notice, and for inserts and changes what the level looked like at that moment.
template <int I> struct Recorder
{
    // The hooks are not told which listener they serve, so the number comes from the template
    // argument and each slot needs an instantiation of its own.
    static void begin() { heard.push_back(Note(I, "begin")); }
    static void insert(obj_kind_e k, int n)
    {
        // The count is read while the notice runs: with one sector present, "count 1" proves that
        // the array has not grown yet, where a late notice would say 2.
        heard.push_back(Note(I, "insert", k, n) + " count " + std::to_string(NumObjects(k)));
    }
    static void del(obj_kind_e k, int n) { heard.push_back(Note(I, "delete", k, n)); }
    static void change(obj_kind_e k, int n, int f)
    {
        std::string s = Note(I, "change", k, n, f);
        // The number is tested before Sectors is indexed, so a notice about a sector that does not
        // exist is still logged, just without its light.
        if (k == OBJ_SECTORS && is_sector(n)) s += " light " + std::to_string(Sectors[n]->light);
        heard.push_back(s);
    }
    static void end() { heard.push_back(Note(I, "end") + " modified " + std::to_string(level_modified)); }
};

// Writing to the same log as the listeners is what lets a test see whether the repaint comes
// before or after the end hooks.
static void RecordRedraw()
{
    heard.push_back("redraw");
}

// Swaps recorders in for the listeners and the repaint request; puts the originals back afterwards.
class RawChanges : public testing::Test
{
  protected:
    TestLevelGuard level;
    basis_listener_t saved[BASIS_NUM_LISTENERS];
    void (*saved_redraw)();

    void SetUp() override
    {
        // The listener table and the repaint pointer are globals shared with other tests, so both
        // are copied before the first slot is overwritten.
        std::copy(basis_listeners, basis_listeners + BASIS_NUM_LISTENERS, saved);
        saved_redraw = basis_redraw;
        basis_listeners[0] = {"r0",
                              Recorder<0>::begin,
                              Recorder<0>::insert,
                              Recorder<0>::del,
                              Recorder<0>::change,
                              Recorder<0>::end};
        basis_listeners[1] = {"r1",
                              Recorder<1>::begin,
                              Recorder<1>::insert,
                              Recorder<1>::del,
                              Recorder<1>::change,
                              Recorder<1>::end};
        basis_listeners[2] = {"r2",
                              Recorder<2>::begin,
                              Recorder<2>::insert,
                              Recorder<2>::del,
                              Recorder<2>::change,
                              Recorder<2>::end};
        basis_listeners[3] = {"r3",
                              Recorder<3>::begin,
                              Recorder<3>::insert,
                              Recorder<3>::del,
                              Recorder<3>::change,
                              Recorder<3>::end};
        basis_listeners[4] = {"r4",
                              Recorder<4>::begin,
                              Recorder<4>::insert,
                              Recorder<4>::del,
                              Recorder<4>::change,
                              Recorder<4>::end};
        basis_redraw = RecordRedraw;
        heard.clear();
    }
    void TearDown() override
    {
        // This runs even when an assertion has ended the test early, so recorders don't stay in
        // the table for later tests.
        std::copy(saved, saved + BASIS_NUM_LISTENERS, basis_listeners);
        basis_redraw = saved_redraw;
    }

    // Puts the listener numbers 0 to 4 in front of one text, in slot order: "begin" becomes
    // "0begin", "1begin" and so on up to "4begin".
    static std::vector<std::string> AllFive(const std::string &tail_after_number)
    {
        std::vector<std::string> v;
        for (int i = 0; i < 5; i++)
            v.push_back(std::to_string(i) + tail_after_number);
        return v;
    }
};

// The layers above register in any order; the slot decides when a listener hears, and an empty slot
// is passed over.
TEST_F(RawChanges, SlotOrderNotRegistrationOrderDecidesAndEmptySlotsAreSkipped)
{
    // Slot 4 is registered first and slot 0 later, yet 0 must be heard first. Slot 2 is not
    // registered here and keeps the recorder from SetUp.
    BA_SetListener(BASIS_SLOT_OBJ_PANELS, {"r4", Recorder<4>::begin, Recorder<4>::insert, Recorder<4>::del,
                                           Recorder<4>::change, Recorder<4>::end});
    BA_SetListener(BASIS_SLOT_VIEW3D, {});
    BA_SetListener(BASIS_SLOT_CLIPBOARD, {"r0", Recorder<0>::begin, Recorder<0>::insert, Recorder<0>::del,
                                          Recorder<0>::change, Recorder<0>::end});
    // Hooks are optional one by one: this listener hears the begin, but its null insert and end
    // are passed over, so 1 appears just once in the expected list.
    BA_SetListener(BASIS_SLOT_SELECTION, {"r1", Recorder<1>::begin, nullptr, nullptr, nullptr, nullptr});

    BA_BroadcastBegin();
    RawInsert(OBJ_SECTORS, 0, new Sector());
    BA_BroadcastEnd();

    const std::vector<std::string> expected = {
        "0begin",
        "1begin",
        "2begin",
        "4begin",
        "0insert 4:0 count 0",
        "2insert 4:0 count 0",
        "4insert 4:0 count 0",
        "redraw",
        "0end modified 1",
        "2end modified 1",
        "4end modified 1",
    };
    EXPECT_EQ(heard, expected);
}

TEST_F(RawChanges, NoticesReachEveryListenerInOrderAroundTheChange)
{
    // The sector is added before the broadcast begins and leaves nothing in the log, as the next
    // comparison shows. It makes the count 1 when the insert is announced.
    TestLevel_AddSector();
    BA_BroadcastBegin();
    EXPECT_EQ(heard, AllFive("begin"));

    // Inserts are announced with the number to be taken, before the array grows.
    heard.clear();
    RawInsert(OBJ_SECTORS, 0, new Sector());
    EXPECT_EQ(heard, AllFive("insert 4:0 count 1"));

    // Changes are announced after the swap, so the listener sees the new value.
    heard.clear();
    // RawChange swaps: the new light goes into the sector and the old one, 160, comes back in
    // value. The insert at 0 has moved the original sector to number 1.
    int value = 200;
    RawChange(OBJ_SECTORS, 1, Sector::F_LIGHT, &value);
    EXPECT_EQ(value, 160);
    EXPECT_EQ(heard, AllFive("change 4:1.4 light 200"));

    heard.clear();
    // RawDelete takes the object out of the array and hands it back, so the caller has to free it.
    delete static_cast<Sector *>(RawDelete(OBJ_SECTORS, 0));
    EXPECT_EQ(heard, AllFive("delete 4:0"));

    // The level is marked modified and repainted before any end hook runs.
    heard.clear();
    BA_BroadcastEnd();
    std::vector<std::string> want = {"redraw"};
    for (const std::string &s : AllFive("end modified 1"))
        want.push_back(s);
    EXPECT_EQ(heard, want);
    EXPECT_EQ(level_modified, 1);
}

TEST_F(RawChanges, ChangeToTheSameValueStillCounts)
{
    TestLevel_AddVertex(5, 5);
    BA_BroadcastBegin();
    EXPECT_FALSE(basis_changed);
    // The vertex at x 5 already holds 5 * 4096 = 20480, so this change writes the value that is
    // there.
    int value = 5 * 4096;
    RawChange(OBJ_VERTICES, 0, Vertex::F_X, &value);
    EXPECT_TRUE(basis_changed);
    BA_BroadcastEnd();
    EXPECT_EQ(level_modified, 1);

    // With no change at all the end broadcast neither marks nor repaints.
    level_modified = 0;
    heard.clear();
    BA_BroadcastBegin();
    BA_BroadcastEnd();
    EXPECT_EQ(level_modified, 0);
    // Five begins and five ends make 10 entries, which leaves no room for a repaint. Entry 5 is
    // therefore the first end.
    EXPECT_EQ(heard.size(), 10u);
    EXPECT_EQ(heard[5], "0end modified 0");
}

TEST_F(RawChanges, InsertRenumbersReferencesAtAndAbove)
{
    // The references lie on both sides of the insert points: linedef 0 has vertices 0 and 4 and
    // right side 3, linedef 1 has vertices 2 and 3 and sides 2 and 6.
    for (int i = 0; i < 7; i++)
        TestLevel_AddSideDef(0);
    for (int i = 0; i < 5; i++)
        TestLevel_AddVertex(i, 0);
    TestLevel_AddSector();
    TestLevel_AddSector();
    TestLevel_AddLineDef(0, 4, 3, -1);
    TestLevel_AddLineDef(2, 3, 2, 6);
    SideDefs[5]->sector = 1;

    // At the end of the array nothing moves.
    RawInsert(OBJ_SIDEDEFS, 7, new SideDef());
    EXPECT_EQ(LineDefs[0]->right, 3);
    EXPECT_EQ(LineDefs[1]->left, 6);

    // References of 3 or more go up by one, so 3 becomes 4 and 6 becomes 7. The 2 lies below the
    // insert point, and the -1 must not be counted up into a real number.
    RawInsert(OBJ_SIDEDEFS, 3, new SideDef());
    EXPECT_EQ(LineDefs[0]->right, 4);
    EXPECT_EQ(LineDefs[0]->left, -1);
    EXPECT_EQ(LineDefs[1]->right, 2);
    EXPECT_EQ(LineDefs[1]->left, 7);

    // Vertex references follow the same rule at both ends of a line: 4 becomes 5 and 3 becomes 4,
    // while 0 and 2 stay.
    RawInsert(OBJ_VERTICES, 3, new Vertex());
    EXPECT_EQ(LineDefs[0]->start, 0);
    EXPECT_EQ(LineDefs[0]->end, 5);
    EXPECT_EQ(LineDefs[1]->start, 2);
    EXPECT_EQ(LineDefs[1]->end, 4);

    RawInsert(OBJ_SECTORS, 1, new Sector());
    EXPECT_EQ(SideDefs[0]->sector, 0);
    EXPECT_EQ(SideDefs[6]->sector, 2); // sidedef 5 moved up to 6 by the sidedef insert at 3

    // Things and linedefs refer to nothing, and nothing refers to them.
    RawInsert(OBJ_LINEDEFS, 0, new LineDef());
    // The former linedef 0 is now number 1 and still ends at vertex 5.
    EXPECT_EQ(LineDefs[1]->end, 5);
}

TEST_F(RawChanges, DeleteRenumbersReferencesAboveOnly)
{
    for (int i = 0; i < 5; i++)
        TestLevel_AddVertex(i, 0);
    TestLevel_AddLineDef(2, 3, -1);
    TestLevel_AddLineDef(4, 1, -1);
    TestLevel_AddSector();
    TestLevel_AddSector();
    TestLevel_AddSideDef(1);
    TestLevel_AddSideDef(0);

    // References above 2 go down by one: 3 becomes 2, 4 becomes 3, and 1 stays. Linedef 0 then has
    // 2 at both ends, because its start was equal to the deleted number and is not touched.
    delete static_cast<Vertex *>(RawDelete(OBJ_VERTICES, 2));
    EXPECT_EQ(LineDefs[0]->start, 2); // equal references are the cascade's business
    EXPECT_EQ(LineDefs[0]->end, 2);
    EXPECT_EQ(LineDefs[1]->start, 3);
    EXPECT_EQ(LineDefs[1]->end, 1);

    // The last sector goes without touching the sidedefs.
    delete static_cast<Sector *>(RawDelete(OBJ_SECTORS, 1));
    // Sidedef 0 still says 1 although only sector 0 is left. A caller that deletes an object in
    // use has to deal with the references equal to its number itself.
    EXPECT_EQ(SideDefs[0]->sector, 1);
    EXPECT_EQ(NumSectors, 1);

    // One reference equals the number to be deleted and one lies above it: the 0 stays, and the 1
    // becomes 0.
    LineDefs[0]->right = 0;
    LineDefs[1]->left = 1;
    delete static_cast<SideDef *>(RawDelete(OBJ_SIDEDEFS, 0));
    EXPECT_EQ(LineDefs[0]->right, 0);
    EXPECT_EQ(LineDefs[1]->left, 0);
}

TEST(RawChangesDeath, BadNumbersAndKindsAreFatal)
{
    TestLevelGuard level;
    int v = 0;
    // EXPECT_EXIT runs each call in a child process, so the exit doesn't end the test and the
    // level here stays as it was. An insert may use a number equal to the count, which makes 1 the
    // first bad one when there are no things.
    EXPECT_EXIT(RawInsert(OBJ_THINGS, 1, new Thing()), testing::ExitedWithCode(2),
                "Assertion \\(0 <= objnum && objnum <= NumThings\\) failed\nIn function RawInsertThing");
    EXPECT_EXIT(RawInsert(OBJ_LINEDEFS, -1, new LineDef()), testing::ExitedWithCode(2),
                "objnum <= NumLineDefs\\) failed\nIn function RawInsertLineDef");
    EXPECT_EXIT(RawInsert((obj_kind_e)9, 0, nullptr), testing::ExitedWithCode(2), "RawInsert: bad objtype 9");
    EXPECT_EXIT(RawDelete(OBJ_SECTORS, 0), testing::ExitedWithCode(2),
                "objnum < NumSectors\\) failed\nIn function RawDeleteSector");
    EXPECT_EXIT(RawDelete((obj_kind_e)7, 0), testing::ExitedWithCode(2), "RawDelete: bad objtype 7");
    EXPECT_EXIT(RawChange((obj_kind_e)6, 0, 0, &v), testing::ExitedWithCode(2), "RawGetBase: bad objtype 6");
    EXPECT_EXIT(RawChange(OBJ_VERTICES, 0, 0, &v), testing::ExitedWithCode(2),
                "objnum < NumVertices\\) failed\nIn function RawChange");
    TestLevel_AddVertex(0, 0);
    // Vertex 0 exists now, so the number passes and it is the field, 2, that is refused.
    EXPECT_EXIT(RawChange(OBJ_VERTICES, 0, 2, &v), testing::ExitedWithCode(2), "In function RawChange");
}

// The insert notices go out before the number is tested.
TEST_F(RawChanges, InsertNoticesPrecedeTheNumberTest)
{
    // What a child adds to the log is lost with it, so this hook prints to stderr, the text
    // EXPECT_EXIT matches. The pattern wants "told of 3" ahead of the assertion's message.
    basis_listeners[0].insert = [](obj_kind_e, int n) { fprintf(stderr, "told of %d\n", n); };
    EXPECT_EXIT(RawInsert(OBJ_VERTICES, 3, new Vertex()), testing::ExitedWithCode(2),
                "told of 3\n(.|\n)*RawInsertVertex");
}
