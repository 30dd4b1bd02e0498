// The OpenGL 3D frame: the projection and camera, then four passes: walls (which mark the sectors seen
// through them), the floors and ceilings of the seen sectors with height transfers and 3D floors,
// things as camera-facing sprites, and the outlines of the selection and the highlight. Lit surfaces
// are cut on the CPU into depth bands, each drawn with the brightness of the game's light rule.
#include "view/r_opengl.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_bitvec.h"
#include "document/m_config.h"
#include "document/m_select.h"
#include "edit/e_hover.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "edit/m_events.h"
#include "game/im_img.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "game/w_texture.h"
#include "view/r_render.h"
#include "view/r_subdiv.h"

#include <FL/Enumerations.H>
#include <FL/gl.h>

#include <algorithm>
#include <cmath>
#include <climits>
#include <map>
#include <utility>

// Draws one frame of the 3D view from the current map, camera and edit state. A view object made
// for the frame collects wall, plane and sprite polygons; drawing the walls also fills
// seen_sectors, which decides the planes drawn next, so the walls must come first. Lit walls and
// planes pass through DrawBanded, which cuts them by depth, and sprites get one brightness each.
// Flush then sends everything grouped by picture, with the depth test settling what hides what,
// and copies polygons to gl3d_capture when that is set. Outlines go straight to OpenGL afterwards,
// on top of the finished picture.
std::vector<gl3d_poly_c> *gl3d_capture = nullptr;

// Depths in falling order, far to near; DrawBanded relies on the order and on there being 14.
static const float light_bands[14] = {1280, 640, 428, 320, 256, 216, 176, 144, 120, 104, 88, 72, 60, 40};

// Works in 32 darkness levels, 0 being the brightest, each worth 8 of 255. Light 160 at distance
// 320 gives q = 40 and d = 4, so level 59 - 40 - 4 = 15 and b = 135, or about 0.53 before gamma.
float GL3D_LightFactor(int light, float dist)
{
    int q = light >> 2;
    // Limits how much nearness can brighten a dark sector. Light 64 gives q = 16 and a minimum of
    // 20, so however close the surface is, b stays at 95 before gamma.
    int minimum = std::max(0, std::min(31, 36 - q));
    int d;
    if (!(dist >= 1))
        d = 1280; // also a depth that is not a number
    else
        d = (int)std::min(1280.0f / dist, 1280.0f);
    int level = std::max(59 - q - d, minimum);
    level = std::min(level, 31);
    int b = 255 - 8 * level;
    int gamma = std::max(0, std::min(4, default_gamma));
    // Both indexes are clamped, so an odd gamma setting cannot read outside the table.
    if (gamma > 0) b = pal_gamma_table[gamma][std::max(0, std::min(255, b))];
    return b / 255.0f;
}

namespace
{

// A colour of the view: a palette index through pal_view, or 0x8000 + RGB555 through ramp5_view.
void ViewColour(int value, float *rgb)
{
    // Bit 15 picks the form: 0xFC00 is RGB555 with red 31 and no green or blue, while a value
    // without that bit uses its low 8 bits as a palette index. Palette entries hold red in the top
    // byte and leave the lowest byte unused here.
    uint32_t c;
    if (value & 0x8000)
    {
        rgb[0] = ramp5_view[(value >> 10) & 31] / 255.0f;
        rgb[1] = ramp5_view[(value >> 5) & 31] / 255.0f;
        rgb[2] = ramp5_view[value & 31] / 255.0f;
        return;
    }
    c = pal_view[value & 255];
    rgb[0] = ((c >> 24) & 255) / 255.0f;
    rgb[1] = ((c >> 16) & 255) / 255.0f;
    rgb[2] = ((c >> 8) & 255) / 255.0f;
}

// Emit stores the five floats in this order and Flush reads them back by position, so a change
// here must be made in both, and in Capture.
struct vert_t
{
    float x, y, z, s, t;
};

// The polygons of a frame are kept and sent at the end of the passes, grouped by picture (the depth
// test makes their order free, and the alpha test is all-or-nothing), so that each picture is bound
// once per frame.
struct poly_rec_t
{
    // Index into the groups of the view object, which never shrink, so it stays good until the
    // polygons are sent.
    int group;
    float r, g, b;
    int first, count; // into the vertex store, 5 floats a vertex
};

struct group_t
{
    Image16_c *img; // null: untextured
    bool alpha;
};

class gl_view3d_c
{
  public:
    bitvec_c seen_sectors;
    // (Cos, Sin) is the view direction on the map, and (Sin, -Cos) points to the right of it. The
    // depth and sideways sums below all build on this pair.
    float cam_x = 0, cam_y = 0, cam_z = 0, Cos = 1, Sin = 0;
    int far_clip = 32768;

    explicit gl_view3d_c(int num_sectors) : seen_sectors(num_sectors + 1) {}

    // ---- polygons and their sending ----

    // What the next polygons are drawn with.
    void Use(Image16_c *img, bool alpha)
    {
        // The test on cur_group matters for the first call: the starting state equals a request
        // for no picture and no alpha test, yet no group exists for it.
        if (img == cur_img && alpha == cur_alpha && cur_group >= 0) return;
        cur_img = img;
        cur_alpha = alpha;
        // The alpha test is part of the key, so a picture used both on a solid wall and as a
        // masked middle gets two groups. Only the pointer is kept, so the picture must live until
        // Flush.
        auto key = std::make_pair(img, alpha);
        auto it = group_of.find(key);
        if (it == group_of.end())
        {
            it = group_of.emplace(key, (int)groups.size()).first;
            groups.push_back({img, alpha});
        }
        cur_group = it->second;
    }

    void Emit(GLenum mode, const vert_t *v, int n, const float *rgb)
    {
        (void)mode; // quads and polygons are all convex polygons
        // Use must have been called before, as cur_group starts at -1. The start is kept as an
        // offset and not as a pointer, because verts moves in memory when it grows.
        polys.push_back({cur_group, rgb[0], rgb[1], rgb[2], (int)verts.size(), n});
        for (int i = 0; i < n; i++)
            verts.insert(verts.end(), {v[i].x, v[i].y, v[i].z, v[i].s, v[i].t});
    }

