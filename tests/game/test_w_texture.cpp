// Texture, flat and sprite caches on small WADs built here: composition from patches in both
// layouts, corrupt TEXTURE and PNAMES lumps, flats replaced by later WADs, the TX_ namespace, the
// name lookups, sprite name completion and the player colours.
#include "document/lib_util.h"
#include "document/m_log.h"
#include "document/w_wad.h"
#include "game/im_img.h"
#include "document/m_features.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "game/w_texture.h"
#include "support/pic_builder.h"

#include <gtest/gtest.h>

#include <cstring>

namespace
{
// Turns texture definitions, patch names and flats into lump bytes, puts them into WADs, loads the
// caches from those and compares palette indexes, sizes and log lines. A test adds its lumps first
// and then calls W_ReloadTextures or W_LoadFlats, because the caches reflect the WADs open at that
// call; sprites are looked up on demand instead. The caches, the feature set and the thing type
// table are shared by all tests, so the fixture resets them. Log watchers are made just before the
// call whose messages are checked.
struct patch_ref_t
{
    // The position is in texture pixels and may be negative; pnum counts from 0 into the list
    // given to Pnames.
    int x, y, pnum;
};
// One texture entry. The order of its patches matters, since a later patch is drawn over an
// earlier one.
struct tex_def_t
{
    std::string name;
    int width, height;
    std::vector<patch_ref_t> patches;
};

// Gives exactly 8 bytes: longer names are cut, shorter ones padded with zeros, and a name of 8
// letters has no terminator.
std::string Name8(const std::string &name)
{
    std::string n = name.substr(0, 8);
    n.resize(8, '\0');
    return n;
}

// A TEXTURE1/2 lump in the DOOM layout (or the Strife one).
std::string TextureLump(const std::vector<tex_def_t> &defs, bool strife = false)
{
    std::string entries;
    std::string offsets;
    // Offsets count from the start of the lump, past the count and the offset table: with two
    // textures the first entry lies at 4 + 4 * 2 = 12.
    int base = 4 + 4 * (int)defs.size();
    for (const tex_def_t &d : defs)
    {
        offsets += LE32(base + (int)entries.size());
        // A DOOM entry takes 22 bytes plus 10 for each patch; the Strife layout drops the four
        // bytes after the height and the last four of each patch, leaving 18 plus 6. The damage
        // offsets in the corruption test depend on these sizes.
        entries += Name8(d.name) + LE32(0) + LE16(d.width) + LE16(d.height);
        if (!strife) entries += LE32(0);
        entries += LE16((int)d.patches.size());
        for (const patch_ref_t &p : d.patches)
        {
            entries += LE16(p.x) + LE16(p.y) + LE16(p.pnum);
            if (!strife) entries += LE16(1) + LE16(0);
        }
    }
    return LE32((int)defs.size()) + offsets + entries;
}

// A claimed count of 0 or more is written in place of the true one, while the lump still holds
// just the given names.
std::string Pnames(const std::vector<std::string> &names, int claimed = -1)
{
    std::string s = LE32(claimed < 0 ? (int)names.size() : claimed);
    for (const std::string &n : names)
        s += Name8(n);
    return s;
}

// 4096 bytes are the 64 x 64 pixels of a full flat.
std::string Flat(int value)
{
    return std::string(4096, (char)value);
}

// Empties the caches and the features after each test (no WAD is open by then).
class Caches : public testing::Test
{
  protected:
    void SetUp() override
    {
        // A picture's real 255 would look like a transparent pixel, so it is replaced by this
        // index; the tests expect 7 in such places.
        pal_trans_sub = 7;
        M_ClearFeatures();
    }
    void TearDown() override
    {
        // The WADs have to be closed before the two loads below, which would otherwise fill the
        // caches again from them.
        wads_.reset();
        W_LoadFlats();
        W_ReloadTextures();
        W_FlushSprites();
        M_ClearFeatures();
        M_ResetDefinitions();
    }
    TestWads &wads() { return *wads_; }

    // Held by pointer so that a test or TearDown can close the WADs at a chosen moment.
    std::unique_ptr<TestWads> wads_ = std::make_unique<TestWads>();
};

// A thing type record as the definitions would make it.
void DefineThing(int type, char group, const char *sprite, const char *desc = "A thing")
{
    thing_type_c *info = new thing_type_c;
    info->group = group;
    // The record gets its own copies of the strings, independent of the caller's.
    info->sprite = StringDup(sprite);
    info->desc = StringDup(desc);
    // Frees a record already in this slot, so a type number can be defined again.
    delete thing_type_table[type];
    thing_type_table[type] = info;
}
} // namespace

