// The directives of the definition files and the tables they fill: line, sector and thing types with
// their groups, texture and flat groups, generalised line types, the game's colours and sizes, the
// features and the default textures; the lookups and browser category lists built on them.
#include "game/m_game.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_log.h"
#include "document/m_types.h"
#include "document/m_features.h"
#include "game/m_palette.h"
#include "document/m_config.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <cstring>

// Turns directive lines into the tables that the rest of the program queries.
// M_ParseDefinitionLine picks a handler by the purpose of the read: the two scans fill only the
// record behind scan_game_def or scan_port_def, while a full load writes the tables, game_misc,
// the features and the defaults. The tables own their records, and a later definition with the
// same key replaces the earlier one. Order in the files matters: a group must be defined before
// its types or names, and a gen_line before its gen_fields. Pointers from the lookups last only
// until the entry is replaced or its table cleared.
std::map<char, line_group_c *> line_group_table;
std::map<int, line_type_c *> line_type_table;
std::map<int, sector_type_c *> sector_type_table;
std::map<char, thing_group_c *> thing_group_table;
std::map<int, thing_type_c *> thing_type_table;
std::map<char, texture_group_c *> texture_group_table;
// Maps a name, exactly as written in the file, to its group letter.
std::map<std::string, char> texture_group_of;
std::map<std::string, char> flat_group_of;

// Entries below gen_line_count are in use; the others are blank.
gen_line_c gen_line_table[GEN_MAX_LINES];
int gen_line_count = 0;

game_misc_c game_misc;

// Set by the lookups in m_game.cpp around a scan and otherwise null, which is why the scan
// handlers test them before writing.
extern game_def_c *scan_game_def;
extern port_def_c *scan_port_def;

line_group_c::~line_group_c()
{
    StringFree(desc);
}

line_type_c::~line_type_c()
{
    StringFree(desc);
    for (const char *a : args)
        StringFree(a);
}

sector_type_c::~sector_type_c()
{
    StringFree(desc);
}

thing_group_c::~thing_group_c()
{
    StringFree(desc);
}

thing_type_c::~thing_type_c()
{
    StringFree(desc);
    StringFree(sprite);
    for (const char *a : args)
        StringFree(a);
}

texture_group_c::~texture_group_c()
{
    StringFree(desc);
}

// The table owns its records, so they are deleted before the pointers are dropped.
template <typename K, typename V> static void ClearTable(std::map<K, V *> &table)
{
    for (auto &pair : table)
        delete pair.second;
    table.clear();
}

// Takes ownership of rec. Overwriting the pointer alone would leak the old record, so that one is
// deleted first.
template <typename K, typename V> static void StoreInTable(std::map<K, V *> &table, K key, V *rec)
{
    auto it = table.find(key);
    if (it != table.end())
    {
        delete it->second;
        it->second = rec;
    }
    else
        table[key] = rec;
}

/* ---- lookups ---- */

const line_type_c *M_LineTypeInfo(int type)
{
    // Shared by all unknown types and filled on first use. The text must be a StringDup copy
    // because the destructor frees it.
    static line_type_c dummy;
    if (!dummy.desc) dummy.desc = StringDup("UNKNOWN TYPE");

    auto it = line_type_table.find(type);
    return it != line_type_table.end() ? it->second : &dummy;
}

const sector_type_c *M_SectorTypeInfo(int type)
{
    static sector_type_c dummy;
    if (!dummy.desc) dummy.desc = StringDup("UNKNOWN TYPE");

    auto it = sector_type_table.find(type);
    return it != sector_type_table.end() ? it->second : &dummy;
}

const thing_type_c *M_ThingTypeInfo(int type)
{
    static thing_type_c dummy;
    if (!dummy.desc)
    {
        dummy.radius = 16;
        dummy.scale = 1.0f;
        dummy.desc = StringDup("UNKNOWN TYPE");
        dummy.sprite = StringDup("NULL");
        // Read as 0xRRGGBB00 this is red 00, green FF, blue FF: cyan.
        dummy.color = 0x00FFFF00;
    }

    auto it = thing_type_table.find(type);
    return it != thing_type_table.end() ? it->second : &dummy;
}

char M_TextureGroupOf(const char *name)
{
    // An exact, case-sensitive match. The letter comes back in the case the file used, so it may
    // be a capital although the group itself is found by the small letter.
    auto it = texture_group_of.find(name);
    return it != texture_group_of.end() ? it->second : '-';
}

