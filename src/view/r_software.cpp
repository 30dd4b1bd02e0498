// The software 3D renderer's query run: the draw records of the walls and things covering the query
// column, their surfaces, the nearest-first order of each column (with a quicksort of its own, as the
// closer test is not a strict ordering) and the surface, thing or middle texture under the query pixel.
#include "view/r_software.h"

#include "document/e_basis.h"
#include "document/m_log.h"
#include "edit/e_hover.h"
#include "edit/e_objects.h"
#include "game/im_img.h"
#include "game/m_game.h"
#include "game/w_texture.h"
#include "view/r_render.h"
#include "view/r_subdiv.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace
{
const float PI_F = 3.14159265f;
const float HALF_PI_F = PI_F / 2;
const float TWO_PI_F = PI_F * 2;

// Truncation toward zero that saturates instead of overflowing: tangents near a right angle and
// inverse depths near zero give values far beyond an int; a value that is not a number gives 0.
int Trunc(double v)
{
    const double lim = 1e9;
    if (v != v) return 0;
    if (v >= lim) return (int)lim;
    if (v <= -lim) return -(int)lim;
    return (int)v;
}

// The angle of a view-space direction, in [0, 2 pi); straight ahead when nearly along the forward axis.
float ViewAngle(float ahead, float lateral)
{
    if (lateral > -0.01f && lateral < 0.01f) return (ahead > 0) ? HALF_PI_F : 3 * HALF_PI_F;
    float a = atan2f(ahead, lateral);
    if (a < 0) a += TWO_PI_F;
    return a;
}

float Wrap(float a)
{
    return (a < 0) ? a + TWO_PI_F : a;
}

// A sector as the 3D view sees it: a sector with a height transfer is a copy with the transfer's
// heights (and flats where the camera is beyond the transfer's planes).
struct seen_sector_t
{
    Sector sec{};
    bool transferred = false;
};

seen_sector_t SeenSector(int num)
{
    seen_sector_t out;
    const Sector *S = Sectors[num];
    out.sec = *S;

    const sector_heights_c *extra = SectorCache_GetExtra(num);
    int h = extra ? extra->heightsec : -1;
    if (!is_sector(h)) return out;

    const Sector *H = Sectors[h];
    double cam_z = view3d.z;
    out.transferred = true;
    if (H->floor_h > S->floor_h && H->floor_h > cam_z)
    {
        out.sec.floor_h = S->floor_h;
        out.sec.ceil_h = H->floor_h;
        out.sec.floor_tex = H->floor_tex;
        out.sec.ceil_tex = H->ceil_tex;
    }
    else if (H->ceil_h < S->ceil_h && cam_z > H->ceil_h)
    {
        out.sec.floor_h = H->ceil_h;
        out.sec.ceil_h = S->ceil_h;
        out.sec.floor_tex = H->floor_tex;
        out.sec.ceil_tex = H->ceil_tex;
    }
    else
    {
        out.sec.floor_h = H->floor_h;
        out.sec.ceil_h = H->ceil_h;
    }
    return out;
}

// The sector of a sidedef reference, null when the reference or its sector number is out of range.
const Sector *SideSector(int side)
{
    if (!is_sidedef(side)) return nullptr;
    int sec = SideDefs[side]->sector;
    return is_sector(sec) ? Sectors[sec] : nullptr;
}

} // namespace

int SW3D_HeightToRow(int h, double cam_z, double iz, float aspect_sh, int screen_h, bool bottom)
{
    if (h > 32770) return bottom ? -10000 : -9999;
    if (h < -32770) return bottom ? 9998 : 9999;
    int y = (screen_h - Trunc((h - cam_z) * aspect_sh * iz)) / 2;
    return bottom ? y - 1 : y;
}

sw_view3d_c::~sw_view3d_c()
{
    for (sw_wall_c *W : wall_list)
        delete W;
}

// ---- frame build --------------------------------------------------------------------------------

