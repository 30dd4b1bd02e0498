// The definition-file reader (lines, tokens, if/else/endif, set, include) with its variables, and the
// cached game and port records filled by scanning their files, with the port and format choices
// built from them.
#include "game/m_game.h"

#include "document/lib_file.h"
#include "document/lib_util.h"
#include "document/m_config.h"
#include "document/m_log.h"
#include "document/m_types.h"
#include "document/main.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>

// Runs a small line language: each file is read line by line, each line is split into tokens,
// if/else/endif decide which lines count, and set and include are handled here while other words
// go to M_ParseDefinitionLine. Variables in def_vars outlive a file, so M_SetDefVariables belongs
// before a load whose conditions test them. The lookups reuse the same reader with a scan purpose:
// they point scan_game_def or scan_port_def at a fresh record, run the file, then cache the
// result. File lookups share one static path buffer, so callers copy a path before anything can
// search again.
std::map<std::string, std::string> def_vars;

// Keyed by the name exactly as asked for, so two spellings that differ in case get separate
// records.
std::map<std::string, game_def_c *> game_def_cache;
std::map<std::string, port_def_c *> port_def_cache;

// The records being filled by a game or port scan (the directives write into them).
game_def_c *scan_game_def = nullptr;
port_def_c *scan_port_def = nullptr;

/* ---- finding files ---- */

const char *M_FindDefFile(const char *folder, const char *name)
{
    // Shared by all calls: a returned path holds only until the next lookup, even one made through
    // M_DefFileExists.
    static char path[2048];

    // The home folder comes first, so a user's file with the same name hides the installed one.
    const std::string *dirs[2] = {&home_dir, &install_dir};
    for (const std::string *dir : dirs)
    {
        if (dir->empty()) continue;
        int len = snprintf(path, sizeof(path), "%s/%s/%s.ugh", dir->c_str(), folder, name);
        if (len < 0 || len >= (int)sizeof(path))
            continue; // a path that does not fit names no file we could open
        DebugPrintf("  trying: %s\n", path);
        if (FileExists(path)) return path;
    }
    return nullptr;
}

bool M_DefFileExists(const char *folder, const char *name)
{
    return M_FindDefFile(folder, name) != nullptr;
}

/* ---- variables ---- */

const char *M_GetDefVariable(const char *name)
{
    // Names are stored upper-cased, so the query is folded the same way. The returned text points
    // into the map and goes stale when that variable is set again or def_vars is cleared.
    char *upper = StringUpper(name);
    auto it = def_vars.find(upper);
    StringFree(upper);
    return it == def_vars.end() ? "" : it->second.c_str();
}

static bool IsVariableName(const char *s)
{
    return s[0] == '$' && s[1] != 0;
}

// Three tokens include the word "set" itself: "set $Mode Fast" stores "Fast" under "$MODE". The
// value keeps its case, and an earlier value is replaced, even one put there by M_SetDefVariables.
void M_ParseSetDirective(const def_line_state_c *st)
{
    if (st->num_tokens != 3)
        FatalError("%s(%d): directive \"%s\" takes %d parameters\n", st->display_name, st->lineno,
                   st->tokens[0], 2);
    if (!IsVariableName(st->tokens[1]))
        FatalError("%s(%d): variable name too short or lacks '$' prefix\n", st->display_name, st->lineno);

    char *upper = StringUpper(st->tokens[1]);
    def_vars[upper] = st->tokens[2];
    StringFree(upper);
}

void M_SetDefVariables()
{
    // Also drops what "set" lines of earlier files left behind, so one load cannot steer the
    // conditions of the next.
    def_vars.clear();

    switch (Level_format)
    {
    case MAPF_Doom:
        def_vars["$MAP_FORMAT"] = "DOOM";
        break;
    case MAPF_Hexen:
        def_vars["$MAP_FORMAT"] = "HEXEN";
        break;
    case MAPF_UDMF:
        def_vars["$MAP_FORMAT"] = "UDMF";
        break;
    default:
        break;
    }

    if (!Level_namespace.empty()) def_vars["$UDMF_NAMESPACE"] = Level_namespace;

    if (!Game_name.empty())
    {
        def_vars["$GAME_NAME"] = Game_name;
        // M_GetBaseGame asserts that the game has a file, hence the check first. The call may scan
        // that file, whose conditions then see $MAP_FORMAT and $GAME_NAME but not yet $PORT_NAME.
        if (M_FindDefFile("games", Game_name.c_str()))
            def_vars["$BASE_GAME"] = M_GetBaseGame(Game_name.c_str());
    }

    if (!Port_name.empty()) def_vars["$PORT_NAME"] = Port_name;
}

/* ---- lines and tokens ---- */

