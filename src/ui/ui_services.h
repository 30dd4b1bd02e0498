// What the lower layers may ask of the user interface: status bar, message dialogs and the log viewer.
// Each of these does nothing (or answers the default) while the main window does not exist.
#ifndef VARNEL_UI_SERVICES_H
#define VARNEL_UI_SERVICES_H

#include "document/m_log.h"

// Shows printf-style text (at most 1023 characters) in the status bar.
void StatusBar_Printf(const char *fmt, ...) VARNEL_PRINTF(1, 2);
// Empties the status text.
void StatusBar_Clear();
// The status bar's current text ("" when none).
const char *StatusBar_Text();

// The modal notification box with one Close button.
void Dialog_Notify(const char *fmt, ...) VARNEL_PRINTF(1, 2);
// The modal question box; buttons separated by "|"; returns the pressed button's index (0 when closed).
int Dialog_Confirm(const char *buttons, const char *fmt, ...) VARNEL_PRINTF(2, 3);
// The modal fatal-error box.
void Dialog_FatalError(const char *fmt, ...) VARNEL_PRINTF(1, 2);

// The toolkit's default beep; silent while the main window does not exist.
void UI_Beep();

// Appends one line to the log viewer when it exists.
void LogViewer_AddLine(const char *line);
// Shows the log viewer when it exists.
void LogViewer_Open();

#endif
