// File names and the file system: extensions, directory parts, copying, loading and listing.
#ifndef VARNEL_LIB_FILE_H
#define VARNEL_LIB_FILE_H

#include <cstdint>

bool FileExists(const char *path);
bool HasExtension(const char *path);
// ext null: the path has no extension; otherwise the path ends (case-insensitively) in "." + ext.
bool MatchExtension(const char *path, const char *ext);
// New string with the extension replaced (ext null removes it).
char *ReplaceExtension(const char *path, const char *ext);
// The part after the last '/', '\\' or ':'.
const char *FindBaseName(const char *path);
// True when s holds none of '.', '/', '\\', ':'.
bool FilenameIsBare(const char *s);
// In place: keeps the directory part of path ("." when there is none).
void StripFilename(char *path);
// New string: the directory part of ref_path followed by the base name of name.
char *PlaceInSameDir(const char *name, const char *ref_path);
// Writes the directory part of path into dest (at most size - 1 characters).
void GetDirectoryPart(char *dest, int size, const char *path);

// Byte-for-byte copy; true only when the destination was written, flushed and closed without error.
bool FileCopy(const char *src, const char *dest);
bool FileDelete(const char *path);
bool DirChange(const char *dir);
bool DirCreate(const char *dir);
// Whole file plus one zero byte, its size in *length; null when it cannot be read completely.
uint8_t *FileLoad(const char *path, int *length);
void FileFree(uint8_t *buffer);

enum
{
    SCAN_F_IsDir = 1,
    SCAN_F_Hidden = 2,
    SCAN_F_ReadOnly = 4,
};
typedef void (*directory_iter_f)(const char *name, int flags, void *priv);
// Calls func for every entry of dir; the number of entries, -1 / -2 / 0 on the failures named below.
int ScanDirectory(const char *dir, directory_iter_f func, void *priv);

// New string: the folder of the running program's file, else the folder part of argv0.
char *GetExecutableDir(const char *argv0);

#endif
