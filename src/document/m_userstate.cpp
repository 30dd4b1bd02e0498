// The per-map user-state file. This module is only the frame: the path, the order in which lines are
// offered to their owners when reading, the order of the writers, and the reset when there is no file;
// each kind of line belongs to the module that owns that state.
#include "document/m_userstate.h"

#include "document/m_checksum.h"
#include "document/m_config.h"
#include "document/m_log.h"
#include "document/main.h"
#include "document/m_ui_seam.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

// A line has at most this many tokens; a longer one is an error.
static const int USER_STATE_TOKENS = 10;

// The owners, in the order they were registered: the order used for reading and for writing.
struct user_state_owner_t
{
    user_reader_t reader;
    user_writer_t writer;
};
static std::vector<user_state_owner_t> user_state_owners;
static std::vector<void (*)()> user_state_defaults;

void M_AddUserStateOwner(user_reader_t reader, user_writer_t writer)
{
    user_state_owners.push_back({reader, writer});
}

void M_AddUserStateDefault(void (*reset)())
{
    user_state_defaults.push_back(reset);
}

std::string M_UserStatePath()
{
    checksum_c crc;
    BA_LevelChecksum(crc);

    char path[2048];
    snprintf(path, sizeof(path), "%s/cache/%08X%08X.dat", cache_dir.c_str(), crc.extra, crc.value);
    return path;
}

// Offers one tokenized line to the owners in order; true when one took it.
static bool OfferLine(const char **tokens, int count)
{
    for (const auto &owner : user_state_owners)
        if (owner.reader(tokens, count)) return true;
    return false;
}

bool M_LoadUserState()
{
    std::string path = M_UserStatePath();

    // a map seen for the first time has no file: nothing to report
    FILE *fp = fopen(path.c_str(), "r");
    if (!fp) return false;

    LogPrintf("Loading user state from: %s\n", path.c_str());

    char line[2048];
    while (M_ReadTextLine(line, sizeof(line), fp))
    {
        char *tokens[USER_STATE_TOKENS];
        int count = M_ParseLine(line, tokens, USER_STATE_TOKENS, 1);
        if (count == 0) continue;
        if (count < 0)
        {
            LogPrintf("Error in persistent data: %s\n", line);
            continue;
        }
        if (!OfferLine((const char **)tokens, count)) LogPrintf("Unknown persistent data: %s\n", line);
        M_FreeLine(tokens, count);
    }

    fclose(fp);
    Props_LoadValues();
    return true;
}

bool M_SaveUserState()
{
    std::string path = M_UserStatePath();
    LogPrintf("Save user state to: %s\n", path.c_str());

    FILE *fp = fopen(path.c_str(), "w");
    if (!fp)
    {
        LogPrintf("--> FAILED! (%s)\n", strerror(errno));
        return false;
    }

    for (const auto &owner : user_state_owners)
        owner.writer(fp);

    // a full disk shows only here; a cut-short file would be read back as a partial state
    bool failed = ferror(fp) != 0;
    int err = errno;
    if (fclose(fp) != 0 && !failed)
    {
        failed = true;
        err = errno;
    }
    if (failed)
    {
        LogPrintf("--> FAILED! (%s)\n", strerror(err));
        remove(path.c_str());
        return false;
    }
    return true;
}

void M_DefaultUserState()
{
    for (void (*reset)() : user_state_defaults)
        reset();
}
