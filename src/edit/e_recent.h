// Recent-use lists: the wall textures, flats and thing types used most recently, newest first, which the
// browser ranks first; kept in the per-map user-state file as "recent_used" lines.
#ifndef VARNEL_E_RECENT_H
#define VARNEL_E_RECENT_H

#include <cstdio>

#define RECENT_MAX_SIZE 32

class RecentList
{
  public:
    int size = 0;
    int limit = 30;
    char *names[RECENT_MAX_SIZE] = {}; // owned; entry 0 the newest, null from size on

    RecentList() = default;
    RecentList(const RecentList &) = delete;
    RecentList &operator=(const RecentList &) = delete;
    ~RecentList();

    // Index of the entry equal to name (any case), -1 when absent.
    int Find(const char *name) const;
    int FindNumber(int number) const;
    // Frees one entry and moves the later ones up.
    void erase(int index);
    // Puts a copy of name in front, dropping the oldest when full.
    void push_front(const char *name);
    // Records one use of a name.
    void Insert(const char *name);
    // Records one use of a number, written in decimal.
    void InsertNumber(int number);
    // Empties the list.
    void clear();
};

extern RecentList recent_textures;
extern RecentList recent_flats;
extern RecentList recent_things;

// Empties the three lists.
void Recent_ClearAll();
// Writes the lists into the per-map user-state file.
void Recent_SaveUserState(FILE *fp);
// Reads one "recent_used" line; false when the line is not one.
bool Recent_LoadUserLine(const char **tokens, int count);

// Empties the three recent-use lists.
void Recent_Reset();

#endif
