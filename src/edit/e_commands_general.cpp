// The handlers of the general command table that no subsystem of its own owns: quitting, undo and
// redo, zooming and scrolling, the grid, selecting, Set and Toggle with their variables, EditMode, the
// navigation keys, Merge and Disconnect by edit mode, the camera commands and the help commands.
#include "edit/e_commands_general.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_config.h"
#include "document/m_select.h"
#include "document/m_ui_seam.h"
#include "document/m_view_seam.h"
#include "edit/e_commands.h"
#include "edit/e_linedef.h"
#include "edit/e_main.h"
#include "edit/e_path.h"
#include "edit/e_sector_ops.h"
#include "edit/e_things.h"
#include "edit/e_vertex.h"
#include "edit/m_events.h"
#include "game/m_palette.h"
#include "platform/platform.h"
#include "grid/r_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

// Each handler here takes no arguments: it reads its texts from CmdArg_Param, its flags through
// Exec_HasFlag and, for held keys, CmdArg_Key, so these must be filled before it runs. Handlers
// that need input check it first and beep before they change anything. They then alter the shared
// edit and grid state, or hand the work to the module that owns it. Set and Toggle share small
// helpers that clamp a value, store it and redraw. The navigation commands leave a speed in edit
// and register a release function that takes it back when the key goes up.
void (*edit_quit_request)() = nullptr;

const char *const online_docs_address = "https://varnel.github.io/docs/";

// The number at the start of a parameter (integer or decimal); 0 when there is none.
static double ParamNumber(const char *p)
{
    return atof(p);
}

// (canvas width + canvas height) / 2 in whole pixels.
static int CanvasMeanSide()
{
    // This is the base length for all percentage scrolling: an 800 by 600 canvas gives 700, so a
    // step of 10 percent is 70 pixels in either direction.
    return (Canvas_Width() + Canvas_Height()) / 2;
}

void CMD_Nothing() {}

void CMD_Quit()
{
    if (edit_quit_request) edit_quit_request();
}

void CMD_Undo()
{
    // A false result means there was nothing to undo, so the view and the panel are left as they
    // are.
    if (!BA_Undo())
    {
        Beep("No operation to undo");
        return;
    }
    Edit_Redraw();
    MainWin_UpdatePanelObj();
}

void CMD_Redo()
{
    if (!BA_Redo())
    {
        Beep("No operation to redo");
        return;
    }
    Edit_Redraw();
    MainWin_UpdatePanelObj();
}

void CMD_ZoomWholeMap()
{
    // The 3D view is left first, because the zoom acts on the 2D map view.
    View3D_SetActive(false);
    Edit_ZoomWholeMap();
}

void CMD_ZoomSelection()
{
    if (edit.Selected->empty())
    {
        Beep("No selection to zoom");
        return;
    }
    ShowSelectionInView();
}

void CMD_GoToCamera()
{
    // Only the origin moves to the camera's position; the zoom scale stays as it was.
    View3D_SetActive(false);
    double x, y;
    View3D_GetCamera(&x, &y);
    grid.SetOrigin(x, y);
    Edit_Redraw();
}

void CMD_PlaceCamera()
{
    if (edit.render3d)
    {
        Beep("Not supported in 3D view");
        return;
    }
    // The camera goes to the pointer's map position, so the command is refused while the pointer
    // is outside the window.
    if (!edit.pointer_in_window)
    {
        Beep("Mouse is not over map");
        return;
    }
    View3D_PlaceCamera(edit.map_x, edit.map_y);
    if (Exec_HasFlag("/open3d")) View3D_SetActive(true);
    Edit_Redraw();
}

void CMD_RecalcSectors()
{
    SectorCache_Invalidate();
    Edit_Redraw();
}

void CMD_AboutDialog()
{
    AboutWindow_Open();
}

void CMD_OnlineDocs()
{
    // the address is a constant and goes to the opener as one argument, never through a shell
    if (PL_LaunchProcess({"xdg-open", online_docs_address}, nullptr))
        StatusBar_Printf("Opened web browser");
    else
        Beep("Failed to open web browser");
}

// ---- selection ------------------------------------------------------------------------------------

