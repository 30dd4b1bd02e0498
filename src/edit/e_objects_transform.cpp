// Transforms of the selection: the point transform, middle, bounding box and dialog centre, mirroring,
// quarter turns, free transforms and scaling of sector heights, the Mirror, Rotate90, Enlarge, Shrink and
// Quantize commands, and the line-against-box test. Linedefs and sectors change through their vertices;
// in sector mode the things standing in the selected sectors go with them.
#include "edit/e_objects.h"

#include "document/e_basis.h"
#include "document/m_log.h"
#include "document/m_select.h"
#include "document/m_types.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/e_things.h"
#include "game/m_game.h"
#include "grid/r_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

void transform_c::Clear()
{
    mid_x = mid_y = 0;
    scale_x = scale_y = 1;
    skew_x = skew_y = 0;
    rotate = 0;
}

void transform_c::Apply(double &x, double &y) const
{
    double dx = x - mid_x;
    double dy = y - mid_y;

    if (rotate != 0)
    {
        double a = rotate * M_PI / 32768.0;
        double s = sin(a), c = cos(a);
        double nx = dx * c - dy * s;
        double ny = dx * s + dy * c;
        dx = nx, dy = ny;
    }

    if (skew_x != 0 || skew_y != 0)
    {
        double nx = dx + dy * skew_x;
        double ny = dy + dx * skew_y;
        dx = nx, dy = ny;
    }

    x = mid_x + dx * scale_x;
    y = mid_y + dy * scale_y;
}

// The vertices of a selection of linedefs or sectors (vertices: the set itself).
static void SelectionVertices(const sel_set_c &list, sel_set_c &verts)
{
    Sel_ConvertKind(list, verts);
}

// The things standing in the listed sectors.
static void ThingsInSectors(const sel_set_c &sectors, sel_set_c &things)
{
    Sel_ConvertKind(sectors, things);
}

// The things a transform of list moves (the list's own, or those standing in its sectors) and the
// vertices it moves (those of its lines or sectors, or the list's own; none for things).
static void MovedObjects(const sel_set_c &list, sel_set_c &things, sel_set_c &verts)
{
    if (list.what_type() == OBJ_THINGS)
    {
        things.merge(list);
        return;
    }
    if (list.what_type() == OBJ_SECTORS) ThingsInSectors(list, things);
    SelectionVertices(list, verts);
}

void Objs_CalcMiddle(const sel_set_c &list, double *x, double *y)
{
    *x = *y = 0;
    if (list.empty()) return;

    double sum_x = 0, sum_y = 0;
    int count = 0;

    if (list.what_type() == OBJ_THINGS)
    {
        for (sel_iter_c it(list); !it.done(); it.next(), count++)
        {
            sum_x += Things[*it]->x / 4096.0;
            sum_y += Things[*it]->y / 4096.0;
        }
    }
    else
    {
        sel_set_c verts(OBJ_VERTICES);
        SelectionVertices(list, verts);
        for (sel_iter_c it(verts); !it.done(); it.next(), count++)
        {
            sum_x += Vertices[*it]->x / 4096.0;
            sum_y += Vertices[*it]->y / 4096.0;
        }
    }

    // sectors that no linedef faces have no vertices: such a selection has no middle of its own
    if (count == 0) return;
    *x = sum_x / count;
    *y = sum_y / count;
}

void Objs_CalcBBox(const sel_set_c &list, double *x1, double *y1, double *x2, double *y2)
{
    *x1 = *y1 = *x2 = *y2 = 0;
    if (list.empty()) return;

    *x1 = *y1 = 9e9;
    *x2 = *y2 = -9e9;

    auto widen = [&](double x, double y, double r)
    {
        *x1 = std::min(*x1, x - r);
        *y1 = std::min(*y1, y - r);
        *x2 = std::max(*x2, x + r);
        *y2 = std::max(*y2, y + r);
    };

    if (list.what_type() == OBJ_THINGS)
    {
        for (sel_iter_c it(list); !it.done(); it.next())
        {
            const Thing *T = Things[*it];
            widen(T->x / 4096.0, T->y / 4096.0, M_ThingTypeInfo(T->type)->radius);
        }
    }
    else
    {
        sel_set_c verts(OBJ_VERTICES);
        SelectionVertices(list, verts);
        for (sel_iter_c it(verts); !it.done(); it.next())
            widen(Vertices[*it]->x / 4096.0, Vertices[*it]->y / 4096.0, 0);
    }

    // sectors that no linedef faces widen nothing
    if (*x1 > *x2 || *y1 > *y2) *x1 = *y1 = *x2 = *y2 = 0;
}

