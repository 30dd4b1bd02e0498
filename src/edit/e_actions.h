// The edit actions started by the ACT_ commands: click, drag, box selection and transform.
#ifndef VARNEL_E_ACTIONS_H
#define VARNEL_E_ACTIONS_H

// While a click is pending: turns it into a drag once the pointer moved far enough.
void Drag_CheckStart();
// While a transform drag runs: applies the pointer's new position.
void Transform_Update();

#endif