void CMD_Select()
{
    // In the 3D view this does nothing and gives no beep.
    if (edit.render3d) return;
    if (!edit.highlight.valid())
    {
        Beep("Nothing under cursor");
        return;
    }
    // The highlighted object is toggled, so running the command twice on it restores the
    // selection.
    Sel_ToggleRef(edit.highlight);
    Edit_Redraw();
}

// The number of objects of an edit mode's kind; 0 for anything else.
static int ModeCount(int mode)
{
    bool edit_mode =
        mode == OBJ_THINGS || mode == OBJ_VERTICES || mode == OBJ_SECTORS || mode == OBJ_LINEDEFS;
    return edit_mode ? NumObjects((obj_kind_e)mode) : 0;
}

void CMD_SelectAll()
{
    Edit_ClearSelectionIfPending();
    // The old selection is remembered before change_type, which turns the set over to the current
    // mode's kind.
    LastSel_Remember();
    edit.Selected->change_type((obj_kind_e)edit.mode);
    int count = ModeCount(edit.mode);
    // Ranges include both ends: five objects give 0 to 4. An empty level would give 0 to -1, so it
    // is skipped.
    if (count > 0) edit.Selected->apply_op_range(0, count - 1, SOP_SET);
    Edit_Redraw();
}

void CMD_UnselectAll()
{
    Edit_ClearSelectionIfPending();
    // A transform or a line being drawn is given up along with the selection; other actions are
    // left running.
    if (edit.action == ACTION_TRANSFORM || edit.action == ACTION_DRAW_LINE) EditAct_ClearAction();
    Edit_ClearSelection(false);
    Edit_Redraw();
}

void CMD_InvertSelection()
{
    edit.error_mode = false;

    // A selection of another kind holds numbers that mean nothing in this mode, so it is converted
    // before it is inverted. The old set is deleted only after the conversion has read it, and
    // edit.Selected then owns the new one.
    if (edit.Selected->what_type() != edit.mode)
    {
        sel_set_c *converted = new sel_set_c((obj_kind_e)edit.mode, true);
        Sel_ConvertKind(*edit.Selected, *converted);
        delete edit.Selected;
        edit.Selected = converted;
    }

    int count = ModeCount(edit.mode);
    if (count > 0) edit.Selected->apply_op_range(0, count - 1, SOP_TOGGLE);
    Edit_Redraw();
}

// ---- the grid ---------------------------------------------------------------------------------------

void CMD_GRID_Bump()
{
    // Only the sign counts: -5 steps down once, while 3, 0 or a missing parameter steps up once.
    grid.BumpStep(atoi(CmdArg_Param[0]) < 0 ? -1 : +1);
}

void CMD_GRID_Set()
{
    int step = atoi(CmdArg_Param[0]);
    // A missing or non-numeric parameter reads as 0 and is refused here with the values that are
    // too small.
    if (step < 2 || step > GRID_MAX_STEP)
    {
        Beep("Bad grid step");
        return;
    }
    grid.ChangeStep(step);
}

void CMD_GRID_Zoom()
{
    double n = ParamNumber(CmdArg_Param[0]);
    if (n == 0 || !std::isfinite(n))
    {
        Beep("Bad scale");
        return;
    }
    // the point under the pointer is taken before the scale changes: the change moves the pointer's
    // map position with it
    double map_x = edit.map_x, map_y = edit.map_y;
    float old_scale = (float)grid.Scale;
    // A negative number stands for a reduction: -4 becomes a scale of 0.25, while 4 stays 4. The
    // old scale was saved above because ZoomAbout needs it after the change.
    grid.SetNearestScale(n < 0 ? -1.0 / n : n);
    grid.ZoomAbout(map_x, map_y, old_scale);
}

// ---- Set and Toggle -------------------------------------------------------------------------------

void SetGamma(int level)
{
    // Values outside the range are clamped, so 9 becomes 4. The level is stored before the tables
    // are rebuilt, since it reaches the rebuild only through default_gamma.
    default_gamma = std::max(0, std::min(4, level));
    PAL_RebuildGammaTables();
    Canvas_DropGLContext();
    StatusBar_Printf("gamma level %d", default_gamma);
    Edit_Redraw();
}