TEST_F(Caches, TwoPatchTextureWithNegativeYOriginAndAPatchHalfOutside)
{
    // PA is 4 x 8 of coded pixels with a real 255 at (1, 1); PB is 6 x 6 of 200 with a hole.
    auto pa = [](int x, int y) { return (x == 1 && y == 1) ? 255 : 10 * x + y; };
    // The hole is at PB's own corner, which lands on (5, 4) of the texture. PA ends at column 3,
    // so nothing lies beneath and the pixel stays transparent.
    auto pb = [](int x, int y) { return (x == 0 && y == 0) ? -1 : 200; };
    std::vector<tex_def_t> defs = {
        {"DUMMY", 8, 8, {{0, 0, 0}}},
        {"TWO", 8, 8, {{0, -8, 0}, {5, 4, 1}}}, // y -8 counts as 0; PB hangs off the right and bottom
        {"ONE", 4, 8, {{0, 0, 0}}},
    };
    // PNAMES spells the second patch in lower case and the lump is PB; the lookup must still match
    // them.
    wads().Add({{"PNAMES", Pnames({"PA", "pb"})},
                {"TEXTURE1", TextureLump(defs)},
                {"P_START", ""},
                {"PA", BuildPatch(4, 8, pa)},
                {"PB", BuildPatch(6, 6, pb)},
                {"P_END", ""}});
    LogWatch log;
    W_ReloadTextures();
    EXPECT_FALSE(log.Has("not found"));

    EXPECT_EQ(texture_cache.count("DUMMY"), 0u); // the first entry of TEXTURE1 is never a texture
    Image16_c *two = W_GetTexture("TWO");
    ASSERT_NE(two, nullptr);
    ASSERT_EQ(two->width, 8);
    ASSERT_EQ(two->height, 8);
    for (int y = 0; y < 8; y++)
        for (int x = 0; x < 8; x++)
        {
            int want = IMG_TRANSPARENT;
            // PB starts at (5, 4), so 3 of its 6 columns and 4 of its 6 rows fit. Column 4 is
            // covered by neither patch.
            if (x >= 5 && y >= 4 && !(x == 5 && y == 4))
                want = 200;
            else if (x < 4)
                want = (x == 1 && y == 1) ? 7 : 10 * x + y;
            EXPECT_EQ(two->pixels[y * 8 + x], want) << x << "," << y;
        }
    EXPECT_TRUE(W_TextureIsMultiPatch("TWO"));
    EXPECT_FALSE(W_TextureIsMultiPatch("ONE"));
    EXPECT_FALSE(W_TextureIsMultiPatch("NOSUCH"));
    EXPECT_EQ(W_TextureHeight("ONE"), 8);
    // An unknown texture has a height of 128, not 0.
    EXPECT_EQ(W_TextureHeight("NOSUCH"), 128);
}

TEST_F(Caches, StrifeLayoutGivesTheSamePictures)
{
    // The lump goes in as TEXTURE2 because its single entry would be passed over in TEXTURE1. The
    // 2 x 2 patch is drawn twice, at the top-left corner and at (2, 2).
    std::vector<tex_def_t> defs = {{"STRIFE", 4, 4, {{0, 0, 0}, {2, 2, 0}}}};
    wads().Add({{"PNAMES", Pnames({"PA"})},
                {"TEXTURE2", TextureLump(defs, true)},
                {"PA", BuildPatch(2, 2, [](int x, int y) { return 1 + x + 2 * y; })}});
    W_ReloadTextures();
    Image16_c *tex = W_GetTexture("STRIFE");
    ASSERT_NE(tex, nullptr);
    // The patch holds 1, 2 over 3, 4; 255 marks the pixels that no patch covers.
    const int want[16] = {1, 2, 255, 255, 3, 4, 255, 255, 255, 255, 1, 2, 255, 255, 3, 4};
    for (int i = 0; i < 16; i++)
        EXPECT_EQ(tex->pixels[i], want[i]) << i;
    EXPECT_TRUE(W_TextureIsMultiPatch("STRIFE"));
}

