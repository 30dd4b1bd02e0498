// The writer of the text map format: the level's objects as the text of a TEXTMAP lump, in blocks of
// a fixed key order. The text is built in a large buffer and handed on in pieces, and numbers are
// formatted by our own code so that the user's locale can never change a decimal point.
#include "document/m_udmf.h"

#include "document/e_basis.h"
#include "document/main.h"
#include "document/m_features.h"
#include "document/lib_util.h"

#include <cstring>

// The output buffer: text is collected here and passed to the sink whenever it fills.
struct udmf_out_t
{
    // Text() compares one piece against this size, so a piece that passes its check always fits an
    // empty buffer.
    static const int SIZE = 65536;

    char buf[SIZE];
    // Bytes of buf in use, from 0 to SIZE; each writer calls Need() before it copies, which keeps
    // it in that range.
    int len = 0;
    // Turns false on the first failed sink call and is never set back. Later text is still
    // formatted, but no longer handed on.
    bool ok = true;
    udmf_write_func_t func;
    void *ctx;

    udmf_out_t(udmf_write_func_t f, void *c) : func(f), ctx(c) {}

    void Flush()
    {
        if (len > 0 && ok && !func(ctx, buf, len)) ok = false;
        // The length is reset even after a failure, so that the remaining writers can go on
        // filling the buffer without running past its end.
        len = 0;
    }

    // Room for n more bytes (n is at most a line's worth).
    void Need(int n)
    {
        // A piece that fits exactly stays in the buffer: with len 65530, 6 more bytes reach 65536
        // without a flush, and the next byte causes one.
        if (len + n > SIZE) Flush();
    }

    void Text(const char *s, int n)
    {
        if (n > SIZE)
        {
            // A piece larger than the whole buffer goes straight to the sink. What was collected
            // earlier has to leave first, or the output would be out of order.
            Flush();
            if (ok && !func(ctx, s, n)) ok = false;
            return;
        }
        Need(n);
        memcpy(buf + len, s, n);
        len += n;
    }

    void Text(const char *s) { Text(s, (int)strlen(s)); }

    void Int(int value)
    {
        char tmp[16];
        int n = 0;
        // The magnitude is taken in unsigned arithmetic because negating the lowest int would
        // overflow: -2147483648 becomes 2147483648 here.
        unsigned int mag = value < 0 ? 0u - (unsigned int)value : (unsigned int)value;
        // Digits come out lowest first, so -305 is stored as '5', '0', '3', '-' and copied out
        // backwards. The test at the end lets 0 still produce one digit.
        do
        {
            tmp[n++] = (char)('0' + mag % 10);
            mag /= 10;
        } while (mag > 0);
        if (value < 0) tmp[n++] = '-';
        Need(n);
        for (int i = n - 1; i >= 0; i--)
            buf[len++] = tmp[i];
    }

    // "key = VALUE;\n" lines.
    void KeyInt(const char *key, int value)
    {
        Text(key);
        Text(" = ", 3);
        Int(value);
        Text(";\n", 2);
    }

    void KeyCoord(const char *key, int value)
    {
        char tmp[32];
        int n = UDMF_FormatCoord(tmp, value);
        Text(key);
        Text(" = ", 3);
        Text(tmp, n);
        Text(";\n", 2);
    }

    void KeyFlag(const char *key)
    {
        Text(key);
        Text(" = true;\n", 9);
    }

    void KeyTexture(const char *key, const char *name)
    {
        Text(key);
        Text(" = \"", 4);
        Text(W_CanonTexName(name));
        Text("\";\n", 3);
    }

    // The index is written as a comment in the text, for example "thing // 12" before the opening
    // brace. It only helps a human reader, since objects are numbered by their order.
    void BlockStart(const char *kind, int index)
    {
        Text(kind);
        Text(" // ", 4);
        Int(index);
        Text("\n{\n", 3);
    }

    void BlockEnd() { Text("}\n\n", 3); }
};

// Optional fields are written only when they are not zero, so a reader has to take a missing key
// as 0. Position, angle and type are always present.
static void UDMF_WriteThing(udmf_out_t &out, const Thing *th)
{
    out.KeyCoord("x", th->x);
    out.KeyCoord("y", th->y);
    if (th->height != 0) out.KeyCoord("height", th->height);
    out.KeyInt("angle", th->angle);
    out.KeyInt("type", th->type);
    if (th->tid != 0) out.KeyInt("id", th->tid);
    if (th->special != 0) out.KeyInt("special", th->special);

    static const char *const arg_keys[5] = {"arg0", "arg1", "arg2", "arg3", "arg4"};
    for (int a = 0; a < 5; a++)
        if (th->args[a] != 0) out.KeyInt(arg_keys[a], th->args[a]);

    int opt = th->options;
    // One option bit covers two skills, here 1 and 2, and bit 0x4 does the same for 4 and 5.
    if (opt & 0x1)
    {
        out.KeyFlag("skill1");
        out.KeyFlag("skill2");
    }
    if (opt & 0x2) out.KeyFlag("skill3");
    if (opt & 0x4)
    {
        out.KeyFlag("skill4");
        out.KeyFlag("skill5");
    }
    // The three mode bits are stored as exclusions, so a clear bit writes the key. Options 0x07
    // give all five skills plus single, coop and dm; 0x17 gives the same without single.
    if (!(opt & 0x10)) out.KeyFlag("single");
    if (!(opt & 0x40)) out.KeyFlag("coop");
    if (!(opt & 0x20)) out.KeyFlag("dm");
    if (opt & 0x8) out.KeyFlag("ambush");
    if ((opt & 0x80) && feature_set.friend_flag) out.KeyFlag("friend");
}