char M_FlatGroupOf(const char *name)
{
    auto it = flat_group_of.find(name);
    return it != flat_group_of.end() ? it->second : '-';
}

bool M_IsSkyFlat(const char *flat)
{
    return y_stricmp(flat, game_misc.sky_flat) == 0;
}

bool M_TexIsDash(const char *name)
{
    return name[0] == '-';
}

bool M_TexIsHash(const char *name)
{
    return name[0] == '#';
}

/* ---- reset ---- */

void M_ResetDefinitions()
{
    ClearTable(line_group_table);
    ClearTable(line_type_table);
    ClearTable(sector_type_table);
    ClearTable(thing_group_table);
    ClearTable(thing_type_table);
    ClearTable(texture_group_table);
    texture_group_of.clear();
    flat_group_of.clear();

    // Assigning a fresh object brings back the defaults of the struct, such as player height 56
    // and view height 41, and empties engine_tags.
    game_misc = game_misc_c();

    M_ClearFeatures();

    // Also wipes the fields and keywords of each entry, so no old text stays behind the reset
    // count.
    for (gen_line_c &gl : gen_line_table)
        gl = gen_line_c();
    gen_line_count = 0;
}

/* ---- category lists ---- */

// Builds "START|desc|...|Other" and the letters "START_LETTERS...-", leaving out what does not fit.
class choice_builder_c
{
  public:
    // Labels and letters run in parallel: label number i belongs to letters[i], so start must hold
    // as many labels as start_letters has letters. The start is not checked against letters_size;
    // "*^" needs at least 4 bytes with the closing "-" and zero.
    choice_builder_c(char *text, char *letters, int letters_size, const char *start,
                     const char *start_letters)
        : text_(text), letters_(letters), letters_size_(letters_size)
    {
        text_[0] = 0;
        text_len_ = 0;
        num_letters_ = 0;
        Append(start, nullptr);
        for (const char *p = start_letters; *p; p++)
            letters_[num_letters_++] = *p;
    }

    // Adds one label unless the text or the letters would overflow, keeping room for "|Other".
    void Add(const char *desc, char letter)
    {
        // The extra one is the '|' before the label. The test keeps the final text, "|Other"
        // included, at 1999 characters or less, which with its zero fills at most 2000 bytes.
        size_t len = strlen(desc) + 1;
        if (text_len_ + len + OTHER_LEN >= DEF_CHOICE_TEXT_SIZE) return;
        // With 64 bytes, a letter is still taken at count 61, leaving byte 62 for "-" and byte 63
        // for the zero; at count 62 it is refused. Label and letter are dropped together, so the
        // two lists stay in step.
        if (num_letters_ + 2 >= letters_size_) // this one, "-" and the zero
            return;
        Append("|", desc);
        letters_[num_letters_++] = letter;
    }

    // To be called once, after the last Add; the room for its label and two bytes was held back
    // there.
    const char *Finish()
    {
        Append("|", "Other");
        letters_[num_letters_++] = '-';
        letters_[num_letters_] = 0;
        return text_;
    }

  private:
    static const size_t OTHER_LEN = 6; // "|Other"

    void Append(const char *a, const char *b)
    {
        for (const char *s : {a, b})
        {
            if (!s) continue;
            size_t len = strlen(s);
            // The ending zero is copied too, so the text is a complete string after every piece,
            // and the next piece overwrites that zero.
            memcpy(text_ + text_len_, s, len + 1);
            text_len_ += len;
        }
    }

    char *text_;
    size_t text_len_;
    char *letters_;
    int letters_size_;
    int num_letters_;
};

// The choices of the groups of a group table that some entry of types is in (group_of gives an
// entry's group letter), after the fixed first entries, into text.
template <typename Groups, typename Types, typename GroupOf>
static const char *UsedGroupChoices(char *text, char *letters, int letters_size, const char *first,
                                    const char *first_letters, const Groups &groups, const Types &types,
                                    GroupOf group_of)
{
    choice_builder_c build(text, letters, letters_size, first, first_letters);

    // The map walks the groups by letter, so the labels come in letter order and not in the order
    // of the file.
    for (const auto &pair : groups)
    {
        char letter = pair.first;
        // Finish gives '-' to "Other", so listing this group as well would show the letter twice.
        if (letter == '-') continue;

        // A group that no entry uses would be an empty category. One entry is enough, so the
        // search stops at the first.
        bool used = false;
        for (const auto &type : types)
            if (group_of(type) == letter)
            {
                used = true;
                break;
            }
        if (used) build.Add(pair.second->desc, letter);
    }
    return build.Finish();
}

