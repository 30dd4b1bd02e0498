// What lies in front of a linedef side (the axis ray of OppositeLineDef, with the interval trees the
// sector check builds for its pass), and the closed loops of linedef sides: tracing them, finding
// their islands, choosing the textures of new sidedefs and giving an area a sector.
#ifndef VARNEL_E_SECTOR_H
#define VARNEL_E_SECTOR_H

#include <vector>

class bitvec_c;
class sel_set_c;

// ---- opposite linedef and sector (e_opposite.cpp) ------------------------------------------------------

// The nearest other linedef met by an axis ray from the line's middle towards side (+1 right, -1 left);
// -1 when none. hit_side (when given) gets the side of the hit line that faces the ray's origin.
int OppositeLineDef(int line, int side, int *hit_side = nullptr, const bitvec_c *ignore_lines = nullptr);
// The sector on the facing side of OppositeLineDef's hit line; -1 when none or that side has no sidedef.
int OppositeSector(int line, int side);

// While one lives (the level unchanged meanwhile), OppositeLineDef steps through a block grid of the
// lines' boxes instead of passing over every linedef, with the same answers. Scopes nest.
class opposite_scope_c
{
  public:
    opposite_scope_c();
    ~opposite_scope_c();
    opposite_scope_c(const opposite_scope_c &) = delete;
    opposite_scope_c &operator=(const opposite_scope_c &) = delete;
};

// Inside a scope: a number that stays the same while the lines' vertices and the vertices' places are
// unchanged since an earlier scope, so searches may keep what they built from them (0 outside scopes).
unsigned OppositeScope_GeometryStamp();

// Inside a scope (and outside the sector check): every linedef with length whose extent meets the box,
// ascending; false (and nothing) when no scope is open.
bool OppositeScope_LinesInBox(double x1, double y1, double x2, double y2, std::vector<int> &out);

// One node of an interval tree of linedefs over a range of whole map units.
class interval_node_c
{
  public:
    int lo, hi, mid;
    interval_node_c *lo_child = nullptr;
    interval_node_c *hi_child = nullptr;
    std::vector<int> lines;

    interval_node_c(int lo_, int hi_);
    ~interval_node_c();
    interval_node_c(const interval_node_c &) = delete;
    interval_node_c &operator=(const interval_node_c &) = delete;

    // Files a line whose extent is [lo, hi] at the deepest node that strictly contains it.
    void AddLine(int line, int lo_, int hi_);
};

// The trees of the sector check (none outside OppositeTrees_Build .. OppositeTrees_Free); while they
// exist the rays use the same block grid as a scope's.
extern interval_node_c *opposite_x_tree;
extern interval_node_c *opposite_y_tree;
void OppositeTrees_Build();
void OppositeTrees_Free();

// ---- line loops ------------------------------------------------------------------------------------

// A closed loop of linedef sides: the pairs (line, side) face the area the loop encloses.
class boundary_loop_c
{
  public:
    std::vector<int> lines;
    std::vector<int> sides;
    bool is_outer = false;
    std::vector<boundary_loop_c *> islands; // owned

    boundary_loop_c() = default;
    ~boundary_loop_c();
    boundary_loop_c(const boundary_loop_c &) = delete;
    boundary_loop_c &operator=(const boundary_loop_c &) = delete;

    void Clear();
    void Push(int line, int side);
    // The loop or an island (recursively) holds the pair / the line on either side.
    bool HasLineSide(int line, int side) const;
    bool HasLine(int line) const;
    // Every pair's own side faces one sector (a missing side is -1); that sector into *sec.
    bool SameSector(int *sec) const;
    // No side of the loop has a sidedef.
    bool AllBare() const;
    double TotalLength() const;
    int OuterNeighbourSector() const;
    int FacingSector() const;
    int LongestOtherSector() const;
    void CalcBounds(double *x1, double *y1, double *x2, double *y2) const;
    // Adds every sector an own side of the loop or of its islands faces.
    void GetAllSectors(sel_set_c &sectors) const;
    // One pass looking for islands; true when one was added.
    bool FindIslands();
    // FindIslands while it finds some, at most 200 passes.
    void FindAllIslands();
    // Gives every pair of the loop and its islands the sector, with new sidedefs where missing.
    void DetermineNewTextures(int sector, sel_set_c &flip_lines);
};

// Clears the loop and traces it from (line, side) by the sharpest turns; true when it closed.
bool TraceLineLoop(int line, int side, boundary_loop_c &loop);
// Gives one line side the sector: the existing sidedef's sector changes, or a new sidedef is made.
void DoAssignSector(int line, int side, int sector, int new_lower, int new_upper, sel_set_c &flip_lines);
// The loop enclosing the point (no change, no report); false when the area is open.
bool FindLoopForSpace(double x, double y, boundary_loop_c &loop);
// Puts a sector (new_sec, or a new one modelled on model_sec) into the closed area around the point;
// false (with the beep "Area is not closed") when there is none. Needs the caller's open group.
bool AssignSectorToSpace(double x, double y, int new_sec, int model_sec);

#endif
