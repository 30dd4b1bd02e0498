// The one modal message box behind the notices, questions and fatal errors, with its optional web link.
#ifndef VARNEL_UI_DIALOG_H
#define VARNEL_UI_DIALOG_H

#include "ui/ui_window.h"

#include <string>
#include <vector>

// Splits "A|B|C" into labels; an empty piece before a "|" is a programming error.
std::vector<std::string> ParseButtons(const char *buttons);

// Shows text in the modal box and waits: icon '!' error, '?' question, else information. With no
// labels the box has "OK" ('?') or "Close". Returns the pressed button's index, 0 when closed.
int DialogShowAndRun(char icon, const char *title, const char *text, const char *link_title,
                     const char *link_url, const std::vector<std::string> *labels);

// The three message boxes, each given its finished text (at most 1023 characters are shown).
void UI_ShowNotify(const char *text);
int UI_ShowConfirm(const char *buttons, const char *text);
// The fatal-error box: the text is shown as it is, never read for a link.
void UI_ShowFatalError(const char *text);
// The message box of a fatal error before the main window exists (a log file that cannot be opened):
// a toolkit alert where a display can be opened; the text is on standard error as well.
void UI_EarlyMessageBox(const char *caption, const char *text);
// A fatal-error box whose link comes only from the program's own format text: the part of fmt from
// "<a ADDRESS>LINK TEXT<" on is the link, the part before it is formatted with the arguments.
void UI_FatalErrorWithLink(const char *fmt, ...);

// The size of the last message box built (for tests), 0 x 0 before the first.
void UI_LastDialogSize(int *w, int *h);

#endif
