// The palette, the light tables, the gamma curves and the colour helpers.
#include "document/m_config.h"
#include "document/m_log.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "game/m_palette.h"
#include "support/option_state.h"
#include "support/test_support.h"
#include "support/wad_builder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

namespace
{

// Checks how palette, colormap and gamma data become global lookup tables, and how small helpers
// turn light levels, colours and names into values. The tests that load made-up data start from a
// grey palette, where entry i is (i, i, i), and change a few entries so that the right answer is
// known beforehand. Tables and gamma settings are globals shared between tests, so a test has to
// set the ones it depends on. A palette must be loaded before a colormap, because the colormap
// load uses the palette's entry 0 and its transparent substitute.
uint32_t Grey(uint32_t e)
{
    return (e << 24) | (e << 16) | (e << 8);
}

std::vector<uint8_t> GreyPalette()
{
    std::vector<uint8_t> pal(768);
    for (int i = 0; i < 256; i++)
        pal[i * 3] = pal[i * 3 + 1] = pal[i * 3 + 2] = (uint8_t)i;
    return pal;
}

// Entry i takes bytes i * 3 to i * 3 + 2, so i must be 0 to 255 for a 768-byte palette. Nothing is
// range checked, and a component outside 0 to 255 keeps only its low byte.
void SetEntry(std::vector<uint8_t> &pal, int i, int r, int g, int b)
{
    pal[i * 3] = (uint8_t)r;
    pal[i * 3 + 1] = (uint8_t)g;
    pal[i * 3 + 2] = (uint8_t)b;
}

std::string Bytes(const std::vector<uint8_t> &v)
{
    // Building from the iterator range keeps zero bytes, which palettes contain; a C string would
    // end at the first one.
    return std::string(v.begin(), v.end());
}

} // namespace

TEST(Palette, LightToGrey)
{
    OptionState keep;
    default_gamma = 0;
    EXPECT_EQ(PAL_LightToGrey(0), 0u);
    EXPECT_EQ(PAL_LightToGrey(255), Grey(255));
    EXPECT_EQ(PAL_LightToGrey(144), Grey(150)); // (23715 - 255 * (2 + 15 + 21)) / 93
    EXPECT_EQ(PAL_LightToGrey(-500), 0u);
    EXPECT_EQ(PAL_LightToGrey(4000), Grey(255));
    // The grey may stay level but must not drop as the light rises; integer division lets
    // neighbouring light levels share a grey.
    uint32_t last = 0;
    for (int light = 0; light <= 255; light++)
    {
        uint32_t g = PAL_LightToGrey(light);
        EXPECT_GE(g, last) << light;
        last = g;
    }

    default_gamma = 3;
    // The gamma curve is applied after the light formula: light 144 first gives 150, and 150 is
    // then the index into the curve.
    EXPECT_EQ(PAL_LightToGrey(144), Grey(pal_gamma_table[3][150]));
    EXPECT_EQ(PAL_LightToGrey(0), Grey(pal_gamma_table[3][0]));
    // a setting out of range is clamped, never read outside the table
    default_gamma = 99;
    EXPECT_EQ(PAL_LightToGrey(144), Grey(pal_gamma_table[4][150]));
}

TEST(Palette, DimColor)
{
    // Each component becomes two thirds of itself, rounded down: 3 gives 2, and in the last case
    // 0x80 = 128 gives 85 = 0x55 and 0x41 = 65 gives 43 = 0x2b.
    EXPECT_EQ(PAL_DimColor(Grey(3)), Grey(2));
    // 1 * 2 / 3 is 0 in all three components, and a black result is returned as 56, the toolkit's
    // index for black, instead of 0. The next line feeds 56 back in: its three colour bytes are 0,
    // so it stays black.
    EXPECT_EQ(PAL_DimColor(Grey(1)), 56u);
    EXPECT_EQ(PAL_DimColor(56), 56u);
    EXPECT_EQ(PAL_DimColor(0xff804100), 0xaa552b00u);
}

