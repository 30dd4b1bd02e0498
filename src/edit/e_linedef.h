// Linedef operations and the split point of a new vertex on a linedef.
#ifndef VARNEL_E_LINEDEF_H
#define VARNEL_E_LINEDEF_H

class obj_ref_c;

// The linedef a new vertex at (x, y) would split and the point on it; line.num -1 when none.
void ComputeSplitPoint(obj_ref_c &line, double &split_x, double &split_y, double x, double y, int ignore_vertex);

#endif
