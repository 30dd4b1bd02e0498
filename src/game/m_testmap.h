// Playing the current map in a source port: the key a port's executable is remembered under, the
// warp arguments of a map name, the argument vector handed to the port, and running it to its end.
#ifndef VARNEL_M_TESTMAP_H
#define VARNEL_M_TESTMAP_H

#include <string>
#include <vector>

// The key of a port's executable in "misc.cfg": the port's name, or "vanilla_GAME" for the vanilla port.
const char *QueryName(const char *port, const char *game);
// The path has at least 2 characters, names a folder part ("/"), and an existing file.
bool M_ExePathUsable(const char *path);
// The port's display name for the executable dialog ("Vanilla Doom2\n", "MBF", "Boom").
std::string M_PortDisplayName(const char *port, const char *game);

// The warp arguments that start the map (none for a name without digits).
std::vector<std::string> M_CalcWarpArgs(const char *level_name);
// The file arguments: "-iwad" with the IWAD, the resource WADs ("-merge" for vanilla, else "-file"),
// then the edited PWAD. Paths are absolute; each path is one argument.
std::vector<std::string> M_BuildFileArgs(const char *port, const char *iwad,
                                         const std::vector<std::string> &resources, const char *pwad);
// The whole vector: the executable (absolute), the file arguments, the warp arguments.
std::vector<std::string> M_BuildTestCommand(const char *exe, const char *port, const char *level_name);

// Runs the port from its folder and waits; the status-bar text of the result ("Result: OK", the exit
// code, or the signal that ended it) goes into result_text. Returns the exit code, -1 when it could not
// be started, 128 + the signal when one ended it.
int M_RunPort(const std::vector<std::string> &args, std::string *result_text);

#endif
