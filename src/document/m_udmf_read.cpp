// The reader of the text map format: the global assignments and the five block kinds of a TEXTMAP
// lump, turned into the level's objects. It never fails: malformed statements are skipped to the end of
// their line, unknown names are logged, and bad references are left to the loader's checks.
#include "document/m_udmf.h"

#include "document/e_basis.h"
#include "document/lib_util.h"
#include "document/m_log.h"
#include "document/main.h"
#include "document/lib_util.h"

#include <cstring>
#include <unordered_map>

// What an assignment does with its value.
enum udmf_action_e
{
    UA_INT,      // the integer value into a field
    UA_COORD,    // the floating-point value, as a fixed-point coordinate, into a field
    UA_TEX,      // a quoted texture name, as a pool offset, into a field
    UA_SET_BIT,  // set a bit of the flags field, whatever the value
    UA_CLEAR_BIT // clear a bit of the flags field, whatever the value
};

struct udmf_key_t
{
    const char *name; // lower case
    udmf_action_e action;
    int field; // field number, or the bits for the flag actions
};

static const udmf_key_t thing_keys[] = {
    {"x", UA_COORD, Thing::F_X},
    {"y", UA_COORD, Thing::F_Y},
    {"height", UA_COORD, Thing::F_HEIGHT},
    {"type", UA_INT, Thing::F_TYPE},
    {"angle", UA_INT, Thing::F_ANGLE},
    {"id", UA_INT, Thing::F_TID},
    {"special", UA_INT, Thing::F_SPECIAL},
    {"arg0", UA_INT, Thing::F_ARG1},
    {"arg1", UA_INT, Thing::F_ARG2},
    {"arg2", UA_INT, Thing::F_ARG3},
    {"arg3", UA_INT, Thing::F_ARG4},
    {"arg4", UA_INT, Thing::F_ARG5},
    {"skill1", UA_SET_BIT, 0x1},
    {"skill2", UA_SET_BIT, 0x1},
    {"skill3", UA_SET_BIT, 0x2},
    {"skill4", UA_SET_BIT, 0x4},
    {"skill5", UA_SET_BIT, 0x4},
    {"ambush", UA_SET_BIT, 0x8},
    {"friend", UA_SET_BIT, 0x80},
    {"single", UA_CLEAR_BIT, 0x10},
    {"coop", UA_CLEAR_BIT, 0x40},
    {"dm", UA_CLEAR_BIT, 0x20},
    {nullptr, UA_INT, 0},
};

static const udmf_key_t vertex_keys[] = {
    {"x", UA_COORD, Vertex::F_X},
    {"y", UA_COORD, Vertex::F_Y},
    {nullptr, UA_INT, 0},
};

static const udmf_key_t linedef_keys[] = {
    {"v1", UA_INT, LineDef::F_START},        {"v2", UA_INT, LineDef::F_END},
    {"sidefront", UA_INT, LineDef::F_RIGHT}, {"sideback", UA_INT, LineDef::F_LEFT},
    {"special", UA_INT, LineDef::F_TYPE},    {"arg0", UA_INT, LineDef::F_TAG},
    {"arg1", UA_INT, LineDef::F_ARG2},       {"arg2", UA_INT, LineDef::F_ARG3},
    {"arg3", UA_INT, LineDef::F_ARG4},       {"arg4", UA_INT, LineDef::F_ARG5},
    {"blocking", UA_SET_BIT, 0x1},           {"blockmonsters", UA_SET_BIT, 0x2},
    {"twosided", UA_SET_BIT, 0x4},           {"dontpegtop", UA_SET_BIT, 0x8},
    {"dontpegbottom", UA_SET_BIT, 0x10},     {"secret", UA_SET_BIT, 0x20},
    {"blocksound", UA_SET_BIT, 0x40},        {"dontdraw", UA_SET_BIT, 0x80},
    {"mapped", UA_SET_BIT, 0x100},           {"passuse", UA_SET_BIT, 0x200},
    {"midtex3d", UA_SET_BIT, 0x400},         {nullptr, UA_INT, 0},
};

static const udmf_key_t sidedef_keys[] = {
    {"sector", UA_INT, SideDef::F_SECTOR},
    {"offsetx", UA_INT, SideDef::F_X_OFFSET},
    {"offsety", UA_INT, SideDef::F_Y_OFFSET},
    {"texturetop", UA_TEX, SideDef::F_UPPER_TEX},
    {"texturebottom", UA_TEX, SideDef::F_LOWER_TEX},
    {"texturemiddle", UA_TEX, SideDef::F_MID_TEX},
    {nullptr, UA_INT, 0},
};

