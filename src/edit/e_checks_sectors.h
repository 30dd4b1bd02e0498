// The sector group of the map checks: open outlines, sides claiming a sector they do not face, ceilings
// below floors, unknown sector types, shared sidedefs (whose unpacking also runs after every load), and
// sectors and sidedefs that nothing uses.
#ifndef VARNEL_E_CHECKS_SECTORS_H
#define VARNEL_E_CHECKS_SECTORS_H

#include <map>

class sel_set_c;

// Sectors whose boundary does not close, with the vertices where it stays open.
void Sectors_FindUnclosed(sel_set_c &sectors, sel_set_c &vertices);
// Sides whose sidedef names a sector other than the one in front of them: those sectors and linedefs.
void Sectors_FindMismatches(sel_set_c &sectors, sel_set_c &lines);
// Sectors with the ceiling strictly below the floor.
void Sectors_FindBadHeights(sel_set_c &sectors);
// Sectors whose type the definitions do not know; types counts them by the type looked up.
void Sectors_FindUnknownTypes(sel_set_c &sectors, std::map<int, int> &types);
// Sectors that no linedef side faces.
void Sectors_FindUnused(sel_set_c &sectors);
// Sidedefs that no linedef uses.
void SideDefs_FindUnused(sel_set_c &sides);

// Every sidedef used by more than one linedef side goes into sides, and every linedef using one into
// lines; both sets are emptied and given their kinds first.
void SideDefs_FindShared(sel_set_c &sides, sel_set_c &lines);

// The repairs of the dialog, each one undo group.
void Sectors_FixBadHeights();
void Sectors_ClearUnknownTypes();
void Sectors_RemoveUnused();
void SideDefs_RemoveUnused();

#endif
