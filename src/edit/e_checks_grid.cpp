// The block grid of linedef boxes used by the crossing and stuck-thing checks.
#include "edit/e_checks_grid.h"

#include "document/e_basis.h"

#include <algorithm>
#include <cmath>

// Files linedefs into the square blocks of a grid laid over their common bounding box. The
// constructor takes the boxes, picks a block size, counts the entries per block, turns the counts
// into start offsets in first and then writes the line numbers into items. Col and Row serve both
// the filling and the searches, so the two agree on which block a coordinate belongs to. The boxes
// are copies, so a grid is out of date once a vertex moves.
check_line_grid_c::check_line_grid_c(const std::vector<int> &lines)
{
    boxes.resize((size_t)NumLineDefs);
    if (lines.empty())
    {
        // The one default block gets the empty range 0 to 0, so the searches find nothing.
        first.assign(2, 0);
        return;
    }

    int64_t lo_x = INT64_MAX, lo_y = INT64_MAX, hi_x = INT64_MIN, hi_y = INT64_MIN;
    for (int n : lines)
    {
        const LineDef *L = LineDefs[n];
        const Vertex *s = Vertices[L->start], *e = Vertices[L->end];
        box_t b = {std::min<int64_t>(s->x, e->x), std::min<int64_t>(s->y, e->y),
                   std::max<int64_t>(s->x, e->x), std::max<int64_t>(s->y, e->y)};
        boxes[n] = b;
        lo_x = std::min(lo_x, b.x1);
        lo_y = std::min(lo_y, b.y1);
        hi_x = std::max(hi_x, b.x2);
        hi_y = std::max(hi_y, b.y2);
    }

    // about as many blocks as lines, none smaller than 64 map units
    int64_t extent = std::max(hi_x - lo_x, hi_y - lo_y) + 1;
    int64_t across = (int64_t)std::sqrt((double)lines.size()) + 1;
    // The + 1 keeps cols and rows at or below across: 100 lines give across 11, hence at most 121
    // blocks.
    cell = std::max<int64_t>(extent / across + 1, (int64_t)64 << 12);
    ox = lo_x;
    oy = lo_y;
    cols = (int)((hi_x - lo_x) / cell) + 1;
    rows = (int)((hi_y - lo_y) / cell) + 1;

    std::vector<int> counts((size_t)cols * rows + 1, 0);
    for (int n : lines)
    {
        const box_t &b = boxes[n];
        for (int r = Row(b.y1); r <= Row(b.y2); r++)
            for (int c = Col(b.x1); c <= Col(b.x2); c++)
                counts[(size_t)r * cols + c]++;
    }
    first.assign((size_t)cols * rows + 1, 0);
    for (size_t i = 0; i + 1 < first.size(); i++)
        first[i + 1] = first[i] + counts[i];
    items.resize((size_t)first.back());
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (int n : lines)
    {
        const box_t &b = boxes[n];
        for (int r = Row(b.y1); r <= Row(b.y2); r++)
            for (int c = Col(b.x1); c <= Col(b.x2); c++)
                items[(size_t)fill[(size_t)r * cols + c]++] = n;
    }
}

// Clamps to the edge blocks, so a search box that reaches beyond the grid still gives valid
// indexes.
int check_line_grid_c::Col(int64_t x) const
{
    int64_t c = (x - ox) / cell;
    if (x < ox) c = 0;
    return (int)std::min<int64_t>(c, cols - 1);
}

int check_line_grid_c::Row(int64_t y) const
{
    int64_t r = (y - oy) / cell;
    if (y < oy) r = 0;
    return (int)std::min<int64_t>(r, rows - 1);
}
