// Long random sequences of editing commands, and of pointer, button and key events through the shipped
// bindings, on a small level holding the awkward objects (a sector no linedef faces, a lone vertex, a lone
// line, things on one spot): every reference stays sound after every step and undoing everything gives
// the start back. The sequences are fixed by their seeds.
#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "edit_fixture.h"
#include "geometry_util.h"

#include <FL/Enumerations.H>

#include <random>
#include <set>
#include <string>
#include <vector>

namespace
{

// Plays seeded random steps on a small level, once as commands run by name and once as input
// events. Both tests take the same path: BuildLevel, a snapshot, up to 200 steps with Broken
// called after those that act, then UndoEverything and a comparison with the snapshot. The
// generator is seeded afresh for each level, so the seed and step in a failure message are enough
// to find the failing action again. The fixture loads the shipped bindings, through which the
// event test reaches its commands.
class CommandSequences : public EditTest
{
  protected:
    void SetUp() override
    {
        EditTest::SetUp();
        LoadShippedBindings();
    }
    void TearDown() override
    {
        // BuildLevel sets this global, and an ASSERT that fails on an odd seed leaves the test at
        // once with MAPF_UDMF in force. The reset keeps that from the tests that follow.
        Level_format = MAPF_Doom;
        EditTest::TearDown();
    }

    // Odd seeds use the text format, whose positions keep their fractions.
    void BuildLevel(unsigned seed)
    {
        TestLevel_Clear();
        Level_format = (seed & 1) ? MAPF_UDMF : MAPF_Doom;
        Geo_AddRoom(0, 0, 64);
        Geo_AddRoom(64, 0, 64);
        Geo_AddRoom(0, 64, 128);
        TestLevel_AddSector();
        TestLevel_AddVertex(500, 500);
        int a = TestLevel_AddVertex(300, 0), b = TestLevel_AddVertex(400, 10);
        // The line stands well away from the rooms but its sidedef faces sector 0, so deleting
        // that sector must also mend a line that is not one of its walls.
        TestLevel_AddLineDef(a, b, TestLevel_AddSideDef(0));
        TestLevel_AddThing(32, 32, 1);
        TestLevel_AddThing(33, 33, 2001);
        TestLevel_AddThing(90, 30, 3001);
    }

    // Ends a press-and-hold action first, so that none is open while the level changes under it,
    // then undoes until BA_Undo reports that nothing is left.
    void UndoEverything()
    {
        EditAct_ClearAction();
        while (BA_Undo())
        {
        }
    }
};

// The first broken reference, or "" when every linedef, sidedef and vertex reference is sound.
std::string Broken()
{
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        if (!is_vertex(L->start) || !is_vertex(L->end)) return "vertex of linedef #" + std::to_string(n);
        // -1 means no sidedef and is sound on either side, even on both; a vertex has no such
        // value and must exist.
        if ((L->right != -1 && !is_sidedef(L->right)) || (L->left != -1 && !is_sidedef(L->left)))
            return "sidedef of linedef #" + std::to_string(n);
    }
    // Goes through the sidedefs themselves, not through the linedefs, so one that no line uses any
    // more is still reported if its sector is gone.
    for (int n = 0; n < NumSideDefs; n++)
        if (!is_sector(SideDefs[n]->sector)) return "sector of sidedef #" + std::to_string(n);
    return "";
}

// Both tests pick from this with rng() % 4, so that number must follow the count here.
const obj_kind_e modes[] = {OBJ_THINGS, OBJ_LINEDEFS, OBJ_VERTICES, OBJ_SECTORS};

} // namespace

