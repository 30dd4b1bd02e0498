// The shipped keys of the 3D view: the render context of data/bindings.cfg reaches a user whose home
// file is older (it holds only differences), its display toggles sit on keys that no general binding
// and no menu shortcut uses, and the "render" operation menu offers them.
#include "document/main.h"
#include "edit/e_commands.h"
#include "edit/e_commands_general.h"
#include "edit/m_events.h"
#include "edit/m_keys.h"
#include "support/def_files.h"
#include "support/option_state.h"
#include "support/test_commands.h"
#include "support/test_support.h"
#include "ui/ui_menu.h"
#include "view/r_commands.h"

#include <FL/Fl_Menu_Item.H>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace
{

// Copies both binding tables when constructed and puts them back in its destructor, so a test can
// replace or clear bindings, or leave early through a failed ASSERT, without changing what later
// tests see. Declare it before the first call that touches the tables.
struct BindingsGuard
{
    std::vector<binding_rec_t> all = all_bindings, install = install_binds;
    ~BindingsGuard()
    {
        all_bindings = all;
        install_binds = install;
    }
};

// Gives the context, key, command name and parameters separated by single spaces, such as "render
// g 3D_Toggle grav". The binding must have a command, since b.cmd is dereferenced.
std::string Text(const binding_rec_t &b)
{
    std::string s =
        std::string(M_KeyContextString(b.context)) + " " + M_KeyToString(b.key) + " " + b.cmd->name;
    // The first empty parameter ends the list. The index is tested before the slot is read, so a
    // binding that fills every slot does not read past the array.
    for (int i = 0; i < MAX_BIND_PARAMS && b.param[i][0]; i++)
        s += std::string(" ") + b.param[i];
    return s;
}

TEST(View3DKeys, AnOlderHomeFileStillGetsTheRenderBindings)
{
    OptionState options;
    BindingsGuard guard;
    TempInstall inst;
    // A binding holds a pointer to its command, so the commands named in both files are registered
    // before the load.
    if (!FindEditorCommand("SelectAll")) Commands_Register();
    R3D_AddCommands();
    WriteFile(inst.install() + "/bindings.cfg",
              ReadFile(std::string(VARNEL_SOURCE_DIR) + "/data/bindings.cfg"));
    install_dir = inst.install();
    // a home file written before the 3D view had keys: one changed general key
    WriteFile(inst.home() + "/bindings.cfg", "general\tq\tSelectAll\n");
    M_LoadBindings();

    std::string render;
    for (const binding_rec_t &b : all_bindings)
        if (b.context == KCTX_Render) render += Text(b) + "\n";
    // One comparison of the joined text, in table order, so a missing, extra or reordered render
    // binding fails as well as a changed one.
    EXPECT_EQ(render, "render LAX-UP 3D_NAV_Forward 384 /LAX\n"
                      "render LAX-DOWN 3D_NAV_Back 384 /LAX\n"
                      "render LAX-LEFT 3D_NAV_TurnLeft 150 /LAX\n"
                      "render LAX-RIGHT 3D_NAV_TurnRight 150 /LAX\n"
                      "render ALT-LEFT 3D_NAV_Left 384\n"
                      "render ALT-RIGHT 3D_NAV_Right 384\n"
                      "render ALT-UP 3D_NAV_Up 256\n"
                      "render ALT-DOWN 3D_NAV_Down 256\n"
                      "render LAX-WHEEL_UP 3D_WHEEL_Move 32 /LAX\n"
                      "render LAX-WHEEL_DOWN 3D_WHEEL_Move 32 /LAX\n"
                      "render LAX-MOUSE3 NAV_MouseScroll 1.0 /LAX\n"
                      "render ALT-MOUSE3 NAV_MouseScroll 1.0 /LAX\n"
                      "render f 3D_DropToFloor\n"
                      "render g 3D_Toggle grav\n"
                      "render p 3D_Toggle tex\n"
                      "render h 3D_Toggle obj\n"
                      "render i 3D_Toggle light\n"
                      "render o 3D_ACT_AdjustOfs /LAX\n");
    // The key from the home file must resolve too; a negative index would mean no binding was
    // found.
    EXPECT_GE(FindBinding(M_ParseKeyString("q"), KCTX_General, false), 0);
}

TEST(View3DKeys, TheDisplayTogglesUseNoGeneralKeyAndNoMenuShortcut)
{
    OptionState options;
    BindingsGuard guard;
    UseShippedBindings();

    std::vector<keyval_t> toggles;
    for (const binding_rec_t &b : all_bindings)
        if (b.context == KCTX_Render && strcmp(b.cmd->name, "3D_Toggle") == 0 &&
            strcmp(b.param[0], "grav") != 0)
            toggles.push_back(b.key);
    // Without this count an empty list would let the loops below pass while checking nothing. The
    // three are tex, obj and light.
    ASSERT_EQ(toggles.size(), 3u);

    for (keyval_t key : toggles)
    {
        // neither exactly nor through a lax general binding
        EXPECT_LT(FindBinding(key, KCTX_General, false), 0) << M_KeyToString(key);
        EXPECT_LT(FindBinding(key, KCTX_General, true), 0) << M_KeyToString(key);
    }

    // the menu as built without bindings keeps every shortcut it has
    std::vector<binding_rec_t> saved = all_bindings;
    // The guard holds the table from before the shipped bindings were loaded, so the shipped one
    // needs its own copy to come back after the build.
    all_bindings.clear();
    Fl_Menu_Item *items = Menu_BuildItems(false);
    all_bindings = saved;
    // In an FLTK menu array an entry without text closes a submenu, so only two in a row end the
    // loop.
    for (int i = 0; items[i].text || items[i + 1].text; i++)
    {
        if (!items[i].text || !items[i].shortcut_) continue;
        // FLTK keeps the key in the low 16 bits of a shortcut and the modifier flags above them;
        // both are translated to compare with a binding's key.
        keyval_t sc = M_TranslateKey(items[i].shortcut_ & 0xFFFF, items[i].shortcut_ & MOD_ALL_MASK);
        for (keyval_t key : toggles)
            EXPECT_NE(sc, key) << M_KeyToString(key) << " is the shortcut of " << items[i].text;
    }
    Menu_FreeItems(items);
}

TEST(View3DKeys, TheRenderMenuListsTheTogglesWithTheirKeys)
{
    std::string ops = ReadFile(std::string(VARNEL_SOURCE_DIR) + "/data/operations.cfg");
    size_t at = ops.find("menu\trender");
    ASSERT_NE(at, std::string::npos);
    // Cuts out the render menu alone, so a matching line in another menu cannot satisfy the
    // checks. If no menu follows, find gives npos and substr stops at the end of the text.
    std::string menu = ops.substr(at, ops.find("\nmenu", at + 1) - at);
    for (const char *line :
         {"p\t\"Toggle textures\"\t3D_Toggle\ttex", "h\t\"Toggle things\"\t3D_Toggle\tobj",
          "i\t\"Toggle lighting\"\t3D_Toggle\tlight", "g\t\"Toggle gravity\"\t3D_Toggle\tgrav",
          "f\t\"Drop to the floor\"\t3D_DropToFloor", "TAB\t\"Back to the 2D map\"\tToggle\t3d"})
        EXPECT_NE(menu.find(line), std::string::npos) << line;
}

} // namespace
