// The edit actions started by the ACT_ commands: click, drag, box selection and transform. Each has a
// press part (the command), a motion part run by the canvas input and a release part run when its key
// or button is let go.
#ifndef VARNEL_E_ACTIONS_H
#define VARNEL_E_ACTIONS_H

// While a click is pending: turns it into a drag once the pointer moved far enough.
void Drag_CheckStart();
// Starts dragging the clicked object or the selection.
void Drag_Begin();
// While a transform drag runs: the transform from the pointer's new position.
void Transform_Update();

// The drag's offset in map units as it would be applied now (0, 0 until the pointer moved twice the
// minimum drag distance; snapping and the ratio lock applied).
void Drag_CurrentOffset(double *dx, double *dy);
// The selection box with ordered corners; true when it spans more than 4 pixels on either axis.
bool SelBox_Rect(double *x1, double *y1, double *x2, double *y2);

// The release parts.
void Click_Finish();
void Drag_Finish();
void SelBox_Finish();
void Transform_Finish();

// The commands "ACT_Click", "ACT_Drag", "ACT_SelectBox" and "ACT_Transform".
void CMD_ACT_Click();
void CMD_ACT_Drag();
void CMD_ACT_SelectBox();
void CMD_ACT_Transform();

#endif
