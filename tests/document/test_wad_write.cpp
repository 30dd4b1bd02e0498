// Writing WAD files: placement of lump data, padding, the directory rewrite, insert points, removals and
// the batch protocol, checked on the bytes of the file.
#include "document/w_wad.h"
#include "support/test_support.h"
#include "support/wad_builder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <memory>

#include <zlib.h>

#include <unistd.h>

namespace
{

void PutLump(Wad_file *w, const char *name, const std::string &data, int max_size = -2)
{
    Lump_c *lump = w->AddLump(name, max_size == -2 ? (int)data.size() : max_size);
    if (!data.empty())
    {
        ASSERT_TRUE(lump->Write(data.data(), (int)data.size()));
    }
    ASSERT_TRUE(lump->Finish());
}

std::vector<std::string> DirNames(Wad_file *w)
{
    std::vector<std::string> names;
    for (int i = 0; i < w->NumLumps(); i++)
        names.push_back(w->GetLump((int16_t)i)->Name());
    return names;
}

struct NewWad
{
    TempDir tmp;
    std::string path = tmp.file("out.wad");
    std::unique_ptr<Wad_file> w{Wad_file::Open(path.c_str(), 'w')};

    std::string Bytes() const { return ReadFile(path); }
    void Reopen() { w.reset(Wad_file::Open(path.c_str(), 'a')); }
};

} // namespace

TEST(WadWrite, NewFileLayout)
{
    NewWad f;
    ASSERT_TRUE(f.w);
    f.w->BeginWrite();
    PutLump(f.w.get(), "first", "0123456789"); // 10 bytes at 12, then 2 bytes of padding
    PutLump(f.w.get(), "EMPTY", "", 0);        // empty: position 0, takes no room
    PutLump(f.w.get(), "SECOND", "abcd", -1);  // unknown size: at the high-water mark 24
    ASSERT_TRUE(f.w->EndWrite());

    std::string bytes = f.Bytes();
    std::string expect = std::string("PWAD") + LE32(3) + LE32(28) + "0123456789" + std::string(2, '\0') +
                         "abcd" + LE32(12) + LE32(10) + std::string("FIRST\0\0\0", 8) + LE32(0) + LE32(0) +
                         std::string("EMPTY\0\0\0", 8) + LE32(24) + LE32(4) + std::string("SECOND\0\0", 8);
    EXPECT_EQ(bytes, expect);

    f.Reopen();
    ASSERT_TRUE(f.w);
    EXPECT_EQ(DirNames(f.w.get()), (std::vector<std::string>{"FIRST", "EMPTY", "SECOND"}));
    EXPECT_EQ(f.w->TotalSize(), (int)bytes.size());
}