TEST_F(Caches, OneEntryLumpCountsOnlyAsTexture2)
{
    // Both WADs carry the same lump bytes, so the lump's name alone decides whether the entry
    // counts.
    std::string lump = TextureLump({{"ALONE", 2, 2, {{0, 0, 0}}}});
    std::string patch = BuildPatch(2, 2, [](int, int) { return 5; });
    TestWads first;
    first.Add({{"PNAMES", Pnames({"PA"})}, {"TEXTURE1", lump}, {"PA", patch}});
    W_ReloadTextures();
    EXPECT_TRUE(texture_cache.empty());

    TestWads second;
    second.Add({{"PNAMES", Pnames({"PA"})}, {"TEXTURE2", lump}, {"PA", patch}});
    W_ReloadTextures();
    EXPECT_NE(W_GetTexture("ALONE"), nullptr);
}

TEST_F(Caches, CorruptTextureLumpsAreLoggedAndSkipped)
{
    std::string patch = BuildPatch(2, 2, [](int, int) { return 5; });
    // The lump is 76 bytes long: the count at 0, offsets at 4 and 8, GOOD at 12 and LAST at 44, 32
    // bytes for each entry.
    std::string good = TextureLump({{"GOOD", 2, 2, {{0, 0, 0}}}, {"LAST", 2, 2, {{0, 0, 0}}}});

    // Each case damages a two-entry TEXTURE2 lump; "LAST" survives whenever only an entry is bad.
    struct Case
    {
        const char *what;
        std::string lump;
        const char *line;
        bool last_survives;
    };
    // Overwrites bytes of the good lump in place, so its length stays the same; the position
    // counts from the start of the lump.
    auto with = [&](size_t at, const std::string &bytes)
    {
        std::string s = good;
        s.replace(at, bytes.size(), bytes);
        return s;
    };
    // Within an entry the width is at 12, the height at 14, the patch count at 20 and the first
    // patch at 22, its number 4 bytes further on. So e0 + 22 + 10 + 20 = 64 is the patch count of
    // LAST. Cutting 20 bytes leaves LAST 12 of the 22 bytes its fixed part needs.
    int e0 = 12; // first entry's offset
    const Case cases[] = {
        {"negative count", with(0, LE32(-1)), "TEXTURE1/2 lump is corrupt, bad count.", false},
        {"huge count", with(0, LE32(1048577)), "TEXTURE1/2 lump is corrupt, bad count.", false},
        {"offsets past the end", with(0, LE32(1000)), "TEXTURE1/2 lump is corrupt, bad count.", false},
        {"three bytes", good.substr(0, 3), "TEXTURE1/2 lump is corrupt, bad count.", false},
        {"offset past the end", with(4, LE32((int)good.size())), "TEXTURE1/2 lump is corrupt, bad offset.",
         true},
        {"offset into the table", with(4, LE32(4)), "TEXTURE1/2 lump is corrupt, bad offset.", true},
        {"zero width", with(e0 + 12, LE16(0)), "Texture 'GOOD' has zero size", true},
        {"negative height", with(e0 + 14, LE16(-2)), "Texture 'GOOD' has a bad size 2x-2", true},
        {"patch records past the end", with(e0 + 22 + 10 + 20, LE16(30000)), "Texture 'LAST' runs past",
         false},
        {"entry cut short", good.substr(0, good.size() - 20), "entry 1 is cut short", false},
        {"bad patch number", with(e0 + 22 + 4, LE16(3)), "Invalid pname in texture 'GOOD'", true},
        {"too many pixels", with(e0 + 12, LE16(30000) + LE16(30000)), "asks for too many pixels", false},
    };
    for (const Case &c : cases)
    {
        TestWads w;
        w.Add({{"PNAMES", Pnames({"PA"})}, {"TEXTURE2", c.lump}, {"PA", patch}});
        LogWatch log;
        // The reload must also drop what the previous case stored, or a LAST from that case would
        // still be found where none is expected.
        W_ReloadTextures();
        EXPECT_TRUE(log.Has(c.line)) << c.what;
        EXPECT_EQ(W_GetTexture("LAST") != nullptr, c.last_survives) << c.what;
    }

    // Every cut of a good lump is read without running past its end.
    for (size_t cut = 0; cut < good.size(); cut++)
    {
        std::string part = good.substr(0, cut);
        // Buffers of exactly the cut size let a memory checker notice a read past the end. At cut
        // 0 the length is 0 and the pointer may be null. Nothing is asserted about the result.
        std::vector<uint8_t> bytes(part.begin(), part.end());
        std::string pn = Pnames({"PA"});
        std::vector<uint8_t> names(pn.begin(), pn.end());
        W_LoadTexturesData(bytes.data(), (int)bytes.size(), names.data(), (int)names.size(), false);
    }
}

