// Which object lies at a map point: the nearest-object search behind the highlight, clicks, the sector
// of a thing or of the 3D camera; and the small measures the other searches share (approximate
// point-to-line distance, the two axis rays, the enclosure test, the side of a directed line). The
// linedef, vertex and sector searches and the rays use a spatial index kept beside the level.
#ifndef VARNEL_E_HOVER_H
#define VARNEL_E_HOVER_H

#include "document/m_types.h"

class obj_ref_c;
struct LineDef;

// The object of that kind at or nearest to (x, y) within the kind's tolerance (num -1 when none).
// Kinds: things, linedefs, vertices, sectors; any other is fatal.
void GetNearObject(obj_ref_c &result, obj_kind_e kind, double x, double y);

// Distance of the point from the linedef, measured along the minor axis inside its extent.
double ApproxLineDistance(const LineDef *L, double x, double y);

// Nearest linedef crossing the horizontal (vertical) line through the point, -1 when none; side is
// set to +1 (point on the line's right), -1 (left) or 0 (on it) when a line is found and side is given.
int HorizontalRayNearestLine(double x, double y, int *side = nullptr);
int VerticalRayNearestLine(double x, double y, int *side = nullptr);

// True unless linedefs surround the point on all four sides.
bool PointNotEnclosed(double x, double y);

// +1 when the point lies right of the direction from (x1, y1) to (x2, y2), -1 left, 0 on the line.
int PointSideOfLine(double x, double y, double x1, double y1, double x2, double y2);

// The same answers found by one plain pass over every object, without the spatial index: the
// reference the indexed searches are checked against.
void GetNearObjectFullScan(obj_ref_c &result, obj_kind_e kind, double x, double y);
int HorizontalRayFullScan(double x, double y, int *side = nullptr);
int VerticalRayFullScan(double x, double y, int *side = nullptr);

// Drops the spatial index; the next search rebuilds it from the level. Called on every change of
// vertices or linedef ends and when the level is cleared; the searches also rebuild it by themselves
// when the number of linedefs or vertices differs from the one it was built for.
void NearObject_InvalidateIndex();
// A vertex's position changed (nothing else): the index follows it without a rebuild.
void NearObject_VertexMoved(int vertex);

#endif
