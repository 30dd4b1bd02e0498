// Recent-use lists: the wall textures, flats and thing types used most recently, newest first, which the
// browser ranks first.
#ifndef VARNEL_E_RECENT_H
#define VARNEL_E_RECENT_H

#define RECENT_MAX_SIZE 32

class RecentList
{
public:
    int size = 0;
    int limit = 30;
    char *names[RECENT_MAX_SIZE] = {};

    // Records one use of a name.
    void Insert(const char *name);
    // Records one use of a number, written in decimal.
    void InsertNumber(int number);
};

extern RecentList recent_textures;
extern RecentList recent_flats;
extern RecentList recent_things;

#endif