const char *M_LineGroupChoices(char *letters, int letters_size)
{
    static char text[DEF_CHOICE_TEXT_SIZE];
    return UsedGroupChoices(text, letters, letters_size, "ALL", "*", line_group_table, line_type_table,
                            [](const auto &type) { return type.second->group; });
}

const char *M_ThingGroupChoices(char *letters, int letters_size)
{
    static char text[DEF_CHOICE_TEXT_SIZE];
    return UsedGroupChoices(text, letters, letters_size, "ALL|RECENT", "*^", thing_group_table,
                            thing_type_table, [](const auto &type) { return type.second->group; });
}

const char *M_TexGroupChoices(char *letters, bool flats, int letters_size)
{
    // One buffer for both kinds: asking for the flat categories overwrites the text returned
    // earlier for the textures.
    static char text[DEF_CHOICE_TEXT_SIZE];
    const std::map<std::string, char> &names = flats ? flat_group_of : texture_group_of;
    return UsedGroupChoices(text, letters, letters_size, "ALL|RECENT", "*^", texture_group_table, names,
                            [](const auto &name) { return name.second; });
}

/* ---- directives ---- */

// The C library's decimal reading, clamped to int: a token without leading digits is 0.
static int ParseInt(const char *s, int base = 10)
{
    // For a number too large for long, strtol gives the nearest limit, which the two tests then
    // bring into int range. Where long is no wider than int they change nothing.
    long v = strtol(s, nullptr, base);
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return (int)v;
}

// A decimal fraction ("0.5", "-2", ".25"), read the same whatever the user's locale; no number is 0.
static float ParseScale(const char *s)
{
    while (isspace((unsigned char)*s))
        s++;
    double sign = 1.0;
    // The sign is compared and stepped over in one go: for "-2" the character read is '-', s then
    // points at '2', and sign is -1.
    if (*s == '-' || *s == '+') sign = (*s++ == '-') ? -1.0 : 1.0;

    double value = 0.0;
    for (; isdigit((unsigned char)*s); s++)
        value = value * 10.0 + (*s - '0');
    if (*s == '.')
    {
        // Each digit after the point weighs a tenth of the one before: "0.25" adds 2 * 0.1 and 5 *
        // 0.01. Exponents are not read, so "1e3" is 1.
        double unit = 0.1;
        for (s++; isdigit((unsigned char)*s); s++, unit /= 10.0)
            value += (*s - '0') * unit;
    }
    // The cap is applied to the size before the sign, so it limits negative values too.
    if (value > 1e6) value = 1e6;
    return (float)(sign * value);
}

// Counts parameters without the directive word: "linegroup d Doors" has three tokens and two
// parameters. It has to run before a handler reads its tokens, since those past the count are left
// over from earlier lines.
static void CheckCount(const def_line_state_c *st, int want, bool at_least)
{
    int have = st->num_tokens - 1;
    if (at_least ? have >= want : have == want) return;
    FatalError("%s(%d): directive \"%s\" takes %d parameters\n", st->display_name, st->lineno, st->tokens[0],
               want);
}

static const char *ArgName(const char *token)
{
    // A leading '-' marks an argument without a name and keeps its place: "- Speed" leaves the
    // first argument null and puts "Speed" in the second. Names are copied because the record
    // frees them.
    return token[0] == '-' ? nullptr : StringDup(token);
}

// Letters are case-sensitive and combine in any order: "cl" gives 0x02 | 0x04 = 0x06. Other
// characters are ignored, so "-" can stand for no flags.
static int ThingFlagsFromText(const char *s)
{
    int flags = 0;
    for (; *s; s++)
    {
        switch (*s)
        {
        case 'i':
            flags |= TF_INVISIBLE;
            break;
        case 'c':
            flags |= TF_ON_CEILING;
            break;
        case 'l':
            flags |= TF_FULLBRIGHT;
            break;
        case 'n':
            flags |= TF_NONBLOCKING;
            break;
        case 'v':
            flags |= TF_VOID_OK;
            break;
        case 't':
            flags |= TF_PLAYER_OVERLAP_OK;
            break;
        default:
            break;
        }
    }
    return flags;
}

