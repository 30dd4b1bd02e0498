// The name pool: interning of texture and flat names into shared blocks, and reading them back.
#include "document/m_strings.h"

#include "document/lib_util.h"
#include "document/m_log.h"

#include <cstring>

name_pool_c::~name_pool_c()
{
    clear();
}

void name_pool_c::clear()
{
    for (name_block_c *blk : blocks)
        delete blk;
    blocks.clear();
    for (char *s : long_strings)
        StringFree(s);
    long_strings.clear();
    // Counts even when the pool was already empty, so a changed count means that earlier offsets
    // are stale, not that names were lost.
    clear_count++;
}

// First stored name, in block order, that ends with the wanted name; 0 when none.
int name_pool_c::find_short(const char *name, int len) const
{
    for (int b = 0; b < (int)blocks.size(); b++)
    {
        const name_block_c *blk = blocks[b];
        int pos = 0;
        while (pos < blk->used)
        {
            int stored = (int)strlen(blk->data + pos);
            // A tail match works because both names end at the same zero byte. With "STARTAN3" at
            // position 0 of block 0, "TAN3" gives 0 + 8 - 4 + 1 = 5.
            if (stored >= len && memcmp(blk->data + pos + stored - len, name, len) == 0)
                return b * NAME_BLOCK_SIZE + pos + stored - len + 1;
            pos += stored + 1;
        }
    }
    return 0;
}

int name_pool_c::add_short(const char *name, int len)
{
    if (blocks.empty()) blocks.push_back(new name_block_c);

    // The newest block and the four before it are the only ones worth trying: older blocks are nearly full.
    int last = (int)blocks.size() - 1;
    int chosen = -1;
    for (int b = last; b >= 0 && b >= last - 4; b--)
    {
        if (blocks[b]->fits(len))
        {
            chosen = b;
            break;
        }
    }
    if (chosen < 0)
    {
        // A fresh block takes any name sent here, since intern() passes only those shorter than
        // NAME_POOL_LONG_LEN.
        blocks.push_back(new name_block_c);
        chosen = (int)blocks.size() - 1;
    }

    int pos = blocks[chosen]->append(name, len);
    // The added 1 keeps offset 0 free for the empty name.
    return chosen * NAME_BLOCK_SIZE + pos + 1;
}

int name_block_c::append(const char *name, int len)
{
    SYS_ASSERT(fits(len));
    int pos = used;
    memcpy(data + pos, name, len);
    data[pos + len] = 0;
    used += len + 1;
    return pos;
}

int name_pool_c::intern(const char *name)
{
    if (name == nullptr || name[0] == 0) return 0;

    size_t len = strlen(name);
    // Sharing depends on order: a longer name added after its own tail gets a separate copy.
    if (len < NAME_POOL_LONG_LEN)
    {
        int found = find_short(name, (int)len);
        if (found > 0) return found;
        return add_short(name, (int)len);
    }

    // Long names match only as a whole. Index 0 becomes -1 and index 1 becomes -2, so they never
    // collide with block offsets.
    for (int i = 0; i < (int)long_strings.size(); i++)
        if (strcmp(long_strings[i], name) == 0) return ~i;
    long_strings.push_back(StringDup(name));
    return ~((int)long_strings.size() - 1);
}

// The pointer holds until clear(): adding names may move the vectors' pointers, but not the text.
const char *name_pool_c::get(int offset) const
{
    if (offset == 0) return "";
    if (offset < 0)
    {
        int index = ~offset;
        if (index < (int)long_strings.size()) return long_strings[index];
        return "???ERROR";
    }
    // Undoes the sum made in add_short(): offset 4101 gives block 1, position 4.
    int block = (offset - 1) / NAME_BLOCK_SIZE;
    int pos = (offset - 1) % NAME_BLOCK_SIZE;
    if (block < (int)blocks.size()) return blocks[block]->data + pos;
    return "???ERROR";
}