static void SetRatio(int ratio)
{
    // The value is clamped to 0..7, the same top value at which Toggle wraps.
    grid.ratio = std::max(0, std::min(7, ratio));
    InfoBar_UpdateRatio();
    Edit_Redraw();
}

// Set leaves the 3D view and brings the sound mode into sector mode; Toggle only steps the mode.
static void SetSectorRender(int mode, bool from_set)
{
    // Toggle wraps by itself, so the clamp matters for values typed into Set: 12 becomes 6.
    edit.sector_render_mode = std::max(0, std::min(6, mode));
    if (from_set)
    {
        View3D_SetActive(false);
        if (edit.sector_render_mode == 6 && edit.mode != OBJ_SECTORS) Edit_SwitchMode('s');
    }
    Edit_Redraw();
}

// The browser is shown when on and hidden when off; BrowserMode('/') toggles it.
static void ShowBrowser(bool on)
{
    // A pending action is dropped even when the browser already has the wanted state. The
    // comparison below is needed because '/' can only flip: calling it for a browser already shown
    // would hide it.
    EditAct_ClearAction();
    if (on != MainWin_BrowserShown()) MainWin_BrowserMode('/');
}

void CMD_Set()
{
    const char *var = CmdArg_Param[0];
    const char *value = CmdArg_Param[1];

    if (!var[0])
    {
        Beep("Set: missing var name");
        return;
    }
    if (!value[0])
    {
        Beep("Set: missing value");
        return;
    }

    // Switches count as on only for a number above zero, so "1" is on, while "0", "-1" and words
    // such as "on" or "true" are off.
    int v = atoi(value);

    if (y_stricmp(var, "3d") == 0)
        View3D_SetActive(v > 0);
    else if (y_stricmp(var, "browser") == 0)
        ShowBrowser(v > 0);
    else if (y_stricmp(var, "grid") == 0)
        grid.ChangeShown(v > 0);
    else if (y_stricmp(var, "snap") == 0)
        grid.ChangeSnap(v > 0);
    else if (y_stricmp(var, "sprites") == 0)
    {
        edit.thing_render_mode = v;
        Edit_Redraw();
    }
    else if (y_stricmp(var, "obj_nums") == 0)
    {
        edit.show_object_numbers = v > 0;
        Edit_Redraw();
    }
    else if (y_stricmp(var, "gamma") == 0)
        SetGamma(v);
    else if (y_stricmp(var, "ratio") == 0)
        SetRatio(v);
    else if (y_stricmp(var, "sec_render") == 0)
        SetSectorRender(v, true);
    else
        Beep("Set: unknown var: %s", var);
}

void CMD_Toggle()
{
    const char *var = CmdArg_Param[0];

    if (!var[0])
    {
        Beep("Toggle: missing var name");
        return;
    }

    // Gamma, ratio and sec_render step up by one and wrap to 0 after their top value: gamma 3
    // becomes 4, then 0. The variable "recent" can be toggled but not set.
    if (y_stricmp(var, "3d") == 0)
        View3D_SetActive(!edit.render3d);
    else if (y_stricmp(var, "browser") == 0)
    {
        EditAct_ClearAction();
        MainWin_BrowserMode('/');
    }
    else if (y_stricmp(var, "grid") == 0)
        grid.FlipShown();
    else if (y_stricmp(var, "snap") == 0)
        grid.FlipSnap();
    else if (y_stricmp(var, "sprites") == 0)
    {
        // Any nonzero mode given through Set goes to 0 here, and the next toggle gives 1, not the
        // earlier number.
        edit.thing_render_mode = (edit.thing_render_mode == 0) ? 1 : 0;
        Edit_Redraw();
    }
    else if (y_stricmp(var, "obj_nums") == 0)
    {
        edit.show_object_numbers = !edit.show_object_numbers;
        Edit_Redraw();
    }
    else if (y_stricmp(var, "gamma") == 0)
        SetGamma(default_gamma >= 4 ? 0 : default_gamma + 1);
    else if (y_stricmp(var, "ratio") == 0)
        SetRatio(grid.ratio >= 7 ? 0 : grid.ratio + 1);
    else if (y_stricmp(var, "sec_render") == 0)
        SetSectorRender(edit.sector_render_mode >= 6 ? 0 : edit.sector_render_mode + 1, false);
    else if (y_stricmp(var, "recent") == 0)
        Browser_ToggleRecent(false);
    else
        Beep("Toggle: unknown var: %s", var);
}