// A bit mask of the given width at the given position, well defined for any numbers a file holds.
static int FieldMask(int bits, int shift)
{
    // A field without width or placed outside 32 bits has an empty mask. A negative or too large
    // shift count would be undefined in C++.
    if (bits <= 0 || shift < 0 || shift >= 32) return 0;
    // Worked in 64 bits so that no bit is lost before the cut to 32: bits 3 at shift 5 gives 7 <<
    // 5 = 224, and bits 4 at shift 30 keeps only the top two bits, 0xC0000000.
    uint64_t ones = bits >= 32 ? 0xFFFFFFFFull : ((1ull << bits) - 1);
    return (int)(uint32_t)(ones << shift);
}

// Expects at least two parameters, checked by the caller. An unknown key is only logged, so the
// load goes on; a second value after a single-colour key is ignored.
static void ParseColor(const def_line_state_c *st)
{
    const char *key = st->tokens[1];
    int v1 = ParseInt(st->tokens[2]);
    // a range given with one value is a range of that one colour
    int v2 = st->num_tokens > 3 ? ParseInt(st->tokens[3]) : v1;

    if (y_stricmp(key, "sky") == 0)
        game_misc.sky_color = v1;
    else if (y_stricmp(key, "wall") == 0)
    {
        game_misc.wall_colors[0] = v1;
        game_misc.wall_colors[1] = v2;
    }
    else if (y_stricmp(key, "floor") == 0)
    {
        game_misc.floor_colors[0] = v1;
        game_misc.floor_colors[1] = v2;
    }
    else if (y_stricmp(key, "invis") == 0)
    {
        game_misc.invis_colors[0] = v1;
        game_misc.invis_colors[1] = v2;
    }
    else if (y_stricmp(key, "missing") == 0)
        game_misc.missing_color = v1;
    else if (y_stricmp(key, "unknown_tex") == 0)
        game_misc.unknown_tex_color = v1;
    else if (y_stricmp(key, "unknown_flat") == 0)
        game_misc.unknown_flat_color = v1;
    else if (y_stricmp(key, "unknown_thing") == 0)
        game_misc.unknown_thing_color = v1;
    else
        LogPrintf("unknown color keyword: '%s'\n", key);
}

// Parameters are the number, group letter, description and up to five argument names; further ones
// are ignored.
static void ParseLineType(const def_line_state_c *st)
{
    CheckCount(st, 3, true);

    int number = ParseInt(st->tokens[1]);
    char group = st->tokens[2][0];

    // The group must already be defined, even '-'. Otherwise the line is logged and dropped,
    // before a record is made that would need freeing.
    if (line_group_table.find(group) == line_group_table.end())
    {
        LogPrintf("%s(%d): unknown line group '%c'\n", st->display_name, st->lineno, group);
        return;
    }

    line_type_c *info = new line_type_c;
    info->group = group;
    info->desc = StringDup(st->tokens[3]);
    for (int a = 0; a < DEF_NUM_ARGS && 4 + a < st->num_tokens; a++)
        info->args[a] = ArgName(st->tokens[4 + a]);

    StoreInTable(line_type_table, number, info);
}

// After number and group come flags, radius, sprite and description, then optionally the scale and
// up to five argument names.
static void ParseThingType(const def_line_state_c *st)
{
    CheckCount(st, 6, true);

    int number = ParseInt(st->tokens[1]);
    char group = st->tokens[2][0];

    auto grp = thing_group_table.find(group);
    if (grp == thing_group_table.end())
    {
        LogPrintf("%s(%d): unknown thing group '%c'\n", st->display_name, st->lineno, group);
        return;
    }

    thing_type_c *info = new thing_type_c;
    info->group = group;
    info->flags = ThingFlagsFromText(st->tokens[3]);
    info->radius = (int16_t)ParseInt(st->tokens[4]);
    info->sprite = StringDup(st->tokens[5]);
    info->desc = StringDup(st->tokens[6]);
    // Scale is found by position, so a line that names arguments must write the scale as well,
    // even when it is 1.
    info->scale = st->num_tokens > 7 ? ParseScale(st->tokens[7]) : 1.0f;
    // Copied from the group at this moment; a thinggroup line that changes the colour later does
    // not recolour things already read.
    info->color = grp->second->color;
    for (int a = 0; a < DEF_NUM_ARGS && 8 + a < st->num_tokens; a++)
        info->args[a] = ArgName(st->tokens[8 + a]);

    StoreInTable(thing_type_table, number, info);
}

