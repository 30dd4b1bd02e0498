// The software 3D renderer, run only as a query: which object (a wall part, a floor or ceiling, a thing)
// and which map point lie under one pixel of the 3D view. Every seen linedef side and thing covering the
// query column becomes a draw record; the column's records are ordered nearest first and their surfaces
// stacked from the front, each closing the rows it covers.
#ifndef VARNEL_R_SOFTWARE_H
#define VARNEL_R_SOFTWARE_H

#include "edit/e_main.h"

#include <vector>

struct LineDef;
struct SideDef;
struct Sector;
class Image16_c;

// One surface of a wall record.
class sw_surface_c
{
  public:
    enum
    {
        K_NONE = 0,
        K_FLAT = 1,
        K_TEXTURE = 2,
    };
    enum
    {
        CLIP_ABOVE = 1, // closes its rows and every row above them
        CLIP_BELOW = 2, // closes its rows and every row below them
    };

    int kind = K_NONE;
    int h1 = 0;               // bottom height, map units (a floor reaches down to -99999)
    int h2 = 0;               // top height (a ceiling reaches up to 99999)
    Image16_c *img = nullptr; // only the rail's, for its height
    int clip = 0;
};

// One draw record: a seen side of a linedef, or a thing.
class sw_wall_c
{
  public:
    int th_index = -1; // a sprite record's thing, -1 for a wall
    const LineDef *line_def = nullptr;
    const SideDef *side_def = nullptr;
    const Sector *side_sector = nullptr;
    int seen_side = 1; // +1 the right side is seen, -1 the left
    int line_index = -1;

    double iz1 = 0;    // inverse depth at column sx1
    double diz = 0;    // its change per column
    double cur_iz = 0; // at the column being resolved
    double mid_iz = 0; // at the middle column: the key of the nearest-first order

    int sx1 = 0, sx2 = 0;         // first and last column covered
    int clip_y1 = 0, clip_y2 = 0; // the open rows when the record was reached in the column

    sw_surface_c ceil, upper, lower, floor, rail;

    int th_bottom = 0, th_top = 0; // a sprite's heights, whole map units

    // Fills the five surfaces of a wall record from its sectors and the camera.
    void ComputeSurfaces();
    // This record is in front of the other in the column being resolved. Not a strict ordering:
    // two walls sharing a vertex on one straight line are each in front of the other.
    bool IsCloser(const sw_wall_c *other) const;
};

// The per-query object: the frame's records and the answer for one pixel.
class sw_view3d_c
{
  public:
    std::vector<sw_wall_c *> wall_list;   // every record, owned
    std::vector<sw_wall_c *> active_list; // records covering the column, nearest first

    int query_mode = 1;           // the only mode there is
    int query_x = 0, query_y = 0; // pixel, origin at the top left of the view

    obj_ref_c query_result;
    float hit_x = 0, hit_y = 0, hit_z = 0; // all 0 until a surface is found under the pixel

    std::vector<double> col_depth; // the largest inverse depth of a one-sided wall per column
    int open_y1 = 0, open_y2 = 0;  // rows still open in the column being resolved

    sw_view3d_c() = default;
    ~sw_view3d_c();
    sw_view3d_c(const sw_view3d_c &) = delete;
    sw_view3d_c &operator=(const sw_view3d_c &) = delete;

    // The whole query from the level and the 3D view state, which has been prepared for the frame.
    void BuildFrame();
    // Orders the records by first column and resolves the columns up to the query column.
    void ClipWalls();
    // One surface of one wall in the column being resolved; kind and part are what a hit reports.
    void ClipSurface(sw_wall_c *wall, sw_surface_c *surf, int column, int kind, int part);
    // Orders active_list entries s to e (both included) nearest first, by IsCloser. A sort of its
    // own, since no library sort may be given an ordering that is not strict.
    void Sort_Range(int s, int e);

  private:
    bool MayCoverQueryColumn(float tx1, float ty1, float tx2, float ty2) const;
    void AddWall(int line_index);
    void AddSprite(int th_index);
    void OcclusionCull();
    void ResolveColumn();
    // The map point under the query pixel on a surface hit; false, the point unchanged, when it lies
    // beyond the far clip or outside the map format's coordinates.
    bool SetHitPoint(const sw_wall_c *wall, int kind, int part);
};

// The object under pixel (qx, qy) of the 3D view (canvas pixels, origin at the top left), with the
// pointer's map position moved to the point hit; false, out unchanged, when nothing is there.
bool SW3D_Query(obj_ref_c *out, int qx, int qy);

// The number of the screen rows for height h over the camera at inverse depth iz: the top row of a
// surface whose top is h (bottom false) or the last row of one whose bottom is h (bottom true).
int SW3D_HeightToRow(int h, double cam_z, double iz, float aspect_sh, int screen_h, bool bottom);

#endif
