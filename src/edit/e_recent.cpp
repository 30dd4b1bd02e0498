// Recent-use lists of textures, flats and thing types, with their lines in the per-map user-state file.
#include "edit/e_recent.h"

#include "document/lib_util.h"
#include "document/m_log.h"
#include "edit/e_main.h"
#include "document/m_ui_seam.h"

#include <cstring>

// Keeps recently used names, newest in front, and stores them as text lines. Uses are recorded
// through Insert, which skips empty names, leaves an entry already near the front alone and
// otherwise puts the name first; numbers become decimal text beforehand. Each list owns its copies
// of the strings. Saving writes the oldest first, so replaying the lines through Insert rebuilds
// the order.
RecentList recent_textures;
RecentList recent_flats;
RecentList recent_things;

RecentList::~RecentList()
{
    clear();
}

void RecentList::clear()
{
    for (int i = 0; i < size; i++)
    {
        StringFree(names[i]);
        names[i] = nullptr;
    }
    size = 0;
}

int RecentList::Find(const char *name) const
{
    for (int i = 0; i < size; i++)
        if (y_stricmp(names[i], name) == 0) return i;
    return -1;
}

int RecentList::FindNumber(int number) const
{
    return Find(IntToTempString(number));
}

void RecentList::erase(int index)
{
    SYS_ASSERT(0 <= index && index < size);

    StringFree(names[index]);
    for (int i = index; i < size - 1; i++)
        names[i] = names[i + 1];
    size--;
    // The last pointer was copied down, so the vacated slot is nulled to keep one owner per
    // string.
    names[size] = nullptr;
}

void RecentList::push_front(const char *name)
{
    // Room is made before the shift, which writes to names[size]; limit must therefore not exceed
    // RECENT_MAX_SIZE.
    if (size >= limit) erase(limit - 1);

    for (int i = size; i > 0; i--)
        names[i] = names[i - 1];

    names[0] = StringDup(name);
    size++;
}

void RecentList::Insert(const char *name)
{
    // no texture ("-") and no name are never recorded
    if (!name || !name[0] || name[0] == '-') return;

    int index = Find(name);

    // the four newest do not churn
    if (index >= 0 && index < 4) return;

    // Removing the older entry first keeps a name in the list once, as push_front does not look
    // for duplicates.
    if (index >= 0) erase(index);

    push_front(name);
    ObjPanel_RecentChanged();
}

void RecentList::InsertNumber(int number)
{
    Insert(IntToTempString(number));
}

void Recent_ClearAll()
{
    recent_textures.clear();
    recent_flats.clear();
    recent_things.clear();

    if (main_win_ready) Browser_RecentUpdate();
}

static void WriteList(FILE *fp, const RecentList &list, char letter)
{
    // oldest first, since the reader puts each entry in front
    for (int i = list.size - 1; i >= 0; i--)
    {
        char *tidy = StringTidy(list.names[i], "");
        fprintf(fp, "recent_used %c \"%s\"\n", letter, tidy);
        StringFree(tidy);
    }
}

void Recent_SaveUserState(FILE *fp)
{
    fprintf(fp, "\n");
    // This line empties the lists on loading, so the entries after it replace what was there.
    fprintf(fp, "recent_used clear\n");

    WriteList(fp, recent_textures, 'T');
    WriteList(fp, recent_flats, 'F');
    WriteList(fp, recent_things, 'O');
}

bool Recent_LoadUserLine(const char **tokens, int count)
{
    if (count < 2 || strcmp(tokens[0], "recent_used") != 0) return false;

    if (strcmp(tokens[1], "clear") == 0)
    {
        Recent_ClearAll();
        return true;
    }

    if (count < 3) return false;

    switch (tokens[1][0])
    {
    case 'O':
        recent_things.Insert(tokens[2]);
        break;
    case 'T':
        recent_textures.Insert(tokens[2]);
        break;
    case 'F':
        recent_flats.Insert(tokens[2]);
        break;
    default:
        // An unknown letter is skipped, yet the line still counts as handled.
        break;
    }

    if (main_win_ready) Browser_RecentUpdate();
    return true;
}

void Recent_Reset()
{
    // Unlike Recent_ClearAll, this leaves the browser without an update.
    recent_textures.clear();
    recent_flats.clear();
    recent_things.clear();
}
