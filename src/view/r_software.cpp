// The software 3D renderer's query. Until its column renderer is in, no pixel shows an object and no
// map point is hit.
#include "view/r_software.h"

bool SW3D_Query(obj_ref_c *out, int qx, int qy)
{
    (void)out, (void)qx, (void)qy;
    return false;
}
