// The whole program on real maps: every level of both Freedoom IWADs goes through the map loader, the
// saver and the node builder (plain and GL nodes, default options), and a short text dump of each (object
// counts, level checksum, size and CRC-32 of each node lump) must equal the committed expectation in
// tests/fixtures/. One test per map, so ctest spreads the maps over the cores.
// VARNEL_UPDATE_DUMP=1 rewrites the expectation from this build instead of comparing.
#include "bsp/bsp.h"
#include "document/e_basis.h"
#include "document/m_checksum.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "support/bsp_check.h"
#include "support/test_support.h"
#include "support/text_diff.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace
{

const int FREEDOOM1_LEVELS = 36;
const int FREEDOOM2_LEVELS = 32;

bool UpdateMode()
{
    const char *v = getenv("VARNEL_UPDATE_DUMP");
    return v && *v && std::string(v) != "0";
}

std::string ExpectationPath(const char *iwad_name)
{
    std::string base(iwad_name);
    base = base.substr(0, base.find('.'));
    return std::string(VARNEL_SOURCE_DIR) + "/tests/fixtures/" + base + "_maps.dump";
}

std::string Hex32(uint32_t v)
{
    char buf[16];
    snprintf(buf, sizeof(buf), "%08x", v);
    return buf;
}

uint32_t Crc(const uint8_t *data, size_t len)
{
    uLong crc = crc32(0L, Z_NULL, 0);
    // in pieces: zlib takes lengths as uInt
    while (len > 0)
    {
        uInt piece = (uInt)std::min(len, (size_t)1 << 30);
        crc = crc32(crc, data, piece);
        data += piece;
        len -= piece;
    }
    return (uint32_t)crc;
}

// The GL marker lump without its TIME line, which changes with every build.
bytes_t WithoutTimeLine(const bytes_t &marker)
{
    std::string text(marker.begin(), marker.end());
    size_t at = text.find("TIME=");
    if (at != std::string::npos)
    {
        size_t end = text.find('\n', at);
        text.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
    }
    return bytes_t(text.begin(), text.end());
}

bool IsMapDataLump(const std::string &name)
{
    static const std::set<std::string> saver_only = {"THINGS",  "LINEDEFS", "SIDEDEFS",
                                                     "SECTORS", "BEHAVIOR", "SCRIPTS"};
    return saver_only.count(name) != 0;
}

// Loads level `level` of the IWAD, saves it into a fresh PWAD, builds its nodes there and dumps it.
std::string DumpLevel(Wad_file *iwad, int16_t level, const TempDir &tmp)
{
    LoadLevel(iwad, level);
    const std::string map = iwad->GetLump(iwad->LevelHeader(level))->Name();

    std::string out = map + "\n";
    out += "  objects: " + std::to_string(NumThings) + " things, " + std::to_string(NumVertices) +
           " vertices, " + std::to_string(NumLineDefs) + " linedefs, " + std::to_string(NumSideDefs) +
           " sidedefs, " + std::to_string(NumSectors) + " sectors\n";
    out += "  repaired references: " + std::to_string(bad_vertex_refs) + " vertex, " +
           std::to_string(bad_sidedef_refs) + " sidedef, " + std::to_string(bad_sector_refs) + " sector\n";
    checksum_c sum;
    BA_LevelChecksum(sum);
    out += "  checksum: " + Hex32(sum.value) + " " + Hex32(sum.extra) + "\n";

    Wad_file *saved_edit = edit_wad;
    edit_wad = Wad_file::Open(tmp.file(map + ".wad").c_str(), 'w');
    bool on_save = bsp_on_save;
    bsp_on_save = false;
    bool saved = SaveLevel(map.c_str());
    bsp_on_save = on_save;

    int16_t lev = edit_wad->LevelFind(map.c_str());
    bsp_options_c opts;
    const char *outcome = "save failed";
    if (saved && lev >= 0)
    {
        bsp_result_e result = BSP_BuildLevel(&opts, lev);
        outcome = result == BUILD_OK ? "ok" : result == BUILD_LumpOverflow ? "overflow" : "cancelled";
    }
    out += std::string("  build: ") + outcome + ", " + std::to_string(opts.total_warnings) + " warnings\n";

    if (saved && lev >= 0)
    {
        level_lumps_t lumps = ReadLevelLumps(edit_wad, lev);
        for (const std::string &name : lumps.order)
        {
            if (IsMapDataLump(name)) continue;
            bytes_t data = lumps.Get(name);
            const bool marker = name == "GL_" + map;
            if (marker) data = WithoutTimeLine(data);
            out += "  " + name + " " + std::to_string(lumps.Get(name).size()) + " " +
                   Hex32(Crc(data.data(), data.size())) + (marker ? " (crc without TIME)" : "") + "\n";
        }
    }
    delete edit_wad;
    edit_wad = saved_edit;
    return out;
}

// ---- the expectation file: a header line, then one section per map, each opened by the map's name ----

struct expectation_t
{
    std::string header;
    std::vector<std::string> names;              // in file order
    std::map<std::string, std::string> sections; // name -> whole section text
};

expectation_t ParseExpectation(const std::string &text)
{
    expectation_t e;
    size_t pos = 0;
    std::string *current = nullptr;
    while (pos < text.size())
    {
        size_t end = text.find('\n', pos);
        std::string line = text.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        pos = end == std::string::npos ? text.size() : end + 1;
        if (line.compare(0, 1, "#") == 0)
            e.header = line;
        else if (!line.empty() && line[0] != ' ')
        {
            e.names.push_back(line);
            current = &e.sections[line];
            *current = line + "\n";
        }
        else if (current)
            *current += line + "\n";
    }
    return e;
}

// "# NAME: SIZE bytes, crc32 CRC": which IWAD the expectation was made from.
std::string IwadHeader(const char *iwad_name, const std::string &path)
{
    std::string bytes = ReadFile(path);
    return std::string("# ") + iwad_name + ": " + std::to_string(bytes.size()) + " bytes, crc32 " +
           Hex32(Crc((const uint8_t *)bytes.data(), bytes.size()));
}

std::vector<std::string> LevelNames(Wad_file *iwad)
{
    std::vector<std::string> names;
    for (int i = 0; i < iwad->LevelCount(); i++)
        names.push_back(iwad->GetLump(iwad->LevelHeader((int16_t)i))->Name());
    return names;
}

// Rewrites the expectation file under a lock (the tests of one IWAD may run at once): the header and
// the given section replaced, sections kept in the IWAD's level order, sections of no level dropped.
void UpdateExpectation(const char *iwad_name, const std::vector<std::string> &level_names,
                       const std::string *header, const std::string &section_name, const std::string &section)
{
    const std::string path = ExpectationPath(iwad_name);
    int fd = open(path.c_str(), O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0) << path;
    ASSERT_EQ(flock(fd, LOCK_EX), 0);

    expectation_t e = ParseExpectation(ReadFile(path));
    if (header) e.header = *header;
    if (!section_name.empty()) e.sections[section_name] = section;
    std::string text = e.header.empty() ? "" : e.header + "\n";
    for (const std::string &name : level_names)
        if (e.sections.count(name)) text += e.sections[name];
    // written in place: a rename would hand the next writer a file nobody holds the lock on
    WriteFile(path, text);

    flock(fd, LOCK_UN);
    close(fd);
}

class FreedoomDump : public ::testing::TestWithParam<std::tuple<const char *, int>>
{
  protected:
    void SetUp() override
    {
        quiet = opt_quiet;
        opt_quiet = true;
    }
    void TearDown() override { opt_quiet = quiet; }
    bool quiet = false;
};

class FreedoomDumpFile : public ::testing::TestWithParam<const char *>
{
};

} // namespace