// A cheap test, made before the angles and tangents of a wall are worked out, that lets through
// every wall whose columns can include the query column: the ones with an end on each side of a ray
// a few columns left of it, or of a ray a few columns right of it (or of both). A wall wholly on one
// side of both rays sees no direction between them. An end right beside the camera is taken along
// the view by the column rule, wherever it lies, so such walls are always let through.
bool sw_view3d_c::MayCoverQueryColumn(float tx1, float ty1, float tx2, float ty2) const
{
    const double margin = 8; // doubled columns, beyond the truncations of the column rule
    if ((fabsf(tx1) < 0.01f && fabsf(ty1) < 10) || (fabsf(tx2) < 0.01f && fabsf(ty2) < 10)) return true;

    double aw = view3d.aspect_sw;
    if (!(aw > 0)) return true;
    // the query column begins at the doubled column 2 * query_x + 2 - screen_w of the rule's
    // second edge, measured from the middle
    double edge = 2.0 * query_x + 2 - view3d.screen_w;
    double ta = (edge - margin) / aw, tb = (edge + margin) / aw;

    double a1 = tx1 - ta * ty1, a2 = tx2 - ta * ty2;
    double b1 = tx1 - tb * ty1, b2 = tx2 - tb * ty2;
    if (a1 < 0 && a2 < 0 && b1 < 0 && b2 < 0) return false;
    if (a1 > 0 && a2 > 0 && b1 > 0 && b2 > 0) return false;
    return true;
}

void sw_view3d_c::AddWall(int line_index)
{
    const LineDef *L = LineDefs[line_index];
    if (!is_vertex(L->start) || !is_vertex(L->end) || L->right < 0) return;

    const Vertex *V1 = L->Start();
    const Vertex *V2 = L->End();

    // a line of no length gives no distance, only a division of zero by zero
    if (V1->x == V2->x && V1->y == V2->y) return;

    float x1 = (float)(V1->x / 4096.0 - view3d.x);
    float y1 = (float)(V1->y / 4096.0 - view3d.y);
    float x2 = (float)(V2->x / 4096.0 - view3d.x);
    float y2 = (float)(V2->y / 4096.0 - view3d.y);

    float Sin = (float)view3d.Sin, Cos = (float)view3d.Cos;
    float tx1 = x1 * Sin - y1 * Cos, ty1 = x1 * Cos + y1 * Sin;
    float tx2 = x2 * Sin - y2 * Cos, ty2 = x2 * Cos + y2 * Sin;

    if (ty1 <= 0 && ty2 <= 0) return;
    if (query_mode && !MayCoverQueryColumn(tx1, ty1, tx2, ty2)) return;
    if (!SideSector(L->right)) return;

    float angle1 = ViewAngle(ty1, tx1);
    float angle2 = ViewAngle(ty2, tx2);

    float span = Wrap(angle1 - angle2);
    int side = 1;
    float A1 = angle1, A2 = angle2;
    if (span >= PI_F)
    {
        if (!SideSector(L->left)) return;
        side = -1;
        A1 = angle2;
        A2 = angle1;
    }

    // the field of view spans pi/4 .. 3 pi/4
    float l_out = Wrap(A1 - PI_F / 4);
    float r_out = Wrap(3 * PI_F / 4 - A2);
    bool right_edge = false;
    if (l_out > HALF_PI_F)
    {
        if (r_out >= PI_F) return;
        A1 = 3 * PI_F / 4;
    }
    if (r_out > HALF_PI_F)
    {
        if (l_out >= PI_F) return;
        A2 = PI_F / 4;
        right_edge = true;
    }

    int sw = view3d.screen_w;
    float tL = tanf(HALF_PI_F - A1);
    float tR = right_edge ? 0.99999994f : tanf(HALF_PI_F - A2);
    int cL = Trunc(tL * view3d.aspect_sw) + sw;
    int cR = Trunc(tR * view3d.aspect_sw) + sw;
    if (cL < -1 && cR < -1) return;

    int sx1 = (cL < -1) ? 0 : std::min(cL / 2, sw);
    int sx2 = (cR < -1) ? -1 : std::min(cR / 2, sw) - 1;
    if (sx1 > sx2) return;
    if (query_mode && (query_x < sx1 || query_x > sx2)) return;

    // distance of the camera from the line, before the turn into view space
    float dx = x2 - x1, dy = y2 - y1;
    float dist = fabsf(dx * y1 - dy * x1) / sqrtf(dx * dx + dy * dy);
    if (!(dist >= 0.01f)) return;

    float normal = (side > 0) ? ViewAngle(tx2 - tx1, ty1 - ty2) : ViewAngle(tx1 - tx2, ty2 - ty1);

    double iz1 = cos(normal - A1) / dist / cos(HALF_PI_F - A1);
    double iz2 = cos(normal - A2) / dist / cos(HALF_PI_F - A2);
    if (!std::isfinite(iz1) || !std::isfinite(iz2)) return;

    sw_wall_c *W = new sw_wall_c;
    W->line_def = L;
    W->line_index = line_index;
    W->seen_side = side;
    W->side_def = (side > 0) ? L->Right() : L->Left();
    W->side_sector = SideSector(side > 0 ? L->right : L->left);
    W->sx1 = sx1;
    W->sx2 = sx2;
    W->iz1 = iz1;
    W->diz = (iz2 - iz1) / std::max(1, sx2 - sx1);
    W->mid_iz = iz1 + W->diz * (sx2 - sx1 + 1) * 0.5;
    wall_list.push_back(W);
}

