// The sector group of the map checks: finding and unpacking sidedefs that several linedef sides share
// (the unpacking also runs after every load).
#ifndef VARNEL_E_CHECKS_SECTORS_H
#define VARNEL_E_CHECKS_SECTORS_H

class sel_set_c;

// Every sidedef used by more than one linedef side goes into sides, and every linedef using one into
// lines; both sets are emptied and given their kinds first.
void SideDefs_FindShared(sel_set_c &sides, sel_set_c &lines);

// Gives every user of a shared sidedef but the first its own copy; at_load makes no undo step and
// leaves the level unmodified.
void SideDefs_Unpack(bool at_load);

// A new sidedef (in the open undo group) with the six fields of side; returns its number.
int SideDef_Duplicate(int side);

#endif