// Known sizes go first-fit into holes, but never into bytes the directory on disk still refers to (the
// old directory's own included) while the batch runs; unknown sizes go past all of them; the new
// directory goes after the data. What the old directory named is free for the next batch; the file is
// never truncated.
TEST(WadWrite, FirstFitHolesAndHighWaterMark)
{
    NewWad f;
    f.w->BeginWrite();
    PutLump(f.w.get(), "A", std::string(40, 'a'));  // 12..52
    PutLump(f.w.get(), "B", std::string(100, 'b')); // 52..152
    PutLump(f.w.get(), "C", std::string(20, 'c'));  // 152..172
    ASSERT_TRUE(f.w->EndWrite());                   // directory 172..220
    ASSERT_EQ(f.Bytes().size(), 220u);

    f.w->BeginWrite();
    f.w->RemoveLumps(0); // A's bytes stay: the header on disk still names them
    Lump_c *b = f.w->FindLump("B");
    f.w->RecreateLump(b, 40);
    ASSERT_TRUE(b->Write(std::string(40, 'B').data(), 40));
    ASSERT_TRUE(b->Finish());
    EXPECT_EQ(b->Position(), 220);
    PutLump(f.w.get(), "D", "dddd", -1); // unknown size: after everything
    EXPECT_EQ(f.w->FindLump("D")->Position(), 260);
    PutLump(f.w.get(), "E", std::string(96, 'e'));
    EXPECT_EQ(f.w->FindLump("E")->Position(), 264);
    // before the header is rewritten the file on disk is the old one, whole
    {
        std::string mid = f.Bytes();
        disk_wad_t old = ParseWad(mid);
        ASSERT_EQ(old.entries.size(), 3u);
        EXPECT_EQ(EntryData(mid, old.entries[0]), std::string(40, 'a'));
        EXPECT_EQ(EntryData(mid, old.entries[1]), std::string(100, 'b'));
    }
    ASSERT_TRUE(f.w->EndWrite()); // directory 360..424

    std::string bytes = f.Bytes();
    disk_wad_t disk = ParseWad(bytes);
    EXPECT_EQ(disk.dir_start, 360);
    ASSERT_EQ(disk.entries.size(), 4u);
    EXPECT_EQ(EntryData(bytes, disk.entries[0]), std::string(40, 'B'));
    EXPECT_EQ(EntryData(bytes, disk.entries[1]), std::string(20, 'c'));
    EXPECT_EQ(bytes.size(), 424u);

    // now 12..220 is free: a known size takes the first hole, the directory the first room after
    // the data that the directory on disk does not use
    f.w->BeginWrite();
    f.w->RemoveLumps(0, 2); // B and C
    PutLump(f.w.get(), "G", std::string(100, 'g'));
    EXPECT_EQ(f.w->FindLump("G")->Position(), 12);
    ASSERT_TRUE(f.w->EndWrite());
    std::string after = f.Bytes();
    disk_wad_t last = ParseWad(after);
    EXPECT_EQ(last.dir_start, 424); // past the old directory, which ends at 424
    EXPECT_EQ(after.size(), 424u + 3 * 16);
    ASSERT_EQ(last.entries.size(), 3u);
    EXPECT_EQ(EntryData(after, last.entries[2]), std::string(100, 'g'));

    // a shorter directory in a file with room before its end keeps the file's length
    f.w->BeginWrite();
    f.w->RemoveLumps(0); // D
    ASSERT_TRUE(f.w->EndWrite());
    std::string shorter = f.Bytes();
    EXPECT_EQ(ParseWad(shorter).dir_start, 360); // after E, where the directory before the last was
    EXPECT_EQ(shorter.size(), after.size());
    EXPECT_EQ(shorter.substr(400), after.substr(400));
}

TEST(WadWrite, UnalignedEndIsPaddedBeforeTheNextLump)
{
    // the directory first, then a 10-byte lump ending at 38, nothing after it
    std::string bytes = std::string("PWAD") + LE32(1) + LE32(12) + LE32(28) + LE32(10) +
                        std::string("TEN\0\0\0\0\0", 8) + "0123456789";
    TempDir tmp;
    std::string path = tmp.file("odd.wad");
    WriteFile(path, bytes);
    std::unique_ptr<Wad_file> w(Wad_file::Open(path.c_str(), 'a'));
    ASSERT_TRUE(w);
    w->BeginWrite();
    PutLump(w.get(), "NEXT", "xy", -1);
    EXPECT_EQ(w->FindLump("NEXT")->Position(), 40);
    ASSERT_TRUE(w->EndWrite());
    std::string out = ReadFile(path);
    EXPECT_EQ(out.substr(38, 4), std::string("\0\0xy", 4));
}