TEST(Palette, HashNameInRange)
{
    // Both ends belong to the range, so {100, 110} has 11 values and a remainder of 1 gives 101.
    // The number xored into h below is h >> 5, for example 6284 >> 5 = 196.
    const int r100[2] = {100, 110}, r_rev[2] = {8, 3}, r_fwd[2] = {3, 8}, r5[2] = {5, 5};
    const int r256[2] = {0, 255}, r10[2] = {0, 9};
    // h = 41*'S' + 13*'A' + 17*'T' + 7*'A' + 3*'3' = 6284; 6284 ^ 196 = 6216; 6216 % 11 = 1
    EXPECT_EQ(PAL_HashNameInRange("STARTAN3", r100), 101);
    // characters past the end count as 0: 41*'A' = 2665; 2665 ^ 83 = 2618; 2618 % 256 = 58
    EXPECT_EQ(PAL_HashNameInRange("A", r256), 58);
    // characters are signed: -41 ^ -2 = 41
    EXPECT_EQ(PAL_HashNameInRange("\xff", r10), 1);
    for (const char *name : {"", "FLOOR4_8", "SKY1", "X", "NUKAGE3", "a-very-long-name"})
    {
        // The ends may come in either order: {8, 3} has to give the same value as {3, 8}. A range
        // of one value leaves only remainder 0, hence the 5 below.
        int v = PAL_HashNameInRange(name, r_rev);
        EXPECT_EQ(v, PAL_HashNameInRange(name, r_fwd)) << name;
        EXPECT_TRUE(v >= 3 && v <= 8) << name;
        EXPECT_EQ(PAL_HashNameInRange(name, r5), 5) << name;
    }
}

TEST(Palette, GammaTableIsTheEngineCurve)
{
    const int starts[5][8] = {{1, 2, 3, 4, 5, 6, 7, 8},
                              {2, 4, 5, 7, 8, 10, 11, 12},
                              {4, 7, 9, 11, 13, 15, 17, 19},
                              {8, 12, 16, 19, 22, 24, 27, 29},
                              {16, 23, 28, 32, 36, 39, 42, 45}};
    for (int level = 0; level < 5; level++)
    {
        SCOPED_TRACE(level);
        for (int v = 0; v < 8; v++)
            EXPECT_EQ(pal_gamma_table[level][v], starts[level][v]);
        // White stays white at every level, so the curves lift the dark values without running
        // past 255.
        EXPECT_EQ(pal_gamma_table[level][255], 255);
        for (int v = 1; v < 256; v++)
            EXPECT_LE(pal_gamma_table[level][v - 1], pal_gamma_table[level][v]);
    }
    // each level lifts every value at least as much as the one below it
    for (int level = 1; level < 5; level++)
        for (int v = 0; v < 256; v++)
            EXPECT_GE(pal_gamma_table[level][v], pal_gamma_table[level - 1][v]);
}

TEST(Palette, LoadPaletteChoosesTheTransparentSubstituteAndBuildsTheCurves)
{
    OptionState keep;
    default_gamma = 0;
    panel_gamma = 4;

    std::vector<uint8_t> pal = GreyPalette();
    // Entry 255 is the transparent index. Its colour is set to cyan, which no grey entry comes
    // close to, and entry 7 gets the same colour, so the substitute must be 7.
    SetEntry(pal, 255, 0, 255, 255);
    SetEntry(pal, 7, 0, 255, 255);
    SetEntry(pal, 40, 100, 0, 200);
    ASSERT_TRUE(PAL_LoadPalette(pal.data(), (int)pal.size()));
    EXPECT_EQ(pal_trans_sub, 7);
    EXPECT_EQ(pal_raw[40][2], 200);

    // two entries equally near: the lower index
    SetEntry(pal, 7, 7, 7, 7);
    // Both entries are one step from (0, 255, 255), in blue and in green, so only the index can
    // decide between them. Entry 255 matches exactly but is left out of the search, or the nearest
    // index would be 255.
    SetEntry(pal, 30, 0, 255, 254);
    SetEntry(pal, 20, 0, 254, 255);
    ASSERT_TRUE(PAL_LoadPalette(pal.data(), (int)pal.size()));
    EXPECT_EQ(pal_trans_sub, 20);
    EXPECT_EQ(PAL_NearestIndex(0, 255, 255), 20);

    // every entry goes through its curve; no curve gives 0, so black is never the toolkit's 56 here
    EXPECT_EQ(pal_view[0], Grey(1));
    // pal_view follows default_gamma and pal_panel follows panel_gamma: raw 0 becomes 1 on curve 0
    // and 16 on curve 4.
    EXPECT_EQ(pal_panel[0], Grey(16));
    EXPECT_EQ(pal_view[40], (uint32_t)pal_gamma_table[0][100] << 24 | (uint32_t)pal_gamma_table[0][0] << 16 |
                                (uint32_t)pal_gamma_table[0][200] << 8);
    EXPECT_EQ(pal_panel[40], (uint32_t)pal_gamma_table[4][100] << 24 | (uint32_t)pal_gamma_table[4][0] << 16 |
                                 (uint32_t)pal_gamma_table[4][200] << 8);
    // The ramps widen a 5-bit component to 8 bits before the curve is applied: 1 gives 255 / 31 =
    // 8, 16 gives 131 and 31 gives 255.
    for (int v = 0; v < 32; v++)
    {
        EXPECT_EQ(ramp5_view[v], pal_gamma_table[0][v * 255 / 31]);
        EXPECT_EQ(ramp5_panel[v], pal_gamma_table[4][v * 255 / 31]);
    }
    EXPECT_EQ(ramp5_view[31], 255);

    // a changed gamma setting takes effect on rebuild; out-of-range settings are clamped
    default_gamma = -3;
    panel_gamma = 12;
    PAL_RebuildGammaTables();
    EXPECT_EQ(ramp5_view[1], pal_gamma_table[0][8]);
    EXPECT_EQ(ramp5_panel[1], pal_gamma_table[4][8]);
}

