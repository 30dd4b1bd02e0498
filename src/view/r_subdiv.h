// The per-sector render cache: each sector's linedef range, bounding box, filling polygons, height
// transfer, 3D floors and floor and ceiling planes, computed from the level and the game's feature
// switches and kept until the level's structure changes. The polygons come from a horizontal sweep
// over the sector's boundary lines.
#ifndef VARNEL_R_SUBDIV_H
#define VARNEL_R_SUBDIV_H

#include <vector>

struct LineDef;

// A floor or ceiling: height a * x + b * y + c at map point (x, y).
class plane_eq_c
{
  public:
    bool sloped = false;
    float a = 0, b = 0, c = 0;

    plane_eq_c() = default;
    explicit plane_eq_c(double h) : c((float)h) {}

    double HeightAt(double x, double y) const { return a * x + b * y + c; }
};

// A 3D floor put into a sector by a tagged control linedef.
struct floor3d_c
{
    int line;    // the control linedef
    int sidedef; // its right sidedef, whose sector gives heights and flats
    int flags;
};

// The heights part of a sector's record.
class sector_heights_c
{
  public:
    int heightsec = -1; // sector whose heights are shown instead, -1 none
    std::vector<floor3d_c> floors;
    plane_eq_c floor_plane;
    plane_eq_c ceil_plane;
};

// A triangle (count 3) or quadrilateral (count 4), map units.
struct sector_piece_c
{
    int count;
    float x[4];
    float y[4];
};

class sector_cache_c
{
  public:
    int first_line = -1; // lowest and highest linedef with a side facing the sector
    int last_line = -1;
    std::vector<int> lines; // every linedef with a side facing the sector, in order
    double lx = 32767, hx = -32767, ly = 32767, hy = -32767;
    std::vector<sector_piece_c> pieces;
    sector_heights_c extra;
    bool pieces_built = false;

    // Appends the piece of one trapezoid band (degenerate ends become triangles, both: nothing).
    void AddPiece(float left_lo, float right_lo, float y_lo, float left_hi, float right_hi, float y_hi);
};

class sector_cache_table_c
{
  public:
    int num_sectors = -1; // the sector count the records were built for; -1 stale
    std::vector<sector_cache_c> records;

    std::vector<int> moved_vertices; // since the last check, while the records are otherwise current
    // the linedefs at each vertex, vertex_lines[vertex_first[v] .. vertex_first[v + 1]), as at the
    // last rebuild: moves keep them, and whatever changes them makes the cache stale
    std::vector<int> vertex_first;
    std::vector<int> vertex_lines;

    // Rebuilds every record when stale or when the sector count changed; otherwise refreshes the
    // records of the sectors whose lines have a moved vertex.
    void Check();
    // The boxes and polygons of the sectors of the lines at the moved vertices.
    void RefreshMoved();
    // Recomputes every record from the level.
    void Rebuild();
    // Slopes the floor (which 0) or ceiling (1) of the sector on side (+1 right, -1 left) of L.
    void AlignPlane(const LineDef *L, int side, int which);
};

extern sector_cache_table_c sector_cache;

// Marks the whole cache stale; the next access rebuilds it.
void SectorCache_MarkStale();
// Marks the sectors of the vertex's lines for a refresh at the next access (the whole cache where a
// sector's planes may hang on positions: slopes).
void SectorCache_MarkVertexMoved(int vertex);
// True when the sector's bounding box overlaps the map rectangle (edges count).
bool SectorCache_BoxOverlaps(int sector, double x1, double y1, double x2, double y2);
// The sector's heights part; valid only until the next rebuild, so never keep it.
sector_heights_c *SectorCache_GetExtra(int sector);
// The sector's filling polygons, built on first request after a rebuild.
const std::vector<sector_piece_c> *RenderSector(int sector);

#endif