void sw_view3d_c::AddSprite(int th_index)
{
    const Thing *T = Things[th_index];

    float x = (float)(T->x / 4096.0 - view3d.x);
    float y = (float)(T->y / 4096.0 - view3d.y);
    float Sin = (float)view3d.Sin, Cos = (float)view3d.Cos;

    float t = x * Cos + y * Sin;
    if (!(t >= 4)) return;

    const thing_type_c *info = M_ThingTypeInfo(T->type);
    Image16_c *pic = W_GetSprite(T->type);
    float scale = info->scale;
    if (!pic)
    {
        pic = IM_BuiltinUnknownSprite();
        scale = 0.33f;
    }

    float l = x * Sin - y * Cos;
    float w = pic->width * scale * 0.5f;
    float iz = 1 / t;

    int sw = view3d.screen_w;
    int cL = Trunc((l - w) * view3d.aspect_sw * iz) + sw;
    int cR = Trunc((l + w) * view3d.aspect_sw * iz) + sw;
    int sx1 = (cL >= -1) ? cL / 2 : 0;
    int sx2 = std::min(cR / 2 - 1, sw - 1);
    if (sx1 > sx2) return;
    if (query_mode && (query_x < sx1 || query_x > sx2)) return;

    int S = -1;
    if (th_index < (int)view3d.thing_sectors.size()) S = view3d.thing_sectors[th_index];
    bool counts = is_sector(S);
    double h = T->height / 4096.0;
    float pic_h = pic->height * scale;

    int bottom, top;
    if (info->flags & TF_ON_CEILING)
    {
        double C = counts ? Sectors[S]->ceil_h : 192;
        top = Trunc(C - h);
        bottom = Trunc(top - pic_h);
    }
    else
    {
        double F = counts ? Sectors[S]->floor_h : 0;
        bottom = Trunc(F + h);
        top = Trunc(bottom + pic_h);

        // under the water of a height transfer seen from above it
        if (counts)
        {
            const sector_heights_c *extra = SectorCache_GetExtra(S);
            int hs = extra ? extra->heightsec : -1;
            if (is_sector(hs) && Sectors[hs]->floor_h > Sectors[S]->floor_h &&
                view3d.z > Sectors[hs]->floor_h)
                return;
        }
    }

    sw_wall_c *W = new sw_wall_c;
    W->th_index = th_index;
    W->sx1 = sx1;
    W->sx2 = sx2;
    W->iz1 = W->mid_iz = iz;
    W->diz = 0;
    W->th_bottom = bottom;
    W->th_top = top;
    wall_list.push_back(W);
}