int M_SplitDefLine(const char *line, char *buffer, const char **tokens)
{
    // One pass over the line with two flags. Tokens point into buffer, so they last only until
    // that buffer is split into again, and a directive must copy any text it keeps.
    bool in_token = false;
    bool in_quotes = false;
    int count = 0;
    int used = 0; // bytes of buffer taken, ending zeros included

    for (const char *p = line; *p; p++)
    {
        unsigned char ch = (unsigned char)*p;

        // Quotes are dropped and only stop spaces from ending a token; they do not start or end
        // one. So ab"c d"e becomes the single token abc de.
        if (ch == '"')
        {
            in_quotes = !in_quotes;
            continue;
        }

        // A comment starts only where a token could start: "a #b" gives one token, while "a#b"
        // stays whole and a quoted # is ordinary text.
        if (ch == '#' && !in_token && !in_quotes) break;

        bool space = isspace(ch) && !in_quotes;

        if (in_token)
        {
            if (space)
            {
                buffer[used++] = 0;
                in_token = false;
                continue;
            }
        }
        else
        {
            if (space) continue;
            if (count >= DEF_MAX_TOKENS) return DEF_SPLIT_TOO_MANY;
            // the token and its zero must fit; a line of DEF_LINE_SIZE - 1 bytes always does
            if (used + 2 > DEF_LINE_SIZE) break;
            tokens[count++] = buffer + used;
            in_token = true;
        }

        // Two bytes are this character and the closing zero. At used 510 the character goes to
        // byte 510 and the zero to 511, the last one; at 511 nothing more is copied.
        if (used + 2 > DEF_LINE_SIZE) continue; // cut an over-long token rather than overflow
        buffer[used++] = (char)ch;
    }

    if (in_quotes) return DEF_SPLIT_UNMATCHED_QUOTE;

    // A token that runs to the end of the line has met no space to close it.
    if (in_token) buffer[used++] = 0;

    return count;
}

/* ---- the reader ---- */

namespace
{
// One open "if". The entry holds its own result, not that of the blocks around it, so flipping it
// at "else" needs no knowledge of the outer ones.
struct cond_entry_t
{
    bool taking;
    int lineno;
};
} // namespace

static void ParseCondition(const def_line_state_c *st, std::vector<cond_entry_t> &conds)
{
    const char *word = st->tokens[0];

    if (y_stricmp(word, "if") == 0)
    {
        if (st->num_tokens < 4)
            FatalError("%s(%d): syntax error in if statement\n", st->display_name, st->lineno);

        // Left unset in the last branch, which relies on FatalError not returning.
        bool is_not;
        if (y_stricmp(st->tokens[2], "is") == 0)
            is_not = false;
        else if (y_stricmp(st->tokens[2], "not") == 0)
            is_not = true;
        else
            FatalError("%s(%d): syntax error in if statement\n", st->display_name, st->lineno);

        if (!IsVariableName(st->tokens[1]))
            FatalError("%s(%d): expected variable in if statement\n", st->display_name, st->lineno);

        const char *value = M_GetDefVariable(st->tokens[1]);

        // The words after is/not are alternatives. With $MAP_FORMAT at HEXEN, "if $MAP_FORMAT is
        // DOOM HEXEN" finds a match at the second word and is taken; with "not" the same match
        // makes it skipped.
        bool found = false;
        for (int i = 3; i < st->num_tokens && !found; i++)
            found = (y_stricmp(value, st->tokens[i]) == 0);

        conds.push_back(cond_entry_t{found != is_not, st->lineno});
        return;
    }

    if (y_stricmp(word, "else") == 0)
    {
        if (conds.empty()) FatalError("%s(%d): else without if\n", st->display_name, st->lineno);
        conds.back().taking = !conds.back().taking;
        return;
    }

    // endif
    if (conds.empty()) FatalError("%s(%d): endif without if\n", st->display_name, st->lineno);
    conds.pop_back();
}

static void ParseInclude(const def_line_state_c *st)
{
    if (st->num_tokens != 2)
        FatalError("%s(%d): directive \"%s\" takes %d parameters\n", st->display_name, st->lineno,
                   st->tokens[0], 1);

    // The top file has depth 0, so an include at depth 9 still opens a file at depth 10, and one
    // in that file is fatal. Each level keeps its file open meanwhile, so this also bounds the
    // open files.
    if (st->depth >= DEF_MAX_INCLUDE_DEPTH)
        FatalError("%s(%d): Too many includes (check for a loop)\n", st->display_name, st->lineno);

    const char *name = st->tokens[1];
    const char *new_folder = st->folder;

    const char *found = M_FindDefFile(new_folder, name);
    // The including file's own folder wins over "common". The folder where the file was found is
    // passed on, so includes inside a common file are looked up in "common" alone.
    if (!found && strcmp(new_folder, "common") != 0)
    {
        new_folder = "common";
        found = M_FindDefFile(new_folder, name);
    }
    if (!found) FatalError("%s(%d): Cannot find include file: %s.ugh\n", st->display_name, st->lineno, name);

    // the static path buffer is overwritten by the next lookup
    std::string path(found);
    std::string folder_copy(new_folder);

    // The purpose goes along unchanged, so a scan stays a scan inside included files.
    M_InterpretDefFile(st->purpose, path.c_str(), folder_copy.c_str(), nullptr, st->depth + 1);
}

