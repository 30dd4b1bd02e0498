// Every default binding of the shipped bindings.cfg pressed for real: the X server (xdotool, US layout)
// sends the key or button to the editor's main window, and a recording command put in place of each
// binding's handler shows which binding ran, with which parameters, flags and key. Also: no two
// bindings of one context claim the same key once lax matching is applied.
#include "app/m_mapfiles.h"
#include "document/main.h"
#include "document/m_view_seam.h"
#include "edit/e_commands.h"
#include "edit/e_main.h"
#include "edit/m_keys.h"
#include "support/reset_state.h"
#include "support/child_process.h"
#include "support/def_files.h"
#include "support/main_window.h"
#include "support/option_state.h"
#include "support/test_support.h"
#include "support/window_suite.h"
#include "ui/ui_default.h"
#include "ui/ui_services.h"
#include "ui/ui_window.h"
#include "view/ui_canvas.h"
#include "view/view_services.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

namespace
{

// One line of the shipped file, read here on its own so the editor's reader is checked against it.
struct file_binding_t
{
    std::string context, key_name, command;
    std::vector<std::string> params;
    keyval_t key = 0;
    bind_context_e ctx = KCTX_NONE;
    int line = 0;
};

std::vector<file_binding_t> ReadShippedBindings()
{
    std::vector<file_binding_t> out;
    std::istringstream in(ReadFile(std::string(VARNEL_SOURCE_DIR) + "/data/bindings.cfg"));
    std::string text;
    for (int line = 1; std::getline(in, text); line++)
    {
        std::istringstream words(text);
        file_binding_t b;
        if (!(words >> b.context) || b.context[0] == '#') continue;
        words >> b.key_name >> b.command;
        for (std::string p; words >> p;)
            b.params.push_back(p);
        b.key = M_ParseKeyString(b.key_name.c_str());
        b.ctx = M_ParseKeyContext(b.context.c_str());
        b.line = line;
        out.push_back(b);
    }
    return out;
}

// The keys an event can carry (at most one modifier) that a binding answers: its own, and for a lax
// binding the same key with Shift or Control as well.
std::set<keyval_t> Claims(keyval_t key)
{
    if (!(key & MOD_LAX)) return {key};
    keyval_t k = key & ~(MOD_LAX | MOD_SHIFT | MOD_CTRL);
    if (k & (MOD_ALT | MOD_META)) return {k};
    return {k, k | MOD_SHIFT, k | MOD_CTRL};
}

// The X keysym of a base code on the US layout; "" when there is none. Printable characters use the X
// names, so a character that only a shifted key gives ("+", "<") is sent as X would send it, and is
// then seen by the toolkit as the unshifted key with Shift held.
std::string KeysymOf(int code)
{
    static const char *ascii[] = {
        "space",       "exclam",
        "quotedbl",    "numbersign",
        "dollar",      "percent",
        "ampersand",   "apostrophe",
        "parenleft",   "parenright",
        "asterisk",    "plus",
        "comma",       "minus",
        "period",      "slash",
        "0",           "1",
        "2",           "3",
        "4",           "5",
        "6",           "7",
        "8",           "9",
        "colon",       "semicolon",
        "less",        "equal",
        "greater",     "question",
        "at",          nullptr,
        nullptr,       nullptr,
        nullptr,       nullptr,
        nullptr,       nullptr,
        nullptr,       nullptr,
        nullptr,       nullptr,
        nullptr,       nullptr,
        nullptr,       nullptr,
        nullptr,       nullptr,
        nullptr,       nullptr,
        nullptr,       nullptr,
        nullptr,       nullptr,
        nullptr,       nullptr,
        nullptr,       "bracketleft",
        "backslash",   "bracketright",
        "asciicircum", "underscore",
        "grave",
    };
    if (code >= 'a' && code <= 'z') return std::string(1, (char)code);
    if (code >= 0x20 && code < 0x20 + (int)(sizeof(ascii) / sizeof(ascii[0])) && ascii[code - 0x20])
        return ascii[code - 0x20];
    if (code == '{') return "braceleft";
    if (code == '|') return "bar";
    if (code == '}') return "braceright";
    if (code == '~') return "asciitilde";
    if (code > KEYCODE_FKEY_BASE && code <= KEYCODE_FKEY_BASE + 12)
        return "F" + std::to_string(code - KEYCODE_FKEY_BASE);
    static const std::map<int, const char *> named = {
        {0xFF08, "BackSpace"},   {0xFF09, "Tab"},       {0xFF0D, "Return"},      {0xFF13, "Pause"},
        {0xFF1B, "Escape"},      {0xFF50, "Home"},      {0xFF51, "Left"},        {0xFF52, "Up"},
        {0xFF53, "Right"},       {0xFF54, "Down"},      {0xFF55, "Prior"},       {0xFF56, "Next"},
        {0xFF57, "End"},         {0xFF61, "Print"},     {0xFF63, "Insert"},      {0xFFFF, "Delete"},
        {0xFF67, "Menu"},        {0xFF8D, "KP_Enter"},  {0xFFAA, "KP_Multiply"}, {0xFFAB, "KP_Add"},
        {0xFFAD, "KP_Subtract"}, {0xFFAF, "KP_Divide"},
    };
    auto it = named.find(code);
    return it == named.end() ? "" : it->second;
}

// The xdotool arguments that press a key (with the modifiers of its bits) or click a button or turn
// the wheel; empty when the key cannot be sent.
std::vector<std::string> XdoArgs(keyval_t key)
{
    std::vector<std::string> mods;
    if (key & MOD_CTRL) mods.push_back("ctrl");
    if (key & MOD_META) mods.push_back("super");
    if (key & MOD_ALT) mods.push_back("alt");
    if (key & MOD_SHIFT) mods.push_back("shift");
    int base = KeyBase(key);

    int button = 0;
    if (IsMouseButton(key)) button = base - KEYCODE_MOUSE_BASE;
    if (IsWheelKey(key)) button = 4 + (base - KEYCODE_WHEEL_UP); // X buttons 4-7: up, down, left, right
    if (button)
    {
        std::vector<std::string> args;
        for (const std::string &m : mods)
            args.insert(args.end(), {"keydown", m});
        args.insert(args.end(), {"click", std::to_string(button)});
        for (const std::string &m : mods)
            args.insert(args.end(), {"keyup", m});
        return args;
    }

    std::string sym = KeysymOf(base);
    if (sym.empty()) return {};
    for (auto m = mods.rbegin(); m != mods.rend(); ++m)
        sym = *m + "+" + sym;
    return {"key", sym};
}

// What a recording command saw when it ran.
struct ran_t
{
    int binding;
    std::vector<std::string> params, flags;
    keyval_t key;
};
std::vector<ran_t> ran;

template <int I> void Record()
{
    ran_t r{I, {}, {}, CmdArg_Key};
    for (int i = 0; i < MAX_BIND_PARAMS && CmdArg_Param[i][0]; i++)
        r.params.push_back(CmdArg_Param[i]);
    for (int i = 0; i < MAX_BIND_PARAMS && CmdArg_Flags[i][0]; i++)
        r.flags.push_back(CmdArg_Flags[i]);
    ran.push_back(r);
}

template <int... I>
constexpr std::array<command_func_t, sizeof...(I)> Recorders(std::integer_sequence<int, I...>)
{
    return {&Record<I>...};
}
constexpr int MAX_RECORDERS = 400;
const std::array<command_func_t, MAX_RECORDERS> recorders =
    Recorders(std::make_integer_sequence<int, MAX_RECORDERS>());

class DefaultKeysTest : public MainWindowSuite<OBJ_THINGS, true>
{
  protected:
    static void Settle(int passes = 10)
    {
        for (int i = 0; i < passes; i++)
            Fl::wait(0.01);
    }
};

std::string Words(const std::vector<std::string> &v)
{
    std::string s;
    for (const std::string &w : v)
        s += (s.empty() ? "" : " ") + w;
    return "[" + s + "]";
}

} // namespace