void Objs_CalcTransformCentre(double *x, double *y, double pos_x, double pos_y)
{
    if (pos_x == 0 && pos_y == 0)
    {
        Objs_CalcMiddle(*edit.Selected, x, y);
        return;
    }

    double x1, y1, x2, y2;
    Objs_CalcBBox(*edit.Selected, &x1, &y1, &x2, &y2);

    *x = (pos_x < 0) ? x1 : (pos_x > 0) ? x2 : x1 + (x2 - x1) * 0.5;
    *y = (pos_y < 0) ? y1 : (pos_y > 0) ? y2 : y1 + (y2 - y1) * 0.5;
}

// ---- mirroring and quarter turns ----------------------------------------------------------------

// Turns the things' angles as a mirror would (a vertical mirror keeps an angle of 0).
static void TH_MirrorAngles(const sel_set_c &things, bool vertical)
{
    for (sel_iter_c it(things); !it.done(); it.next())
    {
        const Thing *T = Things[*it];
        if (vertical)
        {
            if (T->angle != 0) BA_ChangeTH(*it, Thing::F_ANGLE, 360 - T->angle);
        }
        else
            BA_ChangeTH(*it, Thing::F_ANGLE, (T->angle <= 180) ? 180 - T->angle : 540 - T->angle);
    }
}

// A mirror turns every line round; swapping the ends of each line with both ends among verts keeps
// each side facing its sector.
static void LinesTurnRound(const sel_set_c &verts)
{
    for (int n = 0; n < NumLineDefs; n++)
    {
        const LineDef *L = LineDefs[n];
        if (!verts.get(L->start) || !verts.get(L->end)) continue;
        int start = L->start, end = L->end;
        BA_ChangeLD(n, LineDef::F_START, end);
        BA_ChangeLD(n, LineDef::F_END, start);
    }
}

void TH_Mirror(const sel_set_c &things, bool vertical, double cx, double cy)
{
    int icx = CoordFromDouble(cx);
    int icy = CoordFromDouble(cy);

    for (sel_iter_c it(things); !it.done(); it.next())
    {
        const Thing *T = Things[*it];
        if (vertical)
            BA_ChangeTH(*it, Thing::F_Y, 2 * icy - T->y);
        else
            BA_ChangeTH(*it, Thing::F_X, 2 * icx - T->x);
    }
    TH_MirrorAngles(things, vertical);
}

void Objs_Mirror(const sel_set_c &list, bool vertical, double cx, double cy)
{
    sel_set_c things(OBJ_THINGS), verts(OBJ_VERTICES);
    MovedObjects(list, things, verts);
    TH_Mirror(things, vertical, cx, cy);
    if (verts.empty()) return;

    int icx = CoordFromDouble(cx);
    int icy = CoordFromDouble(cy);
    for (sel_iter_c it(verts); !it.done(); it.next())
    {
        const Vertex *V = Vertices[*it];
        if (vertical)
            BA_ChangeVT(*it, Vertex::F_Y, 2 * icy - V->y);
        else
            BA_ChangeVT(*it, Vertex::F_X, 2 * icx - V->x);
    }

    LinesTurnRound(verts);
}

// Where a quarter turn about (icx, icy) takes the point (x, y), in whole fixed-point steps, so that
// four turns give every coordinate back exactly.
static void Rotate90Point(int x, int y, int icx, int icy, bool anticlockwise, int &nx, int &ny)
{
    if (anticlockwise)
    {
        nx = icx + icy - y;
        ny = x + icy - icx;
    }
    else
    {
        nx = icx - icy + y;
        ny = icx + icy - x;
    }
}

