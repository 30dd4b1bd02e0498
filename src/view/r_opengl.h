// The OpenGL 3D renderer: one frame of the 3D view drawn from scratch in immediate mode from the level,
// the camera and switches of view3d and the sector render cache: walls, the floors and ceilings of the
// sectors seen through them, things as sprites, and the outlines of the selection and the highlight.
#ifndef VARNEL_R_OPENGL_H
#define VARNEL_R_OPENGL_H

// Draws the frame into the canvas's current GL context of w x h pixels (x and y are not used); the
// frame must have been prepared (view3d_state_c::PrepareFrame). Leaves both matrices at identity.
void GL3D_RenderWorld(int x, int y, int w, int h);

// Brightness 0 .. 1 of a surface of sector light `light` at depth `dist`, by the game's light rule.
float GL3D_LightFactor(int light, float dist);

#endif
