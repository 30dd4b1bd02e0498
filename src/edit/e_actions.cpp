// The edit actions. No command starts a click or a transform yet, so their motion parts have nothing
// to do.
#include "edit/e_actions.h"

void Drag_CheckStart() {}

void Transform_Update() {}
