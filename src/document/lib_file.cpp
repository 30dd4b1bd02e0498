// File-name and file-system helpers.
#include "document/lib_file.h"

#include "document/lib_util.h"
#include "platform/platform.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Splits and joins path names as plain text, and wraps the file calls that load, copy, list and
// delete. The base name starts after the last '/', '\' or ':' on every platform, so paths written
// on another system split the same way. New strings come from y_strdup and are freed with
// StringFree, while a buffer from FileLoad goes back through FileFree. File failures are reported
// through return values, but running out of memory while loading ends in FatalError.
static inline bool IsSep(char c)
{
    return c == '/' || c == '\\' || c == ':';
}

bool FileExists(const char *path)
{
    FILE *fp = fopen(path, "rb");
    if (!fp) return false;
    fclose(fp);
    return true;
}

bool HasExtension(const char *path)
{
    int len = (int)strlen(path);
    if (len == 0) return false;
    char last = path[len - 1];
    // A trailing dot or separator leaves nothing that could be an extension, so "map." and "maps/"
    // both give false.
    if (last == '.' || IsSep(last)) return false;
    if (len == 1) return path[0] == '.';
    for (int i = len - 2; i >= 0; i--)
    {
        // Stopping here keeps a dot in a folder name from counting: "maps.old/level" has no
        // extension.
        if (IsSep(path[i])) return false;
        if (path[i] == '.') return true;
    }
    return false;
}

bool MatchExtension(const char *path, const char *ext)
{
    if (!ext) return !HasExtension(path);
    int plen = (int)strlen(path);
    int elen = (int)strlen(ext);
    // a '.' that is not the first character, then ext
    if (plen < elen + 2) return false;
    // ext is given without its dot. For "map.wad" and "wad" the lengths are 7 and 3, so the dot
    // must be at index 3.
    if (path[plen - elen - 1] != '.') return false;
    return y_stricmp(path + plen - elen, ext) == 0;
}

char *ReplaceExtension(const char *filename, const char *ext)
{
    SYS_ASSERT(filename[0] != 0);
    std::string res(filename);
    // Only the last dot of the file name is cut: "maps/e1.wad" shrinks to 7 characters before
    // "bak" makes it "maps/e1.bak". With no dot after the last separator, the new extension is
    // simply appended.
    for (int i = (int)res.size() - 1; i >= 0; i--)
    {
        if (IsSep(res[i])) break;
        if (res[i] == '.')
        {
            res.resize(i);
            break;
        }
    }
    if (ext)
    {
        res += '.';
        res += ext;
    }
    return y_strdup(res.c_str());
}

const char *FindBaseName(const char *path)
{
    // The result points into path and lives only as long as it does. A path ending in a separator
    // yields an empty string.
    const char *base = path;
    for (const char *p = path; *p; p++)
        if (IsSep(*p)) base = p + 1;
    return base;
}

bool FilenameIsBare(const char *s)
{
    return !strchr(s, '.') && !strchr(s, '/') && !strchr(s, '\\') && !strchr(s, ':');
}

void StripFilename(char *path)
{
    int len = (int)strlen(path);
    for (int i = len - 1; i > 0; i--)
    {
        if (path[i] == '/' || path[i] == '\\')
        {
            path[i] = 0;
            return;
        }
        if (path[i] == ':')
        {
            // The colon stays because it belongs to the drive: "C:map.wad" becomes "C:".
            path[i + 1] = 0;
            return;
        }
    }
    // This writes two bytes, so the caller's buffer must have room for them even when path is
    // empty.
    strcpy(path, ".");
}

char *PlaceInSameDir(const char *name, const char *ref_path)
{
    const char *base = FindBaseName(name);
    int keep = 0;
    // A drive prefix is kept even when no slash follows, so "C:a.wad" contributes "C:". OR-ing
    // with 32 folds ASCII capitals to small letters for the range test.
    if (ref_path[0] && ref_path[1] == ':' && ((ref_path[0] | 32) >= 'a' && (ref_path[0] | 32) <= 'z'))
        keep = 2;
    // The last slash overrides the drive prefix, since everything up to and including it is kept.
    for (int i = (int)strlen(ref_path) - 1; i >= 0; i--)
    {
        if (ref_path[i] == '/' || ref_path[i] == '\\')
        {
            keep = i + 1;
            break;
        }
    }
    std::string res(ref_path, (size_t)keep);
    res += base;
    return y_strdup(res.c_str());
}

