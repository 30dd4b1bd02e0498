// Start-up, the main loop and quitting: the one place that knows every subsystem and wires them
// together, the unsaved-changes question, the global Escape handler and the resource loader that the
// map file commands run again whenever the game, the port or the resource files change.
#ifndef VARNEL_APP_MAIN_H
#define VARNEL_APP_MAIN_H

#include <string>

// A quit was requested; the main loop asks about unsaved changes.
extern bool want_quit;

// Runs the program from its command line; returns the exit code.
int Main_Run(int argc, char **argv);
// Runs until a quit is accepted.
void Main_Loop();
// Asks the main loop to quit.
void Main_Quit();
// "You have unsaved changes.  Do you really want to VERB?" with Cancel and the verb; true to go on.
bool Main_AskUnsavedChanges(const char *verb);
// True when nothing is unsaved or the user confirms.
bool Main_ConfirmUnsavedChanges(const char *verb);
// Escape that no widget took cancels every pending editing action.
int Main_EscapeHandler(int event);
// Opens Iwad_name read-only as game_wad and adds it to the open-WAD list (fatal when it cannot).
void Main_OpenIWAD();
// The file name of path without folders and extension, lower-cased ("DOOM2.WAD" gives "doom2").
std::string GameNameFromIWAD(const char *path);
// The folder of the edited PWAD, "" when there is none.
std::string Main_PwadDirectory();
// (Re)loads the definitions, the WADs in their search order and the pictures of the game and port.
void Main_LoadResources();

#endif