void sw_view3d_c::OcclusionCull()
{
    std::vector<sw_wall_c *> kept;
    kept.reserve(wall_list.size());

    for (sw_wall_c *W : wall_list)
    {
        bool seen = false;
        bool solid = W->line_def && W->line_def->left < 0;
        for (int x = W->sx1; x <= W->sx2; x++)
        {
            double iz = W->iz1 + (x - W->sx1) * W->diz;
            double &depth = col_depth[x];
            if (depth > iz) continue;
            seen = true;
            if (solid) depth = iz;
        }
        if (seen)
            kept.push_back(W);
        else
            delete W;
    }
    wall_list.swap(kept);
}

void sw_view3d_c::BuildFrame()
{
    int sw = std::max(0, view3d.screen_w);
    col_depth.assign(sw + 1, 0.0);

    for (int n = 0; n < NumLineDefs; n++)
        AddWall(n);
    if (view3d.sprites)
        for (int n = 0; n < NumThings; n++)
            AddSprite(n);

    std::sort(wall_list.begin(), wall_list.end(),
              [](const sw_wall_c *A, const sw_wall_c *B) { return A->mid_iz > B->mid_iz; });

    OcclusionCull();

    for (sw_wall_c *W : wall_list)
        if (W->line_def) W->ComputeSurfaces();

    ClipWalls();
}

// ---- surfaces -------------------------------------------------------------------------------------

void sw_wall_c::ComputeSurfaces()
{
    const LineDef *L = line_def;
    int front_ref = (seen_side > 0) ? L->right : L->left;
    int back_ref = (seen_side > 0) ? L->left : L->right;
    int front_num = SideDefs[front_ref]->sector;
    const Sector *back_own = SideSector(back_ref);
    int back_num = back_own ? SideDefs[back_ref]->sector : -1;

    seen_sector_t front = SeenSector(front_num);
    seen_sector_t back;
    if (back_own) back = SeenSector(back_num);
    const Sector &F = front.sec;
    const Sector &B = back.sec;

    bool same = back_own && front_num == back_num && !front.transferred;
    bool both_sky = back_own && M_IsSkyFlat(F.CeilTex()) && M_IsSkyFlat(B.CeilTex());
    double cam_z = view3d.z;

    if (!same && !both_sky && (F.ceil_h > cam_z || M_IsSkyFlat(F.CeilTex())))
    {
        ceil.kind = sw_surface_c::K_FLAT;
        ceil.h1 = F.ceil_h;
        ceil.h2 = 99999;
        ceil.clip = sw_surface_c::CLIP_ABOVE;
    }
    if (!same && cam_z > F.floor_h)
    {
        floor.kind = sw_surface_c::K_FLAT;
        floor.h1 = -99999;
        floor.h2 = F.floor_h;
        floor.clip = sw_surface_c::CLIP_BELOW;
    }

    if (!back_own)
    {
        lower.kind = sw_surface_c::K_TEXTURE;
        lower.h1 = F.floor_h;
        lower.h2 = F.ceil_h;
        lower.clip = sw_surface_c::CLIP_ABOVE | sw_surface_c::CLIP_BELOW;
        return;
    }

    if (B.ceil_h < F.ceil_h && !both_sky && !same)
    {
        upper.kind = sw_surface_c::K_TEXTURE;
        upper.h1 = B.ceil_h;
        upper.h2 = F.ceil_h;
        upper.clip = sw_surface_c::CLIP_ABOVE;
    }
    if (B.floor_h > F.floor_h && !same)
    {
        lower.kind = sw_surface_c::K_TEXTURE;
        lower.h1 = F.floor_h;
        lower.h2 = B.floor_h;
        lower.clip = sw_surface_c::CLIP_BELOW;
    }

    // the rail: a two-sided line's middle texture
    const char *mid = side_def->MidTex();
    if (!view3d.texturing || M_TexIsDash(mid)) return;

    Image16_c *pic;
    if (M_TexIsHash(mid))
        pic = IM_BuiltinSpecial();
    else
    {
        pic = W_GetTexture(mid);
        if (!pic) pic = IM_BuiltinUnknownTex();
    }

    const Sector *F_own = Sectors[front_num];
    const Sector *B_own = back_own;
    int open_top = std::min(F_own->ceil_h, B_own->ceil_h);
    int open_bottom = std::max(F_own->floor_h, B_own->floor_h);
    if (open_top <= open_bottom) return;

    int pic_h = pic ? pic->height : 0;
    int bottom, top;
    if (L->flags & 0x10)
    {
        bottom = open_bottom + side_def->y_offset;
        top = bottom + pic_h;
    }
    else
    {
        top = open_top + side_def->y_offset;
        bottom = top - pic_h;
    }

    if (!both_sky && (F_own->ceil_h != B_own->ceil_h || F_own->ceil_tex != B_own->ceil_tex ||
                      F_own->light != B_own->light))
        top = std::min(top, open_top);
    if (F_own->floor_h != B_own->floor_h || F_own->floor_tex != B_own->floor_tex ||
        F_own->light != B_own->light)
        bottom = std::max(bottom, open_bottom);

    rail.kind = sw_surface_c::K_TEXTURE;
    rail.h1 = bottom;
    rail.h2 = top;
    rail.img = pic;
    rail.clip = 0;
}

