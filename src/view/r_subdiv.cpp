// The sector render cache: one pass over the linedefs finds each sector's line range and box, its
// height transfer, 3D floors and slopes; thing and line specials then copy planes. Polygons are built
// lazily, one sector at a time, by a sweep in y over the sector's boundary edges.
#include "view/r_subdiv.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_types.h"
#include "edit/e_hover.h"
#include "edit/e_main.h"
#include "document/m_features.h"

#include <algorithm>
#include <cmath>

// The one table shared by the marking functions and the accessors below. Marking only notes what
// is out of date. Each accessor calls Check() first, which does the pending work before a record
// is read.
sector_cache_table_c sector_cache;

// Widens the sector's box to take in both ends of one of its lines.
static void ExtendBox(sector_cache_c &C, const LineDef *L)
{
    for (const Vertex *V : {L->Start(), L->End()})
    {
        // Stored coordinates are fixed point with 4096 steps to a map unit, so a raw 6144 is 1.5
        // here.
        double x = V->x / 4096.0, y = V->y / 4096.0;
        C.lx = std::min(C.lx, x);
        C.hx = std::max(C.hx, x);
        C.ly = std::min(C.ly, y);
        C.hy = std::max(C.hy, y);
    }
}

void SectorCache_MarkStale()
{
    // No sector count is -1, so the next Check() rebuilds everything. That covers the noted vertex
    // moves too, so they are dropped.
    sector_cache.num_sectors = -1;
    sector_cache.moved_vertices.clear();
}

void SectorCache_MarkVertexMoved(int vertex)
{
    if (sector_cache.num_sectors < 0) return; // rebuilt whole at the next access anyway
    // slopes take heights from the positions of a sector's vertices, and slope things from the
    // sector they stand in: a move may change planes of sectors whose lines never moved
    if (feature_set.slopes != 0) return SectorCache_MarkStale();
    // A vertex dragged through many positions may be listed many times; RefreshMoved removes the
    // repeats once they have become sector numbers.
    sector_cache.moved_vertices.push_back(vertex);
}

void sector_cache_table_c::Check()
{
    // The sector count is the only change noticed here. An edit to heights, tags or line specials
    // that keeps the count must go through SectorCache_MarkStale, or the old planes stay in use.
    if (num_sectors == NumSectors)
    {
        if (!moved_vertices.empty()) RefreshMoved();
        return;
    }
    // The count is stored before Rebuild runs, so an accessor reached during the rebuild passes
    // Check() instead of starting another one.
    num_sectors = NumSectors;
    moved_vertices.clear();
    records.clear();
    records.resize((size_t)num_sectors);
    Rebuild();
}

// Renews only boxes and polygons. Height transfers, 3D floors and planes are kept, which holds
// because SectorCache_MarkVertexMoved asks for a full rebuild whenever a slope feature is on.
void sector_cache_table_c::RefreshMoved()
{
    // the sectors of the lines at the moved vertices, however many moves since the last check
    std::vector<int> dirty;
    // vertex_first has one entry more than there were vertices at the last rebuild, so this is
    // that vertex count, or -1 while the list is empty.
    const int known = (int)vertex_first.size() - 1;
    for (int v : moved_vertices)
    {
        if (v < 0 || v >= known) continue;
        for (int k = vertex_first[(size_t)v]; k < vertex_first[(size_t)v + 1]; k++)
        {
            const int n = vertex_lines[(size_t)k];
            // The lists date from the last rebuild, and the level may have fewer lines by now.
            if (n >= NumLineDefs) continue;
            for (int side : {+1, -1})
            {
                int s = LineDefs[n]->SectorOfSide(side);
                if (s >= 0 && s < (int)records.size()) dirty.push_back(s);
            }
        }
    }
    moved_vertices.clear();
    // unique() drops only neighbouring repeats, hence the sort before it.
    std::sort(dirty.begin(), dirty.end());
    dirty.erase(std::unique(dirty.begin(), dirty.end()), dirty.end());
    for (int s : dirty)
    {
        sector_cache_c &C = records[(size_t)s];
        C.pieces.clear();
        C.pieces_built = false;
        // The box starts inside out, so the first point sets all four sides. It is computed anew
        // from every line of the sector because a move can shrink it as well as widen it.
        C.lx = C.ly = 32767;
        C.hx = C.hy = -32767;
        for (int n : C.lines)
            if (n < NumLineDefs) ExtendBox(C, LineDefs[n]);
    }
}

