// Every map of both Freedoom IWADs loads, saves into a fresh PWAD and loads back as the same level, and
// the map lumps written equal the IWAD's wherever the source is already in the form the saver writes.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "support/level_builder.h"
#include "support/map_lumps.h"
#include "support/test_support.h"
#include "support/wad_builder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstring>
#include <memory>

namespace
{

std::string LevelLump(Wad_file *w, int16_t lev, const char *name)
{
    int16_t k = w->LevelLookupLump(lev, name);
    if (k < 0) return "";
    char *data = nullptr;
    int len = W_LoadLumpData(w->GetLump(k), &data);
    std::string s(data, (size_t)len);
    W_FreeLumpData(&data);
    return s;
}

// A name field as the loader stores it and the saver writes it back: the characters up to the first
// NUL upper-cased, NUL-padded; an empty sidedef texture becomes "-".
int CanonName(std::string &rec, size_t at, bool empty_as_dash)
{
    std::string orig = rec.substr(at, 8);
    std::string canon(8, '\0');
    for (int i = 0; i < 8 && orig[i]; i++)
        canon[i] = (char)toupper((unsigned char)orig[i]);
    if (canon[0] == 0 && empty_as_dash) canon[0] = '-';
    rec.replace(at, 8, canon);
    return canon != orig;
}

struct diff_counts_t
{
    int names = 0;    // name fields that were not in canonical form
    int unpacked = 0; // sidedefs added to unshare shared ones
    int trimmed = 0;  // node-builder vertices dropped from the end of VERTEXES
    int relinked = 0; // linedef sides pointed at those copies
};

void CompareMapLumps(Wad_file *src, int16_t src_lev, Wad_file *out, int16_t out_lev, diff_counts_t &d)
{
    std::string name = src->GetLump(src->LevelHeader(src_lev))->Name();
    SCOPED_TRACE(name);

    // THINGS hold only numbers that every Doom record keeps exactly.
    EXPECT_EQ(LevelLump(out, out_lev, "THINGS"), LevelLump(src, src_lev, "THINGS"));

    std::string src_sec = LevelLump(src, src_lev, "SECTORS");
    for (size_t at = 0; at + 26 <= src_sec.size(); at += 26)
        d.names += CanonName(src_sec, at + 4, false) + CanonName(src_sec, at + 12, false);
    EXPECT_EQ(LevelLump(out, out_lev, "SECTORS"), src_sec);

    // SIDEDEFS: the source records in canonical form, then any copies made for shared sidedefs.
    std::string src_sd = LevelLump(src, src_lev, "SIDEDEFS");
    std::string out_sd = LevelLump(out, out_lev, "SIDEDEFS");
    for (size_t at = 0; at + 30 <= src_sd.size(); at += 30)
        for (size_t f : {4, 12, 20})
            d.names += CanonName(src_sd, at + f, true);
    ASSERT_GE(out_sd.size(), src_sd.size());
    EXPECT_EQ(out_sd.substr(0, src_sd.size()), src_sd);
    int src_sides = (int)src_sd.size() / 30;
    d.unpacked += (int)(out_sd.size() - src_sd.size()) / 30;

    // LINEDEFS: equal except sides re-pointed at a copy, whose record equals the shared one.
    std::string src_ld = LevelLump(src, src_lev, "LINEDEFS");
    std::string out_ld = LevelLump(out, out_lev, "LINEDEFS");
    ASSERT_EQ(out_ld.size(), src_ld.size());
    for (size_t at = 0; at + 14 <= src_ld.size(); at += 14)
    {
        EXPECT_EQ(out_ld.substr(at, 10), src_ld.substr(at, 10)) << "linedef " << at / 14;
        for (size_t f : {10, 12})
        {
            int was = (uint16_t)ReadLE16s(src_ld, at + f), now = (uint16_t)ReadLE16s(out_ld, at + f);
            if (was == now) continue;
            d.relinked++;
            ASSERT_GE(now, src_sides) << "linedef " << at / 14;
            EXPECT_EQ(out_sd.substr((size_t)now * 30, 30), src_sd.substr((size_t)was * 30, 30));
        }
    }

    // VERTEXES: a prefix of the source; the vertices after the last one a linedef uses are dropped.
    std::string src_v = LevelLump(src, src_lev, "VERTEXES");
    std::string out_v = LevelLump(out, out_lev, "VERTEXES");
    ASSERT_LE(out_v.size(), src_v.size());
    EXPECT_EQ(out_v, src_v.substr(0, out_v.size()));
    d.trimmed += (int)(src_v.size() - out_v.size()) / 4;
}

void RoundTripIwad(const char *iwad_name)
{
    std::string path = FreedoomPath(iwad_name);
    if (path.empty()) GTEST_SKIP() << iwad_name << " is not installed";

    TestLevelGuard guard;
    bool quiet = opt_quiet;
    opt_quiet = true;
    // the saver alone is under test: no node build after each save
    bool on_save = bsp_on_save;
    bsp_on_save = false;

    TempDir tmp;
    std::string out_path = tmp.file("resaved.wad");
    std::unique_ptr<Wad_file> iwad(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_TRUE(iwad);
    ASSERT_GT(iwad->LevelCount(), 0);

    Wad_file *saved_edit = edit_wad;
    edit_wad = Wad_file::Open(out_path.c_str(), 'w');
    ASSERT_TRUE(edit_wad);

    std::vector<std::vector<std::vector<std::string>>> loaded;
    std::vector<std::string> names;
    for (int16_t lev = 0; lev < iwad->LevelCount(); lev++)
    {
        names.push_back(iwad->GetLump(iwad->LevelHeader(lev))->Name());
        LoadLevel(iwad.get(), lev);
        EXPECT_EQ(Level_format, MAPF_Doom);
        EXPECT_EQ(bad_vertex_refs + bad_sidedef_refs + bad_sector_refs, 0) << names.back();
        loaded.push_back(LevelSnapshotText());
        ASSERT_TRUE(SaveLevel(names.back().c_str()));
    }
    delete edit_wad;
    edit_wad = saved_edit;

    std::unique_ptr<Wad_file> out(Wad_file::Open(out_path.c_str(), 'r'));
    ASSERT_TRUE(out);
    ASSERT_EQ(out->LevelCount(), iwad->LevelCount());

    diff_counts_t d;
    for (size_t i = 0; i < names.size(); i++)
    {
        int16_t lev = out->LevelFind(names[i].c_str());
        ASSERT_GE(lev, 0) << names[i];
        LoadLevel(out.get(), lev);
        EXPECT_TRUE(LevelSnapshotText() == loaded[i]) << names[i] << " differs after the round trip";
        CompareMapLumps(iwad.get(), iwad->LevelFind(names[i].c_str()), out.get(), lev, d);
    }
    opt_quiet = quiet;
    bsp_on_save = on_save;
    printf("%s: %d maps; %d name fields made canonical, %d sidedefs unpacked (%d sides re-pointed), "
           "%d trailing vertices trimmed\n",
           iwad_name, (int)names.size(), d.names, d.unpacked, d.relinked, d.trimmed);
}

} // namespace

TEST(FreedoomRoundTrip, Freedoom1)
{
    RoundTripIwad("freedoom1.wad");
}

TEST(FreedoomRoundTrip, Freedoom2)
{
    RoundTripIwad("freedoom2.wad");
}
