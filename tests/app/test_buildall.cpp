// The build-all-nodes command on a copy of freedoom2.wad: every map's own lumps unchanged, the nodes
// valid by the checker, the summary; a broken map counted as failed without ending the run; and a
// cancel half-way through the progress window leaving a PWAD that loads.
#include "app/m_mapfiles.h"

#include "document/e_basis.h"
#include "document/lib_file.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "support/bsp_check.h"
#include "support/child_process.h"
#include "support/editor_session.h"
#include "support/wad_builder.h"
#include "ui/ui_nodes.h"
#include "ui/ui_services.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

namespace
{
std::string CopyOfFreedoom2(EditorSession &s)
{
    std::string path = s.dir().file("files/fd2.wad");
    WriteFile(path, ReadFile(FreedoomPath("freedoom2.wad")));
    return path;
}

std::vector<level_lumps_t> AllLevels(const std::string &path)
{
    std::vector<level_lumps_t> out;
    std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'r'));
    for (int i = 0; i < wad->LevelCount(); i++)
        out.push_back(ReadLevelLumps(wad.get(), (int16_t)i));
    return out;
}

void ExpectOwnLumpsKept(const level_lumps_t &before, const level_lumps_t &after)
{
    for (const char *name : {"THINGS", "LINEDEFS", "SIDEDEFS", "SECTORS"})
        EXPECT_TRUE(before.Get(name) == after.Get(name)) << before.header << " " << name << " changed";
    const bytes_t &vb = before.Get("VERTEXES"), &va = after.Get("VERTEXES");
    // the builder adds the vertices of split segs after the level's own
    EXPECT_GE(va.size() + 4 * 1200, vb.size());
}
} // namespace

TEST(BuildAll, EveryMapOfFreedoom2)
{
    EditorSession s(VARNEL_BINARY_DIR);
    if (!s.ok()) GTEST_SKIP() << "Freedoom not installed";
    std::string path = CopyOfFreedoom2(s);
    std::vector<level_lumps_t> before = AllLevels(path);
    OpenFileMap(path.c_str(), "MAP05");
    ASSERT_NE(edit_wad, nullptr);

    LogWatch log;
    BuildAllNodes();
    EXPECT_TRUE(s.ui.StatusShown("Built nodes OK"));
    EXPECT_TRUE(log.Has("BSP: All maps built successfully"));
    EXPECT_EQ(Level_name, "MAP05"); // the map that was open is loaded again

    std::vector<level_lumps_t> after = AllLevels(path);
    ASSERT_EQ(after.size(), before.size());
    check_expect_t expect;
    expect.gl = true;
    for (size_t i = 0; i < after.size(); i++)
    {
        SCOPED_TRACE(after[i].header);
        EXPECT_EQ(after[i].header, before[i].header);
        ExpectOwnLumpsKept(before[i], after[i]);
        LoadLevel(edit_wad, (int16_t)i);
        for (const std::string &p : CheckBuiltLevel(after[i], expect))
            ADD_FAILURE() << p;
    }
}

TEST(BuildAll, ABrokenMapIsCountedAndTheRestBuilt)
{
    EditorSession s(VARNEL_BINARY_DIR);
    if (!s.ok()) GTEST_SKIP() << "Freedoom not installed";
    // MAP02 of this PWAD has no SECTORS lump (its directory entry renamed away)
    std::string path = s.MakePwad("broken.wad", {"MAP01", "MAP02", "MAP03"});
    {
        std::unique_ptr<Wad_file> wad(Wad_file::Open(path.c_str(), 'a'));
        int16_t sec = wad->LevelLookupLump(wad->LevelFind("MAP02"), "SECTORS");
        wad->BeginWrite();
        wad->RenameLump(sec, "XSECTORS");
        wad->EndWrite();
    }
    OpenFileMap(path.c_str(), "MAP01");
    LogWatch log;
    BuildAllNodes();
    EXPECT_TRUE(log.Has("BSP: Failure: MAP02 is missing lumps, not built"));
    EXPECT_TRUE(log.Has("BSP: 1 failed maps, "));
    EXPECT_TRUE(log.Has("BSP: Failed maps: MAP02"));
    EXPECT_TRUE(s.ui.StatusShown("Built nodes: 1 failed maps"));
    EXPECT_FALSE(s.ui.StatusShown("Built nodes OK"));
    std::vector<level_lumps_t> after = AllLevels(path);
    EXPECT_FALSE(after[2].Get("SSECTORS").empty()); // MAP03 still built
    EXPECT_TRUE(after[1].Get("SSECTORS").empty());
}

namespace
{
// Runs inside every toolkit check of the command: cancels once the bar passed half, closes at the end.
void CancelHalfWay(void *)
{
    if (!node_dialog) return;
    if (node_dialog->shown_percent >= 50 && !node_dialog->is_finished) node_dialog->cancel_wanted = true;
    if (node_dialog->is_finished) node_dialog->close_wanted = true;
}
} // namespace

TEST(BuildAll, CancelHalfWayLeavesALoadablePwad)
{
    if (!UseOwnDisplayForToolkit()) GTEST_SKIP() << "no display";
    EditorSession s(VARNEL_BINARY_DIR);
    if (!s.ok()) GTEST_SKIP() << "Freedoom not installed";
    std::string path = CopyOfFreedoom2(s);
    std::vector<level_lumps_t> before = AllLevels(path);
    OpenFileMap(path.c_str(), "MAP01");

    main_win_ready = true; // the progress window is shown
    Fl::add_check(CancelHalfWay);
    LogWatch log;
    BuildAllNodes();
    Fl::remove_check(CancelHalfWay);
    main_win_ready = false;

    EXPECT_TRUE(s.ui.StatusShown("Cancelled building nodes"));
    EXPECT_TRUE(log.Has("BSP: Building CANCELLED."));
    EXPECT_EQ(node_dialog, nullptr);
    EXPECT_EQ(Level_name, "MAP01");

    // every level still loads; those built are valid, the others untouched
    std::vector<level_lumps_t> after = AllLevels(path);
    ASSERT_EQ(after.size(), before.size());
    int built = 0;
    check_expect_t expect;
    expect.gl = true;
    for (size_t i = 0; i < after.size(); i++)
    {
        SCOPED_TRACE(after[i].header);
        ExpectOwnLumpsKept(before[i], after[i]);
        LoadLevel(edit_wad, (int16_t)i);
        if (after[i].Get("NODES") != before[i].Get("NODES") || after[i].Has("GL_NODES"))
        {
            built++;
            for (const std::string &p : CheckBuiltLevel(after[i], expect))
                ADD_FAILURE() << p;
        }
        else
            EXPECT_TRUE(after[i].Get("SEGS") == before[i].Get("SEGS"));
    }
    EXPECT_GE(built, 16);
    EXPECT_LT(built, 32);
}