    // Sends the kept polygons, group by group.
    void Flush()
    {
        // A counting sort that keeps the drawing order within a group. Polygons of groups 0, 1, 0
        // give start = 0, 2, 3 and order = 0, 2, 1, so group g owns the places from start[g] up to
        // start[g + 1].
        std::vector<int> start(groups.size() + 1, 0);
        for (const poly_rec_t &p : polys)
            start[p.group + 1]++;
        for (size_t g = 0; g < groups.size(); g++)
            start[g + 1] += start[g];
        std::vector<int> order(polys.size());
        // A second copy of the starts is used up while filling, since start itself is still needed
        // for the ranges below.
        std::vector<int> fill(start.begin(), start.end() - 1);
        for (size_t i = 0; i < polys.size(); i++)
            order[fill[polys[i].group]++] = (int)i;

        for (size_t g = 0; g < groups.size(); g++)
        {
            // Skipping empty groups saves binding a picture that nothing uses, such as one whose
            // surfaces were all cut away after Use.
            if (start[g] == start[g + 1]) continue;
            const group_t &G = groups[g];
            if (G.img)
            {
                glEnable(GL_TEXTURE_2D);
                G.img->bind_gl();
            }
            else
                glDisable(GL_TEXTURE_2D);
            if (G.alpha)
                glEnable(GL_ALPHA_TEST);
            else
                glDisable(GL_ALPHA_TEST);

            for (int k = start[g]; k < start[g + 1]; k++)
            {
                const poly_rec_t &p = polys[order[k]];
                const float *v = &verts[p.first];
                glColor3f(p.r, p.g, p.b);
                glBegin(GL_POLYGON);
                for (int i = 0; i < p.count; i++, v += 5)
                {
                    if (G.img) glTexCoord2f(v[3], v[4]);
                    glVertex3f(v[0], v[1], v[2]);
                }
                glEnd();
                // Capture copies p.count vertices without a check of its own, so the limit has to
                // be kept here.
                if (gl3d_capture && p.count <= 16) Capture(G, p);
            }
        }
        // The groups and the current group stay, so polygons emitted after a Flush would still
        // find a valid group.
        polys.clear();
        verts.clear();
    }

    void Capture(const group_t &G, const poly_rec_t &p)
    {
        gl3d_poly_c c;
        // Read only after Flush has called bind_gl for this picture; untextured polygons are
        // recorded with 0.
        c.tex = G.img ? G.img->gl_tex : 0;
        c.alpha_test = G.alpha;
        c.r = p.r, c.g = p.g, c.b = p.b;
        c.count = p.count;
        for (int i = 0; i < p.count; i++)
            for (int k = 0; k < 5; k++)
                c.v[i][k] = verts[p.first + i * 5 + k];
        gl3d_capture->push_back(c);
    }

    // The distance along the view direction, not the straight distance: it is negative behind the
    // camera and equal for points side by side on the screen.
    float Depth(float x, float y) const { return (x - cam_x) * Cos + (y - cam_y) * Sin; }

    // Draws a convex polygon cut into the light bands from band k on, in the base colour.
    void DrawBanded(const vert_t *v, int n, int k, int light, const float *base)
    {
        // Works from far to near: each turn cuts off what lies beyond the band's line, draws it
        // and keeps the nearer rest. A wall from depth 100 to 300 passes 320 whole, is cut at 256,
        // 216, 176, 144, 120 and 104, and its last piece is drawn at the 88 band. The input may
        // have 16 vertices at most, the size of the arrays here.
        for (; k < 14; k++)
        {
            float D = light_bands[k];
            int far_n = 0, near_n = 0;
            float dep[16];
            for (int i = 0; i < n; i++)
            {
                dep[i] = Depth(v[i].x, v[i].y);
                if (dep[i] > D + 0.1f) far_n++;
                if (dep[i] < D - 0.1f) near_n++;
            }
            if (near_n == 0)
            {
                // wholly beyond the band's line
                DrawShaded(v, n, GL3D_LightFactor(light, D + 2), base);
                return;
            }
            if (far_n == 0) continue; // wholly nearer: on to the next band

            vert_t farv[16], nearv[16];
            int fn = 0, nn = 0;
            for (int i = 0; i < n; i++)
            {
                int j = (i + 1) % n;
                // Corners within 0.1 of the line count as on it and go to both parts without a new
                // point, which avoids sliver polygons.
                int ci = dep[i] > D + 0.1f ? 1 : (dep[i] < D - 0.1f ? -1 : 0);
                int cj = dep[j] > D + 0.1f ? 1 : (dep[j] < D - 0.1f ? -1 : 0);
                if (ci >= 0 && fn < 16) farv[fn++] = v[i];
                if (ci <= 0 && nn < 16) nearv[nn++] = v[i];
                if (ci * cj < 0)
                {
                    // Reached only when the two ends lie on opposite sides, so their depths differ
                    // by more than 0.2: the division is sound and f lies between 0 and 1.
                    float f = (D - dep[i]) / (dep[j] - dep[i]);
                    vert_t m;
                    m.x = v[i].x + f * (v[j].x - v[i].x);
                    m.y = v[i].y + f * (v[j].y - v[i].y);
                    m.z = v[i].z + f * (v[j].z - v[i].z);
                    m.s = v[i].s + f * (v[j].s - v[i].s);
                    m.t = v[i].t + f * (v[j].t - v[i].t);
                    if (fn < 16) farv[fn++] = m;
                    if (nn < 16) nearv[nn++] = m;
                }
            }
            if (fn >= 3) DrawShaded(farv, fn, GL3D_LightFactor(light, D + 2), base);
            if (nn < 3) return;
            // nearv ends with this turn of the loop, so the rest must move to storage that
            // outlives it. It cannot be built in scratch directly, because from the second cut on
            // v already points there.
            std::copy(nearv, nearv + nn, scratch);
            v = scratch;
            n = nn;
        }
        // What is left is nearer than the last line at 40, within the tolerance, and gets the
        // light of depth 42, however close it comes.
        DrawShaded(v, n, GL3D_LightFactor(light, 42), base);
    }

    void DrawShaded(const vert_t *v, int n, float b, const float *base)
    {
        float rgb[3] = {base[0] * b, base[1] * b, base[2] * b};
        Emit(GL_POLYGON, v, n, rgb);
    }

    // One triangle by the distance bands (the planes' pieces go through here).
    void DrawLitTriangle(const vert_t &a, const vert_t &b, const vert_t &c, int band, int light,
                         const float *base)
    {
        vert_t v[3] = {a, b, c};
        DrawBanded(v, 3, band, light, base);
    }

    // ---- walls ----

    Image16_c *WallPicture(const char *tex, bool *bright)
    {
        *bright = false;
        if (tex[0] == '-')
        {
            *bright = render_missing_bright;
            return IM_BuiltinMissing();
        }
        if (tex[0] == '#') return IM_BuiltinSpecial();
        Image16_c *img = W_GetTexture(tex);
        if (!img)
        {
            *bright = render_unknown_bright;
            return IM_BuiltinUnknownTex();
        }
        return img;
    }