static void UDMF_WriteLineDef(udmf_out_t &out, const LineDef *ld)
{
    out.KeyInt("v1", ld->start);
    out.KeyInt("v2", ld->end);
    // 0 is a valid sidedef number, so only a negative value means that the side is absent.
    if (ld->right >= 0) out.KeyInt("sidefront", ld->right);
    if (ld->left >= 0) out.KeyInt("sideback", ld->left);
    if (ld->type != 0) out.KeyInt("special", ld->type);
    if (ld->tag != 0) out.KeyInt("arg0", ld->tag);

    // The tag has already taken arg0, so args[0] to args[3] are shifted by one and become arg1 to
    // arg4.
    static const char *const arg_keys[4] = {"arg1", "arg2", "arg3", "arg4"};
    for (int a = 0; a < 4; a++)
        if (ld->args[a] != 0) out.KeyInt(arg_keys[a], ld->args[a]);

    static const struct
    {
        const char *key;
        int bit;
    } flag_keys[] = {
        {"blocking", 0x1},    {"blockmonsters", 0x2},  {"twosided", 0x4},
        {"dontpegtop", 0x8},  {"dontpegbottom", 0x10}, {"secret", 0x20},
        {"blocksound", 0x40}, {"dontdraw", 0x80},      {"mapped", 0x100},
    };
    // The keys appear in table order, whatever the flags are: 0x5 gives blocking, then twosided.
    for (const auto &f : flag_keys)
        if (ld->flags & f.bit) out.KeyFlag(f.key);
    // These two bits count only where the current feature set supports them; otherwise the key is
    // left out.
    if ((ld->flags & 0x200) && feature_set.pass_through) out.KeyFlag("passuse");
    if ((ld->flags & 0x400) && feature_set.midtex_3d) out.KeyFlag("midtex3d");
}

static void UDMF_WriteSideDef(udmf_out_t &out, const SideDef *sd)
{
    out.KeyInt("sector", sd->sector);
    if (sd->x_offset != 0) out.KeyInt("offsetx", sd->x_offset);
    if (sd->y_offset != 0) out.KeyInt("offsety", sd->y_offset);

    const char *upper = sd->UpperTex();
    const char *lower = sd->LowerTex();
    const char *mid = sd->MidTex();
    // "-" is the name for no texture, and leaving the key out says the same.
    if (strcmp(upper, "-") != 0) out.KeyTexture("texturetop", upper);
    if (strcmp(lower, "-") != 0) out.KeyTexture("texturebottom", lower);
    if (strcmp(mid, "-") != 0) out.KeyTexture("texturemiddle", mid);
}

static void UDMF_WriteSector(udmf_out_t &out, const Sector *sec)
{
    out.KeyInt("heightfloor", sec->floor_h);
    out.KeyInt("heightceiling", sec->ceil_h);
    // Unlike the wall textures, both flats are written whatever their name is.
    out.KeyTexture("texturefloor", sec->FloorTex());
    out.KeyTexture("textureceiling", sec->CeilTex());
    out.KeyInt("lightlevel", sec->light);
    if (sec->type != 0) out.KeyInt("special", sec->type);
    if (sec->tag != 0) out.KeyInt("id", sec->tag);
}

bool UDMF_WriteText(udmf_write_func_t func, void *ctx)
{
    // The object holds the whole 64 KB buffer, so it is put on the heap rather than the stack.
    udmf_out_t *out = new udmf_out_t(func, ctx);

    out->Text("namespace = \"");
    out->Text(Level_namespace.c_str(), (int)Level_namespace.size());
    out->Text("\";\n\n");

    // Linedefs refer to vertices and sidedefs by number, and sidedefs to sectors. Each array is
    // therefore written whole and in index order; skipping an object would shift the references to
    // those after it.
    for (int i = 0; i < NumThings; i++)
    {
        out->BlockStart("thing", i);
        UDMF_WriteThing(*out, Things[i]);
        out->BlockEnd();
    }
    for (int i = 0; i < NumVertices; i++)
    {
        out->BlockStart("vertex", i);
        out->KeyCoord("x", Vertices[i]->x);
        out->KeyCoord("y", Vertices[i]->y);
        out->BlockEnd();
    }
    for (int i = 0; i < NumLineDefs; i++)
    {
        out->BlockStart("linedef", i);
        UDMF_WriteLineDef(*out, LineDefs[i]);
        out->BlockEnd();
    }
    for (int i = 0; i < NumSideDefs; i++)
    {
        out->BlockStart("sidedef", i);
        UDMF_WriteSideDef(*out, SideDefs[i]);
        out->BlockEnd();
    }
    for (int i = 0; i < NumSectors; i++)
    {
        out->BlockStart("sector", i);
        UDMF_WriteSector(*out, Sectors[i]);
        out->BlockEnd();
    }

    // The last part of the text is still in the buffer. It must go out before ok is read, since
    // this call can fail too.
    out->Flush();
    bool ok = out->ok;
    delete out;
    return ok;
}