void CMD_EditMode()
{
    const char *word = CmdArg_Param[0];
    char c = (char)tolower((unsigned char)word[0]);
    // Only the first letter is used, in any case, so "Things" and "t" are the same. The empty word
    // is tested apart because strchr would find the string's terminating zero.
    if (!c || !strchr("lstvr", c))
    {
        Beep("Bad parameter for EditMode: '%s'", word);
        return;
    }
    Edit_SwitchMode(c);
}

// ---- zooming and scrolling ------------------------------------------------------------------------

static double RoundHalfAway(double v)
{
    // Rounding works on the magnitude, so both signs behave alike: 2.5 gives 3 and -2.5 gives -3.
    return (v < 0) ? -floor(-v + 0.5) : floor(v + 0.5);
}

void CMD_Zoom()
{
    int steps = atoi(CmdArg_Param[0]);
    if (steps == 0)
    {
        Beep("Zoom: bad or missing value");
        return;
    }

    double x, y;
    if (Exec_HasFlag("/center"))
    {
        // With /center the zoom holds the middle of the view, rounded to whole units. Otherwise it
        // holds the pointer's position, cut towards zero, so -3.7 becomes -3.
        x = RoundHalfAway(grid.orig_x);
        y = RoundHalfAway(grid.orig_y);
    }
    else
    {
        x = trunc(edit.map_x);
        y = trunc(edit.map_y);
    }
    EV_Zoom(steps, x, y);
}

void CMD_Scroll()
{
    double px = atof(CmdArg_Param[0]);
    double py = atof(CmdArg_Param[1]);

    // a bindings file may say "nan" or "inf", which would leave the view nowhere
    if ((px == 0 && py == 0) || !std::isfinite(px) || !std::isfinite(py))
    {
        Beep("Bad parameter to Scroll: '%s' %s'", CmdArg_Param[0], CmdArg_Param[1]);
        return;
    }

    int size = CanvasMeanSide();
    // The parameters are percentages of the mean canvas side, turned into map units by the scale:
    // 10 on an 800 by 600 canvas at scale 2 pans by 35 units.
    grid.PanBy((float)(px * size / 100.0 / grid.Scale), (float)(py * size / 100.0 / grid.Scale));
}

void CMD_WHEEL_Scroll()
{
    double speed = atof(CmdArg_Param[0]);
    int mods = EV_ShiftCtrlState();

    if (Exec_HasFlag("/LAX"))
    {
        // Shift is tested first and wins when both keys are held. A speed of 30 becomes 10 with
        // Shift and 90 with Ctrl.
        if (mods & MOD_SHIFT)
            speed /= 3.0;
        else if (mods & MOD_CTRL)
            speed *= 3.0;
    }

    float s = (float)(speed * CanvasMeanSide() / 100.0 / grid.Scale);
    // The vertical wheel distance is passed with its sign turned, the horizontal one as it comes.
    grid.PanBy(s * wheel_dx, -s * wheel_dy);
}

// Each release function clears one direction only, so another scroll key that is still held keeps
// its speed.
static void NavLeftRelease()
{
    edit.nav_left = 0;
}
static void NavRightRelease()
{
    edit.nav_right = 0;
}
static void NavUpRelease()
{
    edit.nav_up = 0;
}
static void NavDownRelease()
{
    edit.nav_down = 0;
}

static void NavScroll(float *speed, hold_release_func_t release)
{
    // A command run by name has no key whose release could end the scrolling, so it does nothing.
    if (!CmdArg_Key) return;
    // Leftover navigation state is cleared when a new movement begins, and before the speed is
    // stored, so that the clearing cannot take the new speed away.
    if (!edit.nav_active) Nav_Clear();
    *speed = (float)(CanvasMeanSide() * atof(CmdArg_Param[0]) / 100.0 / grid.Scale);
    Nav_SetKey(CmdArg_Key, release);
}

