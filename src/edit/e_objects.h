// Deleting objects with everything they leave without purpose (vertices, sidedefs, lines, unclosed
// sectors and the things in them), and inserting things, sectors, vertices and drawn linedefs (which cut
// the lines they cross and give the areas they close a sector).
#ifndef VARNEL_E_OBJECTS_H
#define VARNEL_E_OBJECTS_H

#include <functional>

class sel_set_c;
class obj_ref_c;

// One transform of a selection about a centre: rotation, then skew, then scale.
struct transform_c
{
    double mid_x = 0, mid_y = 0;     // centre in map units
    double scale_x = 1, scale_y = 1; // negative mirrors along that axis
    double skew_x = 0, skew_y = 0;
    int rotate = 0; // binary angle: 65536 a full turn, positive anticlockwise

    void Clear();
    // Transforms one point in map units.
    void Apply(double &x, double &y) const;
};

// ---- deleting (needs an open group unless a command) ---------------------------------------------

// BA_Delete every member, highest number first.
void Objs_DeleteSelection(const sel_set_c &list);
// Adds the vertices used only by linedefs of lines.
void UnusedVertices(const sel_set_c &lines, sel_set_c &verts);
// Adds the sidedefs only linedefs of lines use, and every sidedef facing a sector of sectors (may be null).
void UnusedSideDefs(const sel_set_c &lines, const sel_set_c *sectors, sel_set_c &sides);
// Adds every linedef all of whose existing sides face a sector of sectors.
void UnusedLineDefs(const sel_set_c &sectors, sel_set_c &lines);
// Adds the sectors that lose their closure when these vertices and lines go.
void DuddedSectors(const sel_set_c &verts, const sel_set_c &lines, sel_set_c &sectors);
// Deletes the listed objects and what they leave without purpose.
void DeleteObjects_AndUnused(const sel_set_c &list, bool keep_things, bool keep_verts, bool keep_lines);
// The command "Delete" (flag "/keep").
void CMD_Delete();

// ---- inserting -------------------------------------------------------------------------------------

// Linedefs from start to end through every point where the segment meets the map (open group).
void Insert_LineDef_autosplit(int start, int end, bool no_fill);
// One linedef from start to end, giving the areas it closes sectors (open group).
void Insert_LineDef(int start, int end, bool no_fill);
// A new sector copying the first of the three numbers that is >= 0, else the defaults.
int NewSectorFrom(int first, int second, int third);
// The command "Insert" (flags "/continue", "/nofill").
void CMD_Insert();

// ---- moving and copying properties (e_objects_move) -------------------------------------------------

// Moves the listed objects by an offset in map units (open group).
void Objs_ShiftBy(const sel_set_c &list, double dx, double dy, double dz);
// One undo group moving the listed objects (in sector mode with the things standing in them).
void Objs_Move(const sel_set_c &list, double dx, double dy, double dz);
// Finishes the drag of one object: a vertex may split the shown split line or merge onto the highlight.
void DragSingleObject(const obj_ref_c &obj, double dx, double dy, double dz);
// The point of the dragged objects nearest to the pointer (on the grid when most points are).
void Objs_DragFocusPoint(double *fx, double *fy, double ptr_x, double ptr_y);
void TH_CopyProperties(int src, int dst);
void SEC_CopyProperties(int src, int dst);
void LD_CopyProperties(int src, int dst);
// The command "CopyProperties" (flag "/reverse").
void CMD_CopyProperties();

// ---- transforms (e_objects_transform) --------------------------------------------------------------

// The average position of the listed objects (their vertices for lines and sectors); 0, 0 when empty.
void Objs_CalcMiddle(const sel_set_c &list, double *x, double *y);
// The bounding box (things with their radius); all 0 when empty.
void Objs_CalcBBox(const sel_set_c &list, double *x1, double *y1, double *x2, double *y2);
// The centre the scale and rotate dialogs use: the middle, or a side or corner of the bounding box.
void Objs_CalcTransformCentre(double *x, double *y, double pos_x, double pos_y);
void TH_Mirror(const sel_set_c &things, bool vertical, double cx, double cy);
void Objs_Mirror(const sel_set_c &list, bool vertical, double cx, double cy);
void TH_Rotate90(const sel_set_c &things, bool anticlockwise, double cx, double cy);
void TH_ApplyTransform(const sel_set_c &things, const transform_c &t);
void Objs_ApplyTransform(const sel_set_c &list, const transform_c &t);
// The largest distance from the origin, in map units, that a position may have in the map's format.
double Objs_CoordLimit();
// Whether every thing and vertex that moves with the list (the things in listed sectors too) stays
// within the map's coordinates, finite, where to takes it (map units in and out).
bool Objs_StayOnMap(const sel_set_c &list, const std::function<void(double &, double &)> &to);
// False (with a beep) when t would send a point of the selection off the map or is not finite.
bool Transform_IsSane(const sel_set_c &list, const transform_c &t);
// One undo group applying t to the selection; false when refused as not sane.
bool TransformObjects(transform_c &t);
bool ScaleObjects3(double scale_x, double scale_y, double pos_x, double pos_y);
bool ScaleObjects4(double scale_x, double scale_y, double scale_z, double pos_x, double pos_y, double pos_z);
bool Objs_RotateDegrees(double degrees, double pos_x, double pos_y);
// Moves vertices onto the grid; the set keeps those that could not move.
void QuantizeVertices(sel_set_c &verts);
// Does the linedef meet the box (inclusive, map units)?
bool LD_TouchesBox(int line, double x1, double y1, double x2, double y2);
void CMD_Mirror();
void CMD_Rotate90();
void CMD_Enlarge();
void CMD_Shrink();
void CMD_Quantize();

#endif
