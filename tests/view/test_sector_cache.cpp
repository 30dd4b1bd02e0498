// The sector render cache and its polygons: the sweep fills every sector of every Freedoom map exactly,
// small shapes give the expected pieces, and the specials set heights, 3D floors and slopes.
#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "edit/e_hover.h"
#include "document/m_features.h"
#include "support/level_builder.h"
#include "support/test_support.h"
#include "view/r_subdiv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace
{

// Resets the level, the cache and the features around each test.
class SectorCacheTest : public ::testing::Test
{
  protected:
    TestLevelGuard guard;
    map_format_e saved_format = Level_format;

    SectorCacheTest()
    {
        M_ClearFeatures();
        Level_format = MAPF_Doom;
        SectorCache_MarkStale();
    }
    ~SectorCacheTest() override
    {
        M_ClearFeatures();
        Level_format = saved_format;
        SectorCache_MarkStale();
        NearObject_InvalidateIndex();
    }

    // A closed loop of one-sided lines around sector sec through the points (clockwise keeps the
    // sector on the right); returns the first linedef.
    int Loop(int sec, std::vector<std::pair<int, int>> pts)
    {
        int first_v = NumVertices;
        for (auto &p : pts)
            TestLevel_AddVertex(p.first, p.second);
        int first_l = NumLineDefs;
        int n = (int)pts.size();
        for (int i = 0; i < n; i++)
            TestLevel_AddLineDef(first_v + i, first_v + (i + 1) % n, TestLevel_AddSideDef(sec));
        return first_l;
    }

    void Ready()
    {
        SectorCache_MarkStale();
        NearObject_InvalidateIndex();
    }
};

double PiecesArea(const std::vector<sector_piece_c> &pieces)
{
    double a = 0;
    for (const sector_piece_c &P : pieces)
    {
        double s = 0;
        for (int i = 0; i < P.count; i++)
        {
            int j = (i + 1) % P.count;
            s += (double)P.x[i] * P.y[j] - (double)P.x[j] * P.y[i];
        }
        a += fabs(s) / 2;
    }
    return a;
}

// The sector's area from its boundary alone: the shoelace sum of the lines facing it, each taken in
// the direction that keeps the sector on its right, in the whole units the sweep uses.
double BoundaryArea(int sec)
{
    double sum = 0;
    for (const LineDef *L : LineDefs)
    {
        int r = L->SectorOfSide(+1), l = L->SectorOfSide(-1);
        if (r == l || (r != sec && l != sec)) continue;
        double x1 = L->Start()->x / 4096, y1 = L->Start()->y / 4096;
        double x2 = L->End()->x / 4096, y2 = L->End()->y / 4096;
        double cross = x1 * y2 - x2 * y1;
        sum += (r == sec) ? cross : -cross;
    }
    return -sum / 2;
}

void CheckEveryMap(const char *iwad_name)
{
    std::string path = FreedoomPath(iwad_name);
    if (path.empty()) GTEST_SKIP() << iwad_name << " is not installed";
    TestLevelGuard guard;
    bool quiet = opt_quiet;
    opt_quiet = true;
    std::unique_ptr<Wad_file> iwad(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_TRUE(iwad);

    int sectors = 0, pieces = 0;
    for (int16_t lev = 0; lev < iwad->LevelCount(); lev++)
    {
        LoadLevel(iwad.get(), lev);
        SectorCache_MarkStale();
        std::string name = iwad->GetLump(iwad->LevelHeader(lev))->Name();
        for (int s = 0; s < NumSectors; s++)
        {
            const std::vector<sector_piece_c> &P = *RenderSector(s);
            const sector_cache_c &C = sector_cache.records[(size_t)s];
            double want = BoundaryArea(s);
            EXPECT_NEAR(PiecesArea(P), want, 1.0 + want * 1e-5) << name << " sector " << s;
            for (const sector_piece_c &piece : P)
                for (int i = 0; i < piece.count; i++)
                {
                    // the box is in exact units, the pieces in truncated ones
                    EXPECT_GE(piece.x[i], floor(C.lx) - 1) << name << " sector " << s;
                    EXPECT_LE(piece.x[i], ceil(C.hx) + 1) << name << " sector " << s;
                    EXPECT_GE(piece.y[i], floor(C.ly) - 1) << name << " sector " << s;
                    EXPECT_LE(piece.y[i], ceil(C.hy) + 1) << name << " sector " << s;
                }
            sectors++;
            pieces += (int)P.size();
        }
    }
    opt_quiet = quiet;
    printf("%s: %d sectors filled by %d pieces\n", iwad_name, sectors, pieces);
}

} // namespace

TEST(SectorPolygons, EverySectorOfFreedoom1IsFilledExactly)
{
    CheckEveryMap("freedoom1.wad");
}
TEST(SectorPolygons, EverySectorOfFreedoom2IsFilledExactly)
{
    CheckEveryMap("freedoom2.wad");
}

TEST_F(SectorCacheTest, SmallShapesGiveTheirPieces)
{
    int sq = TestLevel_AddSector();
    Loop(sq, {{0, 0}, {0, 64}, {64, 64}, {64, 0}});
    int tri = TestLevel_AddSector();
    Loop(tri, {{100, 0}, {132, 64}, {164, 0}});
    int diamond = TestLevel_AddSector();
    Loop(diamond, {{300, -32}, {268, 0}, {300, 32}, {332, 0}});
    Ready();

    const auto &S = *RenderSector(sq);
    ASSERT_EQ(S.size(), 1u);
    ASSERT_EQ(S[0].count, 4);
    const float want_x[4] = {0, 0, 64, 64}, want_y[4] = {0, 64, 64, 0};
    for (int i = 0; i < 4; i++)
    {
        EXPECT_FLOAT_EQ(S[0].x[i], want_x[i]);
        EXPECT_FLOAT_EQ(S[0].y[i], want_y[i]);
    }

    const auto &T = *RenderSector(tri);
    ASSERT_EQ(T.size(), 1u);
    EXPECT_EQ(T[0].count, 3);
    EXPECT_DOUBLE_EQ(PiecesArea(T), 64 * 64 / 2.0);

    const auto &D = *RenderSector(diamond);
    ASSERT_EQ(D.size(), 2u);
    EXPECT_EQ(D[0].count, 3);
    EXPECT_EQ(D[1].count, 3);
    EXPECT_DOUBLE_EQ(PiecesArea(D), 64 * 64 / 2.0);
}

TEST_F(SectorCacheTest, HoleIsLeftOpen)
{
    int outer = TestLevel_AddSector();
    int inner = TestLevel_AddSector();
    Loop(outer, {{0, 0}, {0, 300}, {300, 300}, {300, 0}});
    // the inner square's lines face the outer sector on their left, the inner one on their right
    int v = NumVertices;
    TestLevel_AddVertex(100, 100);
    TestLevel_AddVertex(100, 200);
    TestLevel_AddVertex(200, 200);
    TestLevel_AddVertex(200, 100);
    for (int i = 0; i < 4; i++)
        TestLevel_AddLineDef(v + i, v + (i + 1) % 4, TestLevel_AddSideDef(inner),
                             TestLevel_AddSideDef(outer));
    Ready();

    const auto &P = *RenderSector(outer);
    EXPECT_DOUBLE_EQ(PiecesArea(P), 300.0 * 300 - 100 * 100);
    for (const sector_piece_c &piece : P)
    {
        float cx = 0, cy = 0;
        for (int i = 0; i < piece.count; i++)
        {
            cx += piece.x[i] / piece.count;
            cy += piece.y[i] / piece.count;
        }
        EXPECT_FALSE(cx > 100 && cx < 200 && cy > 100 && cy < 200) << "piece inside the hole";
    }
    EXPECT_DOUBLE_EQ(PiecesArea(*RenderSector(inner)), 100.0 * 100);
}

TEST_F(SectorCacheTest, DegenerateSectorsGiveNothingWithoutCrashing)
{
    // one-sided lines with the sector only on their left: no right sidedef bounds a piece
    int left_only = TestLevel_AddSector();
    int v = NumVertices;
    TestLevel_AddVertex(0, 0);
    TestLevel_AddVertex(0, 64);
    TestLevel_AddVertex(64, 64);
    TestLevel_AddVertex(64, 0);
    for (int i = 0; i < 4; i++)
        TestLevel_AddLineDef(v + (i + 1) % 4, v + i, -1, TestLevel_AddSideDef(left_only));

    // half a unit tall: truncated to zero height
    int flat = TestLevel_AddSector();
    v = NumVertices;
    for (auto p : {std::pair<int, int>{0, 0}, {0, 2048}, {64 * 4096, 2048}, {64 * 4096, 0}})
    {
        Vertex *V = new Vertex();
        V->x = p.first;
        V->y = p.second;
        Vertices.push_back(V);
    }
    for (int i = 0; i < 4; i++)
        TestLevel_AddLineDef(v + i, v + (i + 1) % 4, TestLevel_AddSideDef(flat));

    // an unclosed sector (two lines of a square) and a line with the same sector on both sides
    int open = TestLevel_AddSector();
    v = NumVertices;
    TestLevel_AddVertex(500, 0);
    TestLevel_AddVertex(500, 64);
    TestLevel_AddVertex(564, 64);
    TestLevel_AddLineDef(v, v + 1, TestLevel_AddSideDef(open));
    TestLevel_AddLineDef(v + 1, v + 2, TestLevel_AddSideDef(open));
    int selfref = TestLevel_AddSector();
    TestLevel_AddLineDef(v, v + 2, TestLevel_AddSideDef(selfref), TestLevel_AddSideDef(selfref));

    int none = TestLevel_AddSector();
    Ready();

    EXPECT_TRUE(RenderSector(left_only)->empty());
    EXPECT_TRUE(RenderSector(flat)->empty());
    EXPECT_TRUE(RenderSector(open)->empty());
    EXPECT_TRUE(RenderSector(selfref)->empty());
    EXPECT_TRUE(RenderSector(none)->empty());
    EXPECT_FALSE(SectorCache_BoxOverlaps(none, -32000, -32000, 32000, 32000));
    EXPECT_TRUE(RenderSector(-1)->empty());
    EXPECT_TRUE(RenderSector(NumSectors)->empty());
}

TEST_F(SectorCacheTest, RebuildFollowsTheSectorCountButNotTags)
{
    int s = TestLevel_AddSector(0, 128);
    Loop(s, {{0, 0}, {0, 64}, {64, 64}, {64, 0}});
    Ready();
    EXPECT_TRUE(SectorCache_BoxOverlaps(s, 64, 64, 100, 100)); // edges count
    EXPECT_FALSE(SectorCache_BoxOverlaps(s, 65, 0, 100, 100));
    EXPECT_EQ(SectorCache_GetExtra(s)->ceil_plane.c, 128);

    // a new sector rebuilds without any invalidation; a tag change alone does not
    Sectors[s]->ceil_h = 200;
    int t = TestLevel_AddSector();
    EXPECT_EQ(SectorCache_GetExtra(s)->ceil_plane.c, 200);
    EXPECT_EQ(SectorCache_GetExtra(t)->heightsec, -1);
    Sectors[s]->ceil_h = 300;
    EXPECT_EQ(SectorCache_GetExtra(s)->ceil_plane.c, 200);
    SectorCache_MarkStale();
    EXPECT_EQ(SectorCache_GetExtra(s)->ceil_plane.c, 300);
}

TEST_F(SectorCacheTest, TransferAndThreeDFloorSpecials)
{
    int a = TestLevel_AddSector(), b = TestLevel_AddSector(), c = TestLevel_AddSector();
    int la = Loop(a, {{0, 0}, {0, 64}, {64, 64}, {64, 0}});
    int lb = Loop(b, {{100, 0}, {100, 64}, {164, 64}, {164, 0}});
    Loop(c, {{200, 0}, {200, 64}, {264, 64}, {264, 0}});
    Sectors[c]->tag = 5;

    feature_set.gen_types = 1;
    feature_set.extra_floors = 1;
    LineDefs[la]->type = 242;
    LineDefs[la]->tag = 5;
    LineDefs[lb]->type = 242; // the later transfer line decides
    LineDefs[lb]->tag = 5;
    LineDefs[la + 1]->type = 409; // no 3D floor
    LineDefs[la + 1]->tag = 5;
    LineDefs[la + 2]->type = 413;
    LineDefs[la + 2]->tag = 5;
    Ready();

    const sector_heights_c *X = SectorCache_GetExtra(c);
    EXPECT_EQ(X->heightsec, b);
    ASSERT_EQ(X->floors.size(), 1u);
    EXPECT_EQ(X->floors[0].line, la + 2);
    EXPECT_EQ(X->floors[0].flags, 4);
    EXPECT_EQ(X->floors[0].sidedef, LineDefs[la + 2]->right);

    // Hexen format special 160: A2 = 1, A3 = 0x18, A5 = 2 matches tag t | 512; with A2 = 9 tag t
    Level_format = MAPF_Hexen;
    feature_set.extra_floors = 4;
    for (int n = la; n < la + 3; n++)
        LineDefs[n]->type = 0;
    LineDefs[lb]->type = 0;
    Sectors[b]->tag = 5 | 512;
    LineDefs[la]->type = 160;
    LineDefs[la]->tag = 5;
    LineDefs[la]->args[0] = 1;
    LineDefs[la]->args[1] = 0x18;
    LineDefs[la]->args[3] = 2;
    Ready();
    ASSERT_EQ(SectorCache_GetExtra(b)->floors.size(), 1u);
    EXPECT_EQ(SectorCache_GetExtra(b)->floors[0].flags, 0x0A);
    EXPECT_TRUE(SectorCache_GetExtra(c)->floors.empty());
    LineDefs[la]->args[0] = 9;
    Ready();
    EXPECT_TRUE(SectorCache_GetExtra(b)->floors.empty());
    EXPECT_EQ(SectorCache_GetExtra(c)->floors.size(), 1u);
}

TEST_F(SectorCacheTest, SlopesFromLinesAndThings)
{
    // front room x 0..64, back room x 64..192 joined by the line x = 64 (front on its right)
    int front = TestLevel_AddSector(0, 128), back = TestLevel_AddSector(64, 200);
    int v = NumVertices;
    for (auto p : {std::pair<int, int>{0, 0}, {0, 64}, {64, 64}, {64, 0}, {192, 64}, {192, 0}})
        TestLevel_AddVertex(p.first, p.second);
    TestLevel_AddLineDef(v, v + 1, TestLevel_AddSideDef(front));
    TestLevel_AddLineDef(v + 1, v + 2, TestLevel_AddSideDef(front));
    TestLevel_AddLineDef(v + 3, v, TestLevel_AddSideDef(front));
    int mid = TestLevel_AddLineDef(v + 2, v + 3, TestLevel_AddSideDef(front), TestLevel_AddSideDef(back));
    TestLevel_AddLineDef(v + 2, v + 4, TestLevel_AddSideDef(back));
    TestLevel_AddLineDef(v + 4, v + 5, TestLevel_AddSideDef(back));
    TestLevel_AddLineDef(v + 5, v + 3, TestLevel_AddSideDef(back));

    feature_set.slopes = 1;
    LineDefs[mid]->type = 569;
    Ready();
    const plane_eq_c &F = SectorCache_GetExtra(back)->floor_plane;
    EXPECT_TRUE(F.sloped);
    EXPECT_NEAR(F.HeightAt(64, 32), 0, 1e-4);   // the front floor's height at the line
    EXPECT_NEAR(F.HeightAt(192, 10), 64, 1e-4); // its own height at the farthest vertex
    EXPECT_TRUE(SectorCache_GetExtra(back)->ceil_plane.sloped);
    EXPECT_FALSE(SectorCache_GetExtra(front)->floor_plane.sloped);

    // Hexen 181 with A1 = 9, A2 = 0: front floor and back ceiling
    Level_format = MAPF_Hexen;
    feature_set.slopes = 8;
    LineDefs[mid]->type = 181;
    LineDefs[mid]->tag = 9;
    Ready();
    EXPECT_TRUE(SectorCache_GetExtra(front)->floor_plane.sloped);
    EXPECT_FALSE(SectorCache_GetExtra(front)->ceil_plane.sloped);
    EXPECT_FALSE(SectorCache_GetExtra(back)->floor_plane.sloped);
    EXPECT_TRUE(SectorCache_GetExtra(back)->ceil_plane.sloped);

    // slope things: A1 = 90 leaves the floor flat, 180 clamps the pitch to 89 degrees
    LineDefs[mid]->type = 0;
    feature_set.slopes = 16;
    int t = TestLevel_AddThing(32, 32, 9502);
    Things[t]->args[0] = 90;
    Ready();
    EXPECT_FALSE(SectorCache_GetExtra(front)->floor_plane.sloped);
    Things[t]->args[0] = 180;
    Ready();
    const plane_eq_c &P = SectorCache_GetExtra(front)->floor_plane;
    EXPECT_TRUE(P.sloped);
    EXPECT_NEAR(P.HeightAt(32 + 128, 32) - P.HeightAt(32, 32), 128 * sin(89 * M_PI / 180), 1e-3);
}

TEST(SectorPolygons, AVertexMoveRefreshesOnlyTheSectorsOfItsLines)
{
    // on a real map: vertices moved one by one and several between two accesses, and moved back,
    // leave every sector's box and pieces as a whole rebuild makes them, and a sector away from the
    // moves keeps the pieces it had
    std::string path = FreedoomPath("freedoom2.wad");
    if (path.empty()) GTEST_SKIP() << "freedoom2.wad is not installed";
    TestLevelGuard guard;
    bool quiet = opt_quiet;
    opt_quiet = true;
    std::unique_ptr<Wad_file> iwad(Wad_file::Open(path.c_str(), 'r'));
    ASSERT_TRUE(iwad);
    LoadLevel(iwad.get(), iwad->LevelFind("MAP12"));
    M_ClearFeatures();
    SectorCache_MarkStale();
    for (int s = 0; s < NumSectors; s++)
        RenderSector(s);

    auto snapshot = [](std::vector<std::vector<float>> &out)
    {
        out.assign((size_t)NumSectors, {});
        for (int s = 0; s < NumSectors; s++)
        {
            const std::vector<sector_piece_c> &P = *RenderSector(s);
            const sector_cache_c &C = sector_cache.records[(size_t)s];
            out[(size_t)s] = {(float)C.lx, (float)C.hx, (float)C.ly, (float)C.hy};
            for (const sector_piece_c &piece : P)
                for (int i = 0; i < piece.count; i++)
                {
                    out[(size_t)s].push_back(piece.x[i]);
                    out[(size_t)s].push_back(piece.y[i]);
                }
        }
    };
    auto move = [](int v, int dx, int dy)
    {
        Vertices[v]->x += dx * 4096;
        Vertices[v]->y += dy * 4096;
        SectorCache_MarkVertexMoved(v);
    };
    // a sector no moved vertex touches
    auto untouched = [](const std::vector<int> &moved)
    {
        for (int s = 0; s < NumSectors; s++)
        {
            bool near = false;
            for (const LineDef *L : LineDefs)
                for (int v : moved)
                    if ((L->start == v || L->end == v) && L->TouchesSector(s)) near = true;
            if (!near && !RenderSector(s)->empty()) return s;
        }
        return -1;
    };

    struct step_t
    {
        std::vector<int> vertices;
        int dx, dy;
    } steps[] = {{{100}, 24, -8}, {{100}, -24, 8}, {{5, 6, 7, 2000, 4000}, 40, 40}, {{8000}, -300, 500}};
    for (const step_t &st : steps)
    {
        int keep = untouched(st.vertices);
        ASSERT_GE(keep, 0);
        for (int v : st.vertices)
            move(v, st.dx, st.dy);
        sector_cache.Check();
        EXPECT_TRUE(sector_cache.records[(size_t)keep].pieces_built) << "sector " << keep << " was dropped";
        const LineDef *L = nullptr;
        for (const LineDef *K : LineDefs)
            if (K->start == st.vertices[0] && K->SectorOfSide(+1) >= 0) L = K;
        ASSERT_TRUE(L);
        EXPECT_FALSE(sector_cache.records[(size_t)L->SectorOfSide(+1)].pieces_built);
        std::vector<std::vector<float>> partial, whole;
        snapshot(partial);
        SectorCache_MarkStale();
        snapshot(whole);
        for (int s = 0; s < NumSectors; s++)
            EXPECT_EQ(partial[(size_t)s], whole[(size_t)s])
                << "sector " << s << " after moving " << st.vertices[0];
    }
    opt_quiet = quiet;
}