TEST(Palette, ShortLumpsLeaveTheOldTablesWhole)
{
    OptionState keep;
    opt_quiet = true;
    std::vector<uint8_t> pal = GreyPalette();
    ASSERT_TRUE(PAL_LoadPalette(pal.data(), 768));
    std::vector<uint8_t> cmap(8192, 9);
    ASSERT_TRUE(PAL_LoadColormap(cmap.data(), 8192));

    // The copies below use the sizes of the global tables, so these arrays must keep the same
    // dimensions as the globals.
    uint8_t raw_before[256][3], cmap_before[32][256];
    uint32_t view_before[256];
    memcpy(raw_before, pal_raw, sizeof(pal_raw));
    memcpy(cmap_before, pal_colormap, sizeof(pal_colormap));
    memcpy(view_before, pal_view, sizeof(pal_view));

    // 77 differs from the data loaded above, so even a partly overwritten table shows up in the
    // comparisons. 767 and 8191 are each one byte short of the required size.
    std::vector<uint8_t> other(8192, 77);
    int mark = LogKeptCount();
    EXPECT_FALSE(PAL_LoadPalette(other.data(), 767));
    EXPECT_FALSE(PAL_LoadPalette(nullptr, 0));
    EXPECT_FALSE(PAL_LoadColormap(other.data(), 8191));
    EXPECT_EQ(LogLinesSince(mark), "PLAYPAL: read error\nPLAYPAL: read error\nCOLORMAP: read error\n");
    EXPECT_EQ(memcmp(raw_before, pal_raw, sizeof(pal_raw)), 0);
    EXPECT_EQ(memcmp(cmap_before, pal_colormap, sizeof(pal_colormap)), 0);
    EXPECT_EQ(memcmp(view_before, pal_view, sizeof(pal_view)), 0);
}

TEST(Palette, ColormapReplacesTransparentIndexAndKeepsBlackBlack)
{
    std::vector<uint8_t> pal = GreyPalette(); // entry 0 is black, 255 white
    ASSERT_TRUE(PAL_LoadPalette(pal.data(), 768));
    // Entry 255 is white, and the nearest other grey is 254, which the checks below expect
    // wherever the lump holds 255.
    ASSERT_EQ(pal_trans_sub, 254);

    std::vector<uint8_t> cmap(8192 + 256, 255); // a longer lump: the first 32 levels count
    // Every third byte gets its level plus 1 and the others stay 255. Byte 0 therefore holds 1,
    // yet the loaded table must hold 0 there, because palette entry 0 is black.
    for (int i = 0; i < 8192; i++)
        if (i % 3 == 0) cmap[i] = (uint8_t)(i / 256 + 1);
    ASSERT_TRUE(PAL_LoadColormap(cmap.data(), (int)cmap.size()));
    for (int level = 0; level < 32; level++)
    {
        EXPECT_EQ(pal_colormap[level][0], 0) << level;
        for (int i = 1; i < 256; i++)
            ASSERT_EQ(pal_colormap[level][i], (level * 256 + i) % 3 == 0 ? level + 1 : 254)
                << level << " " << i;
    }

    // with a palette whose entry 0 is not black, entry 0 of each level stays as read
    SetEntry(pal, 0, 1, 0, 0);
    ASSERT_TRUE(PAL_LoadPalette(pal.data(), 768));
    // The colormap is loaded again because its entry 0 depends on the palette in force at that
    // moment. Byte 0 now keeps its 1, while byte 256 holds 255 (256 % 3 is 1) and becomes the
    // substitute.
    ASSERT_TRUE(PAL_LoadColormap(cmap.data(), 8192));
    EXPECT_EQ(pal_colormap[0][0], 1);
    EXPECT_EQ(pal_colormap[1][0], pal_trans_sub);
}

