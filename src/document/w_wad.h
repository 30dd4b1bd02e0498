// WAD files: one open file with its directory, levels and picture namespaces (Wad_file), one directory
// entry (Lump_c), reading and writing lumps in write batches that keep the file loadable at every
// instant, and the list of open files searched newest first (master_dir) with the lookups across them.
#ifndef VARNEL_W_WAD_H
#define VARNEL_W_WAD_H

#include "document/m_log.h"
#include "document/m_types.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class Wad_file;

// Bytes of the WAD header and of one directory entry on disk.
constexpr int WAD_HEADER_SIZE = 12;
constexpr int WAD_ENTRY_SIZE = 16;
// Lump and level numbers are 16-bit, so a directory holds at most this many entries.
constexpr int WAD_MAX_ENTRIES = 32000;

// One directory entry: a named run of bytes in its file.
class Lump_c
{
    friend class Wad_file;

  public:
    ~Lump_c();

    const char *Name() const { return name; }
    int Position() const { return position; }
    int Length() const { return length; }
    Wad_file *Parent() const { return parent; }

    // Seeks the file to the lump's start plus offset; true on success.
    bool Seek(int offset = 0);
    // Reads len bytes at the file's current position; true only when all of them lie inside the lump
    // and were read.
    bool Read(void *data, int len);
    // Reads one text line of the lump (the newline stays in buf); false at the lump's end.
    bool GetLine(char *buf, int size);

    // Writes at the file's current position; the length counts only bytes the write accepted. Writing
    // past the size the lump was announced with ends the program before a byte is written.
    bool Write(const void *data, int len);
    // Writes len zero bytes, as Write would. A long run at the end of the file is left as a hole that
    // the file is extended over: it reads as zeros all the same, and is neither copied nor stored.
    bool WriteZeros(int len);
    // Formats (at most 2047 characters) and writes the text without its NUL.
    bool Printf(const char *fmt, ...) VARNEL_PRINTF(2, 3);
    // Ends the lump: an empty lump gets position 0; pads to a multiple of 4. False when the
    // padding or the flush failed.
    bool Finish();

    // Replaces the name by an upper-cased copy.
    void Rename(const char *new_name);

    // The Adler-32 value of the lump's bytes, from the bytes themselves as this program wrote them;
    // false for a lump read from the directory on disk (its bytes were never in memory here).
    bool WrittenChecksum(uint32_t *crc) const;

  private:
    // Whether len more bytes may be written (the announced size, a failed batch, the 2 GB bound).
    bool RoomToWrite(int len);
    Lump_c(Wad_file *parent, const char *name, int position, int length);

    Wad_file *parent;
    char *name;
    int position;
    int length;
    // Adler-32 of the bytes written so far, known for a lump written (or recreated) by this program
    uint32_t adler = 1;
    bool adler_known = false;
};

// One open WAD file.
class Wad_file
{
    friend class Lump_c;

  public:
    ~Wad_file();

    // Opens (mode 'r', 'a') or creates (mode 'w') a WAD; null when that fails.
    static Wad_file *Open(const char *path, char mode);
    // Creates a new empty PWAD; null when the file cannot be created.
    static Wad_file *Create(const char *path, char mode);
    // The file can be read and its magic ends in "WAD".
    static bool Validate(const char *path);

    const char *PathName() const { return filename; }
    char Mode() const { return mode; }
    bool IsReadOnly() const { return mode == 'r'; }
    bool IsIWAD() const { return kind == 'I'; }
    int TotalSize() const { return total_size; }

    int NumLumps() const { return (int)directory.size(); }
    int LevelCount() const { return (int)levels.size(); }

    Lump_c *GetLump(int16_t index);
    // First entry of that name in directory order, or null.
    Lump_c *FindLump(const char *name);
    int16_t FindLumpNum(const char *name);

    // Level number whose header has that name, -1 when none.
    int16_t LevelFind(const char *name);
    // Lump number of a level's header.
    int16_t LevelHeader(int16_t lev_num);
    // Lump number of a level's last lump.
    int16_t LevelLastLump(int16_t lev_num);
    // First lump of that name after the level's header up to its last lump, -1 when none.
    int16_t LevelLookupLump(int16_t lev_num, const char *name);
    // Level for a map number 1..99 (MAPnn, else ExMy), -1 when none.
    int16_t LevelFindByNumber(int number);
    // 0 when the file has a level, else -1.
    int16_t LevelFindFirst();
    map_format_e LevelFormat(int16_t lev_num);

