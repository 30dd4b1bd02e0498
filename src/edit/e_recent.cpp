// Recent-use lists. Nothing reads them yet, so a use is not recorded.
#include "edit/e_recent.h"

RecentList recent_textures;
RecentList recent_flats;
RecentList recent_things;

void RecentList::Insert(const char *) {}

void RecentList::InsertNumber(int) {}
