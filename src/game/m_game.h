// What the definition files say about the game and the port: the reader of the ".ugh" language
// (tokens, conditions, variables, includes), the type tables its directives fill (line, sector and
// thing types, texture groups, generalised line types, colours, features), and the cached game and
// port records that tell which base game a game has and which games and map formats a port supports.
#ifndef VARNEL_M_GAME_H
#define VARNEL_M_GAME_H

#include <cstdint>
#include <map>
#include <string>
#include <vector>

/* ---- the definition-file language ---- */

// Why a file is read: the directives each purpose applies differ.
enum
{
    DEFLOAD_FULL = 0,      // a game or port file read for editing
    DEFLOAD_RESOURCE = 1,  // a ".ugh" resource file of the project, read like DEFLOAD_FULL
    DEFLOAD_GAME_SCAN = 2, // a game file read only for its base game
    DEFLOAD_PORT_SCAN = 3, // a port file read only for its games, formats and namespace
};

#define DEF_MAX_TOKENS 30
#define DEF_LINE_SIZE 512
#define DEF_MAX_INCLUDE_DEPTH 10

// Variables of the definition files: upper-cased name (with its "$") -> value as written.
extern std::map<std::string, std::string> def_vars;

// The state of one line being read, handed to the directive handlers.
struct def_line_state_c
{
    int purpose = DEFLOAD_FULL;
    const char *display_name = "";
    const char *folder = "common";
    int lineno = 0;
    int depth = 0;

    const char *tokens[DEF_MAX_TOKENS] = {};
    int num_tokens = 0;

    // index into gen_line_table of the generalised type being defined in this file, -1 for none
    int current_gen_line = -1;
};

// Path of "FOLDER/NAME.ugh" in the home, else the installation folder, or null. Static buffer.
const char *M_FindDefFile(const char *folder, const char *name);
// The definition file exists in the home or installation folder.
bool M_DefFileExists(const char *folder, const char *name);
// Reads one whole definition file; every error is fatal. Null folder: "common"; null display name:
// the path's file name. Callers pass depth 0.
void M_InterpretDefFile(int purpose, const char *path, const char *folder, const char *display_name,
                        int depth);
// Empties def_vars and sets $MAP_FORMAT, $UDMF_NAMESPACE, $GAME_NAME, $BASE_GAME and $PORT_NAME.
void M_SetDefVariables();
// The "set" line of the current state.
void M_ParseSetDirective(const def_line_state_c *st);
// Value of a variable (any case of its name); "" when never set.
const char *M_GetDefVariable(const char *name);

// Splits one line into tokens written into buffer (DEF_LINE_SIZE bytes); returns the count, or
// DEF_SPLIT_TOO_MANY / DEF_SPLIT_UNMATCHED_QUOTE.
enum
{
    DEF_SPLIT_TOO_MANY = -1,
    DEF_SPLIT_UNMATCHED_QUOTE = -2,
};
int M_SplitDefLine(const char *line, char *buffer, const char **tokens);

/* ---- type records and tables ---- */

// Flags of thing types, from the letters of the "thing" directive.
enum
{
    TF_INVISIBLE = 0x01,         // i
    TF_ON_CEILING = 0x02,        // c
    TF_FULLBRIGHT = 0x04,        // l
    TF_NONBLOCKING = 0x08,       // n
    TF_VOID_OK = 0x10,           // v
    TF_PLAYER_OVERLAP_OK = 0x20, // t
};

#define DEF_NUM_ARGS 5
#define GEN_MAX_LINES 16
#define GEN_MAX_FIELDS 16
#define GEN_MAX_KEYWORDS 16

// Records own their texts (StringDup copies, freed by their destructors); null means none.
class line_group_c
{
  public:
    char letter = 0;
    const char *desc = nullptr;

    line_group_c() = default;
    line_group_c(const line_group_c &) = delete;
    line_group_c &operator=(const line_group_c &) = delete;
    ~line_group_c();
};

class line_type_c
{
  public:
    char group = 0;
    const char *desc = nullptr;
    const char *args[DEF_NUM_ARGS] = {};

    line_type_c() = default;
    line_type_c(const line_type_c &) = delete;
    line_type_c &operator=(const line_type_c &) = delete;
    ~line_type_c();
};

class sector_type_c
{
  public:
    const char *desc = nullptr;

    sector_type_c() = default;
    sector_type_c(const sector_type_c &) = delete;
    sector_type_c &operator=(const sector_type_c &) = delete;
    ~sector_type_c();
};

class thing_group_c
{
  public:
    char letter = 0;
    uint32_t color = 0; // 0xRRGGBB00
    const char *desc = nullptr;

    thing_group_c() = default;
    thing_group_c(const thing_group_c &) = delete;
    thing_group_c &operator=(const thing_group_c &) = delete;
    ~thing_group_c();
};

class thing_type_c
{
  public:
    char group = 0;
    int flags = 0;      // TF_XXX
    int16_t radius = 0; // map units
    float scale = 1.0f;
    const char *desc = nullptr;
    const char *sprite = nullptr; // sprite name or its first letters, "NULL" for none
    uint32_t color = 0;           // of the thing group, 0xRRGGBB00
    const char *args[DEF_NUM_ARGS] = {};

    thing_type_c() = default;
    thing_type_c(const thing_type_c &) = delete;
    thing_type_c &operator=(const thing_type_c &) = delete;
    ~thing_type_c();
};