// ---- column order -----------------------------------------------------------------------------------

bool sw_wall_c::IsCloser(const sw_wall_c *B) const
{
    const sw_wall_c *A = this;
    if (A == B) return false;

    if (A->line_def && B->line_def)
    {
        const LineDef *AL = A->line_def, *BL = B->line_def;
        int other = -1;
        if (AL->start == BL->start || AL->start == BL->end)
            other = AL->end;
        else if (AL->end == BL->start || AL->end == BL->end)
            other = AL->start;

        if (other >= 0)
        {
            // whole map units, as the engine's own test
            auto whole = [](int raw) { return (double)(raw / 4096); };
            double bx1 = whole(BL->Start()->x), by1 = whole(BL->Start()->y);
            double bx2 = whole(BL->End()->x), by2 = whole(BL->End()->y);
            const Vertex *V = Vertices[other];
            int side_v = PointSideOfLine(whole(V->x), whole(V->y), bx1, by1, bx2, by2);
            int side_cam =
                PointSideOfLine((double)Trunc(view3d.x), (double)Trunc(view3d.y), bx1, by1, bx2, by2);
            return side_v * side_cam >= 0;
        }
    }

    if (!A->line_def && !B->line_def)
    {
        const Thing *TA = Things[A->th_index], *TB = Things[B->th_index];
        if (TA->x == TB->x && TA->y == TB->y) return A->th_index > B->th_index;
    }

    return A->cur_iz > B->cur_iz;
}

void sw_view3d_c::Sort_Range(int s, int e)
{
    SYS_ASSERT(s <= e);
    if (s == e) return;

    std::vector<sw_wall_c *> &list = active_list;

    for (;;)
    {
        if (e == s + 1)
        {
            if (list[e] != list[s] && list[e]->IsCloser(list[s])) std::swap(list[s], list[e]);
            return;
        }

        int m = (s + e) / 2;
        const sw_wall_c *P = list[m];
        int i = s, j = e;
        int k;
        bool restart = false;

        for (;;)
        {
            while (i <= j && list[i]->IsCloser(P))
                i++;
            if (i <= j)
                while (j >= i && (list[j] == P || !list[j]->IsCloser(P)))
                    j--;

            if (j < s)
            {
                // nothing is in front of the pivot: put it first and sort the rest
                if (s != m) std::swap(list[s], list[m]);
                s++;
                if (s >= e) return;
                restart = true;
                break;
            }
            if (i < j)
            {
                std::swap(list[i], list[j]);
                i++;
                j--;
                continue;
            }
            k = i - 1;
            break;
        }
        if (restart) continue;

        if (k <= s)
        {
            s++;
            if (s >= e) return;
        }
        else if (k + 1 >= e)
            e = k;
        else if (k - s < e - k)
        {
            Sort_Range(s, k);
            s = k + 1;
        }
        else
        {
            Sort_Range(k + 1, e);
            e = k;
        }
    }
}

