// Texture, flat and sprite names as the level stores and shows them; the caches of their pictures
// join this module later.
#ifndef VARNEL_W_TEXTURE_H
#define VARNEL_W_TEXTURE_H

// The first 8 characters upper-cased, each '"' replaced by '_', in a static buffer valid until the
// next call.
const char *W_UpperTexName(const char *name);

// "-" for the empty name, else W_UpperTexName.
const char *W_CanonTexName(const char *name);

#endif