    // First lump of that name in the group 'P' (patches), 'S' (sprites) or 'F' (flats), or null.
    Lump_c *FindLumpInNamespace(const char *name, char group);

    // The file at path is this open file itself (the same device and inode, whatever the path's text).
    bool IsFile(const char *path) const;

    // ---- writing (only inside a write batch) ----
    // A batch never overwrites a byte that the header and directory on disk refer to: new data and the
    // new directory go into space nothing on disk uses, the header is rewritten last, after the rest is
    // flushed to the disk, and flushed itself before a later batch may reuse the space it freed. A kill
    // or a power loss at any moment leaves either the old or the new file.
    void BeginWrite();
    // Writes the directory, then the header (inside a group: neither, the group's end does). False when
    // any write of the batch failed: the header on disk and the directory in memory are then as they
    // were before the batch.
    bool EndWrite();
    // True once a write of the current batch has failed; after a failed batch it stays true until the
    // next one begins.
    bool WriteFailed() const { return write_failed; }
    // Ends the batch now without writing its directory (an operation inside it failed): the directory
    // in memory goes back to the one the batch began with, the batch counts as failed, and the reason
    // is logged and kept for the report (FailReason). Outside a batch it only marks the group failed.
    void AbandonWrite(const char *reason);
    // Why the last batch or group was abandoned, empty when it was not (a write failure is no reason).
    const std::string &FailReason() const { return fail_reason; }

    // The batches up to EndGroup are one change of the file (a map save and the node build after it):
    // none writes the header, so until the group's end the file on disk is the one before the group.
    // Not inside a batch.
    void BeginGroup();
    // Writes the directory and the header of the whole group. False when it, or any batch of the group,
    // failed: the file on disk and the directory in memory are then as before the group.
    bool EndGroup();
    bool InGroup() const { return holding; }
    // True inside a group once one of its batches failed or was abandoned: the group cannot go through.
    bool GroupFailed() const { return holding && group_failed; }

    // Whether the file at the path is still the one this opened, as this program left it: the same
    // device and inode, the size, the header and the directory's checksum. False, with the reason in
    // words, when another program replaced, removed or rewrote it.
    bool MatchesPath(std::string *why);

    // A new entry at the write position; max_size -1 is unknown, 0 announces an empty lump.
    Lump_c *AddLump(const char *name, int max_size = -1);
    // AddLump for a level header; lev_num receives the new level's number.
    Lump_c *AddLevel(const char *name, int max_size, int16_t *lev_num);
    // Gives an existing entry a new write position and length 0, keeping its place.
    void RecreateLump(Lump_c *lump, int max_size = -1);
    // Where the next new entries go in the directory; -1 appends.
    void InsertPoint(int16_t index = -1);

    void RenameLump(int16_t index, const char *new_name);
    void RemoveLumps(int16_t index, int16_t count = 1);
    void RemoveLevel(int16_t lev_num);
    void RemoveGLNodes(int16_t lev_num);
    void RemoveZNodes(int16_t lev_num);
    // Sorts the levels by header name, plain byte order.
    void SortLevels();

    // For a forked child process: from now on the file is read through a descriptor of the child's own
    // (the inherited one shares its offset with the parent) and cannot be written. The inherited stream
    // is neither flushed nor closed: its bytes are the parent's. False when the file cannot be reopened.
    bool ReadOnOwnDescriptor();

    // Flushes and copies the whole file to new_path.
    bool Backup(const char *new_path);

    // Directory checksum as last read or written (for the debug log).
    uint32_t DirCRC() const { return dir_crc; }
    int DirStart() const { return dir_start; }
    int DirCount() const { return dir_count; }

    // The lump numbers of each namespace, in directory order.
    const std::vector<int16_t> &Patches() const { return patches; }
    const std::vector<int16_t> &Sprites() const { return sprites; }
    const std::vector<int16_t> &Flats() const { return flats; }
    const std::vector<int16_t> &TxTextures() const { return tx_tex; }

  private:
    Wad_file(const char *path, char mode, FILE *fp);

