// Texture, flat and sprite names in their stored form.
#include "game/w_texture.h"

const char *W_UpperTexName(const char *name)
{
    static char buffer[9];
    int len = 0;
    for (; len < 8 && name[len]; len++)
    {
        char c = name[len];
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
        else if (c == '"')
            c = '_';
        buffer[len] = c;
    }
    buffer[len] = 0;
    return buffer;
}

const char *W_CanonTexName(const char *name)
{
    if (name[0] == 0)
        return "-";
    return W_UpperTexName(name);
}
