// The general command handlers: view, grid, selection, Set and Toggle, EditMode, navigation, undo and
// redo, Merge and Disconnect by mode, the camera and help commands.
#ifndef VARNEL_E_COMMANDS_GENERAL_H
#define VARNEL_E_COMMANDS_GENERAL_H

// The main loop's quit request (set at start-up; null: Quit does nothing).
extern void (*edit_quit_request)();
// The page OnlineDocs opens.
extern const char *const online_docs_address;

// The gamma level 0..4 of the map views, shown in the status bar.
void SetGamma(int level);

void CMD_Nothing();
void CMD_Quit();
void CMD_Undo();
void CMD_Redo();
void CMD_ZoomWholeMap();
void CMD_ZoomSelection();
void CMD_GoToCamera();
void CMD_PlaceCamera();
void CMD_RecalcSectors();
void CMD_AboutDialog();
void CMD_OnlineDocs();
void CMD_Select();
void CMD_SelectAll();
void CMD_UnselectAll();
void CMD_InvertSelection();
void CMD_GRID_Bump();
void CMD_GRID_Set();
void CMD_GRID_Zoom();
void CMD_Set();
void CMD_Toggle();
// The browser: show, hide or switch its box ("/recent", "/force"); the shown box's category, search and
// scrolling (each beeps "Browser not open" while the browser is hidden).
void CMD_BrowserMode();
void CMD_BR_CycleCategory();
void CMD_BR_ClearSearch();
void CMD_BR_Scroll();
// The find and replace panel, and its Find/Next (also while the panel is hidden).
void CMD_FindDialog();
void CMD_FindNext();
void CMD_EditMode();
void CMD_Zoom();
void CMD_Scroll();
void CMD_WHEEL_Scroll();
void CMD_NAV_Scroll_Left();
void CMD_NAV_Scroll_Right();
void CMD_NAV_Scroll_Up();
void CMD_NAV_Scroll_Down();
void CMD_NAV_MouseScroll();
void CMD_Merge();
void CMD_Disconnect();

#endif