    int FakeContrastLight(const LineDef *L, const Sector *front) const
    {
        // Walls along the map's y axis are lightened and those along x darkened, so that corners
        // show. 16 units of light are 4 levels, or 32 of 255, unless a limit in GL3D_LightFactor
        // steps in.
        int light = front->light;
        if (L->Start()->x == L->End()->x) light += 16;
        if (L->Start()->y == L->End()->y) light -= 16;
        return light;
    }

    void DrawWallPart(char kind, const LineDef *L, const SideDef *side, const char *tex, const Sector *front,
                      const Sector *back, bool flag, float length, float x1, float y1,
                      const plane_eq_c *bottom, float x2, float y2, const plane_eq_c *top)
    {
        // The meaning of flag depends on kind: for 'U' it asks for a sky wall, for 'L' it changes
        // the unpegged anchor. A sky wall has no picture, so the anchor code that reads back is
        // not reached; callers may pass a null back for it and for 'W'.
        bool sky = (kind == 'U' && flag);
        Image16_c *img = nullptr;
        bool bright = false;
        float rgb[3] = {1, 1, 1};

        if (sky)
        {
            ViewColour(game_misc.sky_color, rgb);
            bright = true;
        }
        else if (view3d.texturing)
        {
            img = WallPicture(tex, &bright);
        }
        else
        {
            // With lighting on, walls share one colour so that brightness stands out; otherwise
            // the colour comes from the texture name, so equal textures look alike.
            int c =
                view3d.lighting ? game_misc.wall_colors[1] : PAL_HashNameInRange(tex, game_misc.wall_colors);
            ViewColour(c, rgb);
        }

        // heights at both ends
        float b1 = (float)bottom->HeightAt(x1, y1), b2 = (float)bottom->HeightAt(x2, y2);
        float t1 = (float)top->HeightAt(x1, y1), t2 = (float)top->HeightAt(x2, y2);
        // A part that is upside down at both ends is not drawn. When sloped planes cross along the
        // wall, only the inverted end is closed to a point and the quad becomes a triangle. Upper
        // parts move their top and the others their bottom, so on two-sided lines the back
        // sector's height is the one kept.
        if (b1 >= t1 && b2 >= t2) return;
        if (b1 > t1)
        {
            if (kind == 'U')
                t1 = b1;
            else
                b1 = t1;
        }
        if (b2 > t2)
        {
            if (kind == 'U')
                t2 = b2;
            else
                b2 = t2;
        }

        // The order is bottom and top of the first end, then top and bottom of the second; the s
        // values below are set in pairs that depend on it.
        vert_t v[4] = {{x1, y1, b1, 0, 0}, {x1, y1, t1, 0, 0}, {x2, y2, t2, 0, 0}, {x2, y2, b2, 0, 0}};

        if (img)
        {
            // Texture coordinates count in sizes rounded up to a power of two, as the picture
            // fills only part of such a texture: one 72 high takes 72/128 of the height.
            float tw = (float)RoundUpPow2(img->width), th = (float)RoundUpPow2(img->height);
            float ph = (float)img->height;
            float anchor;
            bool lower_unpeg = (L->flags & 0x10) != 0, upper_unpeg = (L->flags & 0x08) != 0;
            switch (kind)
            {
            // The anchor is the height at which the picture's top edge lies. Unpegged walls use
            // floor plus picture height, which puts the bottom edge on the floor.
            case 'W':
                anchor = lower_unpeg ? front->floor_h + ph : front->ceil_h;
                break;
            case 'L':
                if (!lower_unpeg)
                    anchor = back->floor_h;
                else
                    anchor = flag ? back->ceil_h : front->ceil_h;
                break;
            // Without the flag the picture's bottom edge rests on the back sector's ceiling and
            // moves with it; with the flag it hangs from the front ceiling.
            case 'U':
                anchor = upper_unpeg ? front->ceil_h : back->ceil_h + ph;
                break;
            default: // 'E'
                anchor = front->ceil_h;
                break;
            }
            // Adding the padding makes the top edge land on the anchor. For height 72 in 128, t at
            // the anchor is -56/128, which a repeating texture shows as 72/128, the picture's top
            // row. A positive y_offset moves the picture up.
            float T = anchor + (th - ph) + side->y_offset;
            float s1 = side->x_offset / tw, s2 = (length + side->x_offset) / tw;
            v[0].s = v[1].s = s1;
            v[2].s = v[3].s = s2;
            for (vert_t &p : v)
                p.t = (p.z - T) / th;
        }

        Use(img, false);

        if (view3d.lighting && !bright)
            DrawBanded(v, 4, 0, FakeContrastLight(L, front), rgb);
        else
            Emit(GL_QUADS, v, 4, rgb);
    }

    void DrawMaskedMid(const LineDef *L, const SideDef *side, const Sector *front, const Sector *back,
                       float length, float x1, float y1, float x2, float y2)
    {
        bool bright;
        Image16_c *img = WallPicture(side->MidTex(), &bright);

        // The opening only decides whether anything is drawn. The quad takes its height from the
        // picture, so it shows once without vertical tiling and may reach past the opening, where
        // the depth test hides it behind nearer surfaces.
        float lo = (float)std::max(front->floor_h, back->floor_h);
        float hi = (float)std::min(front->ceil_h, back->ceil_h);
        if (lo >= hi) return;

        float ph = (float)img->height;
        float bottom, top;
        // Lower unpegged pictures stand on the higher floor; the others hang from the lower
        // ceiling.
        if (L->flags & 0x10)
        {
            bottom = lo + side->y_offset;
            top = bottom + ph;
        }
        else
        {
            top = hi + side->y_offset;
            bottom = top - ph;
        }

        float tw = (float)RoundUpPow2(img->width), th = (float)RoundUpPow2(img->height);
        float s1 = side->x_offset / tw, s2 = (length + side->x_offset) / tw, tt = ph / th;
        vert_t v[4] = {
            {x1, y1, bottom, s1, 0}, {x1, y1, top, s1, tt}, {x2, y2, top, s2, tt}, {x2, y2, bottom, s2, 0}};

        // The alpha test is on here, unlike for the other wall parts, so that the holes of the
        // picture let the view through.
        Use(img, true);
        float white[3] = {1, 1, 1};
        if (view3d.lighting && !bright)
            DrawBanded(v, 4, 0, FakeContrastLight(L, front), white);
        else
            Emit(GL_QUADS, v, 4, white);
    }