// Each vertex or thing of objs (as kind says) moved where to(x, y) takes its fixed-point position.
template <typename F> static void MovePositions(obj_kind_e kind, const sel_set_c &objs, F to)
{
    for (sel_iter_c it(objs); !it.done(); it.next())
    {
        if (kind == OBJ_VERTICES)
        {
            int x = Vertices[*it]->x, y = Vertices[*it]->y;
            to(x, y);
            BA_ChangeVT(*it, Vertex::F_X, x);
            BA_ChangeVT(*it, Vertex::F_Y, y);
        }
        else
        {
            int x = Things[*it]->x, y = Things[*it]->y;
            to(x, y);
            BA_ChangeTH(*it, Thing::F_X, x);
            BA_ChangeTH(*it, Thing::F_Y, y);
        }
    }
}

// A quarter turn of the vertices or things of objs about (cx, cy).
static void Rotate90Positions(obj_kind_e kind, const sel_set_c &objs, bool anticlockwise, double cx,
                              double cy)
{
    int icx = CoordFromDouble(cx);
    int icy = CoordFromDouble(cy);
    MovePositions(kind, objs,
                  [&](int &x, int &y)
                  {
                      int nx, ny;
                      Rotate90Point(x, y, icx, icy, anticlockwise, nx, ny);
                      x = nx;
                      y = ny;
                  });
}

void TH_Rotate90(const sel_set_c &things, bool anticlockwise, double cx, double cy)
{
    Rotate90Positions(OBJ_THINGS, things, anticlockwise, cx, cy);
    for (sel_iter_c it(things); !it.done(); it.next())
        BA_ChangeTH(*it, Thing::F_ANGLE, TH_AddAngle(Things[*it]->angle, anticlockwise ? 90 : -90));
}

// ---- free transforms ------------------------------------------------------------------------------

// The vertices or things of objs moved through the transform.
static void TransformPositions(obj_kind_e kind, const sel_set_c &objs, const transform_c &t)
{
    MovePositions(kind, objs,
                  [&](int &x, int &y)
                  {
                      double fx = x / 4096.0, fy = y / 4096.0;
                      t.Apply(fx, fy);
                      x = CoordFromDouble(fx);
                      y = CoordFromDouble(fy);
                  });
}

void TH_ApplyTransform(const sel_set_c &things, const transform_c &t)
{
    TransformPositions(OBJ_THINGS, things, t);

    double steps_f = t.rotate / 8192.0;
    int steps = (int)((steps_f < 0) ? -floor(-steps_f + 0.5) : floor(steps_f + 0.5));
    if (steps * 45 == 0) return;
    for (sel_iter_c it(things); !it.done(); it.next())
        BA_ChangeTH(*it, Thing::F_ANGLE, TH_AddAngle(Things[*it]->angle, steps * 45));
}

void Objs_ApplyTransform(const sel_set_c &list, const transform_c &t)
{
    sel_set_c things(OBJ_THINGS), verts(OBJ_VERTICES);
    MovedObjects(list, things, verts);
    TH_ApplyTransform(things, t);
    TransformPositions(OBJ_VERTICES, verts, t);
}

// The largest distance from the origin a position may have: the binary formats store 16-bit numbers, UDMF
// positions are held in the same fixed point as every level, which has 19 bits for whole units.
double Objs_CoordLimit()
{
    return Level_CoordLimit();
}

bool Objs_StayOnMap(const sel_set_c &list, const std::function<void(double &, double &)> &to)
{
    double lim = Objs_CoordLimit();
    auto fits = [&](int fx, int fy)
    {
        double x = fx / 4096.0, y = fy / 4096.0;
        to(x, y);
        return std::isfinite(x) && std::isfinite(y) && fabs(x) <= lim && fabs(y) <= lim;
    };

    sel_set_c things(OBJ_THINGS), verts(OBJ_VERTICES);
    MovedObjects(list, things, verts);
    for (sel_iter_c it(things); !it.done(); it.next())
        if (!fits(Things[*it]->x, Things[*it]->y)) return false;
    for (sel_iter_c it(verts); !it.done(); it.next())
        if (!fits(Vertices[*it]->x, Vertices[*it]->y)) return false;
    return true;
}