// Serves both "texture" and "flat"; names is the map that the entry goes into.
static void ParseTextureEntry(const def_line_state_c *st, std::map<std::string, char> &names)
{
    CheckCount(st, 2, false);

    char letter = st->tokens[1][0];
    // Groups are looked up by the small letter, so a texturegroup has to be declared with a small
    // letter for its entries to find it. The entry itself keeps the case it was written in.
    char lower = (char)tolower((unsigned char)letter);

    if (texture_group_table.find(lower) == texture_group_table.end())
    {
        LogPrintf("%s(%d): unknown texture group '%c'\n", st->display_name, st->lineno, letter);
        return;
    }
    names[st->tokens[2]] = letter;
}

static void ParseGenLine(def_line_state_c *st)
{
    CheckCount(st, 4, false);

    if (gen_line_count >= GEN_MAX_LINES)
        FatalError("%s(%d): too many gen_line definitions\n", st->display_name, st->lineno);

    gen_line_c &gl = gen_line_table[gen_line_count];
    gl = gen_line_c();
    gl.key = st->tokens[1][0];
    // Base 0 lets the file write hexadecimal: "0x2F80" is read as 12160. A leading zero means
    // octal, unlike in the other directives.
    gl.base = ParseInt(st->tokens[2], 0);
    gl.length = ParseInt(st->tokens[3], 0);
    gl.name = st->tokens[4];

    // Makes this the target of the gen_field lines that follow in the same file, until the next
    // gen_line or the end of the file.
    st->current_gen_line = gen_line_count;
    gen_line_count++;
}

// Parameters are width, shift, default, name and at least one keyword. For "gen_field 3 5 0 Speed
// Slow Fast" the mask is 224, and "Slow" names value 0 and "Fast" value 1.
static void ParseGenField(const def_line_state_c *st)
{
    CheckCount(st, 5, true);

    if (st->current_gen_line < 0)
        FatalError("%s(%d): gen_field used outside of a gen_line definition\n", st->display_name, st->lineno);

    gen_line_c &gl = gen_line_table[st->current_gen_line];
    if (gl.num_fields >= GEN_MAX_FIELDS)
        FatalError("%s(%d): too many fields in gen_line definition\n", st->display_name, st->lineno);

    gen_field_c &field = gl.fields[gl.num_fields++];
    field = gen_field_c();
    field.bits = ParseInt(st->tokens[1]);
    field.shift = ParseInt(st->tokens[2]);
    field.mask = FieldMask(field.bits, field.shift);
    field.default_val = ParseInt(st->tokens[3]);
    field.name = st->tokens[4];

    // Keywords past the sixteenth are dropped without a message, so the array cannot overflow.
    for (int k = 5; k < st->num_tokens && field.num_keywords < GEN_MAX_KEYWORDS; k++)
        field.keywords[field.num_keywords++] = st->tokens[k];
}

// Acts at once and in the order of the words, so definitions earlier in the load go and later ones
// stay. Generalised lines, game_misc and features are not touched by any keyword.
static void ParseClear(const def_line_state_c *st)
{
    CheckCount(st, 1, true);

    for (int i = 1; i < st->num_tokens; i++)
    {
        const char *what = st->tokens[i];

        if (y_stricmp(what, "lines") == 0)
        {
            // Groups and types go together; types left behind would carry letters with no group to
            // describe them.
            ClearTable(line_group_table);
            ClearTable(line_type_table);
        }
        else if (y_stricmp(what, "sectors") == 0)
            ClearTable(sector_type_table);
        else if (y_stricmp(what, "things") == 0)
        {
            ClearTable(thing_group_table);
            ClearTable(thing_type_table);
        }
        else if (y_stricmp(what, "textures") == 0)
        {
            ClearTable(texture_group_table);
            texture_group_of.clear();
            flat_group_of.clear();
        }
        else
            FatalError("Unknown clear keyword '%s' in definition file.\n", what);
    }
}

