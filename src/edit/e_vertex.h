// Vertex operations: small vertex queries, merging vertices (with the clean-up of lines that come to lie
// on each other), merging a dangling vertex onto a near one, disconnecting vertices and linedefs, and
// the shaping commands that put the selected vertices on a line or an arc.
#ifndef VARNEL_E_VERTEX_H
#define VARNEL_E_VERTEX_H

class sel_set_c;

// The lowest-numbered vertex whose stored coordinates equal (x, y) exactly, -1 when none.
int VT_FindAtCoord(int x, int y);
// Number of linedefs that start or end at the vertex.
int VT_LineCount(int v);
// The start of the lowest-numbered linedef ending at v, else the end of the lowest starting there; -1.
int VT_OtherEnd(int v);
// The point moved from the vertex a little way along the linedef.
void VT_CalcNudge(int line, int v, double *x, double *y);

// Merges every member into the first (needs an open group); empties the set.
void DoMergeVertex(sel_set_c &verts);
// Merges a dangling vertex onto a near one, or splits a linedef it lies on. Runs inside the caller's
// open group when there is one, else opens a group only when it changes something. True when merged.
bool VT_MergeDangling(int v);

// The Merge and Disconnect commands' vertex and linedef cases.
void VT_Merge();
void VT_Disconnect();
void LD_Disconnect();

// Commands VT_ShapeLine and VT_ShapeArc <degrees>.
void CMD_VT_ShapeLine();
void CMD_VT_ShapeArc();

#endif