TEST_F(Caches, PnamesCountIsBoundedByItsLumpAndMissingPatchesAreLogged)
{
    // PNAMES claims 5 names but holds 2: number 2 is refused, never read past the lump.
    std::vector<tex_def_t> defs = {{"TEX", 4, 2, {{0, 0, 0}, {2, 0, 2}, {2, 0, 1}}}};
    // Patch number 1 is a usable name without a lump, while number 2 lies beyond the 2 names
    // present although below the claimed 5. The two faults give different messages.
    wads().Add({{"PNAMES", Pnames({"PA", "GONE"}, 5)},
                {"TEXTURE2", TextureLump(defs)},
                {"PA", BuildPatch(2, 2, [](int, int) { return 9; })}});
    LogWatch log;
    W_ReloadTextures();
    EXPECT_TRUE(log.Has("PNAMES lump is corrupt: 5 names claimed, 2 usable."));
    EXPECT_TRUE(log.Has("Invalid pname in texture 'TEX'"));
    EXPECT_TRUE(log.Has("texture 'TEX': patch 'GONE' not found."));
    Image16_c *tex = W_GetTexture("TEX");
    ASSERT_NE(tex, nullptr); // keeps the patch it found
    // PA covers columns 0 and 1; the other two patches would have started at column 2, which
    // therefore stays transparent.
    EXPECT_EQ(tex->pixels[0], 9);
    EXPECT_EQ(tex->pixels[2], IMG_TRANSPARENT);
}

TEST_F(Caches, TexturesWithoutPnamesInTheirWadAreIgnoredAndLaterWadsReplace)
{
    std::string patch = BuildPatch(1, 1, [](int, int) { return 3; });
    wads().Add({{"PNAMES", Pnames({"PA"})},
                {"TEXTURE2", TextureLump({{"SHARED", 1, 1, {{0, 0, 0}}}})},
                {"PA", patch}});
    // This WAD has no PNAMES of its own, and the one in the WAD before it is not borrowed.
    wads().Add({{"TEXTURE2", TextureLump({{"ORPHAN", 1, 1, {{0, 0, 0}}}})}});
    wads().Add({{"PNAMES", Pnames({"PA"})}, {"TEXTURE2", TextureLump({{"SHARED", 2, 3, {{0, 0, 0}}}})}});
    W_ReloadTextures();
    EXPECT_EQ(W_GetTexture("ORPHAN"), nullptr);
    ASSERT_NE(W_GetTexture("SHARED"), nullptr);
    // SHARED is 1 x 1 in the first WAD and 2 x 3 in the third, so a height of 3 shows that the
    // later definition won.
    EXPECT_EQ(W_GetTexture("SHARED")->height, 3);
}

// A texture's patch is the one of its name in the last WAD's patch namespace; a lump of that name
// outside every patch namespace serves only when no namespace has one.
TEST_F(Caches, PatchesOfTheLastNamespaceWin)
{
    // A patch of one solid colour, so that a single pixel tells which lump was used.
    auto colour = [](int c) { return BuildPatch(4, 4, [c](int, int) { return c; }); };
    // DUMMY takes the first place in TEXTURE1, which is never loaded, so that T is.
    std::string tex = TextureLump({{"DUMMY", 1, 1, {{0, 0, 0}}}, {"T", 1, 1, {{0, 0, 0}}}});
    // In order: two namespaces, where the later WAD wins; a later lump outside any namespace,
    // which loses to the one inside; PP_ markers holding the name twice, where the first of the
    // two is used; and no namespace at all, where the plain lump serves.
    struct
    {
        std::vector<test_lump_t> first, second;
        int want;
    } cases[] = {
        {{{"P_START", ""}, {"PA", colour(3)}, {"P_END", ""}},
         {{"P_START", ""}, {"PA", colour(5)}, {"P_END", ""}},
         5},
        {{{"P_START", ""}, {"PA", colour(3)}, {"P_END", ""}}, {{"PA", colour(5)}}, 3},
        {{{"PA", colour(3)}}, {{"PP_START", ""}, {"PA", colour(4)}, {"PA", colour(5)}, {"PP_END", ""}}, 4},
        {{{"PA", colour(3)}}, {{"PB", colour(5)}}, 3},
    };
    for (auto &c : cases)
    {
        // A plain assignment would construct the new set while the old one was still alive;
        // resetting first closes the old WADs before that.
        wads_.reset();
        wads_ = std::make_unique<TestWads>();
        std::vector<test_lump_t> first = {{"PNAMES", Pnames({"pa"})}, {"TEXTURE1", tex}};
        first.insert(first.end(), c.first.begin(), c.first.end());
        wads().Add(first);
        wads().Add(c.second);
        W_ReloadTextures();
        Image16_c *img = W_GetTexture("T");
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->pixels[0], c.want);
    }
}