void M_InterpretDefFile(int purpose, const char *path, const char *folder, const char *display_name,
                        int depth)
{
    if (!folder) folder = "common";
    if (!display_name) display_name = FindBaseName(path);

    // keep our own copies: callers may hand in static buffers that nested lookups overwrite
    std::string folder_copy(folder);
    std::string display_copy(display_name);

    FILE *fp = fopen(path, "r");
    if (!fp) FatalError("Cannot open %s: %s\n", path, strerror(errno));

    // A fresh state for each file: line numbers restart, and a gen_line opened in one file is not
    // open in the files it includes or is included by.
    def_line_state_c st;
    st.purpose = purpose;
    st.folder = folder_copy.c_str();
    st.display_name = display_copy.c_str();
    st.depth = depth;

    // Local to this call, so an if and its endif must be in the same file.
    std::vector<cond_entry_t> conds;

    char line[DEF_LINE_SIZE];
    char token_buf[DEF_LINE_SIZE];

    while (M_ReadTextLine(line, (int)sizeof(line), fp))
    {
        // Counted before blank lines are dropped, so messages give the real line number.
        st.lineno++;

        if (!line[0]) continue;

        int count = M_SplitDefLine(line, token_buf, st.tokens);
        if (count == DEF_SPLIT_TOO_MANY)
        {
            fclose(fp);
            FatalError("%s(%d): more than %d tokens on the line\n", st.display_name, st.lineno,
                       DEF_MAX_TOKENS);
        }
        if (count == DEF_SPLIT_UNMATCHED_QUOTE)
        {
            fclose(fp);
            FatalError("%s(%d): unmatched double quote\n", st.display_name, st.lineno);
        }
        if (count == 0) continue;

        // Entries past this count still hold pointers from earlier lines, so handlers must check
        // num_tokens before they read a token.
        st.num_tokens = count;
        const char *word = st.tokens[0];

        // Handled before the skip test: an "if" inside a skipped block must still be stacked, or
        // its "endif" would close the outer block.
        if (y_stricmp(word, "if") == 0 || y_stricmp(word, "else") == 0 || y_stricmp(word, "endif") == 0)
        {
            ParseCondition(&st, conds);
            continue;
        }

        // A line counts only if every open block is taken; a true "if" inside a false one stays
        // skipped.
        bool skipping = false;
        for (const cond_entry_t &c : conds)
            if (!c.taking) skipping = true;
        if (skipping) continue;

        if (y_stricmp(word, "set") == 0)
            M_ParseSetDirective(&st);
        else if (y_stricmp(word, "include") == 0)
            ParseInclude(&st);
        else
            M_ParseDefinitionLine(&st);
    }

    fclose(fp);

    // Names the line of the innermost "if" left open.
    if (!conds.empty()) FatalError("%s(%d): Missing endif statement\n", st.display_name, conds.back().lineno);
}

/* ---- game and port records ---- */

bool port_def_c::supports_game(const char *game) const
{
    for (const std::string &g : supported_games)
        if (y_stricmp(g.c_str(), game) == 0) return true;
    return false;
}

void port_def_c::add_game(const char *game)
{
    if (!supports_game(game)) supported_games.push_back(game);
}

// The file is scanned once and the record belongs to the cache. Conditions in the file are judged
// by def_vars as they stand at that first scan. A missing file is not remembered, so the next call
// searches again.
game_def_c *M_LookupGameDef(const char *game)
{
    auto it = game_def_cache.find(game);
    if (it != game_def_cache.end()) return it->second;

    const char *found = M_FindDefFile("games", game);
    if (!found) return nullptr;
    std::string path(found);

    game_def_c *def = new game_def_c;
    def->name = game;

    // The previous target is put back instead of null, so a scan started during another would not
    // lose the outer record.
    game_def_c *saved = scan_game_def;
    scan_game_def = def;
    M_InterpretDefFile(DEFLOAD_GAME_SCAN, path.c_str(), "games", nullptr, 0);
    scan_game_def = saved;

    // Checked before caching, so M_GetBaseGame can return base_game of any cached record without
    // testing it.
    if (def->base_game.empty()) FatalError("Game definition for '%s' does not set base_game\n", game);

    game_def_cache[def->name] = def;
    return def;
}