    void MarkSeen(int sec)
    {
        // Takes -1 and other bad numbers too, so callers can pass a sidedef's sector unchecked.
        if (is_sector(sec)) seen_sectors.set(sec);
    }

    static double ToRange(double a)
    {
        // fmod keeps the sign of its input, so negative angles need one more turn: -90 degrees
        // becomes 270.
        a = fmod(a, 2 * M_PI);
        if (a < 0) a += 2 * M_PI;
        return a;
    }

    static int SatInt(double v)
    {
        // Tangents near a right angle and divisions by small depths can exceed an int, and
        // converting such a value is undefined. The quarter range leaves room for the screen width
        // added afterwards; a value that is not a number fails the test and gives the lower limit.
        if (!(v > INT_MIN / 4)) return INT_MIN / 4;
        if (v > INT_MAX / 4) return INT_MAX / 4;
        return (int)v;
    }

    void DrawLine(int ld)
    {
        const LineDef *L = LineDefs[ld];
        if (!is_vertex(L->start) || !is_vertex(L->end) || !is_sidedef(L->right)) return;

        const Vertex *V1 = L->Start(), *V2 = L->End();
        // Vertex coordinates are stored in 1/4096 of a map unit.
        float vx1 = V1->x / 4096.0f, vy1 = V1->y / 4096.0f;
        float vx2 = V2->x / 4096.0f, vy2 = V2->y / 4096.0f;
        float length = hypotf(vx2 - vx1, vy2 - vy1);
        if (!(length > 0)) return; // a zero-length line has no side to face and no distance to it

        float p1x = vx1 - cam_x, p1y = vy1 - cam_y, p2x = vx2 - cam_x, p2y = vy2 - cam_y;
        // d is the depth and s the sideways distance, positive to the right of the view direction.
        float d1 = p1x * Cos + p1y * Sin, d2 = p2x * Cos + p2y * Sin;
        float s1 = p1x * Sin - p1y * Cos, s2 = p2x * Sin - p2y * Cos;

        if (d1 <= 0 && d2 <= 0) return;
        // Dropped only when even the nearer end is beyond the far limit.
        if (std::min(d1, d2) > far_clip) return;

        // Angles run from 0 at the right through 90 degrees straight ahead to 180 at the left.
        // Ends almost on the view axis get the exact value.
        double a1 = fabsf(s1) < 0.01f ? (d1 > 0 ? M_PI / 2 : 3 * M_PI / 2) : ToRange(atan2(d1, s1));
        double a2 = fabsf(s2) < 0.01f ? (d2 > 0 ? M_PI / 2 : 3 * M_PI / 2) : ToRange(atan2(d2, s2));

        double span = ToRange(a1 - a2);
        // Seen from its right side, a line has its start to the left of its end, so the angle from
        // end to start is under half a turn. A then becomes the right edge on screen and B the
        // left one.
        bool right_faces = span < M_PI;
        double A, B;
        if (right_faces)
        {
            A = a2;
            B = a1;
        }
        else
        {
            if (!is_sidedef(L->left)) return;
            A = a1;
            B = a2;
        }

        // Clips to the 90 degrees of the view, from 45 to 135. With A at 0, r is 135 degrees, over
        // 90, so the right edge lies outside and is clipped. If the other edge is off the same
        // side, the wall is not visible and the function returns.
        double r = ToRange(3 * M_PI / 4 - A), l = ToRange(B - M_PI / 4);
        double tA, tB;
        if (l > M_PI / 2)
        {
            if (r >= M_PI) return;
            B = 3 * M_PI / 4;
        }
        if (r > M_PI / 2)
        {
            if (l >= M_PI) return;
            // Just below 1, the tangent at the right edge of the view.
            tA = 0.99999994;
        }
        else
            tA = tan(M_PI / 2 - A);
        tB = tan(M_PI / 2 - B);

        int sw = view3d.screen_w;
        // These are doubled columns: a tangent of 0 gives sw, which halves to the middle of the
        // screen. first and last are limited to the screen, and a line that falls between columns
        // draws nothing and marks nothing.
        int cA = SatInt(view3d.aspect_sw * tA) + sw, cB = SatInt(view3d.aspect_sw * tB) + sw;
        int first = (cB < -1) ? 0 : std::min(cB / 2, sw);
        int last = (cA > -2) ? std::min(cA / 2, sw) : 0;
        if (last < first) return;

        // The camera stands almost on the line's extension, so the wall would be seen edge-on.
        if (fabsf((vx2 - vx1) * p1y - (vy2 - vy1) * p1x) / length < 0.01f) return;

        // Both sides are marked, since the floor behind a line may show through the opening.
        // Nothing tests whether a nearer wall hides the line, so sectors out of sight can be
        // marked too; the depth test sorts that out.
        if (!L->SameSectorBothSides())
        {
            if (is_sidedef(L->left)) MarkSeen(SideDefs[L->left]->sector);
            MarkSeen(SideDefs[L->right]->sector);
        }

        const SideDef *F = right_faces ? SideDefs[L->right] : SideDefs[L->left];
        if (!is_sector(F->sector)) return;
        const Sector *FS = Sectors[F->sector];
        // The ends are swapped for the left side, so that point 1 is the left end as the viewer
        // sees it, where the texture's x offset begins.
        float x1 = right_faces ? vx1 : vx2, y1 = right_faces ? vy1 : vy2;
        float x2 = right_faces ? vx2 : vx1, y2 = right_faces ? vy2 : vy1;

        const sector_heights_c *FX = SectorCache_GetExtra(F->sector);
        // Sectors without extra data get level planes at their own heights, so the code below
        // treats both alike.
        plane_eq_c f_floor = FX ? FX->floor_plane : plane_eq_c(FS->floor_h);
        plane_eq_c f_ceil = FX ? FX->ceil_plane : plane_eq_c(FS->ceil_h);
        bool f_sky = M_IsSkyFlat(FS->CeilTex());
        bool other_sky = false; // the other side's ceiling is sky too

        if (!L->TwoSided())
        {
            DrawWallPart('W', L, F, F->MidTex(), FS, nullptr, false, length, x1, y1, &f_floor, x2, y2,
                         &f_ceil);
        }
        else
        {
            const SideDef *O = right_faces ? SideDefs[L->left] : SideDefs[L->right];
            if (!is_sector(O->sector)) return;
            const Sector *BS = Sectors[O->sector];
            const sector_heights_c *BX = SectorCache_GetExtra(O->sector);
            plane_eq_c b_floor = BX ? BX->floor_plane : plane_eq_c(BS->floor_h);
            plane_eq_c b_ceil = BX ? BX->ceil_plane : plane_eq_c(BS->ceil_h);
            bool b_sky = M_IsSkyFlat(BS->CeilTex());
            other_sky = b_sky;
            bool same = F->sector == O->sector;

            // When the back sector's height sector has a lower floor than the back sector itself,
            // the lower part is left out.
            bool back_src_lower =
                BX && is_sector(BX->heightsec) && Sectors[BX->heightsec]->floor_h < BS->floor_h;
            // With a slope on either side the stored heights cannot decide, so the part goes to
            // DrawWallPart, which compares the planes at both ends. Lines with one sector on both
            // sides get no lower or upper part.
            if ((f_floor.sloped || b_floor.sloped || FS->floor_h < BS->floor_h) && !back_src_lower && !same)
            {
                plane_eq_c bottom = f_floor;
                // The front floor may be shown lower, at its height sector's floor, so the wall is
                // extended down to meet it.
                if (FX && is_sector(FX->heightsec) && Sectors[FX->heightsec]->floor_h < FS->floor_h)
                    bottom = plane_eq_c(Sectors[FX->heightsec]->floor_h);
                DrawWallPart('L', L, F, F->LowerTex(), FS, BS, f_sky && b_sky, length, x1, y1, &bottom, x2,
                             y2, &b_floor);
            }

            // No upper part between two sky ceilings, so the sky runs on unbroken.
            if ((f_ceil.sloped || b_ceil.sloped || BS->ceil_h < FS->ceil_h) && !(f_sky && b_sky) && !same)
                DrawWallPart('U', L, F, F->UpperTex(), FS, BS, false, length, x1, y1, &b_ceil, x2, y2,
                             &f_ceil);

            if (!M_TexIsDash(F->MidTex()) && view3d.texturing)
                DrawMaskedMid(L, F, FS, BS, length, x1, y1, x2, y2);

            // Draws the sides of the back sector's 3D floors as seen from the front. Equal tags on
            // both sides are taken as the same 3D floor going on, which has no side there.
            if (FS->tag != BS->tag && BX)
                for (const floor3d_c &ef : BX->floors)
                {
                    // These two kinds are drawn by DrawSectorPlanes as a single level surface, so
                    // they have no side to draw.
                    if (ef.flags & (0x02 | 0x04)) continue;
                    if (!is_sidedef(ef.sidedef) || !is_sector(SideDefs[ef.sidedef]->sector)) continue;
                    const Sector *C = Sectors[SideDefs[ef.sidedef]->sector];
                    float lo = (float)C->floor_h, hi = (float)C->ceil_h;
                    // This kind has its heights the other way round in the control sector; without
                    // the swap the test below would drop it.
                    if (ef.flags & 0x01) std::swap(lo, hi);
                    if (!(lo < hi)) continue;
                    const char *tex = (ef.flags & 0x08)   ? F->UpperTex()
                                      : (ef.flags & 0x10) ? F->LowerTex()
                                                          : SideDefs[ef.sidedef]->MidTex();
                    plane_eq_c pb(lo), pt(hi);
                    DrawWallPart('E', L, F, tex, FS, BS, false, length, x1, y1, &pb, x2, y2, &pt);
                }
        }

        // Closes the view above the wall with sky colour for 16384 units, so that map parts behind
        // it do not show over the wall. The texture name is not read for a sky wall.
        if (f_sky && !other_sky)
        {
            plane_eq_c pb(FS->ceil_h), pt(FS->ceil_h + 16384.0);
            DrawWallPart('U', L, F, "-", FS, nullptr, true, length, x1, y1, &pb, x2, y2, &pt);
        }
    }