void CMD_NAV_Scroll_Left()
{
    NavScroll(&edit.nav_left, &NavLeftRelease);
}
void CMD_NAV_Scroll_Right()
{
    NavScroll(&edit.nav_right, &NavRightRelease);
}
void CMD_NAV_Scroll_Up()
{
    NavScroll(&edit.nav_up, &NavUpRelease);
}
void CMD_NAV_Scroll_Down()
{
    NavScroll(&edit.nav_down, &NavDownRelease);
}

static void MouseScrollRelease()
{
    // A first argument of 1 ends the panning that -1 started in CMD_NAV_MouseScroll.
    EV_ScrollMap(1, 0, 0, 0);
}

void CMD_NAV_MouseScroll()
{
    if (!CmdArg_Key) return;
    edit.panning_speed = (float)atof(CmdArg_Param[0]);
    edit.panning_lax = Exec_HasFlag("/LAX");
    if (!edit.nav_active) Nav_Clear();
    // Speed and the lax setting are already stored at this point, and panning starts only if
    // Nav_SetKey accepts the key.
    if (Nav_SetKey(CmdArg_Key, &MouseScrollRelease)) EV_ScrollMap(-1, 0, 0, 0);
}

// ---- Merge and Disconnect ----------------------------------------------------------------------------

void CMD_Merge()
{
    // The mode alone picks the routine; each one finds its own objects and makes its own reports.
    switch (edit.mode)
    {
    case OBJ_THINGS:
        TH_Merge();
        break;
    case OBJ_LINEDEFS:
        LD_MergeTwo();
        break;
    case OBJ_VERTICES:
        VT_Merge();
        break;
    case OBJ_SECTORS:
        SEC_Merge();
        break;
    default:
        Beep("Cannot merge that");
        break;
    }
}

void CMD_Disconnect()
{
    switch (edit.mode)
    {
    case OBJ_THINGS:
        TH_Disconnect();
        break;
    case OBJ_LINEDEFS:
        LD_Disconnect();
        break;
    case OBJ_VERTICES:
        VT_Disconnect();
        break;
    case OBJ_SECTORS:
        SEC_Disconnect();
        break;
    default:
        Beep("Cannot disconnect that");
        break;
    }
}

// ---- The browser and the find panel ----------------------------------------------------------------

void CMD_BrowserMode()
{
    const char *word = CmdArg_Param[0];
    if (!word[0])
    {
        Beep("BrowserMode: missing mode");
        return;
    }
    char letter = (char)toupper((unsigned char)word[0]);
    if (!strchr("LOSTFG", letter))
    {
        Beep("Unknown browser mode: %s", word);
        return;
    }
    bool recent = Exec_HasFlag("/recent");
    // Asking for the box that is already shown hides the browser, so one key can open and close
    // it. With /recent or /force the browser stays open.
    if (MainWin_BrowserShown() && Browser_GetMode() == letter && !recent && !Exec_HasFlag("/force"))
    {
        MainWin_BrowserMode(0);
        return;
    }
    MainWin_BrowserMode(letter);
    // The recent list is switched on after the mode change, so that it applies to the box just
    // chosen.
    if (recent) Browser_ToggleRecent(true);
}

// The browser commands need the browser on screen.
static bool BrowserOpen()
{
    // The beep is given here, so callers just return on false.
    if (MainWin_BrowserShown()) return true;
    Beep("Browser not open");
    return false;
}

void CMD_BR_CycleCategory()
{
    if (!BrowserOpen()) return;
    // As with the grid bump, only the sign counts, and a missing parameter steps forward.
    Browser_CycleCategory(atoi(CmdArg_Param[0]) < 0 ? -1 : +1);
}

void CMD_BR_ClearSearch()
{
    if (!BrowserOpen()) return;
    Browser_ClearSearch();
}

void CMD_BR_Scroll()
{
    if (!BrowserOpen()) return;
    Browser_Scroll(atoi(CmdArg_Param[0]));
}

void CMD_FindDialog()
{
    MainWin_ShowFindAndReplace();
}

void CMD_FindNext()
{
    FindReplace_FindNext();
}