bool Transform_IsSane(const sel_set_c &list, const transform_c &t)
{
    bool ok = std::isfinite(t.mid_x) && std::isfinite(t.mid_y) && std::isfinite(t.scale_x) &&
              std::isfinite(t.scale_y) && std::isfinite(t.skew_x) && std::isfinite(t.skew_y) &&
              Objs_StayOnMap(list, [&t](double &x, double &y) { t.Apply(x, y); });

    if (!ok) Beep("Transform would move objects off the map");
    return ok;
}

bool TransformObjects(transform_c &t)
{
    SYS_ASSERT(edit.Selected->notempty());

    if (!Transform_IsSane(*edit.Selected, t)) return false;

    BA_Begin();
    BA_MessageForSelection("scaled", edit.Selected, "");

    // A negative scale mirrors. The positions go through the transform itself, about its exact centre,
    // so that they land where the drag's preview drew them (a mirror about the centre rounded to whole
    // units first would put them up to two units off); the angles and the lines follow the mirror.
    const bool flip_x = t.scale_x < 0, flip_y = t.scale_y < 0;
    if (flip_x || flip_y)
    {
        sel_set_c things(OBJ_THINGS), verts(OBJ_VERTICES);
        MovedObjects(*edit.Selected, things, verts);
        if (flip_x) TH_MirrorAngles(things, false);
        if (flip_y) TH_MirrorAngles(things, true);

        // two mirrors are a half turn, which keeps every line's direction round its sector
        if (flip_x != flip_y && verts.notempty()) LinesTurnRound(verts);
    }

    Objs_ApplyTransform(*edit.Selected, t);
    BA_End();
    return true;
}

static bool ScaleFactorSane(double f)
{
    return std::isfinite(f) && f > 0;
}

bool ScaleObjects3(double scale_x, double scale_y, double pos_x, double pos_y)
{
    if (!ScaleFactorSane(scale_x) || !ScaleFactorSane(scale_y))
    {
        Beep("Bad scale");
        return false;
    }

    transform_c t;
    Objs_CalcTransformCentre(&t.mid_x, &t.mid_y, pos_x, pos_y);
    t.scale_x = scale_x;
    t.scale_y = scale_y;

    if (!Transform_IsSane(*edit.Selected, t)) return false;

    BA_Begin();
    BA_MessageForSelection("scaled", edit.Selected, "");
    Objs_ApplyTransform(*edit.Selected, t);
    BA_End();
    return true;
}

static int RoundAway(double v)
{
    return (int)((v < 0) ? -floor(-v + 0.5) : floor(v + 0.5));
}

// The height the sector heights are scaled about: the lowest floor, the highest ceiling or half-way
// between them, by pos_z.
static int HeightsBase(const sel_set_c &list, double pos_z)
{
    int lo = 99999, hi = -99999;
    for (sel_iter_c it(list); !it.done(); it.next())
    {
        lo = std::min(lo, Sectors[*it]->floor_h);
        hi = std::max(hi, Sectors[*it]->ceil_h);
    }
    return (pos_z < 0) ? lo : (pos_z > 0) ? hi : lo + (hi - lo) / 2;
}

// Whether every scaled floor and ceiling stays a height the map's format can hold.
static bool SectorHeightsFit(const sel_set_c &list, double scale_z, double pos_z)
{
    double lim = (Level_format == MAPF_UDMF) ? 1e9 : 32767;
    int base = HeightsBase(list, pos_z);
    for (sel_iter_c it(list); !it.done(); it.next())
        for (int h : {Sectors[*it]->floor_h, Sectors[*it]->ceil_h})
            if (fabs(base + scale_z * (h - base)) > lim) return false;
    return true;
}