    // A run of bytes in use: from start up to end (rounded up to a multiple of 4).
    struct extent_t
    {
        int start;
        int end;
    };
    // One entry as it stood, for putting a directory back.
    struct entry_state_t
    {
        Lump_c *lump;
        std::string name;
        int position;
        int length;
        uint32_t adler;
        bool adler_known;
    };
    // A whole directory in memory as it stood, with the bytes its on-disk copy refers to.
    struct dir_state_t
    {
        std::vector<entry_state_t> entries;
        std::vector<int16_t> levels, patches, sprites, flats, tx_tex;
        int dir_start = 0;
        int dir_count = 0;
        uint32_t dir_crc = 0;
        std::vector<extent_t> extents;
    };

    bool ReadDirectory();
    void DetectLevels();
    void ProcessNamespaces();

    int HighWaterMark();
    int FindFreeSpace(int length, int from = WAD_HEADER_SIZE);
    void UsedExtents(std::vector<extent_t> &out, bool with_guard);
    int PositionForWrite(int max_size);
    bool SeekForWrite(int position);
    bool FinishLump(int final_length);
    bool WritePadding(int count);
    bool WriteDirectory();
    bool WriteHeader(int count, int start);
    bool SyncToDisk();
    void SetGuard();
    void NoteDiskState(bool header_on_disk = true);
    void SaveState(dir_state_t &state);
    void RestoreState(const dir_state_t &state);
    void DropLump(Lump_c *lump);
    void FixGroup(std::vector<int16_t> &group, int index, int num_added, int num_removed);
    void NoteWriteFailure(const char *what);

    char *filename;
    char mode;
    FILE *fp;
    char kind;
    int total_size;

    std::vector<Lump_c *> directory;
    int dir_start;
    int dir_count;
    uint32_t dir_crc;

    std::vector<int16_t> levels;
    std::vector<int16_t> patches;
    std::vector<int16_t> sprites;
    std::vector<int16_t> flats;
    std::vector<int16_t> tx_tex;

    bool begun_write;
    int begun_max_size;
    int16_t insert_point;
    bool write_failed;
    bool group_failed = false;
    std::string fail_reason;

    // The bytes the header and directory on disk refer to (the directory's own included), and those of
    // the states before it whose headers were not flushed to the disk (a failed flush): until a flush
    // succeeds, a power loss can bring one of them back.
    std::vector<extent_t> disk_extents;
    std::vector<extent_t> prev_disk_extents;
    // While a batch runs: the bytes no write may touch (the disk states and the group's start), and the
    // directory as the batch found it.
    std::vector<extent_t> guard;
    dir_state_t batch_start;
    // While a group runs: the directory as the group found it.
    bool holding = false;
    dir_state_t held;
    // Entries taken out of the directory that a saved state may still put back; deleted once none can.
    std::vector<Lump_c *> removed;

    // The stream position and the file's size as this file's own reads and writes left them, -1 when
    // not known; stream_writing tells whether the last transfer was a write.
    long stream_pos = -1;
    long file_size = -1;
    bool stream_writing = false;
    void NoteWritten(int len);
};

// ---- the open-WAD list ----

// Open WAD files, oldest first; searched from the newest. Refers to the files without owning them.
extern std::vector<Wad_file *> master_dir;

void MasterDir_Add(Wad_file *wad);
// Removes every occurrence of wad; the file stays open.
void MasterDir_Remove(Wad_file *wad);
// Deletes (closes) every file on the list, newest first.
void MasterDir_CloseAll();
// A file on the list is the file at this path (compared by device and inode: a link or another
// spelling of an open file is that file, two names differing in case are two files).
bool MasterDir_HaveFilename(const char *path);

// Newest file first: the first lump of that name, or null.
Lump_c *W_FindLump(const char *name);
// Newest file first: a lump of the sprite namespace, or null.
Lump_c *W_FindSpriteLump(const char *name);
// Newest file first: a lump of the patch namespace, else any lump of that name, or null.
Lump_c *W_FindPatchLump(const char *name);

// A new buffer holding the whole lump followed by a NUL byte; returns the length.
int W_LoadLumpData(Lump_c *lump, char **buf_ptr);
// Frees a buffer of W_LoadLumpData and clears the pointer.
void W_FreeLumpData(char **buf_ptr);

// Fills len bytes with zeros, then copies at most len characters of str (no terminator when full).
void W_StoreString(char *buf, const char *str, size_t len);

// True for the names of the lumps that make up a binary level ("THINGS" ... "SCRIPTS").
bool W_IsLevelLumpName(const char *name);

#endif