// Lists the linedefs at each vertex.
static void ListVertexLines(std::vector<int> &first, std::vector<int> &lines)
{
    first.assign((size_t)NumVertices + 1, 0);
    for (const LineDef *L : LineDefs)
        for (int v : {L->start, L->end})
            if (v >= 0 && v < NumVertices) first[(size_t)v + 1]++;
    for (int v = 0; v < NumVertices; v++)
        first[(size_t)v + 1] += first[(size_t)v];
    lines.assign((size_t)first[(size_t)NumVertices], 0);
    // A copy of the offsets that advances as entries are written; first itself must keep the
    // starts.
    std::vector<int> fill(first.begin(), first.end() - 1);
    for (int n = 0; n < NumLineDefs; n++)
        for (int v : {LineDefs[n]->start, LineDefs[n]->end})
            if (v >= 0 && v < NumVertices) lines[(size_t)fill[(size_t)v]++] = n;
}

// ---- Rebuild -------------------------------------------------------------------------------------

// Flags of the Doom-format 3D floor specials 400 to 417; -1 adds no floor.
static const int doom_3dfloor_flags[18] = {0,  8,  16, 4,  36, 36, 36, 36, 36,
                                           -1, -1, -1, -1, 4,  36, 36, 36, 36};

// Planes sloped by the Doom-format specials of one group of eight (front = right side): bit 0 the
// front floor, 1 the front ceiling, 2 the back floor, 3 the back ceiling.
static const int doom_slope_planes[8] = {0x1, 0x2, 0x3, 0x4, 0x8, 0xC, 0x6, 0x9};

// Turns each bit of the mask into one AlignPlane call, where side +1 is the front and -1 the back,
// and the last argument is 0 for the floor and 1 for the ceiling. Mask 0x3 slopes the front floor,
// then the front ceiling.
static void SlopeByMask(sector_cache_table_c *table, const LineDef *L, int mask)
{
    // the floor of a side first, then its ceiling; front before back except where the pair mixes sides
    if (mask == 0x6) // back floor and front ceiling
    {
        table->AlignPlane(L, -1, 0);
        table->AlignPlane(L, +1, 1);
        return;
    }
    if (mask == 0x9) // front floor and back ceiling
    {
        table->AlignPlane(L, +1, 0);
        table->AlignPlane(L, -1, 1);
        return;
    }
    if (mask & 0x1) table->AlignPlane(L, +1, 0);
    if (mask & 0x2) table->AlignPlane(L, +1, 1);
    if (mask & 0x4) table->AlignPlane(L, -1, 0);
    if (mask & 0x8) table->AlignPlane(L, -1, 1);
}

static int LowestSectorTagged(int tag)
{
    // Searching upwards makes the lowest number win when several sectors share the tag. Callers
    // rule out tag 0 first, as it would match untagged sectors.
    for (int s = 0; s < NumSectors; s++)
        if (Sectors[s]->tag == tag) return s;
    return -1;
}

static int SectorAtPoint(double x, double y)
{
    // Callers test the number with is_sector before using it as an index.
    obj_ref_c ref;
    GetNearObject(ref, OBJ_SECTORS, x, y);
    return ref.num;
}