static const udmf_key_t sector_keys[] = {
    {"heightfloor", UA_INT, Sector::F_FLOOR_H},
    {"heightceiling", UA_INT, Sector::F_CEIL_H},
    {"lightlevel", UA_INT, Sector::F_LIGHT},
    {"texturefloor", UA_TEX, Sector::F_FLOOR_TEX},
    {"textureceiling", UA_TEX, Sector::F_CEIL_TEX},
    {"special", UA_INT, Sector::F_TYPE},
    {"id", UA_INT, Sector::F_TAG},
    {nullptr, UA_INT, 0},
};

// Pool offsets of the names met in this read, keyed by the (at most 8) bytes of the canonical name:
// most maps use a few hundred names many thousands of times.
static std::unordered_map<uint64_t, int> tex_cache;

// Lower-cases a key into buf; false when it is too long to be any key we know.
static bool UDMF_LowerKey(const std::string &key, char *buf, int size)
{
    if ((int)key.size() >= size) return false;
    for (size_t i = 0; i < key.size(); i++)
    {
        char c = key[i];
        buf[i] = (c >= 'A' && c <= 'Z') ? (char)(c + 32) : c;
    }
    buf[key.size()] = 0;
    return true;
}

static const udmf_key_t *UDMF_FindKey(const udmf_key_t *table, const std::string &key)
{
    char low[24];
    if (!UDMF_LowerKey(key, low, sizeof(low))) return nullptr;
    for (; table->name; table++)
        if (table->name[0] == low[0] && strcmp(table->name, low) == 0) return table;
    return nullptr;
}

// The pool offset of a texture value: the quoted text (at most 8 characters) made canonical, or "-"
// for a value that is not quoted.
static int UDMF_TextureValue(const std::string &value)
{
    char raw[9];
    int len = 0;
    if (!value.empty() && value[0] == '"')
    {
        // the text between the quotes; a string cut short by the end of the input has no closing one
        size_t end = value.size();
        if (end >= 2 && value[end - 1] == '"') end--;
        for (size_t i = 1; i < end && len < 8; i++)
            raw[len++] = value[i];
    }
    raw[len] = 0;
    const char *name = W_CanonTexName(raw);

    uint64_t packed = 0;
    memcpy(&packed, name, strlen(name));
    auto it = tex_cache.find(packed);
    if (it != tex_cache.end()) return it->second;
    int offset = BA_InternString(name);
    tex_cache.emplace(packed, offset);
    return offset;
}

static void UDMF_ApplyKey(const udmf_key_t *k, int *fields, int flags_field, const std::string &value)
{
    switch (k->action)
    {
    case UA_INT:
        fields[k->field] = UDMF_ParseInt(value.data(), (int)value.size());
        break;
    case UA_COORD:
        fields[k->field] = CoordFromDouble(UDMF_ParseDouble(value.data(), (int)value.size()));
        break;
    case UA_TEX:
        fields[k->field] = UDMF_TextureValue(value);
        break;
    case UA_SET_BIT:
        fields[flags_field] |= k->field;
        break;
    case UA_CLEAR_BIT:
        fields[flags_field] &= ~k->field;
        break;
    }
}

static bool UDMF_IsFalse(const std::string &value)
{
    return value.size() == 5 && (value[0] == 'f' || value[0] == 'F') &&
           y_stricmp(value.c_str(), "false") == 0;
}

// The token is the one character c.
static inline bool UDMF_Is(const std::string &tok, char c)
{
    return tok.size() == 1 && tok[0] == c;
}

