// The name pool: texture and flat names stored once, addressed by integer offsets so that level records
// can hold them as plain fields. Short names share the tails of longer ones in fixed 4096-byte blocks;
// very long names are kept whole in a list of their own under negative offsets.
#ifndef VARNEL_M_STRINGS_H
#define VARNEL_M_STRINGS_H

#include <vector>

// Names of this length or more are kept as whole copies instead of in a block.
#define NAME_POOL_LONG_LEN 820
#define NAME_BLOCK_SIZE 4096

// One block of short names, each followed by a zero byte.
class name_block_c
{
  public:
    // Zeroed, and never filled past byte 4094, so any offset into a block reads a terminated text.
    char data[NAME_BLOCK_SIZE] = {};
    int used = 0;

    // True when a name of len characters (plus its zero byte) still fits.
    bool fits(int len) const { return used + len + 1 <= NAME_BLOCK_SIZE - 1; }
    // Copies the name and its zero byte after the used bytes; returns the position of its first character.
    int append(const char *name, int len);
};

class name_pool_c
{
  public:
    name_pool_c() = default;
    ~name_pool_c();
    name_pool_c(const name_pool_c &) = delete;
    name_pool_c &operator=(const name_pool_c &) = delete;

    // The offset of a name, adding it when it is not yet stored; 0 for a null or empty name.
    int intern(const char *name);
    // The text of an offset: "" for 0, "???ERROR" for an offset that names no block or long string.
    const char *get(int offset) const;
    // Frees every block and long string.
    void clear();

    int NumBlocks() const { return (int)blocks.size(); }
    int NumLongStrings() const { return (int)long_strings.size(); }
    // How often the pool was emptied: offsets remembered from before a change of it mean nothing.
    int ClearCount() const { return clear_count; }

  private:
    std::vector<name_block_c *> blocks;
    std::vector<char *> long_strings;
    int clear_count = 0;

    int find_short(const char *name, int len) const;
    int add_short(const char *name, int len);
};

#endif