// Works in stages whose order matters: all planes are reset, the line pass sets transfers, 3D
// floors, slopes and boxes, slope things tilt planes further, and only then do copy things and
// copy lines run, so that they copy finished planes. Check() must have sized records to the sector
// count, since sector numbers index it directly.
void sector_cache_table_c::Rebuild()
{
    ListVertexLines(vertex_first, vertex_lines);
    for (int i = 0; i < (int)records.size(); i++)
    {
        sector_cache_c &R = records[(size_t)i];
        R.first_line = R.last_line = -1;
        R.lines.clear();
        R.lx = R.ly = 32767;
        R.hx = R.hy = -32767;
        R.pieces.clear();
        R.pieces_built = false;
        R.extra.heightsec = -1;
        R.extra.floors.clear();
        // Both planes start from the sector's own heights, so copying from a sector without a
        // slope still hands over its height.
        R.extra.floor_plane = plane_eq_c(Sectors[i]->floor_h);
        R.extra.ceil_plane = plane_eq_c(Sectors[i]->ceil_h);
    }

    const bool doom = (Level_format == MAPF_Doom);

    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        const SideDef *R = L->Right();
        const SideDef *B = L->Left();
        int t = L->tag; // the first argument outside the Doom format
        // The line's first argument is kept in tag, so args[0] is the second one and args[3] the
        // fifth.
        const int a2 = L->args[0], a3 = L->args[1], a5 = L->args[3];

        // height transfer
        if ((feature_set.gen_types && (L->type == 242 || L->type == 280)) || (!doom && L->type == 209))
        {
            // Every sector with the tag takes the sector on the line's right side. If several
            // lines name one tag, the last line wins.
            if (t >= 1 && R)
                for (int s = 0; s < NumSectors; s++)
                    if (Sectors[s]->tag == t) records[(size_t)s].extra.heightsec = R->sector;
        }

        // 3D floors
        if (t >= 1 && R)
        {
            // 0 is a valid set of flags, so "no 3D floor" has to be -1.
            int flags = -1;
            if (doom)
            {
                if ((feature_set.extra_floors & 1) && L->type >= 400 && L->type <= 417)
                    flags = doom_3dfloor_flags[L->type - 400];
                if (feature_set.extra_floors & 2)
                {
                    if (L->type == 281 || L->type == 289) flags = 0;
                    if (L->type == 300) flags = 0x20;
                    if (L->type == 301 || L->type == 306) flags = 0x22;
                    if (L->type == 304) flags = 0x02;
                }
            }
            else if ((feature_set.extra_floors & 4) && L->type == 160)
            {
                // For example, a2 = 1 with a3 = 0x18 gives 0, then 0x02, then 0x0A.
                flags = ((a2 & 3) == 0) ? 0x01 : 0;
                if (a3 & 0x08) flags |= 0x02;
                if (a3 & 0x10) flags |= 0x08;
                if (a3 & 0x20) flags |= 0x10;
                // The fifth argument supplies the bits of the tag above the low byte: t = 5 and a5
                // = 1 look for tag 261. Only t changes; the slope code below reads L->tag again.
                if (!(a2 & 0x08)) t |= (a5 << 8);
            }
            // A sector can collect several floors, from different lines, in line order.
            if (flags >= 0)
                for (int s = 0; s < NumSectors; s++)
                    if (Sectors[s]->tag == t)
                        records[(size_t)s].extra.floors.push_back(floor3d_c{n, L->right, flags});
        }

        // slopes
        if (R && B)
        {
            // Both sides are required because a slope comes from the height difference between the
            // two sectors.
            if (doom)
            {
                if (feature_set.slopes & 1)
                {
                    if (L->type == 567) AlignPlane(L, -1, 0);
                    if (L->type == 568) AlignPlane(L, -1, 1);
                    if (L->type == 569)
                    {
                        AlignPlane(L, -1, 0);
                        AlignPlane(L, -1, 1);
                    }
                }
                if ((feature_set.slopes & 2) && L->type >= 386 && L->type <= 393)
                    SlopeByMask(this, L, doom_slope_planes[L->type - 386]);
                if ((feature_set.slopes & 4) && L->type >= 340 && L->type <= 347)
                    SlopeByMask(this, L, doom_slope_planes[L->type - 340]);
            }
            else if ((feature_set.slopes & 8) && L->type == 181)
            {
                // The low two bits choose the side whose floor slopes, 1 front and 2 back. The
                // ceiling has the same code in a2, or in the next two bits of a1 when a2 is 0: a1
                // = 9 with a2 = 0 slopes the front floor and the back ceiling.
                int a1 = L->tag;
                int fcode = a1 & 3;
                int ccode = (a2 != 0) ? (a2 & 3) : ((a1 >> 2) & 3);
                if (fcode == 1) AlignPlane(L, +1, 0);
                if (fcode == 2) AlignPlane(L, -1, 0);
                if (ccode == 1) AlignPlane(L, +1, 1);
                if (ccode == 2) AlignPlane(L, -1, 1);
            }
        }

        // line range, line list and box
        for (const SideDef *SD : {R, B})
        {
            if (!SD || !is_sector(SD->sector)) continue;
            sector_cache_c &C = records[(size_t)SD->sector];
            if (C.first_line < 0 || n < C.first_line) C.first_line = n;
            if (n > C.last_line) C.last_line = n;
            // A line with the same sector on both sides comes up twice in a row, so comparing with
            // the last entry is enough to list it once.
            if (C.lines.empty() || C.lines.back() != n) C.lines.push_back(n);
            ExtendBox(C, L);
        }
    }

    // slope things, then copy things
    const bool slope_things = !doom && (feature_set.slopes & 16);
    for (int n = 0; slope_things && n < NumThings; n++)
    {
        const Thing *T = Things[n];
        if (T->type != 9502 && T->type != 9503) continue;
        double x = T->x / 4096.0, y = T->y / 4096.0;
        int s = SectorAtPoint(x, y);
        if (!is_sector(s)) continue;
        plane_eq_c &P =
            (T->type == 9502) ? records[(size_t)s].extra.floor_plane : records[(size_t)s].extra.ceil_plane;
        // The height is measured from the plane as it stands, including a slope set by a line or
        // by an earlier thing in the same sector.
        double z0 = P.HeightAt(x, y) + T->height / 4096.0;
        double pitch = std::min(89.0, std::max(-89.0, (double)(T->args[0] - 90)));
        double dz = 128.0 * sin(pitch * M_PI / 180.0);
        // An argument of 90 means level: pitch and dz are 0, and the plane stays as it was.
        if (fabs(dz) < 0.5) continue;
        double ux = cos(T->angle * M_PI / 180.0), uy = sin(T->angle * M_PI / 180.0);
        P.sloped = true;
        P.a = (float)(ux * dz / 128.0);
        P.b = (float)(uy * dz / 128.0);
        // The offset is chosen so that a * x + b * y + c gives z0 at the thing's own position.
        P.c = (float)(z0 - (x * ux + y * uy) * dz / 128.0);
    }

    // A separate loop, so that every slope thing has been applied before any plane is copied.
    // Copies run in thing order, so a copied plane can be passed on only by a later thing.
    for (int n = 0; slope_things && n < NumThings; n++)
    {
        const Thing *T = Things[n];
        if ((T->type != 9510 && T->type != 9511) || T->args[0] == 0) continue;
        int src = LowestSectorTagged(T->args[0]);
        int dest = SectorAtPoint(T->x / 4096.0, T->y / 4096.0);
        if (src < 0 || !is_sector(dest)) continue;
        if (T->type == 9510)
            records[(size_t)dest].extra.floor_plane = records[(size_t)src].extra.floor_plane;
        else
            records[(size_t)dest].extra.ceil_plane = records[(size_t)src].extra.ceil_plane;
    }

    // copy lines
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        int front = L->SectorOfSide(+1);
        int back = L->SectorOfSide(-1);
        // A sector number beyond the table counts as no sector, which the tests for negative
        // numbers below then skip.
        if (front >= (int)records.size()) front = -1;
        if (back >= (int)records.size()) back = -1;

        if (doom)
        {
            if (!(feature_set.slopes & 2) || L->type < 394 || L->type > 396 || L->tag <= 0 || front < 0)
                continue;
            int src = LowestSectorTagged(L->tag);
            if (src < 0) continue;
            // 394 copies the floor, 395 the ceiling and 396 both.
            if (L->type != 395)
                records[(size_t)front].extra.floor_plane = records[(size_t)src].extra.floor_plane;
            if (L->type != 394)
                records[(size_t)front].extra.ceil_plane = records[(size_t)src].extra.ceil_plane;
            continue;
        }

        if (!(feature_set.slopes & 8) || L->type != 118) continue;
        const int args[5] = {L->tag, L->args[0], L->args[1], L->args[2], L->args[3]};
        // arguments 1..4: front floor, front ceiling, back floor, back ceiling from a tagged sector
        for (int k = 0; k < 4; k++)
        {
            // k = 0 and 1 fill the front sector, 2 and 3 the back; even k is a floor, odd k a
            // ceiling.
            int dest = (k < 2) ? front : back;
            if (args[k] <= 0 || dest < 0) continue;
            int src = LowestSectorTagged(args[k]);
            if (src < 0) continue;
            sector_heights_c &D = records[(size_t)dest].extra;
            const sector_heights_c &S = records[(size_t)src].extra;
            if (k % 2 == 0)
                D.floor_plane = S.floor_plane;
            else
                D.ceil_plane = S.ceil_plane;
        }
        // Runs after the tagged copies, so a plane just fetched for one side can be carried over
        // to the other. With s = 9 the floor goes from front to back and the ceiling from back to
        // front.
        if (front >= 0 && back >= 0)
        {
            sector_heights_c &F = records[(size_t)front].extra;
            sector_heights_c &K = records[(size_t)back].extra;
            int s = args[4];
            if ((s & 3) == 1) K.floor_plane = F.floor_plane;
            if ((s & 3) == 2) F.floor_plane = K.floor_plane;
            if ((s & 12) == 4) K.ceil_plane = F.ceil_plane;
            if ((s & 12) == 8) F.ceil_plane = K.ceil_plane;
        }
    }
}

