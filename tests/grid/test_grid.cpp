// The grid and zoom state: snapping in its forms, the ratio lock, zoom and step bumps, the reset from
// the options, and the user-state lines, including the values that must be refused.
#include "document/m_config.h"
#include "support/option_state.h"
#include "support/test_support.h"
#include "support/seam_recorder.h"
#include "grid/r_grid.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace
{

// Checks the one global grid object against tables of inputs and expected results, going through
// its snapping, ratio lock, zoom, step, reset and user-state code. Since that object, its options
// and its redraw hook are shared by the whole program, the fixture resets the grid before and
// after each test and puts the hook back at the end. A test sets the fields it depends on, calls a
// grid method and compares the fields afterwards. User-state text takes a longer way, through a
// helper that splits a line into the token array the loader takes.
class GridTest : public ::testing::Test
{
  protected:
    OptionState options;
    // Member initializers run before the constructor body, so this holds the hook as it was before
    // Rec_Install or a test could replace it.
    void (*saved_redraw)() = grid_redraw;

    GridTest()
    {
        Grid_Reset();
        Rec_Install();
    }
    ~GridTest() override
    {
        // Put back first, so that Grid_Reset below already runs with the original hook and not
        // with a test's counter.
        grid_redraw = saved_redraw;
        Grid_Reset();
    }

    // Splits at single spaces: two in a row would give an empty token, while a trailing one adds
    // nothing. The result is the loader's own return value.
    bool Line(std::string text)
    {
        std::vector<std::string> words;
        size_t pos = 0;
        while (pos < text.size())
        {
            size_t end = text.find(' ', pos);
            if (end == std::string::npos) end = text.size();
            words.push_back(text.substr(pos, end - pos));
            pos = end + 1;
        }
        // Filled only once words is complete, because growing that vector can move its strings and
        // leave earlier c_str() pointers dangling.
        std::vector<const char *> tokens;
        for (auto &w : words)
            tokens.push_back(w.c_str());
        return Grid_LoadUserLine(tokens.data(), (int)tokens.size());
    }
};

// A file-level counter, since grid_redraw is a plain function pointer and its target can carry no
// state. The test using it must zero it first.
int redraws;
void CountRedraw()
{
    redraws++;
}

} // namespace

TEST_F(GridTest, SnappingForms)
{
    grid.step = 64;
    grid.snap = true;
    // Halves round away from zero: -32 / 64 = -0.5 goes to -1, giving -64, just as +32 goes up to
    // 64.
    EXPECT_EQ(grid.SnapXIfOn(-32), -64);
    EXPECT_EQ(grid.SnapXIfOn(31.9), 0);
    EXPECT_EQ(grid.SnapYIfOn(32), 64);
    EXPECT_EQ(grid.SnapXAlways(95.9), 64);
    grid.snap = false;
    EXPECT_EQ(grid.SnapXIfOn(-32), -32);
    EXPECT_EQ(grid.SnapYIfOn(31.9), 31.9);
    EXPECT_EQ(grid.SnapYAlways(-96), -128); // half away from zero, snap setting ignored

    EXPECT_FALSE(grid.PointOnGrid(64.5, 0));
    EXPECT_TRUE(grid.PointOnGrid(-128, 64));
    grid.step = 256;
    EXPECT_FALSE(grid.PointOnGrid(-128, 64));

    // near is the closest grid line and far the one across x from it. side is the sign of near
    // minus x: for 40, near is 64, so side is +1 and far is 0. Exactly on a line, side is 0 and
    // both results are that line.
    struct either_t
    {
        double x;
        int near, side, far;
    } cases[] = {
        {10, 0, -1, 64}, {40, 64, +1, 0}, {-0.4, 0, +1, -64}, {128, 128, 0, 128}, {-64, -64, 0, -64}};
    grid.step = 64;
    for (const either_t &c : cases)
    {
        // 99 is no valid side, so a call that fails to write the result shows up even where 0 is
        // expected.
        int side = 99;
        EXPECT_EQ(grid.SnapXEitherSide(c.x, false, &side), c.near) << c.x;
        EXPECT_EQ(side, c.side) << c.x;
        EXPECT_EQ(grid.SnapYEitherSide(c.x, true, nullptr), c.far) << c.x;
    }
}

TEST_F(GridTest, PixelSnappingFollowsTheZoom)
{
    // At scale 4 a pixel is 1/4 unit: 1.13 * 4 = 4.52 rounds to 5, giving 1.25. The results for
    // scales 3 and 1/3 fit steps of 1/2 and 2, not 1/3 and 3: 1.3 becomes 1.5 and 2.9 becomes 2.
    struct pix_t
    {
        double scale, x, want;
    } cases[] = {{1, 10.4, 10}, {1, -10.5, -11},   {4, 1.13, 1.25},    {3, 1.3, 1.5},
                 {0.5, 3.1, 4}, {1.0 / 3, 2.9, 2}, {1.0 / 64, 40, 64}, {32, 0.01, 0}};
    for (const pix_t &c : cases)
    {
        grid.Scale = c.scale;
        double x = c.x, y = c.x;
        grid.SnapToPixel(&x, &y);
        EXPECT_DOUBLE_EQ(x, c.want) << "scale " << c.scale << " x " << c.x;
        EXPECT_DOUBLE_EQ(y, c.want);
    }
}