    // ---- planes ----

    void DrawSectorPlane(const Sector *sec, const std::vector<sector_piece_c> &pieces,
                         const plane_eq_c *plane, int side, float height, const char *flat)
    {
        // A side of +1 is seen from above only, -1 from below only, and 0 from both. Sloped planes
        // skip the test, as one height cannot tell which side the camera is on.
        if (!plane || !plane->sloped)
        {
            if (side > 0 && cam_z < height) return;
            if (side < 0 && cam_z > height) return;
        }

        Image16_c *img = nullptr;
        bool bright = false;
        float rgb[3] = {1, 1, 1};
        if (M_IsSkyFlat(flat))
        {
            ViewColour(game_misc.sky_color, rgb);
            bright = true;
        }
        else if (view3d.texturing)
        {
            img = W_GetFlat(flat);
            if (!img)
            {
                img = IM_BuiltinUnknownFlat();
                bright = render_unknown_bright;
            }
        }
        else
        {
            int c = view3d.lighting ? game_misc.floor_colors[1]
                                    : PAL_HashNameInRange(flat, game_misc.floor_colors);
            ViewColour(c, rgb);
        }

        // Set once for all pieces, since they share the picture; only their vertices differ.
        Use(img, false);
        bool lit = view3d.lighting && !bright;

        for (const sector_piece_c &pc : pieces)
        {
            vert_t v[4];
            int n = std::min(4, pc.count);
            if (n < 3) continue;
            for (int i = 0; i < n; i++)
            {
                float x = pc.x[i], y = pc.y[i];
                v[i].x = x;
                v[i].y = y;
                v[i].z = plane ? (float)plane->HeightAt(x, y) : height;
                // One picture covers 64 by 64 map units, counted from the map's origin, so flats
                // line up across pieces and neighbouring sectors.
                v[i].s = x / 64.0f;
                v[i].t = y / 64.0f;
            }
            if (!lit)
            {
                Emit(GL_POLYGON, v, n, rgb);
                continue;
            }
            // Four-cornered pieces are split along the line from corner 0 to corner 2 and each
            // half goes through the bands by itself.
            DrawLitTriangle(v[0], v[1], v[2], 0, sec->light, rgb);
            if (n == 4) DrawLitTriangle(v[0], v[2], v[3], 0, sec->light, rgb);
        }
    }

