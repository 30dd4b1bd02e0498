// The 3D view state and camera: the heading kept in [0, 2pi), the floor snap over a 5 x 5 probe grid,
// the reset onto the player start, the switch between the 2D plan and the 3D view, the sector under
// each thing kept by the change listener, picking through the software renderer's query, and the
// per-map user-state lines.
#include "view/r_render.h"

#include "document/e_basis.h"
#include "document/m_config.h"
#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"
#include "edit/e_hover.h"
#include "edit/m_events.h"
#include "game/m_game.h"
#include "game/m_palette.h"
#include "view/r_adjust.h"
#include "view/r_opengl.h"
#include "view/r_software.h"
#include "view/r_subdiv.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

view3d_state_c view3d;

int thing_sectors_lo = 999999999;
int thing_sectors_hi = -1;
Thing *start_thing = nullptr;

static const double TWO_PI = 2.0 * M_PI;

int R3D_PixAspect()
{
    return std::max(25, std::min(400, render_pix_aspect));
}

int R3D_FarClip()
{
    return std::max(1024, std::min(65536, render_far_clip));
}

static double Clamp(double v, double limit)
{
    return std::max(-limit, std::min(limit, v));
}

static void MarkAllThingsStale()
{
    thing_sectors_lo = 0;
    thing_sectors_hi = NumThings - 1;
}

static void MarkThingStale(int th)
{
    thing_sectors_lo = std::min(thing_sectors_lo, th);
    thing_sectors_hi = std::max(thing_sectors_hi, th);
}

static int SectorAt(double x, double y)
{
    obj_ref_c obj;
    GetNearObject(obj, OBJ_SECTORS, x, y);
    return obj.num;
}

// ---- Members ---------------------------------------------------------------------------------------

void view3d_state_c::TurnTo(double a)
{
    if (!std::isfinite(a)) return;
    // reduced fully, not once: a held turn or a typed number can be any size
    a = std::fmod(a, TWO_PI);
    if (a < 0) a += TWO_PI;
    if (!(a < TWO_PI)) a = 0; // a tiny negative angle rounds up to exactly 2pi
    angle = a;
    Sin = std::sin(angle);
    Cos = std::cos(angle);
}

bool view3d_state_c::SnapToFloor()
{
    static const int offsets[5] = {-16, -8, 0, 8, 16};

    double best = -9000000000.0;
    bool found = false;

    for (int dx : offsets)
        for (int dy : offsets)
        {
            double px = x + dx, py = y + dy;
            int sec = SectorAt(px, py);
            if (sec < 0) continue;

            double h = Sectors[sec]->floor_h;
            const sector_heights_c *extra = SectorCache_GetExtra(sec);
            if (extra && extra->floor_plane.sloped) h = extra->floor_plane.HeightAt(px, py);

            best = std::max(best, h);
            found = true;
        }

    if (found) z = Clamp(best + game_misc.view_height, CAMERA_LIMIT_Z);
    return found;
}

void view3d_state_c::SetScreenSize(int w, int h)
{
    if (!render_high_detail)
    {
        w = (w + 1) / 2;
        h = (h + 1) / 2;
    }
    screen_w = w;
    screen_h = h;
    aspect_sw = (float)screen_w;
    aspect_sh = (float)screen_w / (R3D_PixAspect() / 100.0f);
}

void view3d_state_c::PrepareFrame(int w, int h)
{
    View3D_RefreshThingSectors();
    SetScreenSize(w, h);
    if (gravity) SnapToFloor();
}

// ---- Camera ----------------------------------------------------------------------------------------

void View3D_SetPosition(double x, double y, double z)
{
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z)) return;
    view3d.x = Clamp(x, CAMERA_LIMIT_XY);
    view3d.y = Clamp(y, CAMERA_LIMIT_XY);
    view3d.z = Clamp(z, CAMERA_LIMIT_Z);
}

bool R3D_PlaceCamera(double x, double y)
{
    if (!std::isfinite(x) || !std::isfinite(y)) return false;
    View3D_SetPosition(x, y, view3d.z);
    return view3d.SnapToFloor();
}

void R3D_GetCamera(double *x, double *y, float *angle_deg)
{
    *x = view3d.x;
    *y = view3d.y;
    if (angle_deg) *angle_deg = (float)(view3d.angle * 180.0 / M_PI);
}

double R3D_AlongView(double x, double y)
{
    return (x - view3d.x) * view3d.Cos + (y - view3d.y) * view3d.Sin;
}

// The thing of the highest index of that type, null when none.
static Thing *LastThingOfType(int type)
{
    for (int n = NumThings - 1; n >= 0; n--)
        if (Things[n]->type == type) return Things[n];
    return nullptr;
}

void View3D_ResetCamera()
{
    MarkAllThingsStale();
    view3d.thing_sectors.clear();

    // every reset looks for player 1 first, so that a map with only deathmatch starts does not make
    // later maps skip their player starts
    view3d.start_type = 1;
    Thing *T = LastThingOfType(1);
    if (!T)
    {
        T = LastThingOfType(11);
        if (T) view3d.start_type = 11;
    }

    start_thing = T;
    if (!T)
    {
        view3d.x = 0;
        view3d.y = 0;
        view3d.z = 64;
        view3d.TurnTo(0);
    }
    else
    {
        // the camera always lands on the start found, also when it stands where the last one did
        view3d.start_x = T->x / 4096.0;
        view3d.start_y = T->y / 4096.0;
        View3D_SetPosition(view3d.start_x, view3d.start_y, view3d.z);
        view3d.SnapToFloor();
        view3d.TurnTo(T->angle * M_PI / 180.0);
    }

    view3d.texturing = true;
    view3d.sprites = true;
    view3d.lighting = true;
    view3d.screen_w = -1;
    view3d.screen_h = -1;
}

