// Sector commands: floor and ceiling heights, light, swapping flats, and the sector cases of Merge and
// Disconnect.
#ifndef VARNEL_E_SECTOR_OPS_H
#define VARNEL_E_SECTOR_OPS_H

// Moves the floor and/or ceiling (parts 0: both) by delta, never past each other (open group).
void SEC_ChangeHeights(int sector, int parts, int delta);
// Changes the light of the selected sectors in its own group (power-of-two deltas step to multiples).
void SEC_AdjustLight(int delta);
void CMD_SEC_Floor();
void CMD_SEC_Ceil();
void CMD_SEC_Light();
void CMD_SEC_SwapFlats();
// Merge in sector mode (flag "/keep" of the Merge command keeps the lines between them).
void SEC_Merge();
// Disconnect in sector mode: the selected sectors get vertices and walls of their own.
void SEC_Disconnect();

#endif