// Freedoom's palette repeats a few colours (black, white and three more), so it holds 249 distinct
// colours in 256 entries; no gamma curve may merge two entries that differ.
TEST(Palette, FreedoomViewColoursAreDistinctWhereThePaletteIs)
{
    std::string path = FreedoomPath("freedoom2.wad");
    if (path.empty()) GTEST_SKIP() << "freedoom2.wad is not installed";
    OptionState keep;
    Wad_file *wad = Wad_file::Open(path.c_str(), 'r');
    ASSERT_TRUE(wad);
    MasterDir_Add(wad);
    PAL_ReadPlaypalLump();
    PAL_ReadColormapLump();
    // The tables are filled by now, so the checks below no longer need the WAD open.
    MasterDir_CloseAll();

    std::set<std::vector<uint8_t>> raw;
    for (int i = 0; i < 256; i++)
        raw.insert({pal_raw[i][0], pal_raw[i][1], pal_raw[i][2]});
    EXPECT_EQ(raw.size(), 249u);

    for (int gamma = 0; gamma < 5; gamma++)
    {
        default_gamma = panel_gamma = gamma;
        PAL_RebuildGammaTables();
        // Packed colours are counted against raw colours: if a curve mapped two different entries
        // to one colour, the set would be smaller than 249.
        EXPECT_EQ(std::set<uint32_t>(pal_view, pal_view + 256).size(), raw.size()) << "gamma " << gamma;
        EXPECT_EQ(std::set<uint32_t>(pal_panel, pal_panel + 256).size(), raw.size()) << "gamma " << gamma;
    }

    // entry 255 is the transparent index; the light tables never use it
    EXPECT_LT(pal_trans_sub, 255);
    for (int level = 0; level < 32; level++)
        for (int i = 0; i < 256; i++)
            ASSERT_NE(pal_colormap[level][i], 255) << level << " " << i;
    // the first light table is the full-bright one: it keeps most colours as they are
    int same = 0;
    for (int i = 0; i < 256; i++)
        same += pal_colormap[0][i] == i;
    EXPECT_GT(same, 200);
}

TEST(Palette, LumpsComeFromTheNewestWadAndShortOnesChangeNothing)
{
    OptionState keep;
    opt_quiet = true;
    TempDir tmp;
    std::vector<uint8_t> pal = GreyPalette();
    // Entry 255 is made black, so entry 0 matches it exactly and becomes the substitute instead of
    // 254.
    SetEntry(pal, 255, 0, 0, 0);
    std::vector<uint8_t> cmap(8192, 3);
    WriteFile(tmp.file("base.wad"), BuildWad({{"PLAYPAL", Bytes(pal)}, {"COLORMAP", Bytes(cmap)}}, "IWAD"));
    // a newer WAD whose lumps stop short, placed so that reading on would run into other data
    WriteFile(tmp.file("short.wad"), BuildWad({{"PLAYPAL", std::string(700, 'p')},
                                               {"COLORMAP", std::string(8000, 'c')},
                                               {"FILLER", std::string(10000, 'f')}}));

    Wad_file *base = Wad_file::Open(tmp.file("base.wad").c_str(), 'r');
    ASSERT_TRUE(base);
    MasterDir_Add(base);
    PAL_ReadPlaypalLump();
    PAL_ReadColormapLump();
    EXPECT_EQ(pal_raw[200][1], 200);
    EXPECT_EQ(pal_trans_sub, 0);
    EXPECT_EQ(pal_colormap[31][255], 3);

    Wad_file *newer = Wad_file::Open(tmp.file("short.wad").c_str(), 'r');
    ASSERT_TRUE(newer);
    MasterDir_Add(newer);
    int mark = LogKeptCount();
    PAL_ReadPlaypalLump();
    PAL_ReadColormapLump();
    // The lump is taken from the WAD added last, and a short one there is an error; the reader
    // does not fall back to the good lump in the base WAD.
    EXPECT_EQ(LogLinesSince(mark), "PLAYPAL: read error\nCOLORMAP: read error\n");
    // These bytes lie at offsets 601 and 300, within the 700 bytes that the short lump does have,
    // so a partial copy would have put 'p' (112) there.
    EXPECT_EQ(pal_raw[200][1], 200);
    EXPECT_EQ(pal_raw[100][0], 100);
    EXPECT_EQ(pal_colormap[31][255], 3);
    MasterDir_CloseAll();
}

TEST(PaletteDeath, MissingLumpsAreFatal)
{
    // A WAD left open by an earlier test could still supply the lumps, so the directory is emptied
    // first. Each call then runs in a child process, since it ends the program.
    MasterDir_CloseAll();
    EXPECT_EXIT(PAL_ReadPlaypalLump(), testing::ExitedWithCode(2), "PLAYPAL lump not found.");
    EXPECT_EXIT(PAL_ReadColormapLump(), testing::ExitedWithCode(2), "COLORMAP lump not found.");
}