void sw_view3d_c::ClipWalls()
{
    std::sort(wall_list.begin(), wall_list.end(),
              [](const sw_wall_c *A, const sw_wall_c *B) { return A->sx1 < B->sx1; });
    active_list.clear();

    int sw = view3d.screen_w;
    for (int x = 0; x < sw; x++)
    {
        // in query mode the columns after the query column change nothing
        if (query_mode && x > query_x) break;

        open_y1 = 0;
        open_y2 = view3d.screen_h - 1;
        bool changed = false;

        size_t before = active_list.size();
        active_list.erase(std::remove_if(active_list.begin(), active_list.end(),
                                         [x](const sw_wall_c *W) { return W->sx2 < x; }),
                          active_list.end());
        if (active_list.size() != before) changed = true;

        auto first = std::lower_bound(wall_list.begin(), wall_list.end(), x,
                                      [](const sw_wall_c *W, int col) { return W->sx1 < col; });
        for (auto it = first; it != wall_list.end() && (*it)->sx1 == x; ++it)
        {
            active_list.push_back(*it);
            changed = true;
        }

        for (size_t n = 0; n < active_list.size(); n++)
        {
            sw_wall_c *W = active_list[n];
            W->cur_iz = W->iz1 + (x - W->sx1) * W->diz;
            if (n > 0 && active_list[n - 1]->cur_iz < W->cur_iz + 0.00001) changed = true;
        }

        if (changed && active_list.size() >= 2) Sort_Range(0, (int)active_list.size() - 1);

        if (query_mode && x != query_x) continue;

        ResolveColumn();
    }
}

void sw_view3d_c::ResolveColumn()
{
    int x = query_x;
    int count = (int)active_list.size();
    int last = count - 1;

    for (int n = 0; n < count; n++)
    {
        sw_wall_c *W = active_list[n];
        W->clip_y1 = open_y1;
        W->clip_y2 = open_y2;
        if (!W->line_def) continue;

        ClipSurface(W, &W->ceil, x, OBJ_SECTORS, SECPART_CEILING);
        ClipSurface(W, &W->floor, x, OBJ_SECTORS, SECPART_FLOOR);
        ClipSurface(W, &W->upper, x, OBJ_LINEDEFS, LINEPART_RIGHT_UPPER);
        ClipSurface(W, &W->lower, x, OBJ_LINEDEFS, LINEPART_RIGHT_LOWER);

        if (open_y2 < open_y1)
        {
            last = n;
            break;
        }
    }

    // things and middle textures, farthest first, so that the nearest one wins
    int sh = view3d.screen_h;
    float ash = view3d.aspect_sh;
    for (int n = last; n >= 0; n--)
    {
        sw_wall_c *W = active_list[n];
        int top, bottom;
        if (!W->line_def)
        {
            top = W->th_top;
            bottom = W->th_bottom;
        }
        else if (W->rail.kind != sw_surface_c::K_NONE && W->rail.img)
        {
            top = W->rail.h2;
            bottom = W->rail.h1;
        }
        else
            continue;

        int y1 = std::max(SW3D_HeightToRow(top, view3d.z, W->cur_iz, ash, sh, false), W->clip_y1);
        int y2 = std::min(SW3D_HeightToRow(bottom, view3d.z, W->cur_iz, ash, sh, true), W->clip_y2);
        if (query_y < y1 || query_y > y2) continue;

        if (!W->line_def)
        {
            if (edit.mode == OBJ_THINGS) query_result = obj_ref_c(OBJ_THINGS, W->th_index, 0);
        }
        else if (edit.mode == OBJ_LINEDEFS)
        {
            int part = (W->seen_side < 0) ? LINEPART_LEFT_MIDDLE : LINEPART_RIGHT_MIDDLE;
            query_result = obj_ref_c(OBJ_LINEDEFS, W->line_index, part);
        }
    }
}

