// Test helpers for the text map format.
#include "support/udmf_levels.h"

#include "document/e_basis.h"
#include "document/m_udmf.h"
#include "document/main.h"
#include "document/m_features.h"

#include "support/test_support.h"

#include <clocale>
#include <cstdlib>
#include <random>
#include <vector>

void ReadUdmfText(const std::string &text)
{
    // The old level is dropped and the format set before any object is read.
    BA_ClearAll();
    Level_format = MAPF_UDMF;
    // The reader works on text's own bytes, starting at position 0, so text must stay unchanged
    // until UDMF_ReadFrom returns.
    udmf_memory_t mem{(const unsigned char *)text.data(), text.size(), 0};
    udmf_lexer_c lex((long long)text.size(), UDMF_ReadMemory, &mem);
    UDMF_ReadFrom(lex);
}

// Sink for UDMF_WriteText: ctx is the std::string passed by WriteUdmfText. The length is given, so
// the data needs no terminating zero.
static bool AppendText(void *ctx, const void *data, int len)
{
    ((std::string *)ctx)->append((const char *)data, len);
    return true;
}

std::string WriteUdmfText()
{
    std::string out;
    UDMF_WriteText(AppendText, &out);
    return out;
}

// Builds the text that tests compare to tell whether two levels are equal. Each value follows a
// space, so a vertex with stored x 5 and y -3 gives "V 5 -3"; coordinates appear as stored
// integers, not map units. Names are looked up through their offsets, so levels whose string
// tables are laid out differently still compare equal, while a change in object order shows as a
// difference.
std::string DescribeLevel()
{
    std::string s;
    auto num = [&](int v) { s += " " + std::to_string(v); };
    auto name = [&](int offset) { s += std::string(" ") + BA_GetString(offset); };
    for (const Thing *t : Things)
    {
        s += "T";
        for (int v : {t->x, t->y, t->angle, t->type, t->options, t->height, t->tid, t->special})
            num(v);
        for (int v : t->args)
            num(v);
        s += "\n";
    }
    for (const Vertex *v : Vertices)
    {
        s += "V";
        num(v->x);
        num(v->y);
        s += "\n";
    }
    for (const LineDef *l : LineDefs)
    {
        s += "L";
        for (int v : {l->start, l->end, l->right, l->left, l->flags, l->type, l->tag})
            num(v);
        for (int v : l->args)
            num(v);
        s += "\n";
    }
    for (const SideDef *d : SideDefs)
    {
        s += "S";
        num(d->x_offset);
        num(d->y_offset);
        name(d->upper_tex);
        name(d->mid_tex);
        name(d->lower_tex);
        num(d->sector);
        s += "\n";
    }
    for (const Sector *e : Sectors)
    {
        s += "E";
        num(e->floor_h);
        num(e->ceil_h);
        name(e->floor_tex);
        name(e->ceil_tex);
        num(e->light);
        num(e->type);
        num(e->tag);
        s += "\n";
    }
    return s;
}

