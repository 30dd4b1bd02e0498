// WAD files and the open-WAD list.
#ifndef VARNEL_W_WAD_H
#define VARNEL_W_WAD_H

// Closes every open WAD file.
void MasterDir_CloseAll();

#endif