// Hundreds of textures (composed on several threads) come out as composed one by one: patches in
// their order, a later entry of a name replacing an earlier one, and the messages of a missing or
// damaged patch in lump order, with the part of a damaged patch before its bad column drawn.
TEST_F(Caches, ManyTexturesComposeAsOneByOne)
{
    // In a patch 2 columns wide the offsets sit at bytes 8 and 12. The new value, 0x00100000,
    // points far past the lump, so column 0 can be drawn and column 1 cannot.
    std::string bad = BuildPatch(2, 8, [](int, int) { return 30; });
    bad.replace(12, 4, LE32(1 << 20)); // the second column's offset
    std::vector<tex_def_t> defs = {{"DUMMY", 8, 8, {{0, 0, 0}}}};
    for (int i = 0; i < 200; i++)
    {
        char name[9];
        snprintf(name, sizeof(name), "T%03d", i);
        // PA covers columns 0 to 3 and PB, at x = 2, columns 2 to 7. They overlap in columns 2 and
        // 3, where the order decides the colour.
        std::vector<patch_ref_t> patches = {{0, 0, 0}, {2, 0, 1}};
        if (i % 2) patches = {{2, 0, 1}, {0, 0, 0}};
        if (i == 50 || i == 150) patches = {{0, 0, 0}, {2, 0, 2}};
        if (i == 100) patches = {{0, 0, 0}, {2, 0, 3}};
        defs.push_back({name, 8, 8, patches});
    }
    // These three repeat earlier names, so the pictures under T007, T150 and T008 must come from
    // here, whichever thread finishes first.
    defs.push_back({"T007", 8, 8, {{0, 0, 0}}});
    defs.push_back({"T150", 8, 8, {{0, 0, 1}}});
    defs.push_back({"T008", 8, 8, {{0, 0, 0}, {2, 0, 2}}});
    wads().Add({{"PNAMES", Pnames({"PA", "PB", "GONE", "BAD"})},
                {"TEXTURE1", TextureLump(defs)},
                {"PA", BuildPatch(4, 8, [](int, int) { return 10; })},
                {"PB", BuildPatch(6, 8, [](int, int) { return 20; })},
                {"BAD", bad}});
    // The messages are read back from this position because their order and number are checked,
    // not just their presence.
    int log_start = LogKeptCount();
    W_ReloadTextures();

    for (int i = 0; i < 200; i++)
    {
        char name[9];
        snprintf(name, sizeof(name), "T%03d", i);
        Image16_c *img = W_GetTexture(name);
        ASSERT_NE(img, nullptr) << name;
        for (int x = 0; x < 8; x++)
        {
            int want = x < 2 ? 10 : 20;                      // PB over PA
            if (i % 2) want = x < 4 ? 10 : 20;               // PA over PB
            if (i == 7) want = x < 4 ? 10 : IMG_TRANSPARENT; // the later entry, PA alone
            if (i == 50 || i == 8) want = x < 4 ? 10 : IMG_TRANSPARENT;
            if (i == 150) want = x < 6 ? 20 : IMG_TRANSPARENT; // the later entry, PB alone
            // Of BAD just the first column arrives, at x = 2; column 3 keeps the 10 of PA.
            if (i == 100) want = x == 2 ? 30 : x < 4 ? 10 : IMG_TRANSPARENT;
            // Each column has one colour over all 8 rows, so one row is enough to check.
            EXPECT_EQ(img->pixels[5 * 8 + x], want) << name << " x " << x;
        }
    }

    std::vector<std::string> complaints;
    // Lines that do not mention a patch, such as loading notes, are left out of the count.
    for (int i = log_start; i < LogKeptCount(); i++)
        if (strstr(LogKeptLine(i), "patch")) complaints.push_back(LogKeptLine(i));
    // T050, T150 and the second T008 give one line each and the damaged patch of T100 gives two.
    // T150 complains although a later entry replaces it, and T008 comes last because its faulty
    // entry stands at the end of the lump.
    ASSERT_EQ(complaints.size(), 5u);
    EXPECT_NE(complaints[0].find("texture 'T050': patch 'GONE' not found."), std::string::npos);
    EXPECT_NE(complaints[1].find("bad image offset 0x00100000 in patch [BAD]"), std::string::npos);
    EXPECT_NE(complaints[2].find("texture 'T100': patch 'BAD' not found."), std::string::npos);
    EXPECT_NE(complaints[3].find("texture 'T150': patch 'GONE' not found."), std::string::npos);
    EXPECT_NE(complaints[4].find("texture 'T008': patch 'GONE' not found."), std::string::npos);
}