void GetDirectoryPart(char *dest, int size, const char *path)
{
    SYS_ASSERT(size > 1);
    const char *base = FindBaseName(path);
    int cut = (int)(base - path);
    std::string res;
    if (cut <= 1)
        res = ".";
    else
    {
        // "maps/e1.wad" has cut 5 and gives "maps", while "C:/e1.wad" keeps its slash as "C:/",
        // because "C:" alone would mean the drive's current folder.
        int end = cut;
        char sep = path[cut - 1];
        // the separator goes, unless it follows a drive colon; a colon itself stays
        if ((sep == '/' || sep == '\\') && !(cut >= 2 && path[cut - 2] == ':')) end = cut - 1;
        res.assign(path, (size_t)end);
    }
    snprintf(dest, (size_t)size, "%s", res.c_str());
}

bool FileCopy(const char *src, const char *dest)
{
    FILE *in = fopen(src, "rb");
    if (!in) return false;
    FILE *out = fopen(dest, "wb");
    if (!out)
    {
        fclose(in);
        return false;
    }
    char buffer[1024];
    bool ok = true;
    for (;;)
    {
        size_t n = fread(buffer, 1, sizeof(buffer), in);
        // Zero means end of file or a read error; the ferror test after the loop tells them apart.
        if (n == 0) break;
        if (fwrite(buffer, 1, n, out) != n)
        {
            ok = false;
            break;
        }
    }
    if (ferror(in)) ok = false;
    // Written data may still sit in the stream's buffer, so a full disk can show up only at the
    // flush or the close. Both results count, and a failed copy leaves the partial destination in
    // place.
    if (fflush(out) != 0 || ferror(out)) ok = false;
    if (fclose(out) != 0) ok = false;
    fclose(in);
    return ok;
}

bool FileDelete(const char *path)
{
    return remove(path) == 0;
}

bool DirChange(const char *dir)
{
    return PL_ChangeDir(dir);
}

bool DirCreate(const char *dir)
{
    return PL_MakeDirectory(dir);
}

uint8_t *FileLoad(const char *path, int *length)
{
    *length = 0;
    FILE *fp = fopen(path, "rb");
    if (!fp) return nullptr;
    if (fseek(fp, 0, SEEK_END) != 0)
    {
        fclose(fp);
        return nullptr;
    }
    long size = ftell(fp);
    // The limit lets the size fit the int length with one to spare for the extra zero byte.
    if (size < 0 || size > 0x7FFFFFFE || fseek(fp, 0, SEEK_SET) != 0)
    {
        fclose(fp);
        return nullptr;
    }
    // The extra byte also keeps the request above zero, so an empty file returns a valid pointer
    // with length 0 rather than null.
    uint8_t *data = (uint8_t *)malloc((size_t)size + 1);
    if (!data) FatalError("Out of memory (%d bytes for FileLoad)\n", (int)size);
    size_t got = fread(data, 1, (size_t)size, fp);
    fclose(fp);
    if (got != (size_t)size)
    {
        free(data);
        return nullptr;
    }
    data[size] = 0;
    *length = (int)size;
    return data;
}

void FileFree(uint8_t *buffer)
{
    free(buffer);
}

int ScanDirectory(const char *dir, directory_iter_f func, void *priv)
{
    // Entering the folder and coming back mirrors how callers expect the current folder to behave.
    std::string old_dir = PL_CurrentDir();
    if (old_dir.empty()) return -1;
    if (!PL_ChangeDir(dir)) return -2;
    std::vector<pl_dir_entry_t> entries;
    // All entries are gathered before the first callback, so func runs with the old folder current
    // again and may change files without disturbing the listing.
    bool ok = PL_ListDirectory(".", entries);
    if (!PL_ChangeDir(old_dir.c_str()))
    {
        // the old folder vanished: nothing sensible to go back to
    }
    // A failed listing thus returns the same 0 as a folder without entries.
    if (!ok) return 0;
    for (const pl_dir_entry_t &e : entries)
    {
        int flags = 0;
        if (e.attrs & PL_ATTR_DIR) flags |= SCAN_F_IsDir;
        // hidden by the system's attribute, or by the name: a '.' followed by a letter
        if ((e.attrs & PL_ATTR_HIDDEN) ||
            (e.name.size() > 1 && e.name[0] == '.' && isalpha((unsigned char)e.name[1])))
            flags |= SCAN_F_Hidden;
        if (e.attrs & PL_ATTR_READONLY) flags |= SCAN_F_ReadOnly;
        func(e.name.c_str(), flags, priv);
    }
    return (int)entries.size();
}

char *GetExecutableDir(const char *argv0)
{
    std::string exe = PL_ExecutablePath();
    // An empty, overlong or unopenable path falls through to argv0.
    if (!exe.empty() && exe.size() <= 259 && FileExists(exe.c_str()))
    {
        char *res = y_strdup(exe.c_str());
        StripFilename(res);
        return res;
    }
    char *res = y_strdup(argv0 ? argv0 : "");
    // An empty copy owns a single byte, too few for the "." that StripFilename would write.
    if (!res[0])
    {
        StringFree(res);
        return y_strdup(".");
    }
    StripFilename(res);
    return res;
}