// ---- Showing, drawing, picking -----------------------------------------------------------------

void R3D_SetActive(bool on)
{
    EditAct_ClearAction();

    edit.dragged.clear();
    edit.render3d = on;
    edit.highlight.clear();
    edit.clicked.clear();

    Canvas_TakeFocus();

    CanvasScroll_UpdateRenderMode();
    InfoBar_UpdateRenderMode();

    if (!on) Canvas_UpdatePointerMapPos();
    StatusBar_Redraw();

    Edit_Redraw();
}

void View3D_RenderFrame(int x, int y, int w, int h)
{
    view3d.PrepareFrame(w, h);

    if (edit.action == ACTION_ADJUST_OFS) View3D_ApplyTrialOffsets();

    GL3D_RenderWorld(x, y, w, h);

    if (edit.action == ACTION_ADJUST_OFS) View3D_RestoreOffsets();
}

bool View3D_PickObject(obj_ref_c *out, int mx, int my)
{
    render_high_detail = true;

    out->clear();

    if (!edit.pointer_in_window) return false;

    view3d.PrepareFrame(Canvas_Width(), Canvas_Height());

    // the query moves the pointer's map position itself when it hits a surface
    return SW3D_Query(out, mx, my);
}

void R3D_HoverToHighlight()
{
    edit.highlight.clear();
    edit.split_line.clear();

    if (view3d.hover.type == edit.mode && edit.pointer_in_window && edit.action != ACTION_DRAG)
        edit.highlight = view3d.hover;

    Canvas_Redraw();
    StatusBar_Redraw();
}

// ---- Things and their sectors ------------------------------------------------------------------

void View3D_RefreshThingSectors()
{
    if ((int)view3d.thing_sectors.size() != NumThings)
    {
        view3d.thing_sectors.resize(NumThings, 0);
        MarkAllThingsStale();
    }

    // the range can name things that an undone insertion took away again
    int lo = std::max(0, thing_sectors_lo);
    int hi = std::min(NumThings - 1, thing_sectors_hi);

    for (int t = lo; t <= hi; t++)
    {
        const Thing *T = Things[t];
        view3d.thing_sectors[t] = SectorAt(T->x / 4096.0, T->y / 4096.0);
    }

    thing_sectors_lo = 999999999;
    thing_sectors_hi = -1;
}

void View3D_LevelLoaded()
{
    // a map of the same thing count would otherwise keep the previous map's table
    MarkAllThingsStale();
    view3d.hover = obj_ref_c();
    View3D_AdjustReset();
}

void View3D_NotifyBegin()
{
    View3D_AdjustLevelChanging();
    thing_sectors_lo = 999999999;
    thing_sectors_hi = -1;
}

void View3D_NotifyInsert(obj_kind_e kind, int objnum)
{
    if (kind == OBJ_THINGS) MarkThingStale(objnum);
}

void View3D_NotifyDelete(obj_kind_e kind, int objnum)
{
    (void)objnum;
    if (kind == OBJ_THINGS || kind == OBJ_SECTORS) MarkAllThingsStale();

    // the numbers after a deleted object move down: the hover could name a missing object
    view3d.hover.clear();
}

void View3D_NotifyChange(obj_kind_e kind, int objnum, int field)
{
    if (kind == OBJ_THINGS && (field == Thing::F_X || field == Thing::F_Y)) MarkThingStale(objnum);
}

void View3D_NotifyEnd()
{
    View3D_RefreshThingSectors();
}

// ---- Per-map user state ------------------------------------------------------------------------

bool View3D_LoadUserLine(const char **tokens, int count)
{
    const char *key = tokens[0];

    if (strcmp(key, "camera") == 0 && count >= 5)
    {
        double x = atof(tokens[1]), y = atof(tokens[2]), z = atof(tokens[3]), a = atof(tokens[4]);
        // taken either way; numbers that are not finite leave the camera where it is
        if (std::isfinite(x) && std::isfinite(y) && std::isfinite(z) && std::isfinite(a))
        {
            View3D_SetPosition(x, y, z);
            view3d.TurnTo(a);
        }
        return true;
    }
    if (strcmp(key, "r_modes") == 0 && count >= 4)
    {
        view3d.texturing = atoi(tokens[1]) != 0;
        view3d.sprites = atoi(tokens[2]) != 0;
        view3d.lighting = atoi(tokens[3]) != 0;
        return true;
    }
    if (strcmp(key, "r_gravity") == 0 && count >= 2)
    {
        view3d.gravity = atoi(tokens[1]) != 0;
        return true;
    }
    if (strcmp(key, "low_detail") == 0 && count >= 2) return true;
    if (strcmp(key, "gamma") == 0 && count >= 2)
    {
        int n = atoi(tokens[1]);
        default_gamma = n >= 0 ? n % 5 : 0;
        PAL_RebuildGammaTables();
        // the uploaded pictures carry the old curve, as after the gamma command
        Canvas_DropGLContext();
        return true;
    }
    return false;
}

void View3D_SaveUserState(FILE *fp)
{
    fprintf(fp, "camera %1.2f %1.2f %1.2f %1.2f\n", view3d.x, view3d.y, view3d.z, view3d.angle);
    fprintf(fp, "r_modes %d %d %d\n", view3d.texturing ? 1 : 0, view3d.sprites ? 1 : 0,
            view3d.lighting ? 1 : 0);
    fprintf(fp, "r_gravity %d\n", view3d.gravity ? 1 : 0);
    fprintf(fp, "gamma %d\n", default_gamma);
}

void View3D_DestroyGlobals()
{
    view3d = view3d_state_c();
    thing_sectors_lo = 999999999;
    thing_sectors_hi = -1;
    start_thing = nullptr;
    View3D_AdjustReset();
}