TEST_F(Caches, FlatsOfLaterWadsReplaceAndShortOnesAreSkipped)
{
    wads().Add(
        {{"F_START", ""}, {"FLOOR1", Flat(1)}, {"FLOOR2", Flat(255)}, {"SHORT", Flat(4)}, {"F_END", ""}},
        "IWAD");
    // This SHORT has 4095 bytes, one too few for a flat, while the one in the first WAD is whole.
    wads().Add({{"FF_START", ""}, {"FLOOR1", Flat(2)}, {"SHORT", std::string(4095, 6)}, {"FF_END", ""}});
    LogWatch log;
    W_LoadFlats();
    EXPECT_TRUE(log.Has("Loading Flats from WAD #1"));
    EXPECT_TRUE(log.Has("Loading Flats from WAD #2"));
    EXPECT_TRUE(log.Has("WARNING: error reading flat 'SHORT' from WAD, skipped."));
    // Three names, not five: a later flat takes the place of the earlier one of the same name.
    ASSERT_EQ(flat_cache.size(), 3u);
    EXPECT_EQ(W_GetFlat("FLOOR1")->pixels[4095], 2);
    EXPECT_EQ(W_GetFlat("FLOOR2")->pixels[0], 7); // 255 is the substitute index
    EXPECT_EQ(W_GetFlat("SHORT")->pixels[0], 4);  // the earlier WAD's stays
    EXPECT_EQ(W_GetFlat("FLOOR1")->width, 64);
}

TEST_F(Caches, NameLookups)
{
    // Both pictures go straight into the caches under upper-case names, without a WAD, so the
    // cases test nothing but the lookup.
    W_StoreTexture("WALL", new Image16_c(4, 16), false);
    flat_cache["FLAT"] = new Image16_c(64, 64);

    // The upper flag reaches only the two Get calls; the Has calls take the name as it is, so
    // "wall" with the flag yields a picture yet does not count as present. "-" and "#1234" count
    // as textures although no picture stands behind them, and the empty name counts as neither.
    struct Case
    {
        const char *name;
        bool mix, upper;
        bool tex, flat, has_tex, has_flat;
    } cases[] = {
        {"WALL", false, false, true, false, true, false},
        {"wall", false, false, false, false, false, false},
        {"wall", false, true, true, false, false, false},
        {"FLAT", false, false, false, true, false, true},
        {"flat", false, true, false, true, false, false},
        {"FLAT", true, false, true, true, true, true}, // textures and flats stand for each other
        {"WALL", true, false, true, true, true, true},
        {"-", false, true, false, false, true, false},
        {"", false, true, false, false, false, false},
        {"#1234", false, false, false, false, true, false},
    };
    for (const Case &c : cases)
    {
        feature_set.mix_textures_flats = c.mix;
        EXPECT_EQ(W_GetTexture(c.name, c.upper) != nullptr, c.tex) << c.name << " mix " << c.mix;
        EXPECT_EQ(W_GetFlat(c.name, c.upper) != nullptr, c.flat) << c.name << " mix " << c.mix;
        EXPECT_EQ(W_HasTexture(c.name), c.has_tex) << c.name << " mix " << c.mix;
        EXPECT_EQ(W_HasFlat(c.name), c.has_flat) << c.name << " mix " << c.mix;
    }
    W_StoreTexture("WALL", new Image16_c(4, 32), true); // replaces (and deletes) the first
    EXPECT_EQ(W_TextureHeight("WALL"), 32);
    EXPECT_TRUE(W_TextureIsMultiPatch("WALL"));
}