static void DoScaleSectorHeights(const sel_set_c &list, double scale_z, double pos_z)
{
    SYS_ASSERT(!list.empty());

    int base = HeightsBase(list, pos_z);
    for (sel_iter_c it(list); !it.done(); it.next())
    {
        const Sector *S = Sectors[*it];
        int floor_h = S->floor_h, ceil_h = S->ceil_h;
        BA_ChangeSEC(*it, Sector::F_FLOOR_H, base + RoundAway(scale_z * (floor_h - base)));
        BA_ChangeSEC(*it, Sector::F_CEIL_H, base + RoundAway(scale_z * (ceil_h - base)));
    }
}

bool ScaleObjects4(double scale_x, double scale_y, double scale_z, double pos_x, double pos_y, double pos_z)
{
    SYS_ASSERT(edit.mode == OBJ_SECTORS);

    if (!ScaleFactorSane(scale_x) || !ScaleFactorSane(scale_y) || !ScaleFactorSane(scale_z) || scale_z > 1000)
    {
        Beep("Bad scale");
        return false;
    }

    transform_c t;
    Objs_CalcTransformCentre(&t.mid_x, &t.mid_y, pos_x, pos_y);
    t.scale_x = scale_x;
    t.scale_y = scale_y;

    if (!Transform_IsSane(*edit.Selected, t)) return false;
    if (edit.Selected->notempty() && !SectorHeightsFit(*edit.Selected, scale_z, pos_z))
    {
        Beep("Bad scale");
        return false;
    }

    BA_Begin();
    BA_MessageForSelection("scaled", edit.Selected, "");
    Objs_ApplyTransform(*edit.Selected, t);
    DoScaleSectorHeights(*edit.Selected, scale_z, pos_z);
    BA_End();
    return true;
}

bool Objs_RotateDegrees(double degrees, double pos_x, double pos_y)
{
    if (!std::isfinite(degrees) || fabs(degrees) > 1e6)
    {
        Beep("Bad angle");
        return false;
    }

    transform_c t;
    t.rotate = (int)lround(degrees * 65536.0 / 360.0);
    Objs_CalcTransformCentre(&t.mid_x, &t.mid_y, pos_x, pos_y);

    if (!Transform_IsSane(*edit.Selected, t)) return false;

    BA_Begin();
    BA_MessageForSelection("rotated", edit.Selected, "");
    Objs_ApplyTransform(*edit.Selected, t);
    BA_End();
    return true;
}

// ---- commands ---------------------------------------------------------------------------------------

void CMD_Mirror()
{
    int borrowed = Edit_SelectHighlight();
    if (borrowed == 2)
    {
        Beep("No objects to mirror");
        return;
    }

    bool vertical = (tolower((unsigned char)CmdArg_Param[0][0]) == 'v');

    double mx, my;
    Objs_CalcMiddle(*edit.Selected, &mx, &my);

    // about the middle as whole units, which is what the mirror itself uses
    double cx = CoordFromDouble(mx) / 4096.0, cy = CoordFromDouble(my) / 4096.0;
    auto mirrored = [&](double &x, double &y)
    {
        if (vertical)
            y = 2 * cy - y;
        else
            x = 2 * cx - x;
    };
    if (!Objs_StayOnMap(*edit.Selected, mirrored))
    {
        Beep("Transform would move objects off the map");
        if (borrowed == 1) Edit_ClearSelection(true);
        return;
    }

    BA_Begin();
    BA_MessageForSelection("mirrored", edit.Selected, vertical ? " vertically" : " horizontally");
    Objs_Mirror(*edit.Selected, vertical, mx, my);
    BA_End();

    if (borrowed == 1) Edit_ClearSelection(true);
}