void sw_view3d_c::ClipSurface(sw_wall_c *wall, sw_surface_c *surf, int column, int kind, int part)
{
    (void)column;
    if (surf->kind == sw_surface_c::K_NONE) return;

    int sh = view3d.screen_h;
    float ash = view3d.aspect_sh;
    int y1 = SW3D_HeightToRow(surf->h2, view3d.z, wall->cur_iz, ash, sh, false);
    int y2 = SW3D_HeightToRow(surf->h1, view3d.z, wall->cur_iz, ash, sh, true);

    y1 = std::max(y1, open_y1);
    y2 = std::min(y2, open_y2);

    int new_y1 = open_y1, new_y2 = open_y2;
    if (surf->clip & sw_surface_c::CLIP_ABOVE) new_y1 = std::max(open_y1, y2 + 1);
    if (surf->clip & sw_surface_c::CLIP_BELOW) new_y2 = std::min(open_y2, y1 - 1);
    open_y1 = new_y1;
    open_y2 = new_y2;

    if (y1 > y2) return;
    if (query_mode && (query_y < y1 || query_y > y2)) return;

    // a point too far away to be drawn, or off the map's coordinates, is no surface hit
    if (!SetHitPoint(wall, kind, part)) return;

    if (kind == OBJ_LINEDEFS)
        query_result = obj_ref_c(OBJ_LINEDEFS, wall->line_index, (wall->seen_side < 0) ? part * 16 : part);
    else
        query_result = obj_ref_c(OBJ_SECTORS, wall->side_def->sector, part);
}

bool sw_view3d_c::SetHitPoint(const sw_wall_c *wall, int kind, int part)
{
    double cam_z = view3d.z;
    int sh = view3d.screen_h, sw = view3d.screen_w;
    float ash = view3d.aspect_sh;
    const Sector *S = wall->side_sector;

    // the forward depth of the point under the pixel: on the plane of a floor or ceiling that is
    // clearly above or below the eye, else at the wall
    double D;
    bool on_plane = false;
    double plane_h = 0;
    if (kind == OBJ_SECTORS && part == SECPART_CEILING && S->ceil_h > cam_z + 1)
    {
        on_plane = true;
        plane_h = S->ceil_h;
    }
    else if (kind == OBJ_SECTORS && part == SECPART_FLOOR && S->floor_h < cam_z - 1)
    {
        on_plane = true;
        plane_h = S->floor_h;
    }

    if (on_plane && 2 * query_y == sh)
        D = 999999;
    else
    {
        if (on_plane)
            D = ash * (plane_h - cam_z) / (sh - 2 * query_y);
        else
            D = (float)(1 / wall->cur_iz);
        if (D < 4) D = 4;
    }

    double phi = atan((2 * query_x - sw) / (double)view3d.aspect_sw);
    double theta = view3d.angle;
    double x = view3d.x + D / cos(phi) * cos(theta - phi);
    double y = view3d.y + D / cos(phi) * sin(theta - phi);
    double z = cam_z - (2 * query_y - sh) * D / ash;

    double lim = Objs_CoordLimit();
    if (!(D <= R3D_FarClip()) || !(fabs(x) <= lim && fabs(y) <= lim) || !std::isfinite(z)) return false;

    hit_x = (float)x;
    hit_y = (float)y;
    hit_z = (float)z;
    if (hit_x == 0) hit_x = 0.01f;
    return true;
}

bool SW3D_Query(obj_ref_c *out, int qx, int qy)
{
    sw_view3d_c view;
    view.query_mode = 1;
    view.query_x = qx;
    view.query_y = qy;

    view.BuildFrame();

    if (view.hit_x != 0)
    {
        edit.map_x = view.hit_x;
        edit.map_y = view.hit_y;
        edit.map_z = view.hit_z;
    }

    if (!view.query_result.valid()) return false;
    *out = view.query_result;
    return true;
}