// The file keeps track of its stream position and size between its own reads and writes; reading in
// the middle of a batch and writing after a read still put every byte where the directory says.
TEST(WadWrite, ReadsAndWritesInterleaveOnOneOpenFile)
{
    NewWad f;
    f.w->BeginWrite();
    PutLump(f.w.get(), "A", "0123456789"); // 12..22, padded to 24
    PutLump(f.w.get(), "B", "bbbbbb");     // 24..30, padded to 32
    ASSERT_TRUE(f.w->EndWrite());          // directory 32..64

    auto ReadBack = [&f](const char *name)
    {
        Lump_c *lump = f.w->FindLump(name);
        std::string data((size_t)lump->Length(), '?');
        EXPECT_TRUE(lump->Seek());
        EXPECT_TRUE(lump->Read(&data[0], lump->Length()));
        return data;
    };
    EXPECT_EQ(ReadBack("A"), "0123456789");

    f.w->BeginWrite();
    PutLump(f.w.get(), "C", "ccc", -1); // after the old directory, at 64
    EXPECT_EQ(ReadBack("B"), "bbbbbb");
    PutLump(f.w.get(), "D", "dd", -1); // 68, after C's padding
    EXPECT_EQ(ReadBack("C"), "ccc");
    PutLump(f.w.get(), "E", "eeee");  // known size: 72, no hole fits
    EXPECT_EQ(ReadBack("E"), "eeee"); // the read ends where the next lump starts
    PutLump(f.w.get(), "F", "ff", -1);
    ASSERT_TRUE(f.w->EndWrite());

    std::string bytes = f.Bytes();
    disk_wad_t disk = ParseWad(bytes);
    ASSERT_EQ(disk.entries.size(), 6u);
    std::vector<int> positions;
    std::vector<std::string> data;
    for (const disk_entry_t &e : disk.entries)
    {
        positions.push_back(e.position);
        data.push_back(EntryData(bytes, e));
    }
    EXPECT_EQ(positions, (std::vector<int>{12, 24, 64, 68, 72, 76}));
    EXPECT_EQ(data, (std::vector<std::string>{"0123456789", "bbbbbb", "ccc", "dd", "eeee", "ff"}));
    EXPECT_EQ(bytes.substr(67, 1), std::string(1, '\0'));
    EXPECT_EQ(disk.dir_start, 80);
    EXPECT_EQ(bytes.size(), 80u + 6 * 16);
}

// A run of zeros reads back as zeros wherever it lands: at the end of the file (left as a hole, the
// file extended over it, an odd length padded after it) and over the old bytes of a freed gap.
TEST(WadWrite, ZeroRunsReadBackAsZeros)
{
    NewWad f;
    f.w->BeginWrite();
    PutLump(f.w.get(), "A", std::string(20000, 'a'));
    PutLump(f.w.get(), "B", std::string(20000, 'b'));
    Lump_c *z = f.w->AddLump("Z", 70001);
    ASSERT_TRUE(z->Write("z", 1));
    ASSERT_TRUE(z->WriteZeros(70000));
    ASSERT_TRUE(z->Finish());
    PutLump(f.w.get(), "C", "ccc", -1);
    ASSERT_TRUE(f.w->EndWrite());

    std::string bytes = f.Bytes();
    disk_wad_t disk = ParseWad(bytes);
    ASSERT_EQ(disk.entries.size(), 4u);
    EXPECT_EQ(EntryData(bytes, disk.entries[2]), "z" + std::string(70000, '\0'));
    EXPECT_EQ(disk.entries[3].position, 12 + 40000 + 70004);
    EXPECT_EQ(EntryData(bytes, disk.entries[3]), "ccc");
    EXPECT_EQ(bytes.size(), (size_t)disk.dir_start + 4 * 16);

    // B's room is free once the directory on disk no longer names it: zeros placed there overwrite it
    f.w->BeginWrite();
    f.w->RemoveLumps(1);
    ASSERT_TRUE(f.w->EndWrite());
    f.w->BeginWrite();
    Lump_c *gap = f.w->AddLump("GAP", 20000);
    EXPECT_EQ(gap->Position(), 12 + 20000);
    ASSERT_TRUE(gap->WriteZeros(20000));
    ASSERT_TRUE(gap->Finish());
    ASSERT_TRUE(f.w->EndWrite());
    bytes = f.Bytes();
    disk = ParseWad(bytes);
    ASSERT_EQ(disk.entries.size(), 4u);
    EXPECT_EQ(EntryData(bytes, disk.entries[0]), std::string(20000, 'a'));
    EXPECT_EQ(EntryData(bytes, disk.entries[3]), std::string(20000, '\0'));
    EXPECT_EQ(EntryData(bytes, disk.entries[2]), "ccc");
}

