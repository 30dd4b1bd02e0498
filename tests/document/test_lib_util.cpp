// String, file-name and geometry helpers.
#include "document/lib_file.h"
#include "document/lib_util.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

// Checks the helpers for C strings, rounding, angles, line distances, path names and files.
// Helpers that allocate pass ownership to the caller, who releases strings with StringFree and
// loaded files with FileFree, while others edit the caller's buffer in place. Broken preconditions
// end the program with status 2, whereas ordinary file failures come back as false, null or a
// negative number.
TEST(LibUtil, CaseInsensitiveComparison)
{
    EXPECT_EQ(y_stricmp("Map01", "MAP01"), 0);
    // This holds only after case folding: as raw bytes 'a' is 97 and 'B' is 66.
    EXPECT_LT(y_stricmp("a", "B"), 0);
    EXPECT_LT(y_stricmp("ab", "abc"), 0);
    EXPECT_GT(y_stricmp("\xE9", "a"), 0); // bytes compare unsigned
    EXPECT_EQ(y_strnicmp("DOOR1", "door2", 4), 0);
}

TEST(LibUtil, OwnedStrings)
{
    std::string big(300, 'x');
    char *s = StringPrintf("%s", big.c_str());
    EXPECT_EQ(std::string(s), big);
    StringFree(s);

    // The second argument limits the copy to three characters, and the result is still terminated.
    char *d = StringDup("abcdef", 3);
    EXPECT_STREQ(d, "abc");
    StringFree(d);
    EXPECT_EQ(StringDup(nullptr), nullptr);

    // The quote goes because the second argument lists it; the tab and the \x01 go as control
    // characters.
    char *t = StringTidy("a\"b\tc\x01", "\"");
    EXPECT_STREQ(t, "abc");
    StringFree(t);

    // An array rather than a pointer to a literal, because StringRemoveCRLF shortens the text in
    // place.
    char line[] = "text\r\n";
    StringRemoveCRLF(line);
    EXPECT_STREQ(line, "text");
    char cr[] = "x\r";
    StringRemoveCRLF(cr);
    EXPECT_STREQ(cr, "x");
}

TEST(LibUtil, NumbersAndAngles)
{
    EXPECT_EQ(RoundUpPow2(3), 4);
    EXPECT_EQ(RoundUpPow2(64), 64);
    EXPECT_EQ(RoundUpPow2(65), 128);
    EXPECT_EQ(RoundUpPow2(2), 2);
    // A full turn is 65536 steps and the arguments are dx, dy, so straight up is a quarter turn,
    // 16384. Directions below the x axis come out negative, not wrapped into 0 to 65535.
    EXPECT_EQ(ComputeAngle(0, 1), 16384);
    EXPECT_EQ(ComputeAngle(-1, 0), 32768);
    EXPECT_EQ(ComputeAngle(0, -1), -16383);
    // The point comes first, then the line's two ends. A point to the right of the line's
    // direction has a positive distance: (0, -1) lies right of a line running east.
    EXPECT_DOUBLE_EQ(PerpDist(0, -1, 0, 0, 1, 0), 1.0);
    EXPECT_DOUBLE_EQ(AlongDist(3, 5, 0, 0, 1, 0), 3.0);
    EXPECT_STREQ(IntToTempString(-42), "-42");
}

TEST(LibUtilDeath, MisuseIsAProgrammingError)
{
    // Both ends are (2, 2), and a line without length has no direction to measure against. The
    // expected text is a regular expression, hence the escaped brackets.
    EXPECT_EXIT(PerpDist(1, 1, 2, 2, 2, 2), testing::ExitedWithCode(2), "Assertion \\(len > 0\\) failed");
    EXPECT_EXIT(y_strnicmp("a", "a", 0), testing::ExitedWithCode(2), "Assertion \\(len != 0\\) failed");
    EXPECT_EXIT(ReplaceExtension("", "wad"), testing::ExitedWithCode(2),
                "Assertion \\(filename\\[0\\] != 0\\) failed");
    EXPECT_EXIT(TimeDelay(300000), testing::ExitedWithCode(2), "Assertion \\(millies < 300000\\) failed");
}

TEST(LibFile, Extensions)
{
    // A dot in a directory name is not an extension, a null extension strips the old one, and a
    // trailing dot is reused rather than doubled.
    struct
    {
        const char *path, *ext, *replaced;
    } cases[] = {
        {"dir.d/file", "wad", "dir.d/file.wad"},
        {"file.txt", nullptr, "file"},
        {"file.", "wad", "file.wad"},
        {"a/b.c", "wad", "a/b.wad"},
    };
    for (auto &c : cases)
    {
        char *r = ReplaceExtension(c.path, c.ext);
        EXPECT_STREQ(r, c.replaced) << c.path;
        StringFree(r);
    }
    EXPECT_TRUE(MatchExtension("x.WAD", "wad"));
    // A name that is nothing but a leading dot and letters has no extension for MatchExtension,
    // though HasExtension below says it has one.
    EXPECT_FALSE(MatchExtension(".wad", "wad"));
    EXPECT_TRUE(MatchExtension("noext", nullptr));
    EXPECT_FALSE(HasExtension("foo."));
    EXPECT_TRUE(HasExtension(".wad"));
    EXPECT_FALSE(HasExtension("dir.x/foo"));
    EXPECT_FALSE(HasExtension(""));
}

