// Vertex operations. So far only the exact-position lookup.
#include "edit/e_vertex.h"

#include "document/e_basis.h"

int VT_FindAtCoord(int x, int y)
{
    for (int n = 0; n < NumVertices; n++)
        if (Vertices[n]->x == x && Vertices[n]->y == y)
            return n;
    return -1;
}