    void DrawSectorPlanes(int s)
    {
        const std::vector<sector_piece_c> *pieces = RenderSector(s);
        if (!pieces || pieces->empty()) return;
        const Sector *S = Sectors[s];
        const sector_heights_c *X = SectorCache_GetExtra(s);
        if (!X) return;

        glColor3f(1, 1, 1);
        bool sky = M_IsSkyFlat(S->CeilTex());

        // Without a height sector the planes come from the cache and may slope; the height
        // transfer cases below pass no plane and so draw level surfaces.
        if (!is_sector(X->heightsec))
        {
            DrawSectorPlane(S, *pieces, &X->floor_plane, +1, (float)S->floor_h, S->FloorTex());
            if (!sky) DrawSectorPlane(S, *pieces, &X->ceil_plane, -1, (float)S->ceil_h, S->CeilTex());
        }
        else
        {
            const Sector *H = Sectors[X->heightsec];
            // The camera is below the transferred floor. With a floor at 0, a transferred one at
            // 32 and the camera at 20, this draws a ceiling at 32 and the real floor at 0, both
            // with the height sector's flats. At 60 the camera sees a floor at 32 instead.
            if (H->floor_h > S->floor_h && H->floor_h > cam_z)
            {
                DrawSectorPlane(S, *pieces, nullptr, -1, (float)H->floor_h, H->CeilTex());
                DrawSectorPlane(S, *pieces, nullptr, +1, (float)S->floor_h, H->FloorTex());
                if (H->ceil_h > S->floor_h)
                    DrawSectorPlane(S, *pieces, nullptr, -1, (float)H->ceil_h, S->CeilTex());
            }
            else if (H->ceil_h < S->ceil_h && cam_z > H->ceil_h)
            {
                DrawSectorPlane(S, *pieces, nullptr, +1, (float)H->ceil_h, H->FloorTex());
                DrawSectorPlane(S, *pieces, nullptr, -1, (float)S->ceil_h, H->CeilTex());
                if (H->floor_h < S->ceil_h)
                    DrawSectorPlane(S, *pieces, nullptr, +1, (float)H->floor_h, S->FloorTex());
            }
            else
            {
                // Between the two transferred heights the sector looks normal, with its own flats,
                // but at the height sector's heights.
                DrawSectorPlane(S, *pieces, nullptr, +1, (float)H->floor_h, S->FloorTex());
                if (!sky) DrawSectorPlane(S, *pieces, nullptr, -1, (float)H->ceil_h, S->CeilTex());
            }
        }

        for (const floor3d_c &ef : X->floors)
        {
            if (!is_sidedef(ef.sidedef) || !is_sector(SideDefs[ef.sidedef]->sector)) continue;
            const Sector *C = Sectors[SideDefs[ef.sidedef]->sector];
            // T and U are the upper and lower surface. Flag 0x02 leaves only the control sector's
            // ceiling height and 0x04 only its floor height; 0x01 swaps both heights and flats,
            // for control sectors built upside down.
            float T = (float)C->ceil_h, U = (float)C->floor_h;
            const char *top_flat = C->CeilTex(), *bottom_flat = C->FloorTex();
            if (ef.flags & 0x02)
                U = T;
            else if (ef.flags & 0x04)
                T = U;
            else if (ef.flags & 0x01)
            {
                std::swap(T, U);
                std::swap(top_flat, bottom_flat);
            }
            // the 3D floor's surfaces have the culling given here, not the plane's own
            if (cam_z >= T)
                DrawSectorPlane(S, *pieces, nullptr, 0, T, top_flat);
            else if (cam_z <= U)
                DrawSectorPlane(S, *pieces, nullptr, 0, U, bottom_flat);
        }
    }

    // ---- things ----

    struct sprite_box_t
    {
        Image16_c *img;
        bool bright;
        float W;              // width in map units
        float lx, ly, rx, ry; // left and right edges
        float bottom, top;
        const Sector *sec;
    };

    // The picture, corners and heights of a thing's sprite (steps shared by drawing and outlines).
    sprite_box_t SpriteBox(const Thing *T, int th) const
    {
        // Drawing and outlining both use this box, so a changed rule here keeps the frame around
        // the sprite it belongs to.
        sprite_box_t box;
        const thing_type_c *info = M_ThingTypeInfo(T->type);
        float scale = info->scale;
        box.img = W_GetSprite(T->type);
        box.bright = (info->flags & TF_FULLBRIGHT) != 0;
        if (!box.img)
        {
            box.img = IM_BuiltinUnknownSprite();
            scale = 0.33f;
            box.bright = true;
        }
        float W = box.img->width * scale, H = box.img->height * scale;
        box.W = W;
        float tx = T->x / 4096.0f, ty = T->y / 4096.0f;
        // The width runs at right angles to the view direction, so the whole sprite has one depth.
        box.lx = tx - Sin * W / 2;
        box.ly = ty + Cos * W / 2;
        box.rx = tx + Sin * W / 2;
        box.ry = ty - Cos * W / 2;

        // The list of thing sectors may be shorter than the thing list or hold a bad number. The
        // sector then stays null, and the heights below fall back to a floor of 0 and a ceiling of
        // 192.
        box.sec = nullptr;
        if (th < (int)view3d.thing_sectors.size() && is_sector(view3d.thing_sectors[th]))
            box.sec = Sectors[view3d.thing_sectors[th]];
        float h = T->height / 4096.0f;
        // Things of this kind hang: their height counts down from the ceiling and the sprite
        // extends below it.
        if (info->flags & TF_ON_CEILING)
        {
            box.top = (box.sec ? box.sec->ceil_h : 192) - h;
            box.bottom = box.top - H;
        }
        else
        {
            box.bottom = (box.sec ? box.sec->floor_h : 0) + h;
            box.top = box.bottom + H;
        }
        return box;
    }

    void DrawThing(int th)
    {
        const Thing *T = Things[th];
        float dx = T->x / 4096.0f - cam_x, dy = T->y / 4096.0f - cam_y;
        float depth = dx * Cos + dy * Sin;
        // Besides dropping sprites right at the camera, this keeps the divisions by depth below
        // away from zero.
        if (depth < 4) return;
        if (depth > far_clip) return;

        sprite_box_t box = SpriteBox(T, th);
        float W = box.W;
        float s = dx * Sin - dy * Cos;
        int sw = view3d.screen_w;
        // Drops sprites whose right edge is off the left of the screen, or, in the next test,
        // whose left edge is off the right.
        if (!(SatInt((s + W / 2) * view3d.aspect_sw / depth) + sw > -2)) return;
        if (!((SatInt((s - W / 2) * view3d.aspect_sw / depth) + sw) / 2 <= sw)) return;

        float tw = (float)RoundUpPow2(box.img->width), th_ = (float)RoundUpPow2(box.img->height);
        float s2 = box.img->width / tw, t2 = box.img->height / th_;

        float b = 1;
        // One brightness is enough, as the sprite has a single depth. A thing outside all sectors
        // counts as light 255.
        if (view3d.lighting && !box.bright) b = GL3D_LightFactor(box.sec ? box.sec->light : 255, depth);
        float rgb[3] = {b, b, b};

        vert_t v[4] = {{box.lx, box.ly, box.bottom, 0, 0},
                       {box.lx, box.ly, box.top, 0, t2},
                       {box.rx, box.ry, box.top, s2, t2},
                       {box.rx, box.ry, box.bottom, s2, 0}};
        Use(box.img, true);
        Emit(GL_QUADS, v, 4, rgb);
    }

