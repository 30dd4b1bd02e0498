// The editing commands that open a window: move, scale and rotate by typed values, jump to an object
// by number, the log viewer, the preferences, the text-lump editor and adding a BEHAVIOR lump. The
// windows themselves belong to the user interface and are reached through the seam.
#ifndef VARNEL_E_DIALOGS_H
#define VARNEL_E_DIALOGS_H

void CMD_MoveObjectsDialog();
void CMD_ScaleObjectsDialog();
void CMD_RotateObjectsDialog();
// Asks for an object number of the edit mode's kind and brings that object into view.
void CMD_JumpToObject();
void CMD_LogViewer();
void CMD_PreferenceDialog();
void CMD_EditLump();
void CMD_AddBehavior();

#endif