TEST(DefaultKeys, NoTwoBindingsOfAContextClaimOneKey)
{
    std::map<std::pair<int, keyval_t>, std::string> owner;
    std::string faults;
    for (const file_binding_t &b : ReadShippedBindings())
    {
        std::string where = b.context + " " + b.key_name + " (line " + std::to_string(b.line) + ")";
        if (!b.key || !b.ctx)
        {
            faults += where + ": the key or context does not parse\n";
            continue;
        }
        if (XdoArgs(b.key).empty()) faults += where + ": no key of the US layout\n";
        for (keyval_t k : Claims(b.key))
        {
            auto slot = owner.emplace(std::make_pair((int)b.ctx, k), where);
            if (!slot.second)
                faults += where + " claims " + M_KeyToString(k) + " of " + slot.first->second + "\n";
        }
    }
    EXPECT_EQ(faults, "");

    // the rule itself, on a lax key beside a plain one with Shift
    EXPECT_EQ(Claims(M_ParseKeyString("LAX-,")).count(M_ParseKeyString("SHIFT-,")), 1u);
    EXPECT_EQ(Claims(M_ParseKeyString("LAX-,")).count(M_ParseKeyString("ALT-,")), 0u);
}

// Every shipped binding with a recording command of its name in place of its handler, the keys of a
// plan sent by one xdotool run, and what ran compared with what should have.
class RecordedBindings
{
  public:
    std::vector<file_binding_t> file;
    std::vector<int> line_of;           // binding index -> index into file
    std::vector<std::string> unhandled; // commands that no handler is registered for
    std::string faults;
    int sent = 0;
    std::set<std::pair<int, keyval_t>> shown; // (binding, event key) seen to run