void CMD_Rotate90()
{
    if (!CmdArg_Param[0][0])
    {
        Beep("Rotate90: missing keyword");
        return;
    }

    bool anticlockwise = (tolower((unsigned char)CmdArg_Param[0][0]) == 'a');

    int borrowed = Edit_SelectHighlight();
    if (borrowed == 2)
    {
        Beep("No objects to rotate");
        return;
    }

    double mx, my;
    Objs_CalcMiddle(*edit.Selected, &mx, &my);

    double cx = CoordFromDouble(mx) / 4096.0, cy = CoordFromDouble(my) / 4096.0;
    auto turned = [&](double &x, double &y)
    {
        double nx = anticlockwise ? cx + cy - y : cx - cy + y;
        y = anticlockwise ? x + cy - cx : cx + cy - x;
        x = nx;
    };
    if (!Objs_StayOnMap(*edit.Selected, turned))
    {
        Beep("Transform would move objects off the map");
        if (borrowed == 1) Edit_ClearSelection(true);
        return;
    }

    BA_Begin();
    BA_MessageForSelection("rotated", edit.Selected, anticlockwise ? " anti-clockwise" : " clockwise");

    sel_set_c things(OBJ_THINGS), verts(OBJ_VERTICES);
    MovedObjects(*edit.Selected, things, verts);
    TH_Rotate90(things, anticlockwise, mx, my);
    Rotate90Positions(OBJ_VERTICES, verts, anticlockwise, mx, my);

    BA_End();

    if (borrowed == 1) Edit_ClearSelection(true);
}

static void EnlargeOrShrink(bool shrink)
{
    float factor = 2.0f;
    if (CmdArg_Param[0][0]) factor = (float)atof(CmdArg_Param[0]);

    // written so that a NaN factor fails too
    if (!(factor >= 0.02f && factor <= 50.0f))
    {
        Beep("bad factor: %s", CmdArg_Param[0]);
        return;
    }

    int borrowed = Edit_SelectHighlight();
    if (borrowed == 2)
    {
        Beep("No objects to %s", shrink ? "shrink" : "enlarge");
        return;
    }

    transform_c t;
    t.scale_x = t.scale_y = shrink ? 1.0 / factor : factor;
    Objs_CalcMiddle(*edit.Selected, &t.mid_x, &t.mid_y);

    if (Transform_IsSane(*edit.Selected, t))
    {
        BA_Begin();
        BA_MessageForSelection(shrink ? "shrunk" : "enlarged", edit.Selected, "");
        Objs_ApplyTransform(*edit.Selected, t);
        BA_End();
    }

    if (borrowed == 1) Edit_ClearSelection(true);
}

void CMD_Enlarge()
{
    EnlargeOrShrink(false);
}
void CMD_Shrink()
{
    EnlargeOrShrink(true);
}

// ---- quantize ---------------------------------------------------------------------------------------

// The four grid points a coordinate pair tries, in order: near/near, far/near, near/far, far/far.
static void GridCandidates(double x, double y, int cx[4], int cy[4])
{
    int xn = grid.SnapXEitherSide(x, false, nullptr), xf = grid.SnapXEitherSide(x, true, nullptr);
    int yn = grid.SnapYEitherSide(y, false, nullptr), yf = grid.SnapYEitherSide(y, true, nullptr);
    cx[0] = xn, cy[0] = yn;
    cx[1] = xf, cy[1] = yn;
    cx[2] = xn, cy[2] = yf;
    cx[3] = xf, cy[3] = yf;
}

// The position of vertex or thing n in map units.
static void ObjectPos(obj_kind_e kind, int n, double *x, double *y)
{
    int fx = kind == OBJ_VERTICES ? Vertices[n]->x : Things[n]->x;
    int fy = kind == OBJ_VERTICES ? Vertices[n]->y : Things[n]->y;
    *x = fx / 4096.0;
    *y = fy / 4096.0;
}

// Another vertex or thing than except (as kind says) stands at the grid point x, y.
static bool ObjectStandsAt(obj_kind_e kind, int x, int y, int except)
{
    int count = kind == OBJ_VERTICES ? NumVertices : NumThings;
    for (int n = 0; n < count; n++)
    {
        if (n == except) continue;
        double ox, oy;
        ObjectPos(kind, n, &ox, &oy);
        if (lround(ox) == x && lround(oy) == y) return true;
    }
    return false;
}