const char *M_GetBaseGame(const char *game)
{
    game_def_c *ginfo = M_LookupGameDef(game);
    SYS_ASSERT(ginfo);
    return ginfo->base_game.c_str();
}

port_def_c *M_LookupPortDef(const char *port)
{
    auto it = port_def_cache.find(port);
    if (it != port_def_cache.end()) return it->second;

    const char *found = M_FindDefFile("ports", port);
    if (!found) return nullptr;
    std::string path(found);

    port_def_c *def = new port_def_c;
    def->name = port;

    port_def_c *saved = scan_port_def;
    scan_port_def = def;
    M_InterpretDefFile(DEFLOAD_PORT_SCAN, path.c_str(), "ports", nullptr, 0);
    scan_port_def = saved;

    // A port file that names no games counts as supporting these two, so supported_games is not
    // empty in a cached record.
    if (def->supported_games.empty())
    {
        def->add_game("doom");
        def->add_game("doom2");
    }

    port_def_cache[def->name] = def;
    return def;
}

bool M_PortFitsGame(const char *base_game, const char *port)
{
    // Decided before the lookup, so "vanilla" needs no port file.
    if (strcmp(port, "vanilla") == 0) return true;

    const port_def_c *pinfo = M_LookupPortDef(port);
    return pinfo && pinfo->supports_game(base_game);
}

int M_PortMapFormats(const char *base_game, const char *port)
{
    const port_def_c *pinfo = M_LookupPortDef(port);
    // Zero formats means the port file gave no map_formats line, and the choice then falls to the
    // base game.
    if (pinfo && pinfo->formats != 0) return pinfo->formats;

    // An exact comparison is enough for names from M_GetBaseGame, since the game scan stores them
    // in lower case.
    return strcmp(base_game, "hexen") == 0 ? (1 << MAPF_Hexen) : (1 << MAPF_Doom);
}

// Callback of M_ListDefNames; priv must be its vector of strings. The bare name is copied into the
// vector before it is freed.
static void CollectDefName(const char *name, int flags, void *priv)
{
    if (flags & (SCAN_F_IsDir | SCAN_F_Hidden)) return;
    if (!MatchExtension(name, "ugh")) return;

    char *bare = ReplaceExtension(name, nullptr);
    static_cast<std::vector<std::string> *>(priv)->push_back(bare);
    StringFree(bare);
}

void M_ListDefNames(const char *folder, std::vector<std::string> *out)
{
    std::vector<std::string> names;

    // The reverse of the search order in M_FindDefFile: with the stable sort below, the home
    // folder's spelling ends up last among equal names.
    const std::string *dirs[2] = {&install_dir, &home_dir};
    for (const std::string *dir : dirs)
    {
        if (dir->empty()) continue;
        std::string path = *dir + "/" + folder;
        ScanDirectory(path.c_str(), CollectDefName, &names);
    }

    std::stable_sort(names.begin(), names.end(),
                     [](const std::string &a, const std::string &b)
                     { return y_stricmp(a.c_str(), b.c_str()) < 0; });

    for (size_t i = 0; i < names.size(); i++)
    {
        // Keeps the last of a run of equal names. With "Foo" installed and "foo" at home, the list
        // gets "foo", the file that M_FindDefFile would prefer.
        if (i + 1 < names.size() && y_stricmp(names[i].c_str(), names[i + 1].c_str()) == 0) continue;
        out->push_back(names[i]);
    }
}

std::vector<std::string> M_PortChoices(const char *base_game, int *index, const char *cur_port)
{
    std::vector<std::string> ports;
    M_ListDefNames("ports", &ports);

    std::vector<std::string> result;
    for (const std::string &name : ports)
    {
        if (!M_PortFitsGame(base_game, name.c_str())) continue;
        // Taken before the push, so it is the position the name is about to get. If cur_port is
        // null or not among the fitting ports, index is left untouched and the caller's starting
        // value stands.
        if (cur_port && y_stricmp(name.c_str(), cur_port) == 0) *index = (int)result.size();
        result.push_back(name);
    }
    return result;
}

// Adds to the tables as they are, without a reset and without setting variables. A port read after
// its game can therefore replace or clear single parts of what the game defined.
void M_ReadDefinition(const char *folder, const char *name)
{
    std::string display = std::string(folder) + "/" + name + ".ugh";

    LogPrintf("Loading Definitions : %s\n", display.c_str());

    const char *found = M_FindDefFile(folder, name);
    if (!found) FatalError("Cannot find definition file: %s\n", display.c_str());

    std::string path(found);
    DebugPrintf("  found at: %s\n", path.c_str());

    M_InterpretDefFile(DEFLOAD_FULL, path.c_str(), folder, display.c_str(), 0);
}