TEST_P(FreedoomDump, MapMatchesExpectation)
{
    const char *iwad_name = std::get<0>(GetParam());
    const int level = std::get<1>(GetParam());
    const std::string path = FreedoomPath(iwad_name);
    if (path.empty()) GTEST_SKIP() << iwad_name << " is not installed";
    std::unique_ptr<Wad_file> iwad(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_TRUE(iwad);
    if (level >= iwad->LevelCount()) GTEST_SKIP() << iwad_name << " has no level " << level;

    TempDir tmp;
    const std::string dump = DumpLevel(iwad.get(), (int16_t)level, tmp);
    const std::string map = dump.substr(0, dump.find('\n'));

    if (UpdateMode())
    {
        UpdateExpectation(iwad_name, LevelNames(iwad.get()), nullptr, map, dump);
        return;
    }
    expectation_t e = ParseExpectation(ReadFile(ExpectationPath(iwad_name)));
    const std::string expected = e.sections.count(map) ? e.sections[map] : "";
    EXPECT_TRUE(expected == dump) << UnifiedDiff(expected, dump,
                                                 ExpectationPath(iwad_name) + " (" + map + ")", "this build")
                                  << "(VARNEL_UPDATE_DUMP=1 rewrites the expectation)";
}

// The expectation was made from the installed IWAD and names each of its levels once, in order; a
// Range below that stops short of the last maps is caught here too.
TEST_P(FreedoomDumpFile, CoversEveryLevelOfTheInstalledIwad)
{
    const char *iwad_name = GetParam();
    const std::string path = FreedoomPath(iwad_name);
    if (path.empty()) GTEST_SKIP() << iwad_name << " is not installed";
    std::unique_ptr<Wad_file> iwad(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_TRUE(iwad);
    const std::vector<std::string> names = LevelNames(iwad.get());
    const std::string header = IwadHeader(iwad_name, path);

    if (UpdateMode())
    {
        UpdateExpectation(iwad_name, names, &header, "", "");
        return;
    }
    expectation_t e = ParseExpectation(ReadFile(ExpectationPath(iwad_name)));
    EXPECT_EQ(e.header, header) << "the expectation was made from another " << iwad_name;
    EXPECT_EQ(e.names, names);
    const int tested = std::string(iwad_name) == "freedoom1.wad" ? FREEDOOM1_LEVELS : FREEDOOM2_LEVELS;
    EXPECT_EQ(iwad->LevelCount(), tested) << "the map tests cover levels 0.." << tested - 1;
}

// Each instance is named by its map ("E1M1", "MAP12"): the IWADs hold their levels in that order.
static std::string DumpMapName(const ::testing::TestParamInfo<std::tuple<const char *, int>> &info)
{
    const int level = std::get<1>(info.param);
    char name[16];
    if (std::string(std::get<0>(info.param)) == "freedoom1.wad")
        snprintf(name, sizeof(name), "E%dM%d", level / 9 + 1, level % 9 + 1);
    else
        snprintf(name, sizeof(name), "MAP%02d", level + 1);
    return name;
}

INSTANTIATE_TEST_SUITE_P(Freedoom1, FreedoomDump,
                         ::testing::Combine(::testing::Values("freedoom1.wad"),
                                            ::testing::Range(0, FREEDOOM1_LEVELS)),
                         DumpMapName);
INSTANTIATE_TEST_SUITE_P(Freedoom2, FreedoomDump,
                         ::testing::Combine(::testing::Values("freedoom2.wad"),
                                            ::testing::Range(0, FREEDOOM2_LEVELS)),
                         DumpMapName);
INSTANTIATE_TEST_SUITE_P(Freedoom, FreedoomDumpFile, ::testing::Values("freedoom1.wad", "freedoom2.wad"),
                         [](const ::testing::TestParamInfo<const char *> &info)
                         {
                             return std::string(info.param).substr(0, 9); // "freedoom1", "freedoom2"
                         });