TEST_F(Caches, TxNamespacePicturesWithTheFeature)
{
    wads().Add({{"TX_START", ""},
                {"TXPATCH", BuildPatch(2, 2, [](int, int) { return 4; })},
                {"TXPNG", BuildPNG(1, 1, {255, 0, 0, 255})},
                {"TXGIF", "GIF89a" + std::string(20, 0)},
                {"TXJUNK", std::string(30, 0)},
                {"TX_END", ""}});
    // Without the feature the lumps between the TX_ markers are ignored, even the sound ones.
    W_ReloadTextures();
    EXPECT_TRUE(texture_cache.empty());

    feature_set.tx_start = 1;
    LogWatch log;
    W_ReloadTextures();
    ASSERT_NE(W_GetTexture("TXPATCH"), nullptr);
    EXPECT_EQ(W_GetTexture("TXPATCH")->pixels[3], 4);
    ASSERT_NE(W_GetTexture("TXPNG"), nullptr);
    // A PNG pixel is stored as a colour, the 0x8000 flag plus 5 bits per channel, so full red is
    // 0x7C00 below the flag. The patch above keeps its palette index 4.
    EXPECT_EQ(W_GetTexture("TXPNG")->pixels[0], 0x8000 | 0x7C00);
    EXPECT_FALSE(W_TextureIsMultiPatch("TXPATCH"));
    EXPECT_TRUE(log.Has("Unsupported texture format in 'TXGIF' lump"));
    EXPECT_TRUE(log.Has("Unknown texture format in 'TXJUNK' lump"));
    // The two refused lumps leave no entry behind, not even an empty one.
    EXPECT_EQ(texture_cache.size(), 2u);
}

TEST_F(Caches, SpriteNamesAreCompletedWithoutOverrunningShortNames)
{
    std::string pic = BuildPatch(1, 1, [](int, int) { return 1; });
    // The section opens with S_START and closes with SS_END, so the two marker spellings may be
    // mixed. OUTSA0 comes after the end and lies outside it.
    wads().Add({{"S_START", ""},
                {"TROOA1", pic},
                {"PLAYN1D1", pic},
                {"BOSSA0", pic},
                {"SS_END", ""},
                {"OUTSA0", pic}});

    // A null in found means that no lump may be returned. The names of 0, 2 and 17 letters check
    // the lookup at lengths other than the usual four.
    struct Case
    {
        const char *sprite;
        bool lax;
        const char *found;
    } cases[] = {
        {"TROO", false, "TROOA1"},    // TROOA0, then TROOA1
        {"PLAYN", false, "PLAYN1D1"}, // PLAYN0, PLAYN1, PLAYN1D1
        {"BOSS", false, "BOSSA0"},    {"BOSSA0", false, "BOSSA0"}, {"OUTS", false, nullptr},
        {"OUTS", true, "OUTSA0"}, // outside the sprite markers, allowed by the feature
        {"AB", true, nullptr},        {"", true, nullptr},         {"TOOLONGSPRITENAME", true, nullptr},
    };
    for (const Case &c : cases)
    {
        feature_set.lax_sprites = c.lax;
        LogWatch log;
        Lump_c *lump = W_FindSpriteByName(c.sprite);
        if (!c.found)
            EXPECT_EQ(lump, nullptr) << c.sprite;
        else
        {
            ASSERT_NE(lump, nullptr) << c.sprite;
            EXPECT_STREQ(lump->Name(), c.found);
        }
        // The warning is due in a single case, OUTS with the feature on; the other cases with the
        // feature find nothing and must stay silent.
        EXPECT_EQ(log.Has("WARNING: using sprite 'OUTS' outside of S_START..S_END"),
                  c.lax && c.found != nullptr);
    }
}