    struct press_t
    {
        int binding;
        keyval_t sent, event;
    };

    RecordedBindings()
    {
        // the commands the program registers at start-up
        MapFiles_RegisterCommands();
        if (!FindEditorCommand("SelectAll")) Commands_Register();
        Props_RegisterCommands();
        View3D_AddCommands();
        install_dir = std::string(VARNEL_SOURCE_DIR) + "/data";
        M_LoadBindings();
        file = ReadShippedBindings();
        for (const binding_rec_t &b : all_bindings)
        {
            int found = -1;
            for (size_t i = 0; i < file.size(); i++)
                if (file[i].key == b.key && file[i].ctx == b.context) found = (int)i;
            EXPECT_GE(found, 0) << M_KeyToString(b.key);
            line_of.push_back(std::max(found, 0));
        }
        // lines whose command has no handler are bound by hand, and listed
        for (size_t i = 0; i < file.size(); i++)
        {
            if (FindEditorCommand(file[i].command.c_str())) continue;
            binding_rec_t b = {};
            b.key = file[i].key;
            b.context = file[i].ctx;
            for (size_t p = 0; p < file[i].params.size(); p++)
                snprintf(b.param[p], sizeof(b.param[p]), "%s", file[i].params[p].c_str());
            all_bindings.push_back(b);
            line_of.push_back((int)i);
            unhandled.push_back(file[i].command);
        }
        EXPECT_LE(all_bindings.size(), (size_t)MAX_RECORDERS);
        rows.resize(all_bindings.size());
        for (size_t i = 0; i < all_bindings.size() && i < (size_t)MAX_RECORDERS; i++)
        {
            rows[i] = {file[line_of[i]].command.c_str(), "Test", recorders[i], nullptr, nullptr, KCTX_NONE};
            all_bindings[i].cmd = &rows[i];
        }
    }
    ~RecordedBindings()
    {
        all_bindings.clear(); // they point to this object's recording commands
        install_binds.clear();
    }

