// WAD files and the open-WAD list.
#include "document/w_wad.h"

void MasterDir_CloseAll() {}
