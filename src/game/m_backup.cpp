// Numbered backups of a PWAD in "backups/NAME" of the cache folder: a new copy after the highest number
// found, and the oldest copies deleted so that the count and the space stay within their options.
#include "game/m_files.h"

#include "document/lib_file.h"
#include "document/lib_util.h"
#include "document/m_config.h"
#include "document/main.h"
#include "document/w_wad.h"

#include <set>

// Leading digits of a name, clamped so that a stray huge number cannot run the numbering away.
static const int BACKUP_NUMBER_MAX = 0x3FFFFFFF;

static int LeadingNumber(const char *name)
{
    long long n = 0;
    for (const char *p = name; *p >= '0' && *p <= '9'; p++)
    {
        n = n * 10 + (*p - '0');
        if (n > BACKUP_NUMBER_MAX) return BACKUP_NUMBER_MAX;
    }
    return (int)n;
}

struct backup_scan_t
{
    std::set<int> numbers;
};

static void ScanBackupEntry(const char *name, int flags, void *priv)
{
    if (flags & (SCAN_F_IsDir | SCAN_F_Hidden)) return;
    if (name[0] < '0' || name[0] > '9') return;
    ((backup_scan_t *)priv)->numbers.insert(LeadingNumber(name));
}

int M_BackupKeepCount(int wad_size_bytes)
{
    long long kb = wad_size_bytes / 1024;
    long long keep = (long long)backup_max_space * 1024 / (kb + 1) + 2;
    if (backup_max_files < keep) keep = backup_max_files;
    return (int)keep;
}

void M_MakeWadBackup(Wad_file *wad)
{
    if (backup_max_files <= 0 || backup_max_space <= 0) return;

    char *base = ReplaceExtension(FindBaseName(wad->PathName()), nullptr);
    std::string dir = cache_dir + "/backups/" + base;
    StringFree(base);
    DebugPrintf("dir_name for backup: '%s'\n", dir.c_str());
    DirCreate(dir.c_str());

    backup_scan_t scan;
    if (ScanDirectory(dir.c_str(), ScanBackupEntry, &scan) < 0)
    {
        LogPrintf("WARNING: backup failed (cannot scan dir)\n");
        return;
    }

    int highest = scan.numbers.empty() ? 0 : *scan.numbers.rbegin();
    if (scan.numbers.size() >= 2)
    {
        // Only copies that are really there are deleted: a gap in the numbers costs nothing.
        long long last = (long long)highest + 1 - M_BackupKeepCount(wad->TotalSize());
        for (int n : scan.numbers)
        {
            if (n > last) break;
            FileDelete((dir + "/" + std::to_string(n) + ".wad").c_str());
        }
    }

    std::string dest = dir + "/" + std::to_string(highest + 1) + ".wad";
    if (wad->Backup(dest.c_str()))
        LogPrintf("Backed up wad to: %s\n", dest.c_str());
    else
    {
        // A part-written copy would later count as a good one.
        FileDelete(dest.c_str());
        LogPrintf("WARNING: backup failed (cannot copy file)\n");
    }
}
