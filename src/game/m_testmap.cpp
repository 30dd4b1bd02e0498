// The test-map machinery below the windows: port keys, warp and file arguments from the open WADs,
// and running the port from an argument vector (no shell) with its exit status decoded.
#include "game/m_testmap.h"

#include "document/lib_file.h"
#include "document/lib_util.h"
#include "document/main.h"
#include "document/w_wad.h"
#include "game/m_files.h"
#include "platform/platform.h"

#include <cctype>
#include <csignal>
#include <cstring>

// Builds the command that plays a level in a source port, and runs it. M_BuildTestCommand joins
// the executable, the file arguments and the warp arguments into one vector, taking the files from
// the open WADs; M_RunPort expects that vector, with the executable first, and waits for the port
// to end. The port name "vanilla", in any case, is treated apart: its key and display name include
// the game, "doom2" when none is given, and it takes its resources through another option. The
// vanilla key sits in a static buffer that the next such call overwrites, so a caller must copy it
// to keep it.
const char *QueryName(const char *port, const char *game)
{
    SYS_ASSERT(port);
    if (y_stricmp(port, "vanilla") != 0) return port;
    static char buffer[256];
    snprintf(buffer, sizeof(buffer), "vanilla_%s", (game && game[0]) ? game : "doom2");
    return buffer;
}

bool M_ExePathUsable(const char *path)
{
    // A bare name would be looked up in the current folder: only a path written with a folder is run.
    return path && strlen(path) >= 2 && strchr(path, '/') && FileExists(path);
}

std::string M_PortDisplayName(const char *port, const char *game)
{
    char buf[256];
    if (y_stricmp(port, "vanilla") == 0)
    {
        std::string g = (game && game[0]) ? game : "doom2";
        g[0] = (char)toupper((unsigned char)g[0]);
        snprintf(buf, sizeof(buf), "Vanilla %s\n", g.c_str());
    }
    else if (y_stricmp(port, "mbf") == 0)
        snprintf(buf, sizeof(buf), "MBF");
    else
    {
        snprintf(buf, sizeof(buf), "%s", port);
        // The cast matters because toupper is undefined for negative char values. An empty name
        // stays empty.
        buf[0] = (char)toupper((unsigned char)buf[0]);
    }
    return buf;
}

// Splits a warp text into its words; only digits and blanks ever reach the port.
static std::vector<std::string> WarpWords(const std::string &text)
{
    // Reading stops at the first character that is neither digit nor blank: "12B" gives "-warp
    // 12", and "1 3" gives "-warp 1 3". Without a single word the result is empty, never a lone
    // "-warp".
    std::vector<std::string> out;
    std::string cur;
    for (char ch : text)
    {
        if (isdigit((unsigned char)ch))
            cur += ch;
        else if (ch == ' ')
        {
            if (!cur.empty()) out.push_back(cur);
            cur.clear();
        }
        else
            break;
    }
    if (!cur.empty()) out.push_back(cur);
    if (out.empty()) return {};
    out.insert(out.begin(), "-warp");
    return out;
}

std::vector<std::string> M_CalcWarpArgs(const char *name)
{
    SYS_ASSERT(name && name[0]);
    size_t len = strlen(name);
    const char *first_digit = name;
    while (*first_digit && !isdigit((unsigned char)*first_digit))
        first_digit++;

    // Short names use whatever follows their first digit, so "E1" warps to 1. Returning here also
    // guarantees that name[3] below is a real character.
    if (len <= 3) return *first_digit ? WarpWords(first_digit) : std::vector<std::string>{};

    if (y_strnicmp(name, "MAP", 3) == 0 && isdigit((unsigned char)name[3]))
    {
        // Leading zeros are dropped but the last digit stays: "MAP07" gives 7 and "MAP00" gives 0.
        const char *p = name + 3;
        while (p[0] == '0' && isdigit((unsigned char)p[1]))
            p++;
        return WarpWords(p);
    }
    if (isdigit((unsigned char)name[0])) return WarpWords(name);

    // Episode names have one digit, one other character, then the map: "E1M3" gives "1 3" and
    // "E1M10" gives "1 10".
    if (isdigit((unsigned char)name[1]) && !isdigit((unsigned char)name[2]) &&
        isdigit((unsigned char)name[3]))
        return WarpWords(std::string(1, name[1]) + " " + (name + 3));

    // Other names warp to their first run of digits, zeros kept: "LEVEL05" gives 05.
    return *first_digit ? WarpWords(first_digit) : std::vector<std::string>{};
}