// Each vertex or thing of objs moved to the first of the four grid points around it where no other of
// its kind stands; keep[n] 1 keeps vertex n on its row (a horizontal line stays so), 2 on its column.
// objs keeps those that could not move, with a beep.
static void QuantizeObjects(sel_set_c &objs, obj_kind_e kind, const std::vector<uint8_t> &keep)
{
    sel_set_c done(kind);

    for (sel_iter_c it(objs); !it.done(); it.next())
    {
        int n = *it;
        double x, y;
        ObjectPos(kind, n, &x, &y);
        if (grid.PointOnGrid(x, y))
        {
            done.set(n);
            continue;
        }

        int cx[4], cy[4];
        GridCandidates(x, y, cx, cy);

        int f = keep.empty() ? 0 : keep[n];
        for (int k = 0; k < 4; k++)
        {
            bool far_x = (k & 1) != 0, far_y = (k & 2) != 0;
            if (f == 1 && far_y) continue;
            if (f == 2 && far_x) continue;
            // the object itself does not stand in its own way
            if (ObjectStandsAt(kind, cx[k], cy[k], n)) continue;

            if (kind == OBJ_VERTICES)
            {
                BA_ChangeVT(n, Vertex::F_X, CoordFromDouble(cx[k]));
                BA_ChangeVT(n, Vertex::F_Y, CoordFromDouble(cy[k]));
            }
            else
            {
                BA_ChangeTH(n, Thing::F_X, CoordFromDouble(cx[k]));
                BA_ChangeTH(n, Thing::F_Y, CoordFromDouble(cy[k]));
            }
            done.set(n);
            break;
        }
    }

    objs.unmerge(done);
    if (objs.notempty())
        Beep("Quantize: could not move %d %s", objs.count(), kind == OBJ_VERTICES ? "vertices" : "things");
}

void QuantizeVertices(sel_set_c &verts)
{
    std::vector<uint8_t> flags(NumVertices, 0);

    for (const LineDef *L : LineDefs)
    {
        if (!verts.get(L->start) || !verts.get(L->end)) continue;
        const Vertex *A = Vertices[L->start];
        const Vertex *B = Vertices[L->end];
        int f = (A->y == B->y) ? 1 : (A->x == B->x) ? 2 : 0;
        if (f) flags[L->start] = flags[L->end] = (uint8_t)f;
    }
    QuantizeObjects(verts, OBJ_VERTICES, flags);
}

void CMD_Quantize()
{
    if (edit.Selected->empty())
    {
        if (!edit.highlight.valid())
        {
            Beep("Nothing to quantize");
            return;
        }
        Sel_AddRef(edit.highlight);
    }

    BA_Begin();
    BA_MessageForSelection("quantized", edit.Selected, "");

    switch (edit.mode)
    {
    case OBJ_VERTICES:
        QuantizeVertices(*edit.Selected);
        break;
    case OBJ_LINEDEFS:
    case OBJ_SECTORS:
    {
        sel_set_c verts(OBJ_VERTICES);
        SelectionVertices(*edit.Selected, verts);
        QuantizeVertices(verts);
        Edit_ClearSelection(false);
        break;
    }
    case OBJ_THINGS:
        QuantizeObjects(*edit.Selected, OBJ_THINGS, {});
        break;
    default:
        break;
    }

    BA_End();
    edit.error_mode = true;
}

// ---- line against box -------------------------------------------------------------------------------

bool LD_TouchesBox(int line, double x1, double y1, double x2, double y2)
{
    const LineDef *L = LineDefs[line];
    double ax = Vertices[L->start]->x / 4096.0, ay = Vertices[L->start]->y / 4096.0;
    double bx = Vertices[L->end]->x / 4096.0, by = Vertices[L->end]->y / 4096.0;

    auto inside = [&](double x, double y) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
    if (inside(ax, ay) || inside(bx, by)) return true;

    // crossing the horizontal line y = v within [lo, hi] of x
    auto cross_y = [&](double v, double lo, double hi)
    {
        if ((ay < v) == (by < v)) return false;
        double x = ax + (bx - ax) * (v - ay) / (by - ay);
        return x >= lo && x <= hi;
    };
    auto cross_x = [&](double v, double lo, double hi)
    {
        if ((ax < v) == (bx < v)) return false;
        double y = ay + (by - ay) * (v - ax) / (bx - ax);
        return y >= lo && y <= hi;
    };

    return cross_y(y1, x1, x2) || cross_y(y2, x1, x2) || cross_x(x1, y1, y2) || cross_x(x2, y1, y2);
}
