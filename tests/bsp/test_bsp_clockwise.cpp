// The clockwise order's test of two directions against the angles themselves, and a split vertex's
// openness from the side of its seg against its walls' angles: directions a hair apart, on the axes
// (signed zeros included), opposite, tiny and huge, and not numbers.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "bsp/bsp_local.h"

namespace
{

struct dir_t
{
    double x, y;
};

// the double next to v, up or down
double Nudge(double v, int steps)
{
    for (; steps > 0; steps--)
        v = std::nextafter(v, HUGE_VAL);
    for (; steps < 0; steps++)
        v = std::nextafter(v, -HUGE_VAL);
    return v;
}

std::vector<dir_t> TrickyDirections()
{
    std::vector<dir_t> dirs;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // the axes and the diagonals, with signed zeros, and the zero direction
    for (double x : {0.0, -0.0, 1.0, -1.0, 64.0, -0.5})
        for (double y : {0.0, -0.0, 1.0, -1.0, 64.0, -0.5})
            dirs.push_back({x, y});
    // a hair off the axes and the diagonals, each way, near and far from the centre
    for (double len : {1e-9, 0.25, 3.0, 1000.0, 40000.0})
        for (int s = -2; s <= 2; s++)
            for (double sx : {1.0, -1.0})
                for (double sy : {1.0, -1.0})
                {
                    dirs.push_back({sx * len, sy * Nudge(len, s)});
                    dirs.push_back({sx * len, sy * 1e-12 * (s + 3)});
                    dirs.push_back({sx * 1e-12 * (s + 3), sy * len});
                    dirs.push_back({sx * Nudge(len, s), -sy * 1e-300});
                }
    // the same direction at other lengths, and directions a step of the last bit apart
    for (double k : {1.0, 3.0, 0.1, 7e4})
    {
        dirs.push_back({0.3 * k, 0.7 * k});
        dirs.push_back({Nudge(0.3, 1) * k, 0.7 * k});
        dirs.push_back({-0.3 * k, Nudge(-0.7, -1) * k});
    }
    dirs.push_back({1e-200, 1e-200});
    dirs.push_back({1e200, -1e200});
    dirs.push_back({nan, 1.0});
    dirs.push_back({1.0, nan});
    dirs.push_back({HUGE_VAL, 1.0});
    return dirs;
}

} // namespace

TEST(BspClockwise, AboveIsTheOrderOfTheAngles)
{
    std::vector<dir_t> dirs = TrickyDirections();
    std::mt19937 rng(12345);
    std::uniform_real_distribution<double> coord(-5000.0, 5000.0);
    for (int i = 0; i < 400; i++)
    {
        dir_t d{coord(rng), coord(rng)};
        dirs.push_back(d);
        dirs.push_back({-d.x, -d.y});                    // the opposite one
        dirs.push_back({Nudge(d.x, 1), Nudge(d.y, -1)}); // turned by a hair
        dirs.push_back({d.x * 2.5, d.y * 2.5});          // further along
    }

    int wrong = 0;
    for (const dir_t &a : dirs)
        for (const dir_t &b : dirs)
        {
            bool want = AngleOfDelta(a.x, a.y) > AngleOfDelta(b.x, b.y);
            if (ClockwiseAbove(a.x, a.y, b.x, b.y) != want && wrong++ < 5)
                ADD_FAILURE() << "(" << a.x << "," << a.y << ") against (" << b.x << "," << b.y << ")";
        }
    EXPECT_EQ(wrong, 0);
}

// The shortcuts along the axes give what the library calls give, to the bit (signed zeros and
// values that are not numbers included): the angles and lengths decide partitions and are written out.
TEST(BspClockwise, AngleAndLengthMatchTheLibraryCalls)
{
    auto same = [](double a, double b) { return (a != a && b != b) || memcmp(&a, &b, sizeof(a)) == 0; };
    for (const dir_t &d : TrickyDirections())
    {
        double angle = d.x == 0 ? (d.y > 0 ? 90.0 : 270.0) : atan2(d.y, d.x) * 180.0 / 3.141592653589793;
        if (angle < 0) angle += 360.0;
        EXPECT_TRUE(same(AngleOfDelta(d.x, d.y), angle)) << "angle of (" << d.x << "," << d.y << ")";
        EXPECT_TRUE(same(BspLength(d.x, d.y), hypot(d.x, d.y))) << "length of (" << d.x << "," << d.y << ")";
    }
}

// A split vertex answers from the side of its seg only where its walls' angles would answer the same.
TEST(BspClockwise, SplitVertexSideMatchesItsWalls)
{
    std::vector<dir_t> dirs = TrickyDirections();
    for (double t = 0.05; t < 6.3; t += 0.37)
        dirs.push_back({cos(t) * 300.0, sin(t) * 300.0});
    int wrong = 0;
    for (const dir_t &seg : dirs)
    {
        if (!(fabs(seg.x) + fabs(seg.y) > 0)) continue; // a seg always has a length
        for (int sides = 1; sides <= 3; sides++)
            for (const dir_t &q : dirs)
            {
                bsp_split_vertex_c lazy{}, laid{};
                lazy.split = laid.split = true;
                AddSplitSpokes(&lazy, sides & 1, sides & 2, seg.x, seg.y);
                AddSplitSpokes(&laid, sides & 1, sides & 2, seg.x, seg.y);
                const double angle = AngleOfDelta(q.x, q.y);
                if (VertexOpenAlong(&lazy, angle, q.x, q.y) != VertexOpenToward(&laid, angle) && wrong++ < 5)
                    ADD_FAILURE() << "seg (" << seg.x << "," << seg.y << ") open " << sides << " toward ("
                                  << q.x << "," << q.y << ")";
            }
    }
    EXPECT_EQ(wrong, 0);
}