std::vector<std::string> M_BuildFileArgs(const char *port, const char *iwad,
                                         const std::vector<std::string> &resources, const char *pwad)
{
    bool vanilla = y_stricmp(port, "vanilla") == 0;
    std::vector<std::string> args;
    args.push_back("-iwad");
    args.push_back(M_AbsolutePath(iwad));

    for (size_t i = 0; i < resources.size(); i++)
    {
        // The option is put once, before the first resource, and covers the paths after it.
        if (i == 0) args.push_back(vanilla ? "-merge" : "-file");
        args.push_back(M_AbsolutePath(resources[i].c_str()));
    }
    if (pwad && pwad[0])
    {
        // Resources a and b with PWAD c give "-file a b c", as c joins the list already begun. For
        // vanilla they give "-merge a b -file c", so the PWAD needs its own option.
        if (resources.empty() || vanilla) args.push_back("-file");
        args.push_back(M_AbsolutePath(pwad));
    }
    return args;
}

std::vector<std::string> M_BuildTestCommand(const char *exe, const char *port, const char *level_name)
{
    std::vector<std::string> resources;
    // The IWAD and the edited PWAD are handed over separately, so they are left out here to avoid
    // loading them twice. The game WAD must be open, as its path is read below.
    for (Wad_file *wad : master_dir)
        if (wad != game_wad && wad != edit_wad) resources.push_back(wad->PathName());

    std::vector<std::string> args;
    args.push_back(M_AbsolutePath(exe));
    for (const std::string &a :
         M_BuildFileArgs(port, game_wad->PathName(), resources, edit_wad ? edit_wad->PathName() : nullptr))
        args.push_back(a);
    for (const std::string &a : M_CalcWarpArgs(level_name))
        args.push_back(a);
    return args;
}

int M_RunPort(const std::vector<std::string> &args, std::string *result_text)
{
    char folder[2048];
    // args must not be empty: the folder comes from its first element.
    GetDirectoryPart(folder, sizeof(folder), args[0].c_str());
    LogPrintf("Changing current dir to: %s\n", folder);

    LogPrintf("Testing map using the following command:\n");
    std::string line;
    // The quotes are only for the log; the port gets the arguments from the vector as they are.
    for (const std::string &a : args)
        line += (line.empty() ? "" : " ") + ("\"" + a + "\"");
    LogPrintf("--> %s\n", line.c_str());

    pl_exit_t status = PL_RunProcessWait(args, folder);
    char text[256];
    int code;
    // This is tested first, since a port that never started has neither a signal nor an exit code
    // to report.
    if (!status.started)
    {
        snprintf(text, sizeof(text), "Unable to run the port");
        code = -1;
        LogPrintf("--> could not be started\n");
    }
    else if (status.signalled)
    {
        snprintf(text, sizeof(text), "Result: ended by signal %d (%s)", status.signal,
                 strsignal(status.signal));
        // This follows the shell's convention: signal 11 gives 139.
        code = 128 + status.signal;
        LogPrintf("--> ended by signal: %d\n", status.signal);
    }
    else
    {
        code = status.code;
        if (code == 0)
            snprintf(text, sizeof(text), "Result: OK");
        else
            snprintf(text, sizeof(text), "Result code: %d\n", code);
        LogPrintf("--> result code: %d\n", code);
    }
    // Callers that want only the code may pass null.
    if (result_text) *result_text = text;
    return code;
}