// Tilts one plane of the sector on the given side so that it meets the neighbour's height along
// the line and keeps its own height at the sector's vertex farthest from the line. Heights come
// from the sectors, not from planes already sloped, and any earlier slope of that plane is
// replaced.
void sector_cache_table_c::AlignPlane(const LineDef *L, int side, int which)
{
    int S = L->SectorOfSide(side);
    int O = L->SectorOfSide(-side);
    if (!is_sector(S) || !is_sector(O) || S >= (int)records.size()) return;
    double hS = which ? Sectors[S]->ceil_h : Sectors[S]->floor_h;
    double hO = which ? Sectors[O]->ceil_h : Sectors[O]->floor_h;

    double x1 = L->Start()->x / 4096.0, y1 = L->Start()->y / 4096.0;
    double x2 = L->End()->x / 4096.0, y2 = L->End()->y / 4096.0;
    // Turning the line round for the back side puts S on the right of the direction in both cases,
    // so the normal below points into S.
    if (side < 0)
    {
        std::swap(x1, x2);
        std::swap(y1, y2);
    }
    double len = hypot(x2 - x1, y2 - y1);
    if (len <= 0) return;

    // Only vertices farther than this count, which also keeps the division by best away from zero.
    double best = 0.1;
    bool found = false;
    // Goes through all lines rather than the sector's own list, because Rebuild is still filling
    // those lists when it calls this.
    for (const LineDef *K : LineDefs)
    {
        if (!K->TouchesSector(S)) continue;
        for (const Vertex *V : {K->Start(), K->End()})
        {
            double d = PerpDist(V->x / 4096.0, V->y / 4096.0, x1, y1, x2, y2);
            if (d > best)
            {
                best = d;
                found = true;
            }
        }
    }
    if (!found || fabs(hS - hO) < 0.5) return;

    double nx = (y2 - y1) / len, ny = (x1 - x2) / len;
    // For a line from (0, 0) to (0, 64) with S on its right, floors 32 in S and 0 beyond, and the
    // farthest vertex 128 away, the normal is (1, 0) and k is 0.25: the floor is 0 at the line and
    // 32 at x = 128.
    double k = (hS - hO) / best;
    plane_eq_c &P = which ? records[(size_t)S].extra.ceil_plane : records[(size_t)S].extra.floor_plane;
    P.sloped = true;
    P.a = (float)(nx * k);
    P.b = (float)(ny * k);
    P.c = (float)(hO - (x1 * nx + y1 * ny) * k);
}

