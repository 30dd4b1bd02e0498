// The vertex group of the map checks: vertices sharing a position, loose ends of single lines, and
// vertices no linedef uses, with the merge and removal repairs.
#ifndef VARNEL_E_CHECKS_VERTICES_H
#define VARNEL_E_CHECKS_VERTICES_H

class sel_set_c;

// Of each group of vertices at one exact position, every vertex but one.
void Vertex_FindOverlaps(sel_set_c &out);
// Vertices that end exactly one linedef (lines with one sector on both sides count twice).
void Vertex_FindDangling(sel_set_c &out);
// Vertices that no linedef uses.
void Vertex_FindUnused(sel_set_c &out);

// The repairs of the dialog, each one undo group.
void Vertex_MergeOverlaps();
void Vertex_RemoveUnused();

#endif
