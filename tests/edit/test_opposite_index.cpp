// The opposite-line rays through the block index, inside a scope and inside the sector check's pass,
// against a plain scan over every linedef written here from the ray's rules: random rays over the
// Freedoom maps and over small random maps built to hit the hard cases (lines on block edges, rays
// through shared vertices, duplicate lines, lines along the ray, zero-length lines, moved vertices).
#include "edit/e_sector.h"

#include "document/e_basis.h"
#include "document/m_bitvec.h"
#include "document/m_loadsave.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "support/freedoom_suite.h"
#include "support/level_builder.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>
#include <string>

namespace
{

struct ray_answer_t
{
    int line = -1;
    int side = 0;
    bool operator==(const ray_answer_t &o) const { return line == o.line && side == o.side; }
};

// Every other linedef in ascending number, the first of the nearest kept.
ray_answer_t PlainScan(int line, int side, const bitvec_c *ignore)
{
    const LineDef *L = LineDefs[line];
    double x1 = L->Start()->x / 4096.0, y1 = L->Start()->y / 4096.0;
    double dx = L->End()->x / 4096.0 - x1, dy = L->End()->y / 4096.0 - y1;
    ray_answer_t a;
    if (dx == 0 && dy == 0) return a;
    double ox = x1 + dx / 2, oy = y1 + dy / 2;
    if (fabs(dy) >= fabs(dx) && fabs(dy) >= 2)
        oy += 0.4, ox += 0.4 * dx / dy;
    else if (fabs(dx) > fabs(dy) && fabs(dx) >= 2)
        ox += 0.4, oy += 0.4 * dy / dx;
    bool vertical = fabs(dx) > fabs(dy);
    bool positive = vertical ? (dx > 0) == (side <= 0) : (dy < 0) == (side <= 0);
    double best = 0;
    for (int n = 0; n < NumLineDefs; n++)
    {
        if (n == line || (ignore && ignore->get(n))) continue;
        const LineDef *C = LineDefs[n];
        double a1 = C->Start()->x / 4096.0, b1 = C->Start()->y / 4096.0;
        double a2 = C->End()->x / 4096.0, b2 = C->End()->y / 4096.0;
        if (!vertical)
        {
            std::swap(a1, b1);
            std::swap(a2, b2);
        }
        double at = vertical ? ox : oy, from = vertical ? oy : ox;
        if (a1 == a2 || at < std::min(a1, a2) || at > std::max(a1, a2)) continue;
        double j = b1 + (at - a1) * (b2 - b1) / (a2 - a1) - from;
        if (!positive) j = -j;
        if (j > 0 && (a.line < 0 || j < best))
        {
            a.line = n;
            best = j;
        }
    }
    if (a.line >= 0)
    {
        const LineDef *H = LineDefs[a.line];
        bool same_way = vertical ? ((dx > 0) == (H->End()->x > H->Start()->x))
                                 : ((dy > 0) == (H->End()->y > H->Start()->y));
        a.side = same_way ? -side : side;
    }
    return a;
}

ray_answer_t Cast(int line, int side, const bitvec_c *ignore)
{
    ray_answer_t a;
    a.line = OppositeLineDef(line, side, &a.side, ignore);
    if (a.line < 0) a.side = 0;
    return a;
}

// Random rays (both sides of random lines) in a scope, with and without lines to ignore, and in the
// sector check's pass; each must give the plain scan's line and side.
void ExpectSameRays(std::mt19937 &rng, int rays, const std::string &what)
{
    if (NumLineDefs == 0) return;
    std::uniform_int_distribution<int> pick(0, NumLineDefs - 1);
    std::vector<int> lines;
    for (int k = 0; k < rays; k++)
        lines.push_back(pick(rng));
    bitvec_c ignore(NumLineDefs);
    for (int k = 0; k < NumLineDefs / 8; k++)
        ignore.set(pick(rng));

    int failures = 0;
    auto expect = [&](int n, int side, const bitvec_c *ig, const char *where)
    {
        ray_answer_t want = PlainScan(n, side, ig), got = Cast(n, side, ig);
        if (!(want == got) && failures++ < 5)
            ADD_FAILURE() << what << " " << where << ": line " << n << " side " << side << " hits "
                          << got.line << " (side " << got.side << "), the plain scan " << want.line
                          << " (side " << want.side << ")";
    };
    {
        opposite_scope_c scope;
        for (int n : lines)
            for (int side : {+1, -1})
            {
                expect(n, side, nullptr, "scope");
                expect(n, side, &ignore, "scope, ignoring lines");
            }
    }
    OppositeTrees_Build();
    for (int n : lines)
        for (int side : {+1, -1})
            expect(n, side, nullptr, "sector check");
    OppositeTrees_Free();
}

class OppositeIndex : public testing::Test
{
  protected:
    void TearDown() override { OppositeTrees_Free(); }
    TestLevelGuard level;
};

// Small maps on a coarse lattice, so lines lie on block edges and rays pass through shared vertices
// (exact ties), with duplicates, zero-length lines and some lines anywhere; then vertices move between
// passes, which the kept index must follow.
TEST_F(OppositeIndex, RandomSmallMapsMatchThePlainScan)
{
    std::mt19937 rng(4242);
    for (int map = 0; map < 40; map++)
    {
        TestLevel_Clear();
        int span = 2 + map % 20; // lattice points across
        int step = map % 3 == 0 ? 32 : (map % 3 == 1 ? 64 : 24);
        std::uniform_int_distribution<int> lat(0, span), any(-50, span * step + 50);
        std::vector<int> verts;
        for (int k = 0; k < span * span + 4; k++)
            verts.push_back(TestLevel_AddVertex(lat(rng) * step, lat(rng) * step));
        std::uniform_int_distribution<int> vpick(0, (int)verts.size() - 1);
        int count = 10 + (int)(rng() % 120);
        for (int k = 0; k < count; k++)
        {
            unsigned kind = rng() % 16;
            if (kind == 0 && NumLineDefs > 0) // a copy of an earlier line, either way round
            {
                const LineDef *L = LineDefs[rng() % NumLineDefs];
                int s = L->start, e = L->end;
                if (rng() % 2) std::swap(s, e);
                TestLevel_AddLineDef(s, e, -1, -1);
            }
            else if (kind == 1) // no length
            {
                int v = verts[vpick(rng)];
                TestLevel_AddLineDef(v, v, -1, -1);
            }
            else if (kind == 2) // anywhere
                TestLevel_AddLineDef(TestLevel_AddVertex(any(rng), any(rng)),
                                     TestLevel_AddVertex(any(rng), any(rng)), -1, -1);
            else
                TestLevel_AddLineDef(verts[vpick(rng)], verts[vpick(rng)], -1, -1);
        }
        ExpectSameRays(rng, 60, "map " + std::to_string(map));

        for (int k = 0; k < 3; k++)
            Vertices[verts[vpick(rng)]]->x = lat(rng) * step * 4096;
        ExpectSameRays(rng, 60, "map " + std::to_string(map) + " after moving vertices");
        if (HasFailure()) return;
    }
}

class OppositeIndexFreedoom : public FreedoomMapsTest
{
  protected:
    void TearDown() override
    {
        OppositeTrees_Free();
        FreedoomMapsTest::TearDown();
    }
};

TEST_P(OppositeIndexFreedoom, EveryMapMatchesThePlainScan)
{
    std::unique_ptr<Wad_file> wad = OpenIwad();
    if (!wad) return;

    std::mt19937 rng(17);
    for (int level = 0; level < wad->LevelCount(); level++)
    {
        LoadLevel(wad.get(), (int16_t)level);
        ExpectSameRays(rng, 150, wad->GetLump(wad->LevelHeader((int16_t)level))->Name());
        if (HasFailure()) return;
    }
}

INSTANTIATE_TEST_SUITE_P(Iwads, OppositeIndexFreedoom, testing::Values("freedoom1.wad", "freedoom2.wad"));

} // namespace