// The directory checksum is Adler-32 over the directory bytes, also when they are too many for its
// sums to be reduced only at the end.
TEST(WadWrite, DirectoryChecksumOfALongDirectory)
{
    NewWad f;
    f.w->BeginWrite();
    for (int i = 0; i < 700; i++)
        PutLump(f.w.get(), ("L" + std::to_string(i)).c_str(), std::string(1 + i % 5, (char)(0xF0 + i % 16)));
    ASSERT_TRUE(f.w->EndWrite());

    std::string bytes = f.Bytes();
    disk_wad_t disk = ParseWad(bytes);
    ASSERT_EQ(disk.count, 700);
    std::string dir = bytes.substr((size_t)disk.dir_start, 700 * 16);
    uint32_t expect = (uint32_t)adler32(1, (const Bytef *)dir.data(), (uInt)dir.size());
    EXPECT_EQ(f.w->DirCRC(), expect);
}

TEST(WadWrite, InsertPointAndRemovalKeepIndicesRight)
{
    NewWad f;
    f.w->BeginWrite();
    int16_t lev = -1;
    for (const char *map : {"MAP01", "MAP02"})
    {
        f.w->AddLevel(map, 0, &lev)->Finish();
        for (const char *name : {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES"})
            PutLump(f.w.get(), name, "1234");
    }
    EXPECT_EQ(lev, 1);
    PutLump(f.w.get(), "P_START", "");
    PutLump(f.w.get(), "WALL1", "w1");
    PutLump(f.w.get(), "WALL2", "w2");
    PutLump(f.w.get(), "P_END", "");
    ASSERT_TRUE(f.w->EndWrite());

    f.Reopen();
    ASSERT_EQ(f.w->LevelCount(), 2);
    EXPECT_EQ(f.w->Patches(), (std::vector<int16_t>{11, 12}));

    // MAP01 rewritten where it was, with one more lump
    f.w->BeginWrite();
    int16_t header = f.w->LevelHeader(0);
    f.w->RemoveLevel(0);
    EXPECT_EQ(f.w->Patches(), (std::vector<int16_t>{6, 7}));
    EXPECT_EQ(f.w->LevelCount(), 1);
    f.w->InsertPoint(header);
    f.w->AddLevel("MAP01", 0, &lev)->Finish();
    for (const char *name : {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"})
        PutLump(f.w.get(), name, "5678");
    EXPECT_EQ(f.w->Patches(), (std::vector<int16_t>{12, 13}));
    f.w->SortLevels();
    EXPECT_EQ(f.w->LevelHeader(0), 0);
    EXPECT_EQ(f.w->LevelHeader(1), 6);
    f.w->RemoveLumps(12); // a patch lump leaves the group
    EXPECT_EQ(f.w->Patches(), (std::vector<int16_t>{12}));
    ASSERT_TRUE(f.w->EndWrite());

    f.Reopen();
    EXPECT_EQ(DirNames(f.w.get()),
              (std::vector<std::string>{"MAP01", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS",
                                        "MAP02", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "P_START",
                                        "WALL2", "P_END"}));
    EXPECT_EQ(f.w->Patches(), (std::vector<int16_t>{12}));
    EXPECT_EQ(f.w->LevelCount(), 2);
}

TEST(WadWrite, RenameAndNodeRemoval)
{
    NewWad f;
    f.w->BeginWrite();
    for (const char *name : {"MAP01", "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS", "BLOCKMAP",
                             "GL_MAP01", "GL_VERT", "GL_SEGS", "OTHER"})
        PutLump(f.w.get(), name, "");
    ASSERT_TRUE(f.w->EndWrite());
    f.Reopen();
    f.w->BeginWrite();
    f.w->RemoveGLNodes(0);
    f.w->RenameLump(0, "map05");
    ASSERT_TRUE(f.w->EndWrite());
    f.Reopen();
    EXPECT_EQ(DirNames(f.w.get()), (std::vector<std::string>{"MAP05", "THINGS", "LINEDEFS", "SIDEDEFS",
                                                             "VERTEXES", "SECTORS", "BLOCKMAP", "OTHER"}));
}

TEST(WadWriteDeath, BatchProtocolMisuse)
{
    NewWad f;
    EXPECT_EXIT(f.w->EndWrite(), testing::ExitedWithCode(2), "EndWrite\\(\\) called without BeginWrite");
    EXPECT_EXIT(
        {
            f.w->BeginWrite();
            f.w->BeginWrite();
        },
        testing::ExitedWithCode(2), "BeginWrite\\(\\) called again without EndWrite");
    EXPECT_EXIT(f.w->AddLump("X"), testing::ExitedWithCode(2), "begun_write");
    EXPECT_EXIT(
        {
            f.w->BeginWrite();
            Lump_c *lump = f.w->AddLump("NINE", 8);
            lump->Write("123456789", 9);
            lump->Finish();
        },
        testing::ExitedWithCode(2), "Internal Error: wrote too much in lump \\(9 > 8\\)");

    std::string ro = f.tmp.file("ro.wad");
    WriteFile(ro, BuildWad({{"A", "a"}}, "IWAD"));
    std::unique_ptr<Wad_file> w(Wad_file::Open(ro.c_str(), 'r'));
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->IsIWAD());
    EXPECT_EXIT(w->BeginWrite(), testing::ExitedWithCode(2), "called on read-only file");
}

TEST(WadWrite, IwadKeepsItsMagic)
{
    TempDir tmp;
    std::string path = tmp.file("i.wad");
    WriteFile(path, BuildWad({{"A", "a"}}, "IWAD"));
    std::unique_ptr<Wad_file> w(Wad_file::Open(path.c_str(), 'a'));
    w->BeginWrite();
    PutLump(w.get(), "B", "b");
    ASSERT_TRUE(w->EndWrite());
    EXPECT_EQ(ReadFile(path).substr(0, 4), "IWAD");
}

TEST(WadList, LookupsSearchNewestFirst)
{
    TempDir tmp;
    std::string iwad = tmp.file("base.wad"), pwad = tmp.file("mod.wad");
    WriteFile(
        iwad,
        BuildWad({{"PLAYPAL", "old"}, {"PATCHA", "plain"}, {"S_START", ""}, {"TROOA1", "t"}, {"S_END", ""}}));
    WriteFile(pwad, BuildWad({{"PLAYPAL", "new"}, {"P_START", ""}, {"PATCHB", "pb"}, {"P_END", ""}}));
    Wad_file *a = Wad_file::Open(iwad.c_str(), 'r');
    Wad_file *b = Wad_file::Open(pwad.c_str(), 'r');
    MasterDir_Add(a);
    MasterDir_Add(b);
    MasterDir_Add(b);

    EXPECT_EQ(W_FindLump("playpal"), b->FindLump("PLAYPAL"));
    EXPECT_EQ(W_FindPatchLump("PATCHB"), b->GetLump(2));
    EXPECT_EQ(W_FindPatchLump("PATCHA"), a->GetLump(1)); // not in any patch group: found as a plain lump
    EXPECT_EQ(W_FindSpriteLump("TROOA1"), a->GetLump(3));
    EXPECT_EQ(W_FindSpriteLump("PATCHA"), nullptr);

    char cwd[2048];
    ASSERT_TRUE(getcwd(cwd, sizeof(cwd)));
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    // the files themselves are compared: another spelling, a link and a hard link name the open file;
    // a name differing in case is another file
    ASSERT_EQ(mkdir("sub", 0755), 0);
    ASSERT_EQ(symlink("base.wad", "link.wad"), 0);
    ASSERT_EQ(link("mod.wad", "hard.wad"), 0);
    WriteFile(tmp.file("MOD.WAD"), BuildWad({{"PLAYPAL", "other"}}));
    EXPECT_TRUE(MasterDir_HaveFilename("mod.wad"));
    EXPECT_TRUE(MasterDir_HaveFilename("./sub/../base.wad"));
    EXPECT_TRUE(MasterDir_HaveFilename("link.wad"));
    EXPECT_TRUE(MasterDir_HaveFilename("hard.wad"));
    EXPECT_FALSE(MasterDir_HaveFilename("MOD.WAD"));
    EXPECT_FALSE(MasterDir_HaveFilename("other.wad"));
    ASSERT_EQ(chdir(cwd), 0);

    MasterDir_Remove(b);
    EXPECT_EQ(master_dir.size(), 1u);
    EXPECT_EQ(W_FindLump("PLAYPAL"), a->FindLump("PLAYPAL"));
    delete b;
    MasterDir_CloseAll();
    EXPECT_TRUE(master_dir.empty());
    MasterDir_CloseAll();
}

TEST(WadList, StoreString)
{
    char buf[8];
    W_StoreString(buf, "GRAY1", 8);
    EXPECT_EQ(std::string(buf, 8), std::string("GRAY1\0\0\0", 8));
    W_StoreString(buf, "LONGNAME9", 8);
    EXPECT_EQ(std::string(buf, 8), "LONGNAME");
}

// The writer stops where the reader does: a directory of WAD_MAX_ENTRIES entries is written and read
// back, one more entry fails the batch as a reported write failure, and that failed batch (with a
// rename and a removal in it) leaves the file and the directory in memory as they were.
TEST(WadWrite, DirectoryLimitHoldsForWritingToo)
{
    TempDir tmp;
    std::string path = tmp.file("full.wad");
    std::vector<std::string> names;
    for (int i = 0; i < WAD_MAX_ENTRIES - 1; i++)
        names.push_back("E" + std::to_string(i));
    WriteFile(path, BuildWad(EmptyLumps(names)));

    std::unique_ptr<Wad_file> w(Wad_file::Open(path.c_str(), 'a'));
    ASSERT_TRUE(w);
    w->BeginWrite();
    PutLump(w.get(), "LAST", "data");
    ASSERT_TRUE(w->EndWrite());
    w.reset(Wad_file::Open(path.c_str(), 'a'));
    ASSERT_TRUE(w);
    ASSERT_EQ(w->NumLumps(), WAD_MAX_ENTRIES);

    std::string before = ReadFile(path);
    std::vector<std::string> dir = DirNames(w.get());
    LogWatch log;
    w->BeginWrite();
    w->RenameLump(0, "RENAMED");
    w->RemoveLumps(1);
    PutLump(w.get(), "FITS", "x");
    Lump_c *extra = w->AddLump("ONEMORE", 1);
    EXPECT_FALSE(extra->Write("y", 1));
    EXPECT_FALSE(w->EndWrite());
    EXPECT_TRUE(log.Has("a directory holds at most 32000 entries"));
    EXPECT_EQ(DirNames(w.get()), dir);
    EXPECT_EQ(ReadFile(path), before);

    // the file takes a batch again afterwards
    w->BeginWrite();
    w->RemoveLumps(0);
    ASSERT_TRUE(w->EndWrite());
    w.reset(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_TRUE(w);
    EXPECT_EQ(w->NumLumps(), WAD_MAX_ENTRIES - 1);
}