TEST_F(GridTest, RatioLockBendsTheVector)
{
    // The longer axis keeps its length and the shorter is bent to the ratio, with signs kept. For
    // a long side of 100, mode 2 gives 50, mode 3 gives 25 and mode 5 gives 80. Mode 1 also
    // flattens shallow vectors, so (100, 30) becomes horizontal, and mode 0 changes nothing.
    struct lock_t
    {
        int ratio;
        double x, y, want_x, want_y;
    } cases[] = {
        {1, 100, 30, 100, 0},  {1, 100, 60, 100, 100}, {1, 60, 100, 100, 100}, {1, -100, 60, -100, 100},
        {2, 100, 30, 100, 50}, {3, 100, 20, 100, 25},  {5, 100, 50, 100, 80},  {0, 17, 3, 17, 3},
    };
    grid.snap = false;
    for (const lock_t &c : cases)
    {
        grid.ratio = c.ratio;
        double x = c.x, y = c.y;
        grid.ApplyRatioLock(&x, &y, 0, 0);
        EXPECT_DOUBLE_EQ(x, c.want_x) << "mode " << c.ratio << " (" << c.x << ", " << c.y << ")";
        EXPECT_DOUBLE_EQ(y, c.want_y) << "mode " << c.ratio << " (" << c.x << ", " << c.y << ")";
    }

    // the user ratio corrects unusable options and keeps them corrected
    grid.ratio = 7;
    grid_ratio_low = 0;
    grid_ratio_high = 0;
    double x = 10, y = 100;
    grid.ApplyRatioLock(&x, &y, 0, 0);
    EXPECT_EQ(grid_ratio_low, 1);
    EXPECT_EQ(grid_ratio_high, 1);
    EXPECT_DOUBLE_EQ(x, 0); // |dy| * 0.3 > |dx|: vertical
    EXPECT_DOUBLE_EQ(y, 100);
}

TEST_F(GridTest, ZoomSteps)
{
    // A bump moves to the neighbouring zoom level, and at either end, 32 or 1/64, it leaves the
    // scale alone.
    struct bump_t
    {
        double from;
        int dir;
        double want;
    } bumps[] = {{32, +1, 32}, {1.0 / 64, -1, 1.0 / 64}, {1, +1, 1.5}, {1, -1, 2.0 / 3}, {2.0 / 3, +1, 1}};
    for (const bump_t &b : bumps)
    {
        grid.Scale = b.from;
        grid.BumpScale(b.dir);
        EXPECT_DOUBLE_EQ(grid.Scale, b.want) << b.from << " " << b.dir;
    }
    // Not the closest level by distance: 0.9 drops to 2/3 although 1 is closer, while 0.95 reaches
    // 1 and 30 reaches 32. Values below the range end at 1/64.
    struct near_t
    {
        double in, want;
    } nears[] = {{1.0, 1.0}, {0.95, 1.0}, {0.9, 2.0 / 3}, {30, 32}, {1e-6, 1.0 / 64}};
    for (const near_t &n : nears)
    {
        grid.SetNearestScale(n.in);
        EXPECT_DOUBLE_EQ(grid.Scale, n.want) << n.in;
    }
}

TEST_F(GridTest, StepBumpsAndReset)
{
    // A step between two levels goes to the next one in the given direction, so 100 becomes 128 or
    // 64. The ends 1024 and 2 hold.
    struct bump_t
    {
        int from, dir, want;
    } bumps[] = {{100, +1, 128}, {100, -1, 64}, {1024, +1, 1024}, {2, -1, 2}, {192, -1, 128}, {7, +1, 8}};
    for (const bump_t &b : bumps)
    {
        // Needed because BumpStep refuses to work on a hidden grid, as the end of this test shows.
        grid.shown = true;
        grid.step = b.from;
        grid.BumpStep(b.dir);
        EXPECT_EQ(grid.step, b.want) << b.from << " " << b.dir;
    }

    // The reset picks the first step strictly above the configured size, so 64 gives 128 and not
    // 64. From 1024 upwards the result stays at 1024.
    struct reset_t
    {
        int size, want;
    } resets[] = {{0, 2}, {1, 2}, {2, 4}, {64, 128}, {100, 128}, {1024, 1024}, {5000, 1024}};
    for (const reset_t &r : resets)
    {
        grid_default_size = r.size;
        grid_default_mode = 1;
        grid.ResetFromConfig();
        EXPECT_EQ(grid.step, r.want) << r.size;
        EXPECT_TRUE(grid.shown);
    }
    grid_default_mode = 0;
    grid_default_snap = false;
    grid.ResetFromConfig();
    EXPECT_FALSE(grid.shown);
    EXPECT_FALSE(grid.snap);

    grid.RawSetStep(11);
    EXPECT_FALSE(grid.shown);
    grid.BumpStep(+1);
    EXPECT_STREQ(Rec_StatusText(), "Grid is off (cannot change step)");

    // with the option, snapping and visibility follow each other
    grid_hide_in_free_mode = true;
    grid.ChangeShown(true);
    grid.ChangeSnap(false);
    EXPECT_FALSE(grid.shown);
    grid.FlipShown();
    EXPECT_TRUE(grid.snap);
    EXPECT_TRUE(grid.shown);
}

