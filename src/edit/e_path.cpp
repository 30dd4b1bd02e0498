// Paths, groups, sound propagation and showing objects. So far only the stale flag of the sound
// result, and a view that does not yet move to the selection.
#include "edit/e_path.h"

bool sound_cache_stale = false;

void ShowSelectionInView() {}
