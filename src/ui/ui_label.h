// Names that come from files, maps, games, ports and resources, made into the texts of menus, choices
// and button labels: the toolkit's marks in them ("/", "&", "_", "\", "@") show as written.
#ifndef VARNEL_UI_LABEL_H
#define VARNEL_UI_LABEL_H

#include <string>

enum label_use_e
{
    LABEL_DRAWN = 0,    // a widget's label or a menu item's text as it is drawn ("&" and "@" doubled)
    LABEL_MENU_ADD = 1, // a path given to a menu's or a choice's add(), which reads "/", "\" and "_" too
};

// The text for that use, in *out. False for a name no label can show (empty, or with a control
// character): the caller leaves the entry out, and a warning is logged.
bool UI_LabelText(const std::string &name, label_use_e use, std::string *out);

#endif