TEST_F(GridTest, UserStateLines)
{
    EXPECT_TRUE(Line("grid 0 1 32"));
    EXPECT_FALSE(grid.shown);
    EXPECT_EQ(grid.step, 32);

    // a step below 1 would divide by zero in every snap; a position that is not a number is refused
    for (const char *bad : {"grid 1 1 0", "grid 1 1 -5", "grid 1 1 junk"})
    {
        // True means the line was recognised, not that its value was taken; the step of 32 loaded
        // before must survive.
        EXPECT_TRUE(Line(bad));
        EXPECT_EQ(grid.step, 32) << bad;
    }
    // One bad field refuses the whole line, so the valid coordinates and scale beside it must not
    // be applied either.
    for (const char *bad : {"map_pos nan 0 1", "map_pos 0 inf 1", "map_pos 0 0 nan", "map_pos 1e300 -1e300 1",
                            "map_pos 32768 0 1", "map_pos 0 -40000 1"})
    {
        EXPECT_TRUE(Line(bad));
        EXPECT_EQ(grid.orig_x, 0) << bad;
        EXPECT_EQ(grid.orig_y, 0) << bad;
        EXPECT_EQ(grid.Scale, 1) << bad;
    }

    // Too large a step is clamped, unlike one below 1, which is refused. The second number does
    // not even fit in 64 bits.
    EXPECT_TRUE(Line("grid 0 1 2147483647"));
    EXPECT_EQ(grid.step, GRID_MAX_STEP);
    EXPECT_TRUE(Line("grid 0 1 99999999999999999999"));
    EXPECT_EQ(grid.step, GRID_MAX_STEP);
    EXPECT_TRUE(Line("grid 0 1 32"));
    // The largest coordinates accepted, one short of the refused 32768. The scale goes to a zoom
    // level, so 0.95 is stored as 1.
    EXPECT_TRUE(Line("map_pos -32767 32767 0.95"));
    EXPECT_EQ(grid.orig_x, -32767);
    EXPECT_EQ(grid.orig_y, 32767);
    EXPECT_TRUE(Line("map_pos 100 -200 0.95"));
    EXPECT_EQ(grid.orig_x, 100);
    EXPECT_EQ(grid.orig_y, -200);
    EXPECT_EQ(grid.Scale, 1);
    EXPECT_TRUE(Line("snap 0"));
    EXPECT_FALSE(grid.snap);
    // False is for a known keyword with too few values, or for an unknown keyword.
    EXPECT_FALSE(Line("snap"));
    EXPECT_FALSE(Line("grid 1 1"));
    EXPECT_FALSE(Line("camera 1 2 3 4"));

    grid_style = 0;
    grid.shown = true;
    // The saved lines have the form loaded above, and the scale written is the adjusted 1, not the
    // 0.95 that was read.
    EXPECT_EQ(TextWrittenBy(Grid_SaveUserState), "map_pos 100 -200 1.000000\ngrid 1 1 32\nsnap 0\n");
}

TEST_F(GridTest, TinyMovesDoNotRedraw)
{
    redraws = 0;
    grid_redraw = CountRedraw;
    grid.SetOrigin(0.005, -0.005);
    EXPECT_EQ(redraws, 0);
    // The skipped move must leave the origin untouched as well, not merely save the redraw.
    EXPECT_EQ(grid.orig_x, 0);
    grid.SetOrigin(0.02, 0);
    EXPECT_EQ(redraws, 1);
    EXPECT_EQ(grid.orig_x, 0.02);

    // zooming about a point keeps it under the same pixel
    grid.SetOrigin(0, 0);
    // Read before the scale changes, because ZoomAbout needs the previous scale to work out where
    // the point was.
    float old = (float)grid.Scale;
    grid.RawSetScale(6); // 2
    grid.ZoomAbout(100, 50, old);
    // From scale 1 to 2, the point at 100 stays 100 pixels from the origin only if orig_x becomes
    // 50; likewise orig_y becomes 25.
    EXPECT_DOUBLE_EQ((100 - grid.orig_x) * grid.Scale, 100 * old);
    EXPECT_DOUBLE_EQ((50 - grid.orig_y) * grid.Scale, 50 * old);
}