class texture_group_c
{
  public:
    char letter = 0;
    const char *desc = nullptr;

    texture_group_c() = default;
    texture_group_c(const texture_group_c &) = delete;
    texture_group_c &operator=(const texture_group_c &) = delete;
    ~texture_group_c();
};

// One bit field of a generalised line type.
struct gen_field_c
{
    int bits = 0;
    int mask = 0; // ((1 << bits) - 1) << shift
    int shift = 0;
    int default_val = 0;
    std::string name;
    std::string keywords[GEN_MAX_KEYWORDS]; // names of the values 0, 1, 2, ...
    int num_keywords = 0;
};

// A generalised line type: a range of line type numbers made of bit fields.
struct gen_line_c
{
    char key = 0;
    int base = 0;   // first line type number of the range
    int length = 0; // how many numbers the range covers
    std::string name;
    gen_field_c fields[GEN_MAX_FIELDS];
    int num_fields = 0;
};

// The game's miscellaneous values; colours are palette indices.
struct game_misc_c
{
    int sky_color = 0;
    char sky_flat[16] = {};
    int wall_colors[2] = {};
    int floor_colors[2] = {};
    int invis_colors[2] = {}; // low and high end of a range
    int missing_color = 0;
    int unknown_tex_color = 0;
    int unknown_flat_color = 0;
    int unknown_thing_color = 0;
    int player_height = 56;
    int view_height = 41; // eye height
    int min_dm_starts = 4;
    int max_dm_starts = 10;
    std::vector<int> engine_tags; // sector tags the game's engine acts on by itself
};

extern std::map<char, line_group_c *> line_group_table;
extern std::map<int, line_type_c *> line_type_table;
extern std::map<int, sector_type_c *> sector_type_table;
extern std::map<char, thing_group_c *> thing_group_table;
extern std::map<int, thing_type_c *> thing_type_table;
extern std::map<char, texture_group_c *> texture_group_table;
extern std::map<std::string, char> texture_group_of;
extern std::map<std::string, char> flat_group_of;

extern gen_line_c gen_line_table[GEN_MAX_LINES];
extern int gen_line_count;

extern game_misc_c game_misc;

// The record for a type number, or the default record described "UNKNOWN TYPE". Never null.
const line_type_c *M_LineTypeInfo(int type);
const sector_type_c *M_SectorTypeInfo(int type);
const thing_type_c *M_ThingTypeInfo(int type);

// Group letter given to exactly that texture or flat name, '-' when not listed.
char M_TextureGroupOf(const char *name);
char M_FlatGroupOf(const char *name);

// The name is the game's sky flat (any case).
bool M_IsSkyFlat(const char *flat);
// The name begins with '-' (no texture) / with '#' (a special texture).
bool M_TexIsDash(const char *name);
bool M_TexIsHash(const char *name);

// Size of the texts the category builders return, and the most letters they write (with the zero).
#define DEF_CHOICE_TEXT_SIZE 2000
#define DEF_CHOICE_LETTERS 64

// Category lists of the browser: labels joined by '|' (a static buffer of each builder) and one
// letter per label written into letters (at most letters_size bytes with the ending zero). Groups
// that do not fit are left out; "Other" is always last.
const char *M_LineGroupChoices(char *letters, int letters_size = DEF_CHOICE_LETTERS);
const char *M_ThingGroupChoices(char *letters, int letters_size = DEF_CHOICE_LETTERS);
const char *M_TexGroupChoices(char *letters, bool flats, int letters_size = DEF_CHOICE_LETTERS);

// Empties the type tables and resets game_misc, feature_set and gen_line_table.
void M_ResetDefinitions();

// Applies (or, for the scans, stores or rejects) one directive line; the reader calls it.
void M_ParseDefinitionLine(def_line_state_c *st);

/* ---- game and port records ---- */

class game_def_c
{
  public:
    std::string name;      // as asked for
    std::string base_game; // lower case, never empty once cached
};

class port_def_c
{
  public:
    std::string name;
    int formats = 0; // bits (1 << map_format_e): Doom 2, Hexen 4, UDMF 8; 0 when not given
    std::vector<std::string> supported_games; // lower case, no two equal in any case
    std::string udmf_namespace;

    // The game is supported (any case).
    bool supports_game(const char *game) const;
    // Appends the game unless it is there already (any case).
    void add_game(const char *game);
};

extern std::map<std::string, game_def_c *> game_def_cache;
extern std::map<std::string, port_def_c *> port_def_cache;

// The record of the game (scanning its file the first time), or null when it has no file.
game_def_c *M_LookupGameDef(const char *game);
// The base game of a game whose file exists (a missing one is an assertion failure).
const char *M_GetBaseGame(const char *game);
// The record of the port, or null when it has no file.
port_def_c *M_LookupPortDef(const char *port);
// The port fits games of that base game; "vanilla" fits every game.
bool M_PortFitsGame(const char *base_game, const char *port);
// Map-format bits allowed for the pair.
int M_PortMapFormats(const char *base_game, const char *port);
// Appends the names (without ".ugh") of the definition files of a folder, sorted, each once.
void M_ListDefNames(const char *folder, std::vector<std::string> *out);
// The ports that fit the base game, in name order; index gets the position of cur_port.
std::vector<std::string> M_PortChoices(const char *base_game, int *index, const char *cur_port);
// Loads one game or port file with its full definitions.
void M_ReadDefinition(const char *folder, const char *name);

#endif