static int ParseMapFormats(const def_line_state_c *st)
{
    // Words combine into bits 1 << format: "DOOM HEXEN" gives 2 | 4 = 6. Repeating a word changes
    // nothing.
    int formats = 0;
    for (int i = 1; i < st->num_tokens; i++)
    {
        const char *word = st->tokens[i];
        if (y_stricmp(word, "DOOM") == 0)
            formats |= 1 << MAPF_Doom;
        else if (y_stricmp(word, "HEXEN") == 0)
            formats |= 1 << MAPF_Hexen;
        else if (y_stricmp(word, "UDMF") == 0)
            formats |= 1 << MAPF_UDMF;
        else
            FatalError("Unknown map format '%s' in definition file.\n", word);
    }
    return formats;
}

static bool IsPortDirective(const char *word)
{
    return y_stricmp(word, "map_formats") == 0 || y_stricmp(word, "supported_games") == 0 ||
           y_stricmp(word, "udmf_namespace") == 0;
}

// A game scan stores base_game and rejects the port directives; nothing else matters to it.
static void ParseGameScanLine(const def_line_state_c *st)
{
    const char *word = st->tokens[0];

    // Tested before the word is looked at further, so a port directive in a game file, or in a
    // file it includes, stops the scan.
    if (IsPortDirective(word))
        FatalError("%s(%d): %s can only be used in port definitions\n", st->display_name, st->lineno, word);

    if (y_stricmp(word, "base_game") == 0)
    {
        CheckCount(st, 1, true);
        if (scan_game_def)
        {
            // Lower case lets the base game be compared exactly with names such as "hexen". If the
            // line occurs more than once, the last one stands.
            char *lower = StringLower(st->tokens[1]);
            scan_game_def->base_game = lower;
            StringFree(lower);
        }
    }
}

static void ParsePortScanLine(const def_line_state_c *st)
{
    const char *word = st->tokens[0];

    if (y_stricmp(word, "base_game") == 0)
        FatalError("%s(%d): %s can only be used in game definitions\n", st->display_name, st->lineno, word);

    if (y_stricmp(word, "supported_games") == 0)
    {
        CheckCount(st, 1, true);
        // Games of several lines add up, with add_game dropping repeats, whereas a later
        // map_formats or udmf_namespace line replaces the earlier one.
        for (int i = 1; i < st->num_tokens; i++)
        {
            char *lower = StringLower(st->tokens[i]);
            if (scan_port_def) scan_port_def->add_game(lower);
            StringFree(lower);
        }
    }
    else if (y_stricmp(word, "map_formats") == 0)
    {
        CheckCount(st, 1, true);
        int formats = ParseMapFormats(st);
        if (scan_port_def) scan_port_def->formats = formats;
    }
    else if (y_stricmp(word, "udmf_namespace") == 0)
    {
        CheckCount(st, 1, false);
        if (scan_port_def) scan_port_def->udmf_namespace = st->tokens[1];
    }
}

