// The OpenGL 3D frame: set-up and the four passes.
#include "view/r_opengl.h"

#include <FL/gl.h>

void GL3D_RenderWorld(int x, int y, int w, int h)
{
    (void)x, (void)y;
    glViewport(0, 0, w, h);
    glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

float GL3D_LightFactor(int light, float dist)
{
    (void)light, (void)dist;
    return 1.0f;
}