void MakeRandomUdmfLevel(unsigned seed, int things, int vertices, int linedefs, int sidedefs, int sectors,
                         bool loadable)
{
    BA_ClearAll();
    Level_format = MAPF_UDMF;
    feature_set.friend_flag = 1;
    feature_set.pass_through = 1;
    feature_set.midtex_3d = 1;
    // Every random value comes from this one generator in a fixed order, so the same seed and
    // counts give the same level again. Adding or moving a draw changes all values after it.
    std::mt19937 rng(seed);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    // mostly zero, sometimes anything: both the skipped and the written forms of optional keys
    auto sparse = [&]()
    {
        // Of ten equally likely outcomes, 0 to 4 give zero, 5 to 8 a value within 100000 of zero,
        // and 9 the largest or smallest int.
        int r = pick(0, 9);
        if (r < 5) return 0;
        if (r == 9) return pick(0, 1) ? 2147483647 : (int)0x80000000;
        return pick(-100000, 100000);
    };
    // coordinates as typed with at most three decimals, within the range a field holds
    auto coord = [&]() { return CoordFromDouble(pick(-32768000, 32767000) / 1000.0); };
    auto texname = [&]()
    {
        // The pick below must cover exactly these eight entries. "X\\Y" is three characters in
        // memory with a single backslash, which the text format has to escape.
        static const char *const names[] = {"-", "STARTAN3", "FLAT1", "A", "SKY_1", "X\\Y", "ZZZZZZZZ", "B2"};
        return BA_InternString(names[pick(0, 7)]);
    };

    for (int i = 0; i < things; i++)
    {
        Thing *t = new Thing{};
        t->x = coord();
        t->y = coord();
        t->height = pick(0, 1) ? 0 : coord();
        t->angle = pick(-1000, 1000);
        t->type = pick(0, 30000);
        t->options = pick(0, 255);
        t->tid = sparse();
        t->special = sparse();
        for (int &a : t->args)
            a = sparse();
        Things.push_back(t);
    }
    for (int i = 0; i < vertices; i++)
        Vertices.push_back(new Vertex{coord(), coord()});
    for (int i = 0; i < sectors; i++)
    {
        Sector *e = new Sector{};
        e->floor_h = pick(-5000, 5000);
        e->ceil_h = pick(-5000, 5000);
        e->floor_tex = texname();
        e->ceil_tex = texname();
        e->light = pick(0, 300);
        e->type = sparse();
        e->tag = sparse();
        Sectors.push_back(e);
    }
    for (int i = 0; i < sidedefs; i++)
    {
        SideDef *d = new SideDef{};
        d->x_offset = sparse();
        d->y_offset = sparse();
        d->upper_tex = texname();
        d->mid_tex = texname();
        d->lower_tex = texname();
        // The range must not be empty: asking for sidedefs needs at least one sector, and linedefs
        // likewise need sidedefs to choose from.
        d->sector = pick(0, sectors - 1);
        SideDefs.push_back(d);
    }
    for (int i = 0; i < linedefs; i++)
    {
        LineDef *l = new LineDef{};
        l->start = pick(0, vertices - 1);
        // Redraws until the ends differ, so no linedef has zero length by index. This needs at
        // least two vertices; with one, both picks are 0 forever.
        do
            l->end = pick(0, vertices - 1);
        while (l->end == l->start);
        // Five linedefs in six get a right side and one in three a left side, drawn independently,
        // so a line may have either, both or neither. Several sides may pick the same sidedef.
        l->right = pick(0, 5) ? pick(0, sidedefs - 1) : -1;
        l->left = pick(0, 2) ? -1 : pick(0, sidedefs - 1);
        l->flags = pick(0, 0x7FF);
        l->type = sparse();
        l->tag = sparse();
        for (int &a : l->args)
            a = sparse();
        LineDefs.push_back(l);
    }

    if (loadable)
    {
        // a copy of the chosen sidedef for every side, in linedef order
        std::vector<SideDef *> pool = SideDefs;
        // Clearing drops only the pointers; pool still holds the sidedefs, and the indices in the
        // linedefs still refer to it.
        SideDefs.clear();
        for (LineDef *l : LineDefs)
            for (int *side : {&l->right, &l->left})
                if (*side >= 0)
                {
                    // Reads the pool through the old index before the next line replaces it with
                    // the new one. If the first linedef has 4 on both sides, it ends with right 0
                    // and left 1, two separate copies of pool[4]. Sidedefs that no side chose get
                    // no copy.
                    SideDefs.push_back(new SideDef(*pool[*side]));
                    *side = (int)SideDefs.size() - 1;
                }
        // Only now can the originals go, since one of them may have been copied for several sides.
        for (SideDef *d : pool)
            delete d;
        // Makes the first linedef use the last vertex. If it already starts there the vertex is in
        // use, and moving the end would give the line zero length.
        if (!LineDefs.empty() && LineDefs[0]->start != vertices - 1) LineDefs[0]->end = vertices - 1;
    }
}

std::string SetCommaLocale(TempDir &tmp)
{
    const char *names[] = {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "de_DE", "fr_FR"};
    // A failed setlocale leaves the locale as it was, so trying names in turn is harmless; the
    // first success stays in force for the whole process.
    for (const char *n : names)
        if (setlocale(LC_NUMERIC, n)) return n;
    if (system("command -v localedef >/dev/null 2>&1") != 0 ||
        system("test -f /usr/share/i18n/locales/de_DE") != 0)
        return "";
    std::string cmd = "localedef -i de_DE -f UTF-8 " + tmp.file("de_DE.UTF-8") + " >/dev/null 2>&1";
    if (system(cmd.c_str()) != 0) return "";
    // Makes the C library look for locales in tmp, where localedef has just put de_DE.UTF-8. It
    // must be set before the setlocale below.
    setenv("LOCPATH", tmp.path().c_str(), 1);
    if (setlocale(LC_NUMERIC, "de_DE.UTF-8")) return "de_DE.UTF-8";
    return "";
}