// ---- Accessors -----------------------------------------------------------------------------------

bool SectorCache_BoxOverlaps(int sector, double x1, double y1, double x2, double y2)
{
    sector_cache.Check();
    if (sector < 0 || sector >= (int)sector_cache.records.size()) return false;
    const sector_cache_c &C = sector_cache.records[(size_t)sector];
    // Boxes that only touch count as overlapping. A sector without lines still has its inside-out
    // box, so a query box ending below 32767 misses it.
    return x2 >= C.lx && x1 <= C.hx && y2 >= C.ly && y1 <= C.hy;
}

// The pointer leads into the table and is good only until the next rebuild, which replaces all
// records.
sector_heights_c *SectorCache_GetExtra(int sector)
{
    sector_cache.Check();
    if (sector < 0 || sector >= (int)sector_cache.records.size())
    {
        // a caller with a stale number gets a neutral record rather than memory outside the table
        static sector_heights_c none;
        // The record is shared and callers may write to it, so it is reset on each call.
        none = sector_heights_c();
        return &none;
    }
    return &sector_cache.records[(size_t)sector].extra;
}

// ---- Polygons ------------------------------------------------------------------------------------

void sector_cache_c::AddPiece(float left_lo, float right_lo, float y_lo, float left_hi, float right_hi,
                              float y_hi)
{
    // An end narrower than 0.2 units counts as a point: with one such end the piece is a triangle,
    // with two it is dropped. Corners run from bottom left to top left and on round, and a
    // triangle leaves the fourth at 0.
    float bottom_w = fabsf(right_lo - left_lo);
    float top_w = fabsf(right_hi - left_hi);
    if (bottom_w < 0.2f && top_w < 0.2f) return;

    sector_piece_c P;
    if (bottom_w < 0.2f)
        P = sector_piece_c{3, {left_lo, left_hi, right_hi, 0}, {y_lo, y_hi, y_hi, 0}};
    else if (top_w < 0.2f)
        P = sector_piece_c{3, {left_lo, left_hi, right_lo, 0}, {y_lo, y_hi, y_lo, 0}};
    else
        P = sector_piece_c{4, {left_lo, left_hi, right_hi, right_lo}, {y_lo, y_hi, y_hi, y_lo}};
    pieces.push_back(P);
}

