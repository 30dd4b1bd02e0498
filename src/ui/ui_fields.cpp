// Reading typed whole numbers with saturation, and the widths of the object fields in each map format
// (the binary lumps' 8- and 16-bit fields, UDMF's full integers).
#include "ui/ui_fields.h"

#include "document/e_basis.h"
#include "document/m_select.h"
#include "edit/e_main.h"

#include <FL/Fl.H>
#include <FL/Fl_Bitmap.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Input.H>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <climits>
#include <cstdlib>

// Whether the number in text (after blanks and a sign) is written with a "0x" prefix.
static bool HexPrefixed(const char *text)
{
    while (isspace((unsigned char)*text))
        text++;
    if (*text == '+' || *text == '-') text++;
    return text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && isxdigit((unsigned char)text[2]);
}

int64_t Field_ParseWhole(const char *text, int base)
{
    if (!text) return 0;
    // the number inputs take "0x" text as a whole number, so it is read as one, not as the 0 before it
    if (base == 10 && HexPrefixed(text)) base = 16;
    errno = 0;
    char *end = nullptr;
    long long v = strtoll(text, &end, base);
    if (end == text) return 0;
    // strtoll already gives the nearest end of its range on overflow
    return (int64_t)v;
}

int Field_Clamp(int64_t value, int64_t lo, int64_t hi)
{
    if (value < lo) return (int)lo;
    if (value > hi) return (int)hi;
    return (int)value;
}

int Field_ReadClamped(const char *text, int64_t lo, int64_t hi, int base)
{
    return Field_Clamp(Field_ParseWhole(text, base), lo, hi);
}

static const int64_t S16_LO = -32768, S16_HI = 32767, U16_HI = 65535, U8_HI = 255;

void Field_FormatRange(obj_kind_e kind, int field, int64_t *lo, int64_t *hi)
{
    *lo = INT_MIN;
    *hi = INT_MAX;
    if (Level_format == MAPF_UDMF)
    {
        // coordinates and heights are stored with 12 fraction bits in an int
        bool fixed =
            (kind == OBJ_VERTICES) ||
            (kind == OBJ_THINGS && (field == Thing::F_X || field == Thing::F_Y || field == Thing::F_HEIGHT));
        if (fixed)
        {
            *lo = INT_MIN / 4096;
            *hi = INT_MAX / 4096;
        }
        return;
    }
    const bool hexen = (Level_format == MAPF_Hexen);
    switch (kind)
    {
    case OBJ_THINGS:
        switch (field)
        {
        case Thing::F_X:
        case Thing::F_Y:
        case Thing::F_HEIGHT:
        case Thing::F_TID:
            *lo = S16_LO, *hi = S16_HI;
            break;
        case Thing::F_SPECIAL:
            *lo = 0, *hi = U8_HI;
            break;
        default:
            if (field >= Thing::F_ARG1)
                *lo = 0, *hi = U8_HI;
            else
                *lo = 0, *hi = U16_HI; // angle, type, options
            break;
        }
        break;
    case OBJ_VERTICES:
        *lo = S16_LO, *hi = S16_HI;
        break;
    case OBJ_SECTORS:
        if (field == Sector::F_LIGHT || field == Sector::F_TYPE)
            *lo = 0, *hi = U16_HI;
        else
            *lo = S16_LO, *hi = S16_HI;
        break;
    case OBJ_SIDEDEFS:
        if (field == SideDef::F_SECTOR)
            *lo = 0, *hi = U16_HI;
        else
            *lo = S16_LO, *hi = S16_HI;
        break;
    case OBJ_LINEDEFS:
        if (field == LineDef::F_FLAGS)
            *lo = 0, *hi = U16_HI;
        else if (hexen && field >= LineDef::F_TYPE)
            *lo = 0, *hi = U8_HI; // special and its five arguments are bytes
        else if (field == LineDef::F_TYPE)
            *lo = 0, *hi = U16_HI;
        else if (field == LineDef::F_TAG)
            *lo = S16_LO, *hi = S16_HI;
        else
            *lo = 0, *hi = U16_HI;
        break;
    default:
        break;
    }
}

bool Field_Fits(obj_kind_e kind, int field, int64_t value)
{
    int64_t lo, hi;
    Field_FormatRange(kind, field, &lo, &hi);
    return value >= lo && value <= hi;
}

int Field_LimitToFormat(obj_kind_e kind, int field, int64_t value)
{
    int64_t lo, hi;
    Field_FormatRange(kind, field, &lo, &hi);
    return Field_Clamp(value, lo, hi);
}

bool Panel_EditSelection(const char *verb, const std::function<void(int)> &change)
{
    if (!edit.Selected || edit.Selected->empty()) return false;
    BA_Begin();
    BA_MessageForSelection(verb, edit.Selected, "");
    for (sel_iter_c it(edit.Selected); !it.done(); it.next())
        change(*it);
    BA_End();
    return true;
}

void Panel_ShowInt(Fl_Input *input, int value)
{
    char buf[32];
    snprintf(buf, sizeof(buf), "%d", value);
    input->value(buf);
}

void Panel_NumberInput(Fl_Input *input)
{
    input->type(FL_INT_INPUT);
    input->when(FL_WHEN_RELEASE | FL_WHEN_ENTER_KEY);
}

int Panel_Step(int small, int medium, int large)
{
    int state = Fl::event_state();
    if (state & FL_SHIFT) return small;
    if (state & FL_CTRL) return large;
    return medium;
}

Fl_Button *Panel_BoldButton(int x, int y, const char *label, Fl_Callback *cb, void *data)
{
    Fl_Button *b = new Fl_Button(x, y, 30, 22, label);
    b->labelfont(FL_HELVETICA_BOLD);
    b->labelsize(16);
    b->callback(cb, data);
    return b;
}

Fl_Image *Panel_Arrow(int dir)
{
    static Fl_Bitmap *arrows[8];
    static unsigned char bits[8][12 * 2];
    dir &= 7;
    if (arrows[dir]) return arrows[dir];

    // a shaft from the centre backwards and a head at the front, drawn in the arrow's own frame
    const double a = dir * M_PI / 4, ca = cos(a), sa = sin(a);
    for (int y = 0; y < 12; y++)
        for (int x = 0; x < 12; x++)
        {
            double px = x - 5.5, py = 5.5 - y;
            double along = px * ca + py * sa; // towards the point
            double across = -px * sa + py * ca;
            bool head = along >= 0 && along <= 5.5 && fabs(across) <= (5.5 - along) * 0.9 + 0.3;
            bool shaft = along >= -5.5 && along < 0.5 && fabs(across) <= 1.1;
            if (head || shaft) bits[dir][y * 2 + x / 8] |= (unsigned char)(1 << (x % 8));
        }
    arrows[dir] = new Fl_Bitmap(bits[dir], 12, 12);
    return arrows[dir];
}
