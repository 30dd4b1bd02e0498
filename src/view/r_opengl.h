// The OpenGL 3D renderer: one frame of the 3D view drawn from scratch in immediate mode from the level,
// the camera and switches of view3d and the sector render cache: walls, the floors and ceilings of the
// sectors seen through them, things as sprites, and the outlines of the selection and the highlight.
#ifndef VARNEL_R_OPENGL_H
#define VARNEL_R_OPENGL_H

#include <vector>

// Draws the frame into the canvas's current GL context of w x h pixels (x and y are not used); the
// frame must have been prepared (view3d_state_c::PrepareFrame). Leaves both matrices at identity.
void GL3D_RenderWorld(int x, int y, int w, int h);

// Brightness 0 .. 1 of a surface of sector light `light` at depth `dist`, by the game's light rule.
float GL3D_LightFactor(int light, float dist);

// One textured or plain polygon of a frame as it was sent to OpenGL (map units, texture coordinates).
struct gl3d_poly_c
{
    unsigned int tex; // GL texture name, 0 untextured
    bool alpha_test;
    float r, g, b;
    int count;      // 3 or more
    float v[16][5]; // x, y, z, s, t
};

// While not null, every wall, plane and sprite polygon a frame draws is also appended here (the
// outlines are not): what the 3D benchmark draws again as a bare batch.
extern std::vector<gl3d_poly_c> *gl3d_capture;

#endif