TEST_F(Caches, SpritesByThingTypeWithPlayerColoursAndBuiltins)
{
    // A player picture using the whole green ramp 112..127 and one colour outside it.
    std::string play = BuildPatch(17, 1, [](int x, int) { return x < 16 ? 112 + x : 50; });
    wads().Add({{"S_START", ""}, {"PLAYA1", play}, {"S_END", ""}});
    const int players[] = {1, 2, 3, 4, 4001, 4004};
    for (int t : players)
        DefineThing(t, 'p', "PLAY");
    // The WAD has no lumps for NULL, _LYT, _msp and DOGS, yet they must give pictures, which the
    // program then has to supply itself. The lower-case _msp is accepted too.
    DefineThing(5001, 'x', "NULL");
    DefineThing(1500, 'x', "_LYT");
    DefineThing(9990, 'x', "_msp");
    DefineThing(888, 'm', "DOGS");
    DefineThing(2001, 'w', "MISS");
    DefineThing(3001, 'm', "PLAY"); // same picture, not a player: no recolouring

    // Pixels 0 and 15 are the ends of the green ramp. Type 2 moves it down by 16, from 112..127 to
    // 96..111; types 4001 and 4004 squeeze its 16 shades into the 12 indexes 196..207. Pixel 16
    // holds 50, outside the ramp, and must not change.
    struct Case
    {
        int type;
        int first, last, other; // pixels 0, 15 and 16
    } cases[] = {
        {1, 112, 127, 50},    {2, 96, 111, 50},     {3, 64, 79, 50},      {4, 32, 47, 50},
        {4001, 196, 207, 50}, {4004, 196, 207, 50}, {3001, 112, 127, 50},
    };
    for (const Case &c : cases)
    {
        Image16_c *img = W_GetSprite(c.type);
        ASSERT_NE(img, nullptr) << c.type;
        EXPECT_EQ(img->pixels[0], c.first) << c.type;
        EXPECT_EQ(img->pixels[15], c.last) << c.type;
        EXPECT_EQ(img->pixels[16], c.other) << c.type;
        EXPECT_EQ(W_GetSprite(c.type), img) << c.type; // cached
    }

    // The sizes of the supplied pictures, which differ by name.
    struct Builtin
    {
        int type, width, height;
    } builtins[] = {{5001, 32, 32}, {9990, 32, 32}, {1500, 11, 11}, {888, 44, 26}};
    for (const Builtin &b : builtins)
    {
        Image16_c *img = W_GetSprite(b.type);
        ASSERT_NE(img, nullptr) << b.type;
        EXPECT_EQ(img->width, b.width) << b.type;
        EXPECT_EQ(img->height, b.height) << b.type;
    }

    LogWatch log;
    EXPECT_EQ(W_GetSprite(2001), nullptr);
    EXPECT_TRUE(log.Has("Sprite not found: 'MISS'"));

    // An unknown type is cached as null and not looked up again until the sprites are flushed.
    EXPECT_EQ(W_GetSprite(7777), nullptr);
    // Defining the type now does not help at first, because the null from the lookup above is
    // still cached.
    DefineThing(7777, 'm', "PLAY");
    EXPECT_EQ(W_GetSprite(7777), nullptr);
    // Definitions that change after a lookup need this flush before they show.
    W_FlushSprites();
    EXPECT_NE(W_GetSprite(7777), nullptr);
}

TEST_F(Caches, DroppingGLTexturesForgetsEveryCachedName)
{
    W_StoreTexture("WALL", new Image16_c(2, 2), false);
    flat_cache["FLAT"] = new Image16_c(64, 64);
    DefineThing(5001, 'x', "NULL");
    // GONE has no picture, so its lookup leaves a null in the sprite cache that the drop has to
    // step over.
    DefineThing(7777, 'm', "GONE");
    Image16_c *sprite = W_GetSprite(5001);
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(W_GetSprite(7777), nullptr); // a cached null is passed over
    // The numbers are made up and no such textures were created; the test just needs values other
    // than 0 that can be seen to change.
    W_GetTexture("WALL")->gl_tex = 11;
    W_GetFlat("FLAT")->gl_tex = 12;
    sprite->gl_tex = 13;
    // This picture is in none of the caches filled above, so the drop must reach it separately.
    IM_BuiltinUnknownTex()->gl_tex = 14;
    W_DropGLTextures();
    EXPECT_EQ(W_GetTexture("WALL")->gl_tex, 0u);
    EXPECT_EQ(W_GetFlat("FLAT")->gl_tex, 0u);
    // The pointer taken before the drop is still used here: the pictures themselves stay, and just
    // their texture names return to 0.
    EXPECT_EQ(sprite->gl_tex, 0u);
    EXPECT_EQ(IM_BuiltinUnknownTex()->gl_tex, 0u);
}
