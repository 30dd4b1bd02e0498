// How the layers are wired together at start-up: the upper layers register themselves with the lower
// ones (hooks, listeners, owners), and the product services take the seams of the windows and views.
#ifndef VARNEL_APP_WIRING_H
#define VARNEL_APP_WIRING_H

// Registers the hooks that change what the loader reads and the saver writes (shared sidedefs unpacked
// at load, nodes built after a save): all a program that loads, saves and builds maps without the windows
// needs, and the first part of App_RegisterLayers.
void App_RegisterBuildLayers();
// Registers every upper layer's hooks with the layers below it (the same for the program and the tests).
void App_RegisterLayers();
// Makes the user interface's and the map views' product implementations the services in use.
void App_InstallServices();

#endif
