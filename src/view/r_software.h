// The software 3D renderer, run in query mode only: which object lies under one pixel of the 3D view
// and which map point that pixel shows, for the 3D picking.
#ifndef VARNEL_R_SOFTWARE_H
#define VARNEL_R_SOFTWARE_H

class obj_ref_c;

// The object under pixel (qx, qy) of the frame prepared in view3d (canvas pixels, origin top left);
// moves the pointer's map position to the point hit. True when an object was found.
bool SW3D_Query(obj_ref_c *out, int qx, int qy);

#endif
