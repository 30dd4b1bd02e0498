// The thing group of the map checks: unknown types, players and monsters stuck in walls or in each
// other, things outside every sector, things no skill or mode would spawn, and the start counts.
#ifndef VARNEL_E_CHECKS_THINGS_H
#define VARNEL_E_CHECKS_THINGS_H

#include <map>

class sel_set_c;
class thing_type_c;

// Things whose type the definitions do not know; types counts them by type.
void Things_FindUnknown(sel_set_c &out, std::map<int, int> &types);
// Actors stuck in a wall, and the lower-numbered thing of each pair stuck in each other.
void Things_FindStuck(sel_set_c &out);
// Things in no sector (nor near one) whose type may not stand in the void.
void Things_FindInVoid(sel_set_c &out);
// Things that no skill level or game mode would spawn (starts, polyobjects and sounds excepted).
void Things_FindUnspawnable(sel_set_c &out);

// The pair test of the stuck finder (T1 != T2), with each thing's type record.
bool ThingStuckInThing(int T1, const thing_type_c *info1, int T2, const thing_type_c *info2);
// Bits 1, 2, 4, 8 for the player 1 to 4 starts present; *dm_count := the deathmatch starts.
int Things_CountPlayerStarts(int *dm_count);

// The repairs of the dialog, each one undo group.
void Things_RemoveUnknown();
void Things_RemoveInVoid();
void Things_FixUnspawnable();

#endif
