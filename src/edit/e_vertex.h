// Vertex operations.
#ifndef VARNEL_E_VERTEX_H
#define VARNEL_E_VERTEX_H

// The lowest-numbered vertex whose stored coordinates equal (x, y) exactly, -1 when none.
int VT_FindAtCoord(int x, int y);

#endif
