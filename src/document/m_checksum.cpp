// The checksum accumulator and the level's checksum walk. Names, specials, arguments, thing heights and
// objects that no linedef reaches take no part, so cosmetic edits keep a map's user state.
#include "document/m_checksum.h"

#include "document/e_basis.h"

#define ADLER_MOD 65521u

void checksum_c::add_byte(uint8_t b)
{
    // Both halves stay below the modulus, so one subtraction does the reduction (a division per byte
    // was most of a large map's load).
    uint32_t a = (value & 0xFFFF) + b;
    if (a >= ADLER_MOD) a -= ADLER_MOD;
    uint32_t b2 = (value >> 16) + a;
    if (b2 >= ADLER_MOD) b2 -= ADLER_MOD;
    value = a | (b2 << 16);

    extra += b2;
    // Keeps extra a sum modulo 4294901753 (2^32 - 65543).
    if (extra > 0xFFFEFFF8u) extra += 0x10007u;
}

void checksum_c::add_block(const uint8_t *data, int length)
{
    for (int i = 0; i < length; i++)
        add_byte(data[i]);
}

void checksum_c::add_u32(uint32_t v)
{
    add_byte((uint8_t)(v >> 24));
    add_byte((uint8_t)(v >> 16));
    add_byte((uint8_t)(v >> 8));
    add_byte((uint8_t)v);
}

static void ChecksumSector(checksum_c &cr, const Sector *S)
{
    cr.add_u32((uint32_t)S->floor_h);
    cr.add_u32((uint32_t)S->ceil_h);
    cr.add_u32((uint32_t)S->light);
    cr.add_u32((uint32_t)S->type);
    cr.add_u32((uint32_t)S->tag);
    // One byte for each flat, not its name.
    cr.add_byte(1);
    cr.add_byte(1);
}

static void ChecksumSideDef(checksum_c &cr, const SideDef *SD)
{
    cr.add_u32((uint32_t)SD->x_offset);
    cr.add_u32((uint32_t)SD->y_offset);
    // One byte for each of the lower, middle and upper textures.
    cr.add_byte(1);
    cr.add_byte(1);
    cr.add_byte(1);
    ChecksumSector(cr, SD->GetSector());
}

void BA_LevelChecksum(checksum_c &cr)
{
    for (const Thing *T : Things)
    {
        cr.add_u32((uint32_t)T->x);
        cr.add_u32((uint32_t)T->y);
        cr.add_u32((uint32_t)T->angle);
        cr.add_u32((uint32_t)T->type);
        cr.add_u32((uint32_t)T->options);
    }

    for (const LineDef *L : LineDefs)
    {
        cr.add_u32((uint32_t)L->flags);
        cr.add_u32((uint32_t)L->type);
        cr.add_u32((uint32_t)L->tag);
        cr.add_u32((uint32_t)L->Start()->x);
        cr.add_u32((uint32_t)L->Start()->y);
        cr.add_u32((uint32_t)L->End()->x);
        cr.add_u32((uint32_t)L->End()->y);

        if (L->right >= 0) ChecksumSideDef(cr, L->Right());
        if (L->left >= 0) ChecksumSideDef(cr, L->Left());
    }
}
