// The linedef group of the map checks: zero-length lines, lines on top of each other, crossing lines,
// unknown line types, missing right sides, manual doors on one-sided lines, one-sided lines that do not
// block, and two-sided flags that disagree with the sides.
#ifndef VARNEL_E_CHECKS_LINES_H
#define VARNEL_E_CHECKS_LINES_H

#include <map>

class sel_set_c;

void LineDefs_FindZeroLength(sel_set_c &out);
// Of each group of linedefs joining the same two points (whole map units), all but the first.
void LineDefs_FindOverlaps(sel_set_c &out);
// Both linedefs of every pair that crosses.
void LineDefs_FindCrossings(sel_set_c &out);
// Linedefs whose type the definitions do not know; types counts them by type.
void LineDefs_FindUnknownTypes(sel_set_c &out, std::map<int, int> &types);
void LineDefs_FindMissingRight(sel_set_c &out);
void LineDefs_FindManualDoors(sel_set_c &out);
void LineDefs_FindLackImpassable(sel_set_c &out);
void LineDefs_FindBad2SFlag(sel_set_c &out);

// Orders linedefs by their low then high end in whole map units; 0 when they join the same two points.
int LineDefs_Compare(int A, int B);
// The pair test of the crossing finder (A != B).
bool CheckLinesCross(int A, int B);

// The repairs of the dialog, each one undo group.
void LineDefs_RemoveZeroLength();
void LineDefs_RemoveOverlaps();
void LineDefs_ClearUnknownTypes();
void LineDefs_FixManualDoors();
void LineDefs_FixLackImpassable();
void LineDefs_Fix2SFlags();

#endif