    // ---- outlines ----

    static void Colour(int r, int g, int b) { gl_color(fl_rgb_color((uchar)r, (uchar)g, (uchar)b)); }

    void OutlineThing(int th, float dx, float dy, float dz)
    {
        sprite_box_t box = SpriteBox(Things[th], th);
        glBegin(GL_LINE_LOOP);
        glVertex3f(box.lx + dx, box.ly + dy, box.bottom + dz);
        glVertex3f(box.lx + dx, box.ly + dy, box.top + dz);
        glVertex3f(box.rx + dx, box.ry + dy, box.top + dz);
        glVertex3f(box.rx + dx, box.ry + dy, box.bottom + dz);
        glEnd();
    }

    // The lines of a sector's floor (which 0x02) or ceiling (0x04) at its height + dz.
    void OutlineSectorPlane(int sec, int which, float dz, bool camera_test)
    {
        const Sector *S = Sectors[sec];
        float h = (which == SECPART_FLOOR ? S->floor_h : S->ceil_h) + dz;
        if (camera_test)
        {
            // Floors are outlined only when seen from above and ceilings only from below, with 0.2
            // units to spare.
            if (which == SECPART_FLOOR && !(h + 0.2f <= cam_z)) return;
            if (which == SECPART_CEILING && !(h - 0.2f >= cam_z)) return;
        }
        glBegin(GL_LINES);
        // Goes through all linedefs for each plane, so the cost of a large selection grows with
        // the size of the map.
        for (const LineDef *L : LineDefs)
        {
            if (!L->TouchesSector(sec) || !is_vertex(L->start) || !is_vertex(L->end)) continue;
            glVertex3f(L->Start()->x / 4096.0f, L->Start()->y / 4096.0f, h);
            glVertex3f(L->End()->x / 4096.0f, L->End()->y / 4096.0f, h);
        }
        glEnd();
    }

    void OutlineLinePart(int ld, int part)
    {
        const LineDef *L = LineDefs[ld];
        if (!is_vertex(L->start) || !is_vertex(L->end)) return;
        bool left = (part & (LINEPART_LEFT_LOWER | LINEPART_LEFT_UPPER | LINEPART_LEFT_MIDDLE)) != 0;
        int sd = left ? L->left : L->right;
        if (!is_sidedef(sd) || !is_sector(SideDefs[sd]->sector)) return;

        float x1 = L->Start()->x / 4096.0f, y1 = L->Start()->y / 4096.0f;
        float x2 = L->End()->x / 4096.0f, y2 = L->End()->y / 4096.0f;
        int cam_side = PointSideOfLine(cam_x, cam_y, x1, y1, x2, y2);
        // Parts are outlined only from the side they face; +1 is the right side here.
        if (cam_side != (left ? -1 : +1)) return;

        const Sector *S = Sectors[SideDefs[sd]->sector];
        int other_sd = left ? L->right : L->left;
        float lo, hi;
        if (!is_sidedef(other_sd) || !is_sector(SideDefs[other_sd]->sector))
        {
            // On a one-sided line the lower bit stands for the whole wall. The other bits draw
            // nothing, so looping over several bits does not trace the same frame twice.
            if (!(part & (LINEPART_RIGHT_LOWER | LINEPART_LEFT_LOWER))) return;
            lo = (float)S->floor_h;
            hi = (float)S->ceil_h;
        }
        else
        {
            const Sector *O = Sectors[SideDefs[other_sd]->sector];
            if (part & (LINEPART_RIGHT_LOWER | LINEPART_LEFT_LOWER))
            {
                // The step between the two floors, whichever is higher; equal floors leave a flat
                // line, which still shows the selection.
                lo = (float)std::min(S->floor_h, O->floor_h);
                hi = (float)std::max(S->floor_h, O->floor_h);
            }
            else if (part & (LINEPART_RIGHT_UPPER | LINEPART_LEFT_UPPER))
            {
                lo = (float)std::min(S->ceil_h, O->ceil_h);
                hi = (float)std::max(S->ceil_h, O->ceil_h);
            }
            else
            {
                int rl, rh;
                if (!LD_RailExtent(rl, rh, ld, sd, SideDefs[sd]->sector, SideDefs[other_sd]->sector)) return;
                lo = (float)rl;
                hi = (float)rh;
            }
        }
        glBegin(GL_LINE_LOOP);
        glVertex3f(x1, y1, lo);
        glVertex3f(x1, y1, hi);
        glVertex3f(x2, y2, hi);
        glVertex3f(x2, y2, lo);
        glEnd();
    }

    // A drag of this object or of the whole selection is running.
    static bool DraggedWith(int num)
    {
        // A negative number stands for the whole selection, so during such a drag the answer is
        // true for any object asked about.
        return edit.action == ACTION_DRAG && (edit.dragged.num < 0 || edit.dragged.num == num);
    }

    void OutlineSelection(bool *highlight_selected)
    {
        *highlight_selected = false;
        if (!edit.Selected) return;
        for (sel_iter_c it(edit.Selected); !it.done(); it.next())
        {
            int n = *it;
            int P = edit.Selected->get_ext(n);
            // The values 1 and 255 mean the object as a whole and are folded into 0, so the tests
            // below need one case only. Objects with single parts selected get the green colour.
            if (P == 1 || P == 255) P = 0;
            if (P == 0)
                Colour(128, 192, 255);
            else
                Colour(128, 255, 128);

            bool is_hl =
                edit.highlight.valid() && edit.highlight.num == n && edit.highlight.type == edit.mode;
            if (is_hl) *highlight_selected = true;

            switch (edit.mode)
            {
            case OBJ_THINGS:
                // The highlighted thing is left to OutlineObject, which draws it in its own
                // colour.
                if (is_hl || !is_thing(n)) break;
                if (DraggedWith(n))
                    OutlineThing(n, (float)(edit.drag_cur_x - edit.drag_start_x),
                                 (float)(edit.drag_cur_y - edit.drag_start_y),
                                 (float)(edit.drag_cur_z - edit.drag_start_z));
                else
                    OutlineThing(n, 0, 0, 0);
                break;
            case OBJ_SECTORS:
            {
                if (!is_sector(n)) break;
                // 0 means that no single part was grabbed, so both planes of a dragged sector
                // move; otherwise only the grabbed ones are shown moved.
                int dragged_parts = edit.dragged.num < 0 ? 0 : edit.dragged.parts;
                for (int which : {SECPART_FLOOR, SECPART_CEILING})
                {
                    if (P != 0 && !(P & which)) continue;
                    float dz = 0;
                    if (DraggedWith(n) && (dragged_parts == 0 || (dragged_parts & which)))
                        dz = edit.drag_sector_dz;
                    OutlineSectorPlane(n, which, dz, true);
                }
                break;
            }
            case OBJ_LINEDEFS:
                if (!is_linedef(n)) break;
                // A line selected as a whole shows its lower and upper parts on both sides; the
                // two middle bits below need to be selected by name. OutlineLinePart drops the
                // side turned away from the camera.
                for (int bit : {0x02, 0x04, 0x20, 0x40})
                    if (P == 0 || (P & bit)) OutlineLinePart(n, bit);
                for (int bit : {0x08, 0x80})
                    if (P & bit) OutlineLinePart(n, bit);
                break;
            default:
                break;
            }
        }
    }