    std::string Describe(int binding) const
    {
        const file_binding_t &f = file[line_of[binding]];
        return f.context + " " + f.key_name + " " + f.command;
    }

    // The binding that should answer an event key when the contexts are tried in this order.
    int ExpectedFor(keyval_t event, std::initializer_list<bind_context_e> order) const
    {
        for (bind_context_e ctx : order)
            for (bool lax : {false, true})
                for (size_t i = 0; i < all_bindings.size(); i++)
                {
                    const binding_rec_t &b = all_bindings[i];
                    if (b.context == ctx && ((b.key & MOD_LAX) != 0) == lax && Claims(b.key).count(event))
                        return (int)i;
                }
        return -1;
    }

    // A press of every key that a binding of the first context (and of the others, for the general
    // one) answers, not shown before, where no earlier binding of the order takes it.
    std::vector<press_t> Plan(std::initializer_list<bind_context_e> order, bool with_later_contexts)
    {
        std::vector<press_t> plan;
        for (size_t i = 0; i < all_bindings.size(); i++)
        {
            const binding_rec_t &b = all_bindings[i];
            bool wanted = with_later_contexts
                              ? std::find(order.begin(), order.end(), b.context) != order.end()
                              : b.context == *order.begin();
            if (!wanted) continue;
            for (keyval_t event : Claims(b.key))
            {
                if (shown.count({(int)i, event}) || ExpectedFor(event, order) != (int)i) continue;
                if (XdoArgs(event).empty())
                {
                    faults += Describe((int)i) + ": no key of the US layout\n";
                    continue;
                }
                plan.push_back({(int)i, event, event});
                // Shift and Control held together arrive as Control
                if ((b.key & MOD_LAX) && (event & MOD_CTRL))
                    plan.push_back({(int)i, event | MOD_SHIFT, event});
            }
        }
        return plan;
    }

    // Every key of the plan sent by one xdotool run, then what ran compared, in order, with what
    // should have run (the binding, once, with its parameters, its flags and the key pressed).
    void Run(const std::string &where, const std::vector<press_t> &plan)
    {
        std::vector<std::string> args = {"xdotool"};
        for (const press_t &p : plan)
        {
            std::vector<std::string> a = XdoArgs(p.sent);
            args.insert(args.end(), a.begin(), a.end());
        }
        ran.clear();
        int code = -1;
        RunAndCapture(args, &code);
        sent += (int)plan.size();
        ASSERT_EQ(code, 0) << Words(args);
        // until everything has run and a little longer, for anything run twice
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (ran.size() < plan.size() && std::chrono::steady_clock::now() < end)
            Fl::wait(0.01);
        for (int i = 0; i < 5; i++)
            Fl::wait(0.01);

        std::string mode = " in " + where + ": ";
        size_t j = 0;
        for (size_t i = 0; i < plan.size(); i++)
        {
            const press_t &p = plan[i];
            const file_binding_t &f = file[line_of[p.binding]];
            std::string what = Describe(p.binding) + " sent as " + Words(XdoArgs(p.sent)) + mode;
            // a press that ran nothing leaves what ran for a later press
            size_t k = j;
            while (k < ran.size() && !(ran[k].binding == p.binding && ran[k].key == p.event))
                k++;
            if (k == ran.size())
            {
                faults += what + "ran nothing\n";
                continue;
            }
            for (; j < k; j++)
                faults += Describe(ran[j].binding) + " ran with key " + M_KeyToString(ran[j].key) + mode +
                          "not asked for\n";
            std::vector<std::string> params, flags;
            for (const std::string &w : f.params)
                (w[0] == '/' ? flags : params).push_back(w);
            if (f.key & MOD_LAX) flags.push_back("/LAX");
            if (ran[j].params != params || ran[j].flags != flags)
                faults += what + "ran with " + Words(ran[j].params) + " " + Words(ran[j].flags) + "\n";
            else
                shown.insert({p.binding, p.event});
            j++;
        }
        for (; j < ran.size(); j++)
            faults += Describe(ran[j].binding) + " ran with key " + M_KeyToString(ran[j].key) + mode +
                      "not asked for\n";
    }

