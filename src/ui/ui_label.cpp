// Escaping names for the toolkit's labels, one rule for every list and button made from outside names.
#include "ui/ui_label.h"

#include "document/m_log.h"

bool UI_LabelText(const std::string &name, label_use_e use, std::string *out)
{
    out->clear();
    bool usable = !name.empty();
    for (unsigned char ch : name)
        if (ch < 32 || ch == 127) usable = false;
    if (!usable)
    {
        LogPrintf("WARNING: a name that cannot be shown is left out: '%s'\n", name.c_str());
        return false;
    }
    for (char ch : name)
    {
        if (ch == '&')
            *out += "&&"; // drawn: "&" alone underlines the next letter
        else if (ch == '@')
            *out += "@@"; // a label beginning with "@" is a symbol
        else if (use == LABEL_MENU_ADD && (ch == '/' || ch == '\\' || ch == '_'))
        {
            // add() splits at "/", drops a leading "_" for a divider and reads "\" as the escape
            *out += '\\';
            *out += ch;
        }
        else
            *out += ch;
    }
    return true;
}
