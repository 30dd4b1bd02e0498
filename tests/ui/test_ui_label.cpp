// Names from files, maps, games, ports and resources made into labels: each of the toolkit's marks
// shows as written, in a label as drawn and in a path given to a menu's add(), and a name no label can
// show is refused with a warning.
#include "support/wad_builder.h"
#include "ui/ui_label.h"

#include <FL/Fl_Menu_Button.H>
#include <gtest/gtest.h>

TEST(Labels, EveryMarkShowsAsWritten)
{
    struct
    {
        const char *name;
        const char *drawn;
        const char *for_add;
    } cases[] = {
        {"doom2", "doom2", "doom2"},
        {"../../evil", "../../evil", "..\\/..\\/evil"},
        {"rock&roll", "rock&&roll", "rock&&roll"},
        {"_lead", "_lead", "\\_lead"},
        {"back\\slash", "back\\slash", "back\\\\slash"},
        {"@sym", "@@sym", "@@sym"},
        {"a|b", "a|b", "a|b"},
    };
    for (const auto &c : cases)
    {
        std::string out;
        ASSERT_TRUE(UI_LabelText(c.name, LABEL_DRAWN, &out)) << c.name;
        EXPECT_EQ(out, c.drawn);
        ASSERT_TRUE(UI_LabelText(c.name, LABEL_MENU_ADD, &out)) << c.name;
        EXPECT_EQ(out, c.for_add);

        // the toolkit's add() makes one entry of it, at the top level, labelled as drawn
        Fl_Menu_Button menu(0, 0, 10, 10);
        menu.add(out.c_str(), 0, nullptr);
        ASSERT_EQ(menu.size(), 2) << c.name; // the entry and the end marker
        EXPECT_STREQ(menu.menu()[0].label(), c.drawn);
        EXPECT_FALSE(menu.menu()[0].flags & (FL_SUBMENU | FL_MENU_DIVIDER)) << c.name;
    }

    LogWatch log;
    std::string out = "x";
    EXPECT_FALSE(UI_LabelText("", LABEL_DRAWN, &out));
    EXPECT_FALSE(UI_LabelText("two\nlines", LABEL_MENU_ADD, &out));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(log.Has("WARNING: a name that cannot be shown is left out"));
}
