// Sidedefs shared by several linedef sides: finding them and unpacking them (a copy for each user).
#ifndef VARNEL_EDIT_E_SIDEDEFS_H
#define VARNEL_EDIT_E_SIDEDEFS_H

#include <vector>

// The sidedefs used more than once, ascending, and for each of them the linedefs using it, one entry
// per side, in ascending linedef order.
void SideDefs_FindSharedUsers(std::vector<int> &shared, std::vector<std::vector<int>> &users);

// Gives every user of a shared sidedef but the first its own copy; at_load makes no undo step and
// leaves the level unmodified.
void SideDefs_Unpack(bool at_load);

// A new sidedef (in the open undo group) with the six fields of side; returns its number.
int SideDef_Duplicate(int side);

#endif