void UDMF_ParseBlock(udmf_lexer_c &lex, const std::string &block)
{
    const udmf_key_t *table = nullptr;
    int *fields = nullptr;
    int flags_field = 0;
    int index = -1;
    bool false_ignored = false;
    const char *kind = nullptr;

    const char *name = block.c_str();
    char low[8] = "";
    UDMF_LowerKey(block, low, sizeof(low));
    if (strcmp(low, "thing") == 0)
    {
        Thing *th = new Thing{};
        th->options = 0x70;
        Things.push_back(th);
        table = thing_keys;
        fields = &th->x;
        flags_field = Thing::F_OPTIONS;
        index = NumThings - 1;
        false_ignored = true;
        kind = "thing";
    }
    else if (strcmp(low, "vertex") == 0)
    {
        Vertex *vt = new Vertex{};
        Vertices.push_back(vt);
        table = vertex_keys;
        fields = &vt->x;
        index = NumVertices - 1;
        kind = "vertex";
    }
    else if (strcmp(low, "linedef") == 0)
    {
        LineDef *ld = new LineDef{};
        ld->right = -1;
        ld->left = -1;
        LineDefs.push_back(ld);
        table = linedef_keys;
        fields = &ld->start;
        flags_field = LineDef::F_FLAGS;
        index = NumLineDefs - 1;
        false_ignored = true;
        kind = "linedef";
    }
    else if (strcmp(low, "sidedef") == 0)
    {
        SideDef *sd = new SideDef{};
        int dash = UDMF_TextureValue(std::string());
        sd->upper_tex = dash;
        sd->mid_tex = dash;
        sd->lower_tex = dash;
        SideDefs.push_back(sd);
        table = sidedef_keys;
        fields = &sd->x_offset;
        index = NumSideDefs - 1;
        kind = "sidedef";
    }
    else if (strcmp(low, "sector") == 0)
    {
        Sector *sec = new Sector{};
        sec->light = 160;
        Sectors.push_back(sec);
        table = sector_keys;
        fields = &sec->floor_h;
        index = NumSectors - 1;
        kind = "sector";
    }
    else
    {
        LogPrintf("skipping unknown block '%s' in UDMF\n", name);
    }

    for (;;)
    {
        std::string key = UDMF_NextToken(lex);
        if (key.empty() || UDMF_Is(key, '}')) return;

        std::string tok = UDMF_NextToken(lex);
        if (!UDMF_Is(tok, '='))
        {
            UDMF_SkipToEOLN(lex);
            continue;
        }
        std::string value = UDMF_NextToken(lex);
        tok = UDMF_NextToken(lex);
        if (!UDMF_Is(tok, ';'))
        {
            UDMF_SkipToEOLN(lex);
            continue;
        }

        if (!table) continue;
        if (false_ignored && UDMF_IsFalse(value)) continue;

        const udmf_key_t *k = UDMF_FindKey(table, key);
        if (!k)
        {
            DebugPrintf("%s #%d: unknown field '%s'\n", kind, index, key.c_str());
            continue;
        }
        UDMF_ApplyKey(k, fields, flags_field, value);
    }
}

static void UDMF_ParseGlobal(const std::string &key, const std::string &value)
{
    if (y_stricmp(key.c_str(), "namespace") == 0)
    {
        if (value.size() >= 2 && value[0] == '"')
            Level_namespace = value.substr(1, value.size() - 2);
        else
            Level_namespace.clear();
    }
    else if (y_stricmp(key.c_str(), "ee_compat") == 0)
    {
        // accepted, nothing to keep
    }
    else
    {
        LogPrintf("skipping unknown global '%s' in UDMF\n", key.c_str());
    }
}

void UDMF_ReadFrom(udmf_lexer_c &lex)
{
    tex_cache.clear();

    for (;;)
    {
        std::string name = UDMF_NextToken(lex);
        if (name.empty()) break;

        unsigned char first = (unsigned char)name[0];
        bool letter = (first >= 'a' && first <= 'z') || (first >= 'A' && first <= 'Z') || first == '_';
        if (!letter)
        {
            UDMF_SkipToEOLN(lex);
            continue;
        }

        std::string tok = UDMF_NextToken(lex);
        if (UDMF_Is(tok, '='))
        {
            std::string value = UDMF_NextToken(lex);
            tok = UDMF_NextToken(lex);
            if (!UDMF_Is(tok, ';'))
            {
                UDMF_SkipToEOLN(lex);
                continue;
            }
            UDMF_ParseGlobal(name, value);
        }
        else if (UDMF_Is(tok, '{'))
        {
            UDMF_ParseBlock(lex, name);
        }
        else
        {
            UDMF_SkipToEOLN(lex);
        }
    }

    tex_cache.clear();
}

bool UDMF_ReadMemory(void *ctx, void *data, int len)
{
    udmf_memory_t *mem = (udmf_memory_t *)ctx;
    if (len < 0 || (size_t)len > mem->length - mem->offset) return false;
    memcpy(data, mem->data + mem->offset, len);
    mem->offset += len;
    return true;
}
