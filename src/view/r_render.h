// The one 3D view state `view3d`: the camera (position, eye height, heading), the four display
// switches, the sector under each thing, the object under the pointer and the size of the frame being
// drawn; switching the canvas between the 2D plan and the 3D view, placing and resetting the camera,
// the floor snap, the change listener that keeps the thing sectors, and the 3D lines of the per-map
// user-state file.
#ifndef VARNEL_R_RENDER_H
#define VARNEL_R_RENDER_H

#include "document/m_types.h"
#include "edit/e_main.h"

#include <cstdio>
#include <vector>

struct Thing;

class view3d_state_c
{
  public:
    int start_type = 0;                 // thing type the reset looked for last (0 before the first)
    double start_x = 0, start_y = 0;    // where the start thing stood at the last reset
    double x = 0, y = 0, z = 0;         // camera, map units; z is the eye height
    double angle = 0;                   // heading in radians, [0, 2pi); 0 looks along +x, larger turns left
    double Sin = 0, Cos = 0;            // of angle, always set with it
    int screen_w = 0, screen_h = 0;     // frame size as last prepared; -1 after a reset
    float aspect_sh = 0, aspect_sw = 0; // vertical and horizontal projection scales
    bool texturing = false;
    bool sprites = false;
    bool lighting = false;
    bool gravity = true;
    std::vector<int> thing_sectors; // sector under each thing, -1 where none
    obj_ref_c hover;                // object under the pointer, with part bits

    // Sets the heading to a brought into [0, 2pi) (a value that is not finite is refused).
    void TurnTo(double a);
    // Puts z on the highest floor within 16 units; false, z unchanged, when no probe lies in a sector.
    bool SnapToFloor();
    // Records the frame size (halved unless render_high_detail) and the projection scales.
    void SetScreenSize(int w, int h);
    // Thing sectors, frame size and (with gravity) the floor snap: before every frame and pick.
    void PrepareFrame(int w, int h);
};

extern view3d_state_c view3d;

// The stale range of view3d.thing_sectors; empty is 999999999 .. -1.
extern int thing_sectors_lo, thing_sectors_hi;
// The start thing found by the last camera reset, null when none.
extern Thing *start_thing;

// The camera keeps inside this box (map units), whatever moves it.
const double CAMERA_LIMIT_XY = 524288.0;
const double CAMERA_LIMIT_Z = 65536.0;

// The stored options as the 3D view uses them, held to workable ranges.
int R3D_PixAspect(); // render_pix_aspect, 25 .. 400
int R3D_FarClip();   // render_far_clip, 1024 .. 65536

// The R3D_ operations are what the seam's View3D_ calls of the same name reach (document/m_view_seam.h).

// Camera x, y := the map point (refused when not finite), then the floor snap; its result.
bool R3D_PlaceCamera(double x, double y);
// The camera position and the heading in degrees (angle_deg may be null).
void R3D_GetCamera(double *x, double *y, float *angle_deg);
// Distance of a map point along the view direction from the camera.
double R3D_AlongView(double x, double y);
// Sets camera x, y, z, each held inside the camera box; a value that is not finite changes nothing.
void View3D_SetPosition(double x, double y, double z);
// Camera and switches for a map without user state: onto the player 1 (else deathmatch) start.
void View3D_ResetCamera();
// Shows or hides the 3D view.
void R3D_SetActive(bool on);
// Draws one 3D frame into the canvas's current GL context, w x h pixels.
void View3D_RenderFrame(int x, int y, int w, int h);
// The object under canvas pixel (mx, my); also moves the pointer's map position to the point hit.
bool View3D_PickObject(obj_ref_c *out, int mx, int my);
// Makes the hover the edit highlight (when of the mode's kind).
void R3D_HoverToHighlight();
// Brings view3d.thing_sectors up to date.
void View3D_RefreshThingSectors();
// A map was loaded: every thing's sector is stale and nothing is hovered.
void View3D_LevelLoaded();

// The change listener: keeps the stale range of the thing sectors.
void View3D_NotifyBegin();
void View3D_NotifyInsert(obj_kind_e kind, int objnum);
void View3D_NotifyDelete(obj_kind_e kind, int objnum);
void View3D_NotifyChange(obj_kind_e kind, int objnum, int field);
void View3D_NotifyEnd();

// The 3D lines of the per-map user-state file: "camera", "r_modes", "r_gravity", "gamma" (and the old
// "low_detail", taken and ignored).
bool View3D_LoadUserLine(const char **tokens, int count);
void View3D_SaveUserState(FILE *fp);

// Puts the state back to its start-up values (and frees the thing sectors): exit, and tests.
void View3D_DestroyGlobals();

#endif
