// The per-map user-state file: how the user last looked at a map (edit mode, view, grid, 3D camera,
// browser, default properties, recent-use lists), kept in the cache folder under a name made from the
// level checksum, so that it follows the map's geometry rather than its name or PWAD.
#ifndef VARNEL_M_USERSTATE_H
#define VARNEL_M_USERSTATE_H

#include <cstdio>
#include <string>

// One owner's reader (true when it took the line) and writer of user-state lines.
typedef bool (*user_reader_t)(const char **tokens, int count);
typedef void (*user_writer_t)(FILE *fp);

// Registers an owner of user-state lines; lines are offered, and owners write, in registration order.
void M_AddUserStateOwner(user_reader_t reader, user_writer_t writer);
// Registers one step of M_DefaultUserState; the steps run in registration order.
void M_AddUserStateDefault(void (*reset)());

// "%s/cache/%08X%08X.dat" in cache_dir with the checksum's extra and value.
std::string M_UserStatePath();

// Reads the level's user-state file, offering each line to its owner; false when there is none.
bool M_LoadUserState();
// Writes the level's user-state file; false when it could not be written.
bool M_SaveUserState();
// Puts the view state back to its defaults (for a map seen for the first time): the registered steps.
void M_DefaultUserState();

#endif
