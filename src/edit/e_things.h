// Thing operations: angle arithmetic, spinning, and the thing cases of Merge and Disconnect.
#ifndef VARNEL_E_THINGS_H
#define VARNEL_E_THINGS_H

// (angle + delta) brought into 0..359.
int TH_AddAngle(int angle, int delta);
// Both axis distances of the two things' positions are below 8 map units.
bool ThingsAtSameSpot(int a, int b);
// The command "TH_Spin" <degrees>.
void CMD_TH_Spin();
// Merge in thing mode: the selected things onto their middle.
void TH_Merge();
// Disconnect in thing mode: things sharing a spot spread on a circle.
void TH_Disconnect();

#endif