namespace
{
// A boundary line of the sector, turned to run upwards in y. Horizontal lines are never stored, so
// the division in XAt cannot be by zero.
struct sector_edge_c
{
    const LineDef *line;
    int x1, y1, x2, y2; // whole map units, y1 < y2
    short flip;
    short side; // +1: the sector lies towards +x (left boundary of a span)
    // x at the middle of the current band, the key for ordering edges from left to right.
    float mid_x;

    double XAt(double y) const { return x1 + (double)(x2 - x1) * (y - y1) / (double)(y2 - y1); }
};
} // namespace

// Cuts the sector into horizontal bands, each ending at the next y where an edge starts or stops.
// Within a band the edges are ordered by x, and each left boundary directly followed by a right
// one gives a piece. A square from y 0 to 64 has two upright edges, one band and one piece.
static void BuildPieces(int sec, sector_cache_c &C)
{
    C.pieces.clear();
    if (C.first_line < 0) return;

    // the sector's own lines, not its range: in a map whose lines were added row by row and then
    // column by column, every sector's range spans half the map
    std::vector<sector_edge_c> edges;
    for (int n : C.lines)
    {
        if (n >= NumLineDefs) continue;
        const LineDef *L = LineDefs[n];
        // A line with the sector on both sides lies inside it and bounds nothing.
        if (!L->TouchesSector(sec) || L->SectorOfSide(-1) == L->SectorOfSide(+1)) continue;
        sector_edge_c E;
        E.line = L;
        // Whole units let the sweep compare y values exactly. A line that becomes level through
        // this is dropped below.
        E.x1 = L->Start()->x / 4096;
        E.y1 = L->Start()->y / 4096;
        E.x2 = L->End()->x / 4096;
        E.y2 = L->End()->y / 4096;
        if (E.y1 == E.y2) continue;
        E.flip = 0;
        if (E.y2 < E.y1)
        {
            std::swap(E.x1, E.x2);
            std::swap(E.y1, E.y2);
            E.flip = 1;
        }
        bool on_right = (L->SectorOfSide(+1) == sec);
        // A line drawn upwards with the sector on its right has it towards +x, giving +1. Drawn
        // downwards, the right side is towards -x, giving -1.
        E.side = (on_right == (E.flip == 0)) ? +1 : -1;
        E.mid_x = 0;
        edges.push_back(E);
    }
    if (edges.empty()) return;

    std::sort(edges.begin(), edges.end(),
              [](const sector_edge_c &a, const sector_edge_c &b) { return a.y1 < b.y1; });

    const int count = (int)edges.size();
    // The pointers stay good because edges no longer grows from here on.
    std::vector<sector_edge_c *> active; // null entries are removed edges (holes)
    int next = 0;
    int c = edges[0].y1;

    // every band ends at an end point above the last, so at most two bands per edge
    for (int guard = 0; guard <= 2 * count + 2; guard++)
    {
        // A band never runs past the next starting y, so the equality test misses no edge.
        while (next < count && edges[next].y1 == c)
            active.push_back(&edges[(size_t)next++]);

        int d = (next < count) ? edges[(size_t)next].y1 : (1 << 30);
        bool any = false;
        for (const sector_edge_c *E : active)
        {
            if (!E) continue;
            any = true;
            if (E->y1 > c) d = std::min(d, E->y1);
            if (E->y2 > c) d = std::min(d, E->y2);
        }

        // Every edge so far has ended, so the sweep jumps over the gap to the next one, as between
        // two separate parts of one sector. With none left it is done.
        if (!any)
        {
            while (next < count && edges[(size_t)next].y1 <= c)
                next++;
            if (next >= count) break;
            c = edges[(size_t)next].y1;
            continue;
        }

        // Edges sharing a vertex have the same x at the top or bottom of a band, so only the
        // middle tells which is on the left.
        float h = (float)c + (float)(d - c) / 2.0f;
        for (sector_edge_c *E : active)
            if (E)
                E->mid_x =
                    (float)E->x1 + (float)(E->x2 - E->x1) * (h - (float)E->y1) / (float)(E->y2 - E->y1);

        std::sort(active.begin(), active.end(),
                  [](const sector_edge_c *a, const sector_edge_c *b)
                  {
                      // Two holes compare as equal, which keeps the ordering strict as std::sort
                      // requires.
                      if (!a || !b) return a && !b; // holes after every edge
                      return a->mid_x < b->mid_x;
                  });
        // The sort has moved all holes to the end; once they are removed, the pairing below can
        // use its pointers unchecked.
        while (!active.empty() && !active.back())
            active.pop_back();

        for (size_t i = 0; i + 1 < active.size(); i++)
        {
            const sector_edge_c *A = active[i];
            const sector_edge_c *B = active[i + 1];
            // A right boundary followed by a left one encloses ground outside the sector and gives
            // no piece.
            if (A->side != +1 || B->side != -1 || A->line->right < 0 || B->line->right < 0) continue;
            C.AddPiece((float)A->XAt(c), (float)B->XAt(c), (float)c, (float)A->XAt(d), (float)B->XAt(d),
                       (float)d);
        }

        // Finished edges become holes here and are removed after the next band's sort.
        for (sector_edge_c *&E : active)
            if (E && E->y2 <= d) E = nullptr;

        c = d;
    }
}

// Builds a sector's polygons on first request and hands out the cache's own list. The list is
// emptied when the sector is refreshed after a vertex move and replaced in a rebuild, so callers
// should not hold on to it.
const std::vector<sector_piece_c> *RenderSector(int sector)
{
    sector_cache.Check();
    if (sector < 0 || sector >= (int)sector_cache.records.size())
    {
        static const std::vector<sector_piece_c> none;
        return &none;
    }
    sector_cache_c &C = sector_cache.records[(size_t)sector];
    if (!C.pieces_built)
    {
        BuildPieces(sector, C);
        // Set even when no piece came out, so an empty sector is not swept again on every call.
        C.pieces_built = true;
    }
    return &C.pieces;
}
