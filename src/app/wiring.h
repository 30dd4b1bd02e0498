// How the layers are wired together at start-up: the upper layers register themselves with the lower
// ones (hooks, listeners, owners), and the product services take the seams of the windows and views.
#ifndef VARNEL_APP_WIRING_H
#define VARNEL_APP_WIRING_H

// Registers every upper layer's hooks with the layers below it (the same for the program and the tests).
void App_RegisterLayers();
// Makes the user interface's and the map views' product implementations the services in use.
void App_InstallServices();

#endif
