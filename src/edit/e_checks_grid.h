// Linedefs filed by the blocks of a grid that their bounding boxes cover, so that the checks which look
// for pairs of lines that meet (crossings) or for the lines near a point (stuck things) visit only the
// lines whose boxes can meet, instead of every line with every other.
#ifndef VARNEL_E_CHECKS_GRID_H
#define VARNEL_E_CHECKS_GRID_H

#include <cstdint>
#include <vector>

class check_line_grid_c
{
  public:
    // Files the given linedefs (each must have both vertices in range) by their stored coordinates.
    explicit check_line_grid_c(const std::vector<int> &lines);

    // Calls f(a, b) once for every two filed lines whose bounding boxes (ends included) meet; a < b.
    template <class F> void ForEachPair(F f) const;
    // Calls f(line) for the filed lines whose boxes may meet the box (stored coordinates, ends
    // included); a line may come more than once. f returns false to stop.
    template <class F> void ForEachNear(int64_t x1, int64_t y1, int64_t x2, int64_t y2, F f) const;

  private:
    struct box_t
    {
        int64_t x1, y1, x2, y2;
    };
    int64_t ox = 0, oy = 0, cell = 1;
    int cols = 1, rows = 1;
    std::vector<int> first; // per block, into items; one more entry at the end
    std::vector<int> items;
    std::vector<box_t> boxes; // by linedef number (only filed ones are set)

    int Col(int64_t x) const;
    int Row(int64_t y) const;
};

template <class F> void check_line_grid_c::ForEachPair(F f) const
{
    for (int r = 0; r < rows; r++)
        for (int c = 0; c < cols; c++)
        {
            int b = r * cols + c;
            for (int i = first[b]; i < first[b + 1]; i++)
                for (int j = i + 1; j < first[b + 1]; j++)
                {
                    int a = items[i], o = items[j];
                    const box_t &A = boxes[a], &B = boxes[o];
                    if (A.x1 > B.x2 || B.x1 > A.x2 || A.y1 > B.y2 || B.y1 > A.y2) continue;
                    // a pair sharing several blocks is visited in the lowest block of their common box
                    if (Col(A.x1 > B.x1 ? A.x1 : B.x1) != c || Row(A.y1 > B.y1 ? A.y1 : B.y1) != r) continue;
                    if (a < o)
                        f(a, o);
                    else
                        f(o, a);
                }
        }
}

template <class F>
void check_line_grid_c::ForEachNear(int64_t x1, int64_t y1, int64_t x2, int64_t y2, F f) const
{
    int c1 = Col(x1), c2 = Col(x2), r1 = Row(y1), r2 = Row(y2);
    for (int r = r1; r <= r2; r++)
        for (int c = c1; c <= c2; c++)
        {
            int b = r * cols + c;
            for (int i = first[b]; i < first[b + 1]; i++)
            {
                const box_t &B = boxes[items[i]];
                if (B.x1 > x2 || x1 > B.x2 || B.y1 > y2 || y1 > B.y2) continue;
                if (!f(items[i])) return;
            }
        }
}

#endif