    void OutlineObject(const obj_ref_c &obj)
    {
        if (obj.num < 0) return;
        switch (obj.type)
        {
        case OBJ_THINGS:
            if (!is_thing(obj.num)) return;
            if (DraggedWith(obj.num))
                OutlineThing(obj.num, (float)(edit.drag_cur_x - edit.drag_start_x),
                             (float)(edit.drag_cur_y - edit.drag_start_y), 0);
            else
                OutlineThing(obj.num, 0, 0, 0);
            break;
        case OBJ_SECTORS:
        {
            if (!is_sector(obj.num)) return;
            bool dragging = DraggedWith(obj.num);
            // While dragging, the camera test is off, so the plane stays outlined even when it
            // passes the camera's height.
            for (int which : {SECPART_FLOOR, SECPART_CEILING})
                if (obj.parts == 0 || (obj.parts & which))
                    OutlineSectorPlane(obj.num, which, dragging ? edit.drag_sector_dz : 0, !dragging);
            break;
        }
        case OBJ_LINEDEFS:
            if (!is_linedef(obj.num)) return;
            // With no part given, only the right side's lower part is framed, which on a one-sided
            // line is the whole wall.
            if (obj.parts == 0)
                OutlineLinePart(obj.num, LINEPART_RIGHT_LOWER);
            else
                for (int bit : {0x02, 0x04, 0x08, 0x20, 0x40, 0x80})
                    if (obj.parts & bit) OutlineLinePart(obj.num, bit);
            break;
        default:
            break;
        }
    }

  private:
    vert_t scratch[16];
    std::vector<poly_rec_t> polys;
    std::vector<float> verts;
    std::vector<group_t> groups;
    std::map<std::pair<Image16_c *, bool>, int> group_of;
    Image16_c *cur_img = nullptr;
    bool cur_alpha = false;
    int cur_group = -1;
};

} // namespace

void GL3D_RenderWorld(int x, int y, int w, int h)
{
    (void)x, (void)y;
    // A window of no size would otherwise divide by zero in the aspect below.
    w = std::max(1, w);
    h = std::max(1, h);

    gl_view3d_c view(NumSectors);
    view.cam_x = (float)view3d.x;
    view.cam_y = (float)view3d.y;
    view.cam_z = (float)view3d.z;
    view.Cos = (float)view3d.Cos;
    view.Sin = (float)view3d.Sin;
    view.far_clip = R3D_FarClip();

    glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_ALPHA_TEST);
    glDisable(GL_CULL_FACE);
    // Half-covered texels are dropped or kept whole and never blended, so the polygons need no
    // sorting by depth.
    glAlphaFunc(GL_GREATER, 0.5f);

    glViewport(0, 0, w, h);

    // Stored by columns: map x becomes forward (-z in OpenGL), map y becomes left and map height
    // becomes up, which is the view at angle 0.
    static const GLfloat axes[16] = {0, 0, -1, 0, -1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 1};
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(axes);
    // OpenGL applies the last call first: the map moves to put the camera at the origin, then
    // turns by the opposite of its angle.
    glRotatef((float)(-(view3d.angle * 180.0 / M_PI)), 0, 0, 1);
    glTranslatef(-view.cam_x, -view.cam_y, -view.cam_z);

    float A = 100.0f / R3D_PixAspect();
    float B = (float)h / (float)w;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The half width equals the near distance, which gives the 90 degrees that DrawLine clips to;
    // change both together. With a pixel aspect of 100 and a window of 800 by 600, A is 1 and B is
    // 0.75.
    glFrustum(-A, A, -B, B, A, view.far_clip - 8);
    glMatrixMode(GL_MODELVIEW);

    // The camera's own sector is marked by hand, since its floor can fill the view with none of
    // its lines in sight. Outside all sectors, MarkSeen ignores the number.
    obj_ref_c cam_sec;
    GetNearObject(cam_sec, OBJ_SECTORS, view3d.x, view3d.y);
    view.MarkSeen(cam_sec.num);

    // pass 1: walls
    for (int ld = 0; ld < NumLineDefs; ld++)
        view.DrawLine(ld);

    // pass 2: floors and ceilings of the sectors seen
    for (int s = 0; s < NumSectors; s++)
        if (view.seen_sectors.get(s)) view.DrawSectorPlanes(s);

    // pass 3: things
    if (view3d.sprites)
        for (int th = 0; th < NumThings; th++)
            view.DrawThing(th);

    // the three passes' polygons, picture by picture; each keeps the alpha test it was drawn with
    view.Flush();

    // pass 4: outlines
    glDisable(GL_TEXTURE_2D);
    // Without the depth test the outlines show through walls, so selected objects hidden behind
    // something can still be found.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glLineWidth(2);
    bool highlight_selected;
    view.OutlineSelection(&highlight_selected);
    // Orange marks a highlighted object that is also selected, yellow one that is not.
    if (highlight_selected)
        view.Colour(255, 128, 0);
    else
        view.Colour(255, 255, 0);
    // During a drag of one object its outline takes the place of the highlight, which may
    // meanwhile be on something else.
    if (edit.action == ACTION_DRAG && edit.dragged.num >= 0)
        view.OutlineObject(edit.dragged);
    else
        view.OutlineObject(edit.highlight);
    glLineWidth(1);

    // clean-up: the 2D frame relies on both matrices at identity
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