TEST(LibFile, DirectoryParts)
{
    // The cut falls at the last slash or backslash, which is dropped, but a drive colon stays.
    // With no separator, or just a leading slash, the result is ".".
    struct
    {
        const char *in, *stripped;
    } strip[] = {{"a/b", "a"}, {"C:x", "C:"}, {"ab", "."}, {"/x", "."}, {"a\\b\\c", "a\\b"}};
    for (auto &c : strip)
    {
        char buf[64];
        strcpy(buf, c.in);
        StripFilename(buf);
        EXPECT_STREQ(buf, c.stripped) << c.in;
    }
    // The backslash after a drive is kept, since "C:" alone would mean the current directory of
    // that drive.
    struct
    {
        const char *in, *dir;
    } parts[] = {{"C:\\foo.wad", "C:\\"}, {"maps/e1.wad", "maps"}, {"foo.wad", "."}, {"/foo.wad", "."}};
    for (auto &c : parts)
    {
        char buf[64];
        GetDirectoryPart(buf, sizeof(buf), c.in);
        EXPECT_STREQ(buf, c.dir) << c.in;
    }
    EXPECT_STREQ(FindBaseName("a/b\\c:d.wad"), "d.wad");
    // The directory comes from the second path and the file name from the first; if the second has
    // no directory, the name is returned without a "./" prefix.
    char *p = PlaceInSameDir("x/y/new.wad", "/home/u/old.wad");
    EXPECT_STREQ(p, "/home/u/new.wad");
    StringFree(p);
    p = PlaceInSameDir("new.wad", "old.wad");
    EXPECT_STREQ(p, "new.wad");
    StringFree(p);
    EXPECT_TRUE(FilenameIsBare("doom2"));
    EXPECT_FALSE(FilenameIsBare("doom2.wad"));
}

TEST(LibFile, CopyLoadAndScan)
{
    TempDir tmp;
    std::string content(5000, 'q');
    WriteFile(tmp.file("a.bin"), content);
    EXPECT_TRUE(FileCopy(tmp.file("a.bin").c_str(), tmp.file("b.bin").c_str()));
    EXPECT_EQ(ReadFile(tmp.file("b.bin")), content);
    EXPECT_FALSE(FileCopy(tmp.file("missing").c_str(), tmp.file("c.bin").c_str()));
    EXPECT_FALSE(FileCopy(tmp.file("a.bin").c_str(), (tmp.path() + "/no/such/dir").c_str()));
    // a destination that cannot hold the bytes is a failure, not a success
    if (FileExists("/dev/full"))
    {
        EXPECT_FALSE(FileCopy(tmp.file("a.bin").c_str(), "/dev/full"));
    }

    int len = -1;
    uint8_t *data = FileLoad(tmp.file("a.bin").c_str(), &len);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(len, 5000);
    // One zero byte follows the contents and is not counted in len, so a loaded text can be read
    // as a C string.
    EXPECT_EQ(data[5000], 0);
    FileFree(data);
    EXPECT_EQ(FileLoad(tmp.file("missing").c_str(), &len), nullptr);
    // A failed load resets the length, which still held 5000 from the load before.
    EXPECT_EQ(len, 0);

    ASSERT_TRUE(DirCreate(tmp.file("sub").c_str()));
    EXPECT_FALSE(DirCreate(tmp.file("sub").c_str()));
    WriteFile(tmp.file(".hidden"), "h");
    WriteFile(tmp.file(".9lives"), "h"); // hidden by its attribute alone
    std::set<std::string> seen;
    struct Collect
    {
        // A static member converts to a plain function pointer, which cannot capture, so the set
        // travels through priv.
        static void cb(const char *name, int flags, void *priv)
        {
            ((std::set<std::string> *)priv)->insert(std::string(name) + ":" + std::to_string(flags));
        }
    };
    int n = ScanDirectory(tmp.path().c_str(), Collect::cb, &seen);
    // The five are a.bin, b.bin, sub, .hidden and .9lives: "." and ".." are not reported, and the
    // failed copy left no c.bin. Flag 1 marks a directory and 2 a hidden file.
    EXPECT_EQ(n, 5);
    EXPECT_TRUE(seen.count("sub:1"));
    EXPECT_TRUE(seen.count(".hidden:2"));
    EXPECT_TRUE(seen.count(".9lives:2"));
    EXPECT_TRUE(seen.count("a.bin:0"));
    // A missing directory gives a negative result, so it cannot be mistaken for an empty one.
    EXPECT_EQ(ScanDirectory(tmp.file("nope").c_str(), Collect::cb, &seen), -2);
    EXPECT_TRUE(FileDelete(tmp.file("b.bin").c_str()));
    EXPECT_FALSE(FileExists(tmp.file("b.bin").c_str()));
}
