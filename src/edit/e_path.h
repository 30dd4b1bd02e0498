// Paths, groups, sound propagation, and showing objects in the view.
#ifndef VARNEL_E_PATH_H
#define VARNEL_E_PATH_H

// The cached sound-propagation result must be recomputed (set when any change of the level begins).
extern bool sound_cache_stale;

// Centres and zooms the 2D view on the selection.
void ShowSelectionInView();

#endif