    // The keys of the bindings of these contexts that were never shown to run theirs.
    std::string Missed(std::initializer_list<bind_context_e> contexts) const
    {
        std::string missed;
        for (size_t i = 0; i < all_bindings.size(); i++)
        {
            if (std::find(contexts.begin(), contexts.end(), all_bindings[i].context) == contexts.end())
                continue;
            for (keyval_t event : Claims(all_bindings[i].key))
                if (!shown.count({(int)i, event}))
                    missed += file[line_of[i]].context + " " + file[line_of[i]].key_name + " as " +
                              M_KeyToString(event) + "\n";
        }
        return missed;
    }

  private:
    std::vector<command_entry_t> rows;
};

// Each edit mode in turn: its own bindings, and the general bindings that no binding of the mode
// hides and no earlier mode has shown (a lax key plain, with Shift, with Control and with both).
TEST_F(DefaultKeysTest, EveryDefaultKeyRunsItsCommandFromTheXServer)
{
    OptionState options;
    TempInstall inst;
    RecordedBindings keys;
    ASSERT_FALSE(HasFailure());
    // the window where the pointer is, with the keyboard focus on its canvas
    ASSERT_TRUE(TestWindow_PointIntoCanvas());

    const std::pair<obj_kind_e, bind_context_e> modes[] = {
        {OBJ_THINGS, KCTX_Thing},
        {OBJ_LINEDEFS, KCTX_Line},
        {OBJ_SECTORS, KCTX_Sector},
        {OBJ_VERTICES, KCTX_Vertex},
    };
    for (const auto &m : modes)
    {
        edit.mode = m.first;
        main_win->NewEditMode(m.first);
        Settle();
        keys.Run(std::string(M_KeyContextString(m.second)) + " mode",
                 keys.Plan({m.second, KCTX_General}, true));
    }
    EXPECT_EQ(keys.faults, "");
    // every key that a binding of the four modes or the general context answers was shown to run it
    EXPECT_EQ(keys.Missed({KCTX_Thing, KCTX_Line, KCTX_Sector, KCTX_Vertex, KCTX_General}), "");
    // every command of the shipped file has its handler
    EXPECT_EQ(Words(keys.unhandled), "[]");
    std::cout << keys.sent << " keys and buttons sent\n";
}

// The browser's bindings while it is shown, before those of the mode; the 3D view's while it is shown.
TEST_F(DefaultKeysTest, BrowserAndThreeDViewKeys)
{
    OptionState options;
    TempInstall inst;
    RecordedBindings keys;
    ASSERT_FALSE(HasFailure());
    ASSERT_TRUE(TestWindow_PointIntoCanvas());
    edit.mode = OBJ_THINGS;
    main_win->NewEditMode(OBJ_THINGS);

    main_win->BrowserMode('T');
    Settle();
    ASSERT_TRUE(MainWin_BrowserShown());
    keys.Run("the browser", keys.Plan({KCTX_Browser, KCTX_Thing, KCTX_General}, false));
    main_win->BrowserMode('-');
    Settle();
    ASSERT_FALSE(MainWin_BrowserShown());

    View3D_SetActive(true);
    Settle();
    ASSERT_TRUE(edit.render3d);
    ASSERT_TRUE(TestWindow_PointIntoCanvas());
    keys.Run("the 3D view", keys.Plan({KCTX_Render, KCTX_Thing, KCTX_General}, false));
    View3D_SetActive(false);
    Settle();

    EXPECT_EQ(keys.faults, "");
    EXPECT_EQ(keys.Missed({KCTX_Browser, KCTX_Render}), "");
}