TEST_F(CommandSequences, CommandsByNameInTheirModes)
{
    // Each row is a name and two argument texts; ExecuteCommandByName skips the empty ones. Rows
    // are picked by rng() % count, so adding or moving a row changes what the seeds play.
    const char *const commands[][3] = {
        {"Delete", "", ""},
        {"Delete", "/keep", ""},
        {"Clipboard_Cut", "", ""},
        {"Clipboard_Copy", "", ""},
        {"Clipboard_Paste", "", ""},
        {"Select", "", ""},
        {"SelectAll", "", ""},
        {"UnselectAll", "", ""},
        {"InvertSelection", "", ""},
        {"LastSelection", "", ""},
        {"CopyAndPaste", "", ""},
        {"CopyProperties", "", ""},
        {"CopyProperties", "/reverse", ""},
        {"Merge", "", ""},
        {"Merge", "/keep", ""},
        {"Disconnect", "", ""},
        {"Mirror", "horiz", ""},
        {"Mirror", "vert", ""},
        {"Rotate90", "cw", ""},
        {"Rotate90", "acw", ""},
        {"Enlarge", "", ""},
        {"Shrink", "3", ""},
        {"Quantize", "", ""},
        {"Insert", "", ""},
        {"Insert", "/nofill", ""},
        {"LIN_Flip", "", ""},
        {"LIN_Flip", "/force", ""},
        {"LIN_SwapSides", "", ""},
        {"LIN_SplitHalf", "", ""},
        {"SEC_Floor", "8", ""},
        {"SEC_Ceil", "-8", ""},
        {"SEC_Light", "16", ""},
        {"SEC_SwapFlats", "", ""},
        {"TH_Spin", "", ""},
        {"VT_ShapeLine", "", ""},
        {"VT_ShapeArc", "90", ""},
        {"LIN_Align", "/x", "/y"},
        {"LIN_Align", "/x", "/right"},
        {"LIN_Align", "/clear", "/y"},
        {"LIN_SelectPath", "/sametex", ""},
        {"SEC_SelectGroup", "/can_walk", ""},
        {"PruneUnused", "", ""},
        {"Undo", "", ""},
        {"Redo", "", ""},
        {"ApplyTag", "fresh", ""},
    };
    const int count = (int)(sizeof(commands) / sizeof(commands[0]));
    // the commands of one mode run only in it, as their bindings and menus allow
    auto mode_of = [](const std::string &name, obj_kind_e mode)
    {
        // rfind with position 0 matches only at the start of the name. "LIN_Flip" gives
        // OBJ_LINEDEFS in whatever mode, while "Delete" has no prefix and gives back the mode
        // passed in, so it may run anywhere.
        for (auto p : {std::make_pair("TH_", OBJ_THINGS), std::make_pair("LIN_", OBJ_LINEDEFS),
                       std::make_pair("VT_", OBJ_VERTICES), std::make_pair("SEC_", OBJ_SECTORS)})
            if (name.rfind(p.first, 0) == 0) return p.second;
        return mode;
    };

    for (unsigned seed = 1; seed <= 60; seed++)
    {
        std::mt19937 rng(seed);
        BuildLevel(seed);
        const level_snapshot_t start = TestLevel_Snapshot();
        for (int step = 0; step < 200; step++)
        {
            obj_kind_e mode = modes[rng() % 4];
            // When the mode stays the same, two times in three the selection is left alone, so
            // commands also meet what earlier ones selected.
            if (rng() % 3 == 0 || edit.mode != mode)
            {
                Mode(mode);
                // An empty level gives k = 0, which keeps rng() % n below from dividing by zero.
                // Otherwise up to three picks are made, and the same object may come twice.
                int n = NumObjects(mode), k = n ? (int)(rng() % 4) : 0;
                for (int i = 0; i < k; i++)
                    edit.Selected->set((int)(rng() % n));
            }
            const char *const *c = commands[rng() % count];
            edit.pointer_in_window = true;
            edit.map_x = (int)(rng() % 600) - 50;
            edit.map_y = (int)(rng() % 300) - 50;
            if (mode_of(c[0], mode) != mode) continue;
            // A command with no selection can fall back on the highlight, which must match the
            // pointer just set and the level as the last command left it.
            Edit_RefreshHighlight();
            ExecuteCommandByName(c[0], c[1], c[2]);
            ASSERT_EQ(Broken(), "") << "seed " << seed << ", step " << step << ": " << c[0] << " " << c[1];
        }
        UndoEverything();
        ASSERT_TRUE(TestLevel_Snapshot() == start) << "seed " << seed;
    }
}

TEST_F(CommandSequences, PointerButtonsAndKeys)
{
    struct key_t
    {
        int key, mod;
    };
    std::vector<key_t> keys;
    for (char c : std::string(",.=-0123456789[]`\\acdegmlrstvwx"))
        keys.push_back({c, 0});
    for (char c : std::string(",.kemqrsvwt"))
        keys.push_back({c, FL_ALT});
    for (char c : std::string("acvwxyzil"))
        keys.push_back({c, FL_CTRL});
    for (char c : std::string(",.amwc"))
        keys.push_back({c, FL_SHIFT});
    // The cast gives the braced list a single element type; a bare ' ' is a char and the loop
    // would not compile.
    for (int k : {FL_Delete, FL_Insert, (int)' ', FL_Enter, FL_Home, FL_End, FL_BackSpace})
        keys.push_back({k, 0});
    const int mods[] = {0, FL_SHIFT, FL_CTRL, FL_ALT};

    for (unsigned seed = 1; seed <= 60; seed++)
    {
        std::mt19937 rng(seed);
        BuildLevel(seed);
        const level_snapshot_t start = TestLevel_Snapshot();
        Mode(modes[rng() % 4]);
        std::set<int> buttons, held;
        for (int step = 0; step < 200; step++)
        {
            // Of 100 draws 35 move, 15 press and 15 release a button, 23 press a key and 12
            // release one. Keys go down more often than up, so several are often held while other
            // events arrive.
            int r = (int)(rng() % 100);
            std::string what;
            if (r < 35)
            {
                // Window y runs downwards: -199 to 50 here is about -50 to 199 on the map at scale
                // 1, which takes in all three rooms.
                int x = (int)(rng() % 300) - 50, y = 50 - (int)(rng() % 250);
                what = "move to " + std::to_string(x) + " " + std::to_string(y);
                MoveTo(x, y);
            }
            else if (r < 50)
            {
                int button = (rng() % 2) ? 1 : 3, mod = mods[rng() % 4];
                what = "button " + std::to_string(button) + " down";
                Press(button, mod);
                // A button pressed again while down stays in the set once, so it gets one release.
                buttons.insert(button);
            }
            else if (r < 65)
            {
                if (buttons.empty()) continue;
                int button = *buttons.begin();
                what = "button " + std::to_string(button) + " up";
                Release(button);
                buttons.erase(button);
            }
            else if (r < 88)
            {
                key_t k = keys[rng() % keys.size()];
                what = "key " + std::to_string(k.key) + " down";
                PressKey(k.key, k.mod);
                held.insert(k.key);
            }
            else
            {
                if (held.empty()) continue;
                int k = *held.begin();
                what = "key " + std::to_string(k) + " up";
                ReleaseKey(k);
                held.erase(k);
            }
            ASSERT_EQ(Broken(), "") << "seed " << seed << ", step " << step << ": " << what;
            Edit_RefreshHighlight(); // as the redraw after every change does in the program
        }
        for (int button : buttons)
            Release(button);
        for (int k : held)
            ReleaseKey(k);
        // A key's release is noticed only at the next event, so this move lets a held action
        // finish before everything is undone.
        MoveTo(0, 0);
        UndoEverything();
        ASSERT_TRUE(TestLevel_Snapshot() == start) << "seed " << seed;
    }
}
