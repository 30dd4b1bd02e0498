// Linedef operations: reversing and swapping sides, splitting at a vertex and in half, merging two
// one-sided lines, the texture fix-ups when a line gains or loses a side, new lengths, projecting a
// point, turn angles, rail extents and slope texts; and the split point of a new vertex and the
// crossings of a new line with the existing map (e_linedef_split.cpp).
#ifndef VARNEL_E_LINEDEF_H
#define VARNEL_E_LINEDEF_H

#include <string>
#include <vector>

class obj_ref_c;
class sel_set_c;

// ---- single-line changes (each needs the caller's open group) --------------------------------------

void LD_SwapVertices(int line);
void LD_SwapSideDefs(int line);
// Reverses the line and swaps its sides: each side still faces the same space.
void LD_Flip(int line);
// Reverses the line, swapping sides unless it has only a right side.
void LD_FlipKeepingRight(int line);
// Reverses and swaps sides of every member, in iteration order.
void LD_FlipAll(const sel_set_c &lines);
// A linedef runs from a to b or from b to a.
bool LineDefAlreadyExists(int a, int b);
// Splits the line at an existing vertex; the new second half's number is returned.
int SplitLineDefAtVertex(int line, int v);
// Makes a one-sided line two-sided with a just-made sidedef beside the existing one.
void LD_AddSecondSide(int line, int new_sd, int existing_sd);
// Flags and textures of a line that has just become two-sided by a merge.
void LD_MergedSecondSideDef(int line);
// Removes side +1 (right) or any other (left), making the line one-sided when the other remains.
void LD_RemoveSide(int line, int side);
// Gives the right side of a line that lost its left side a middle texture.
void LD_FixForLostSide(int line);

// ---- selection operations --------------------------------------------------------------------------

// The Merge command's linedef case: two one-sided lines of the selection become one two-sided line.
void LD_MergeTwo();
// Gives every selected linedef the length (negative: the start vertex moves).
void LD_SetLength(int length);

// ---- measures ----------------------------------------------------------------------------------------

// Moves the point to its perpendicular foot on the infinite line through the linedef.
void MoveCoordOntoLineDef(int line, double *x, double *y);
// The turn at B from A-B onto B-C in degrees, 0 <= angle < 360 (180 straight on, less turning right).
double AngleBetweenLines(int A, int B, int C);
// Vertical extent of a rail texture on a two-sided line; false when there is none.
bool LD_RailExtent(int &low_z, int &high_z, int line, int side, int front_sec, int back_sec);
// "ratio 3:4", "vertical", ... (short form "3:4", "0:1", ...).
std::string LD_RatioText(int dx, int dy, bool short_form);

// ---- commands ----------------------------------------------------------------------------------------

void CMD_LIN_Flip();
void CMD_LIN_SwapSides();
void CMD_LIN_SplitHalf();

// ---- split points and crossings of a new line (e_linedef_split.cpp) -----------------------------------

// The linedef a new vertex at (x, y) may split; num -1 when none.
void NearestSplittableLine(obj_ref_c &out, int ignore_vertex, double x, double y);
// The linedef a new vertex at the pointer would split and the point on it; line.num -1 when none.
void ComputeSplitPoint(obj_ref_c &line, double &split_x, double &split_y, double x, double y,
                       int ignore_vertex);
// The linedef the vertex lies on, ignoring the lines that use it; num -1 when none.
void SplittableLineAtVertex(obj_ref_c &out, int vertex);

// One point where a drawn line meets the map: an existing vertex, or a crossed linedef.
struct crossing_point_c
{
    int vertex;
    int line;
    double x, y;
    double along;
};

// Every point of a drawn line, in order along it.
class crossing_list_c
{
  public:
    std::vector<crossing_point_c> points;
    double start_x = 0, start_y = 0, end_x = 0, end_y = 0;

    void clear() { points.clear(); }
    // Appends a point at the vertex's own position.
    void AddVertex(int vertex, double along);
    bool HasVertex(int vertex) const;
    bool HasLine(int line) const;
    // Makes a vertex at every crossed-linedef point and splits that line there (needs an open group).
    void SplitLines();
};

// Fills the list for the line from (x1, y1) to (x2, y2); vertex_a and vertex_b are its end vertices or -1.
void FindCrossingPoints(crossing_list_c &list, double x1, double y1, int vertex_a, double x2, double y2,
                        int vertex_b);
// Appends the linedefs that the stretch from a to b of the drawn line crosses.
void AddLineCrossings(crossing_list_c &list, double ax, double ay, double bx, double by);

// ---- helpers shared by the geometry modules ----------------------------------------------------------

// BA_New vertex at a map position (through CoordFromDouble); the nearest-object index is dropped
// after the fields are written, so a search inside the open group sees the vertex where it is.
int Geom_NewVertex(double x, double y);
// BA_New linedef from start to end with the given flags and no sides; index dropped likewise.
int Geom_NewLineDef(int start, int end, int flags);
// The coordinate moved to the nearest multiple of the grid step, snapping on or not.
double Geom_SnapAlways(double v);

#endif