// Compares whole words without regard to case. Each branch checks its parameter count, here or in
// its handler, before it reads them, and unknown words fall through without a message so that the
// same file can serve scans and full loads.
static void ParseFullLine(def_line_state_c *st)
{
    const char *word = st->tokens[0];

    if (y_stricmp(word, "player_size") == 0)
    {
        // All three parameters are required, but the first is not stored: "player_size 16 56 41"
        // sets height 56 and view height 41.
        CheckCount(st, 3, false);
        game_misc.player_height = ParseInt(st->tokens[2]);
        game_misc.view_height = ParseInt(st->tokens[3]);
    }
    else if (y_stricmp(word, "sky_color") == 0)
    {
        CheckCount(st, 1, false);
        game_misc.sky_color = ParseInt(st->tokens[1]);
    }
    else if (y_stricmp(word, "sky_flat") == 0)
    {
        CheckCount(st, 1, false);
        // The array has 16 bytes, so 15 characters fit with the zero; this test is what makes the
        // strcpy below stay in bounds.
        if (strlen(st->tokens[1]) >= sizeof(game_misc.sky_flat))
            FatalError("%s(%d): sky_flat name is too long\n", st->display_name, st->lineno);
        strcpy(game_misc.sky_flat, st->tokens[1]);
    }
    else if (y_stricmp(word, "color") == 0)
    {
        CheckCount(st, 2, true);
        ParseColor(st);
    }
    else if (y_stricmp(word, "feature") == 0)
    {
        CheckCount(st, 2, true);
        // The slot points at the feature's own value, so the assignment changes it directly; null
        // means the name is not known.
        int *slot = M_FeatureByName(st->tokens[1]);
        if (slot)
            *slot = ParseInt(st->tokens[2]);
        else
            LogPrintf("unknown feature keyword: '%s'\n", st->tokens[1]);
    }
    else if (y_stricmp(word, "engine_tags") == 0)
    {
        CheckCount(st, 1, true);
        // Tags are appended, so several lines add up until M_ResetDefinitions starts game_misc
        // afresh.
        for (int t = 1; t < st->num_tokens; t++)
            game_misc.engine_tags.push_back(ParseInt(st->tokens[t]));
    }
    else if (y_stricmp(word, "default_textures") == 0)
    {
        CheckCount(st, 3, false);
        // These defaults and default_thing are not part of game_misc, so M_ResetDefinitions leaves
        // them as they were last set.
        default_mid_tex = st->tokens[1];
        default_floor_tex = st->tokens[2];
        default_ceil_tex = st->tokens[3];
    }
    else if (y_stricmp(word, "default_thing") == 0)
    {
        CheckCount(st, 1, false);
        default_thing = ParseInt(st->tokens[1]);
    }
    else if (y_stricmp(word, "linegroup") == 0 || y_stricmp(word, "spec_group") == 0)
    {
        CheckCount(st, 2, false);
        line_group_c *grp = new line_group_c;
        grp->letter = st->tokens[1][0];
        grp->desc = StringDup(st->tokens[2]);
        // Redefining a letter swaps only the group record. Line types refer to it by letter, so
        // they take on the new description.
        StoreInTable(line_group_table, grp->letter, grp);
    }
    else if (y_stricmp(word, "line") == 0 || y_stricmp(word, "special") == 0)
        ParseLineType(st);
    else if (y_stricmp(word, "sector") == 0)
    {
        CheckCount(st, 2, false);
        sector_type_c *info = new sector_type_c;
        info->desc = StringDup(st->tokens[2]);
        // The table key is the sector type number, so a repeated number replaces the earlier
        // description.
        StoreInTable(sector_type_table, ParseInt(st->tokens[1]), info);
    }
    else if (y_stricmp(word, "thinggroup") == 0)
    {
        CheckCount(st, 3, false);
        thing_group_c *grp = new thing_group_c;
        grp->letter = st->tokens[1][0];
        // Stored before any "thing" line can use the group, because ParseThingType copies this
        // colour into its record.
        grp->color = M_ParseColorText(st->tokens[2]);
        grp->desc = StringDup(st->tokens[3]);
        StoreInTable(thing_group_table, grp->letter, grp);
    }
    else if (y_stricmp(word, "thing") == 0)
        ParseThingType(st);
    else if (y_stricmp(word, "texturegroup") == 0)
    {
        CheckCount(st, 2, false);
        texture_group_c *grp = new texture_group_c;
        grp->letter = st->tokens[1][0];
        grp->desc = StringDup(st->tokens[2]);
        StoreInTable(texture_group_table, grp->letter, grp);
    }
    else if (y_stricmp(word, "texture") == 0)
        ParseTextureEntry(st, texture_group_of);
    else if (y_stricmp(word, "flat") == 0)
        ParseTextureEntry(st, flat_group_of);
    else if (y_stricmp(word, "gen_line") == 0)
        ParseGenLine(st);
    else if (y_stricmp(word, "gen_field") == 0)
        ParseGenField(st);
    else if (y_stricmp(word, "clear") == 0)
        ParseClear(st);

    // base_game, the port directives and unknown words are no concern of a full load
}

// DEFLOAD_FULL and DEFLOAD_RESOURCE both take the default branch, so a resource file has the same
// directives as a game or port file in a full load.
void M_ParseDefinitionLine(def_line_state_c *st)
{
    switch (st->purpose)
    {
    case DEFLOAD_GAME_SCAN:
        ParseGameScanLine(st);
        break;
    case DEFLOAD_PORT_SCAN:
        ParsePortScanLine(st);
        break;
    default:
        ParseFullLine(st);
        break;
    }
}
