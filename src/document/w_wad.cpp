// WAD files: opening and creating, the directory reader and its checks, level detection, namespaces,
// bounded lump reads; write batches with first-fit placement around the bytes the disk still refers
// to, padding, the directory rewrite with the header last, and the undoing of a failed batch; the
// open-WAD list and the lookups across it.
#include "document/w_wad.h"

#include "document/lib_file.h"
#include "document/lib_util.h"
#include "document/main.h"
#include "platform/platform.h"
#include "platform/pl_worker.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_set>

#include <sys/stat.h>
#include <unistd.h>

std::vector<Wad_file *> master_dir;

static const char *const level_lump_names[] = {
    "THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SEGS",     "SSECTORS",
    "NODES",  "SECTORS",  "REJECT",   "BLOCKMAP", "BEHAVIOR", "SCRIPTS",
};

// The five lumps every binary level has, in any order, right after its header.
static const char *const basic_lump_names[] = {"THINGS", "LINEDEFS", "SIDEDEFS", "VERTEXES", "SECTORS"};

static uint32_t ReadLE32(const uint8_t *p)
{
    return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

static void WriteLE32(uint8_t *p, uint32_t v)
{
    p[0] = (uint8_t)v;
    p[1] = (uint8_t)(v >> 8);
    p[2] = (uint8_t)(v >> 16);
    p[3] = (uint8_t)(v >> 24);
}

// Adler-32 with the start value 1, the same value the level checksum accumulator gives.
// The sums are reduced once per run of 5552 bytes, the longest run that cannot overflow 32 bits.
static uint32_t Adler32(const uint8_t *data, size_t len, uint32_t start = 1)
{
    uint32_t a = start & 0xFFFF, b = start >> 16;
    while (len > 0)
    {
        size_t run = len < 5552 ? len : 5552;
        len -= run;
        for (; run > 0; run--)
        {
            a += *data++;
            b += a;
        }
        a %= 65521;
        b %= 65521;
    }
    return a | (b << 16);
}

// Adler-32 of len zero bytes more after a run whose value is start.
static uint32_t Adler32Zeros(uint32_t start, int64_t len)
{
    uint64_t a = start & 0xFFFF, b = start >> 16;
    b = (b + a * (uint64_t)(len % 65521)) % 65521;
    return (uint32_t)a | ((uint32_t)b << 16);
}

static int RoundUp4(int64_t n)
{
    int64_t r = (n + 3) & ~(int64_t)3;
    return r > INT_MAX ? INT_MAX : (int)r;
}

static bool NameIn(const char *name, const char *const *list, size_t count)
{
    for (size_t i = 0; i < count; i++)
        if (y_stricmp(name, list[i]) == 0) return true;
    return false;
}

bool W_IsLevelLumpName(const char *name)
{
    return NameIn(name, level_lump_names, sizeof(level_lump_names) / sizeof(level_lump_names[0]));
}

static bool IsGLNodeLumpName(const char *name)
{
    return y_strnicmp(name, "GL_", 3) == 0;
}

//------------------------------------------------------------------------
//  Lump_c
//------------------------------------------------------------------------

Lump_c::Lump_c(Wad_file *_parent, const char *_name, int _position, int _length)
    : parent(_parent), name(y_strdup(_name)), position(_position), length(_length)
{
}

Lump_c::~Lump_c()
{
    free(name);
}

void Lump_c::Rename(const char *new_name)
{
    free(name);
    name = y_strdup(new_name);
    y_strupr(name);
}

bool Lump_c::Seek(int offset)
{
    SYS_ASSERT(offset >= 0);
    bool ok = fseek(parent->fp, (long)position + offset, SEEK_SET) == 0;
    parent->stream_pos = ok ? (long)position + offset : -1;
    parent->stream_writing = false;
    return ok;
}

bool Lump_c::Read(void *data, int len)
{
    SYS_ASSERT(data && len > 0);
    // Every read stays inside the lump: a hostile length never reaches beyond it.
    long cur = (parent->stream_pos >= 0 && !parent->stream_writing) ? parent->stream_pos : ftell(parent->fp);
    if (cur < position || (int64_t)cur + len > (int64_t)position + length) return false;
    bool ok = fread(data, (size_t)len, 1, parent->fp) == 1;
    parent->stream_pos = ok ? cur + len : -1;
    return ok;
}

bool Lump_c::GetLine(char *buf, int size)
{
    parent->stream_pos = -1;
    long cur = ftell(parent->fp);
    int64_t end = (int64_t)position + length;
    if (cur < 0 || cur >= end || size < 1) return false;

    int count = 0;
    while (count < size - 1 && cur < end)
    {
        int ch = fgetc(parent->fp);
        if (ch == EOF)
        {
            if (ferror(parent->fp)) return false;
            break;
        }
        buf[count++] = (char)ch;
        cur++;
        if (ch == '\n') break;
    }
    buf[count] = 0;
    return true;
}

bool Lump_c::RoomToWrite(int len)
{
    // the announced size is all the room the lump was given: one byte more would land on other data
    int max_size = parent->begun_max_size;
    if (max_size >= 0 && (int64_t)length + len > max_size)
        FatalError("Internal Error: wrote too much in lump (%d > %d)\n", length + len, max_size);
    // Once a write of the batch has failed the rest is not attempted: the save is being abandoned.
    if (parent->write_failed) return false;
    if ((int64_t)position + length + len > (int64_t)INT_MAX - 16)
    {
        LogPrintf("Error writing WAD file %s: it would grow past 2 GB\n", parent->filename);
        parent->write_failed = true;
        return false;
    }
    return true;
}

bool Lump_c::Write(const void *data, int len)
{
    SYS_ASSERT(data && len > 0);
    if (!RoomToWrite(len)) return false;
    if (fwrite(data, (size_t)len, 1, parent->fp) != 1)
    {
        parent->NoteWriteFailure("lump data");
        return false;
    }
    length += len;
    adler = Adler32((const uint8_t *)data, (size_t)len, adler);
    parent->NoteWritten(len);
    return true;
}

bool Lump_c::WrittenChecksum(uint32_t *crc) const
{
    if (!adler_known) return false;
    *crc = adler;
    return true;
}

// A run of zeros shorter than this is written: a hole spares whole blocks only.
static const int ZERO_HOLE_MIN = 16 * 1024;

bool Lump_c::WriteZeros(int len)
{
    SYS_ASSERT(len > 0);
    static const uint8_t zeros[64 * 1024] = {};
    Wad_file *w = parent;
    // at the end of the file every byte from here on is new: bytes skipped over read as zeros
    bool at_end = w->stream_pos >= 0 && w->stream_writing && w->stream_pos == w->file_size;
    if (!at_end || len < ZERO_HOLE_MIN)
    {
        for (int done = 0; done < len;)
        {
            int part = std::min(len - done, (int)sizeof(zeros));
            if (!Write(zeros, part)) return false;
            done += part;
        }
        return true;
    }
    if (!RoomToWrite(len)) return false;
    // the last byte is written, so that the file has its whole length from now on
    if (fseek(w->fp, len - 1, SEEK_CUR) != 0 || fwrite(zeros, 1, 1, w->fp) != 1)
    {
        w->NoteWriteFailure("lump data");
        return false;
    }
    length += len;
    adler = Adler32Zeros(adler, len);
    w->NoteWritten(len);
    return true;
}

bool Lump_c::Printf(const char *fmt, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, fmt);
    vsnprintf(buffer, sizeof(buffer), fmt, args);
    va_end(args);
    buffer[sizeof(buffer) - 1] = 0;
    return Write(buffer, (int)strlen(buffer));
}

bool Lump_c::Finish()
{
    if (length == 0) position = 0;
    return parent->FinishLump(length);
}

//------------------------------------------------------------------------
//  Wad_file: opening and reading
//------------------------------------------------------------------------

Wad_file::Wad_file(const char *path, char _mode, FILE *_fp)
    : filename(y_strdup(path)), mode(_mode), fp(_fp), kind('P'), total_size(0), dir_start(0), dir_count(0),
      dir_crc(0), begun_write(false), begun_max_size(-1), insert_point(-1), write_failed(false)
{
}

Wad_file::~Wad_file()
{
    LogPrintf("Closing WAD file: %s\n", filename);
    if (fp) fclose(fp);
    for (Lump_c *lump : directory)
        delete lump;
    for (Lump_c *lump : removed)
        delete lump;
    free(filename);
}

Wad_file *Wad_file::Open(const char *path, char mode)
{
    SYS_ASSERT(mode == 'r' || mode == 'w' || mode == 'a');

    if (mode == 'w') return Create(path, mode);

    LogPrintf("Opening WAD file: %s\n", path);

    FILE *fp = nullptr;
    if (mode == 'a')
    {
        fp = fopen(path, "r+b");
        if (!fp)
        {
            int err = errno;
            if (err == ENOENT) return Create(path, 'a');
            if (err != EACCES && err != EROFS && err != EPERM)
            {
                LogPrintf("Open failed: %s\n", strerror(err));
                return nullptr;
            }
            LogPrintf("Open r/w failed, trying again in read mode...\n");
            mode = 'r';
        }
    }
    if (!fp)
    {
        fp = fopen(path, "rb");
        if (!fp)
        {
            LogPrintf("Open failed: %s\n", strerror(errno));
            return nullptr;
        }
    }

    Wad_file *w = new Wad_file(path, mode, fp);

    if (fseek(fp, 0, SEEK_END) != 0) FatalError("Error determining WAD size.\n");
    long size = ftell(fp);
    if (size < 0) FatalError("Error determining WAD size.\n");
    // Offsets on disk are 32-bit: a larger file cannot be described by its own directory.
    if (size > INT_MAX - 16)
    {
        delete w;
        LogPrintf("Open failed: %s\n", "file is too large for a WAD (2 GB or more)");
        return nullptr;
    }
    w->total_size = (int)size;
    w->file_size = size;
    DebugPrintf("total_size = %d\n", w->total_size);

    if (!w->ReadDirectory())
    {
        delete w;
        LogPrintf("Open wad failed (reading directory)\n");
        return nullptr;
    }

    w->NoteDiskState();
    w->DetectLevels();
    w->ProcessNamespaces();
    return w;
}

Wad_file *Wad_file::Create(const char *path, char mode)
{
    LogPrintf("Creating new WAD file: %s\n", path);

    FILE *fp = fopen(path, "w+b");
    if (!fp) return nullptr;

    Wad_file *w = new Wad_file(path, mode, fp);

    uint8_t header[WAD_HEADER_SIZE];
    memcpy(header, "PWAD", 4);
    WriteLE32(header + 4, 0);
    WriteLE32(header + 8, 0);
    if (fwrite(header, sizeof(header), 1, fp) != 1 || fflush(fp) != 0)
    {
        // a file we cannot even write a header into is of no use
        delete w;
        return nullptr;
    }
    w->total_size = WAD_HEADER_SIZE;
    w->file_size = WAD_HEADER_SIZE;
    w->stream_pos = WAD_HEADER_SIZE;
    w->stream_writing = true;
    return w;
}

bool Wad_file::ReadOnOwnDescriptor()
{
    FILE *own = PL_ReopenForReading(fp);
    if (!own) return false;
    fp = own;
    mode = 'r';
    stream_pos = -1;
    stream_writing = false;
    return true;
}

bool Wad_file::Validate(const char *path)
{
    FILE *fp = fopen(path, "rb");
    if (!fp) return false;
    uint8_t header[WAD_HEADER_SIZE];
    bool ok = fread(header, sizeof(header), 1, fp) == 1 && memcmp(header + 1, "WAD", 3) == 0;
    fclose(fp);
    return ok;
}

bool Wad_file::ReadDirectory()
{
    rewind(fp);

    uint8_t header[WAD_HEADER_SIZE];
    if (fread(header, sizeof(header), 1, fp) != 1)
    {
        LogPrintf("Error reading WAD header.\n");
        return false;
    }

    kind = (char)header[0];
    dir_count = (int32_t)ReadLE32(header + 4);
    dir_start = (int32_t)ReadLE32(header + 8);

    if ((uint32_t)dir_count > (uint32_t)WAD_MAX_ENTRIES)
    {
        LogPrintf("Bad WAD header, too many entries (%d)\n", dir_count);
        return false;
    }

    if (fseek(fp, dir_start, SEEK_SET) != 0)
    {
        LogPrintf("Error seeking to WAD directory.\n");
        return false;
    }

    std::vector<uint8_t> raw((size_t)dir_count * WAD_ENTRY_SIZE);
    if (dir_count > 0 && fread(raw.data(), raw.size(), 1, fp) != 1)
    {
        LogPrintf("Error reading entry in WAD directory.\n");
        return false;
    }

    directory.reserve(dir_count);
    for (int i = 0; i < dir_count; i++)
    {
        const uint8_t *entry = raw.data() + (size_t)i * WAD_ENTRY_SIZE;

        char name[9];
        memcpy(name, entry + 8, 8);
        name[8] = 0;

        int32_t position = (int32_t)ReadLE32(entry);
        int32_t length = (int32_t)ReadLE32(entry + 4);
        if (length == 0) position = 0;

        // 64-bit sums: position + length must not wrap around and look small.
        if (length != 0 && ((uint32_t)length > 99999998u || position < 0 || position > total_size ||
                            (int64_t)position + (int64_t)length > (int64_t)total_size))
        {
            LogPrintf("WARNING: clearing lump '%s' with invalid position (%d+%d > %d)\n", name, position,
                      length, total_size);
            position = 0;
            length = 0;
        }

        directory.push_back(new Lump_c(this, name, position, length));
    }

    dir_crc = Adler32(raw.data(), raw.size());
    DebugPrintf("Loaded directory. crc = %08x\n", dir_crc);
    return true;
}

void Wad_file::DetectLevels()
{
    int n = NumLumps();
    if (n < 2) return;

    for (int k = 0; k + 1 < n; k++)
    {
        const char *name = directory[k]->name;

        // A header is followed by TEXTMAP or by a basic lump; most lumps are not, and are passed over
        // before the longer tests.
        const char *next = directory[k + 1]->name;
        if (!NameIn(next, basic_lump_names, 5) && y_stricmp(next, "TEXTMAP") != 0) continue;

        // A map lump is never a header: in a nodeless map stored as THINGS, LINEDEFS, SIDEDEFS,
        // VERTEXES, SECTORS the THINGS lump is followed by four basic lumps and would look like one.
        if (W_IsLevelLumpName(name) || y_stricmp(name, "TEXTMAP") == 0 || y_stricmp(name, "ENDMAP") == 0)
            continue;

        if (opt_udmftest && y_stricmp(directory[k + 1]->name, "TEXTMAP") == 0)
        {
            levels.push_back((int16_t)k);
            DebugPrintf("Detected level : %s (UDMF)\n", name);
            continue;
        }

        if (k + 4 >= n) continue;

        bool seen[5] = {false, false, false, false, false};
        bool ok = true;
        for (int i = 1; i <= 4 && ok; i++)
        {
            const char *follower = directory[k + i]->name;
            int which = -1;
            for (int b = 0; b < 5; b++)
                if (y_stricmp(follower, basic_lump_names[b]) == 0) which = b;
            if (which < 0 || seen[which])
                ok = false;
            else
                seen[which] = true;
        }
        if (ok)
        {
            levels.push_back((int16_t)k);
            DebugPrintf("Detected level : %s\n", name);
        }
    }

    SortLevels();
}

static bool IsSubMarker(const char *name)
{
    if (strlen(name) < 3) return false;
    char first = (char)toupper((unsigned char)name[0]);
    if (first != 'P' && first != 'S' && first != 'F') return false;
    if (!isdigit((unsigned char)name[1])) return false;
    return y_stricmp(name + 2, "_START") == 0 || y_stricmp(name + 2, "_END") == 0;
}

void Wad_file::ProcessNamespaces()
{
    struct marker_t
    {
        char letter;
        const char *start1, *start2, *end1, *end2;
    };
    static const marker_t markers[] = {
        {'P', "P_START", "PP_START", "P_END", "PP_END"},
        {'S', "S_START", "SS_START", "S_END", "SS_END"},
        {'F', "F_START", "FF_START", "F_END", "FF_END"},
        {'T', "TX_START", "TX_START", "TX_END", "TX_END"},
    };

    char active = 0;

    for (int k = 0; k < NumLumps(); k++)
    {
        const char *name = directory[k]->name;

        // every marker name holds an underscore
        bool maybe_marker = strchr(name, '_') != nullptr;
        if (maybe_marker && IsSubMarker(name)) continue;

        bool was_marker = false;
        for (const marker_t &m : markers)
        {
            if (!maybe_marker) break;
            if (y_stricmp(name, m.start1) == 0 || y_stricmp(name, m.start2) == 0)
            {
                if (active && active != m.letter) LogPrintf("WARNING: missing %c_END marker.\n", active);
                active = m.letter;
                was_marker = true;
                break;
            }
            if (y_stricmp(name, m.end1) == 0 || y_stricmp(name, m.end2) == 0)
            {
                if (active != m.letter) LogPrintf("WARNING: stray %s marker found.\n", m.end1);
                active = 0;
                was_marker = true;
                break;
            }
        }
        if (was_marker || !active) continue;

        if (directory[k]->length == 0)
        {
            LogPrintf("WARNING: skipping empty lump %s in %c_START\n", name, active);
            continue;
        }

        switch (active)
        {
        case 'P':
            patches.push_back((int16_t)k);
            break;
        case 'S':
            sprites.push_back((int16_t)k);
            break;
        case 'F':
            flats.push_back((int16_t)k);
            break;
        case 'T':
            tx_tex.push_back((int16_t)k);
            break;
        }
    }

    if (active) LogPrintf("WARNING: Missing %c_END marker (at EOF)\n", active);
}

Lump_c *Wad_file::GetLump(int16_t index)
{
    SYS_ASSERT(0 <= index && index < NumLumps());
    SYS_ASSERT(directory[index]);
    return directory[index];
}

Lump_c *Wad_file::FindLump(const char *name)
{
    for (Lump_c *lump : directory)
        if (y_stricmp(lump->name, name) == 0) return lump;
    return nullptr;
}

int16_t Wad_file::FindLumpNum(const char *name)
{
    for (int k = 0; k < NumLumps(); k++)
        if (y_stricmp(directory[k]->name, name) == 0) return (int16_t)k;
    return -1;
}

int16_t Wad_file::LevelFind(const char *name)
{
    for (int i = 0; i < LevelCount(); i++)
        if (y_stricmp(directory[levels[i]]->name, name) == 0) return (int16_t)i;
    return -1;
}

int16_t Wad_file::LevelHeader(int16_t lev_num)
{
    SYS_ASSERT(0 <= lev_num && lev_num < LevelCount());
    return levels[lev_num];
}

int16_t Wad_file::LevelLastLump(int16_t lev_num)
{
    int start = LevelHeader(lev_num);
    int n = NumLumps();

    if (start + 1 < n && y_stricmp(directory[start + 1]->name, "TEXTMAP") == 0)
    {
        // without an ENDMAP the level still ends before the next level's header
        int last = std::min(start + 20, n - 1);
        for (int16_t other : levels)
            if (other > start && other <= last) last = other - 1;
        for (int k = start + 1; k <= last; k++)
            if (y_stricmp(directory[k]->name, "ENDMAP") == 0) return (int16_t)k;
        return (int16_t)last;
    }

    int count = 0;
    while (count < 20 && start + count + 1 < n)
    {
        const char *name = directory[start + count + 1]->name;
        if (!W_IsLevelLumpName(name) && !IsGLNodeLumpName(name)) break;
        count++;
    }
    return (int16_t)(start + count);
}

int16_t Wad_file::LevelLookupLump(int16_t lev_num, const char *name)
{
    int start = LevelHeader(lev_num);
    int finish = LevelLastLump(lev_num);
    for (int k = start + 1; k <= finish; k++)
    {
        SYS_ASSERT(0 <= k && k < NumLumps());
        if (y_stricmp(directory[k]->name, name) == 0) return (int16_t)k;
    }
    return -1;
}

int16_t Wad_file::LevelFindByNumber(int number)
{
    if (number < 1 || number > 99) return -1;

    char buffer[16];
    snprintf(buffer, sizeof(buffer), "MAP%02d", number);
    int16_t index = LevelFind(buffer);
    if (index >= 0) return index;

    snprintf(buffer, sizeof(buffer), "E%dM%d", number < 10 ? 1 : number / 10, number % 10);
    return LevelFind(buffer);
}

int16_t Wad_file::LevelFindFirst()
{
    return LevelCount() > 0 ? 0 : -1;
}

map_format_e Wad_file::LevelFormat(int16_t lev_num)
{
    int start = LevelHeader(lev_num);
    int n = NumLumps();
    if (start + 1 < n && y_stricmp(directory[start + 1]->name, "TEXTMAP") == 0) return MAPF_UDMF;
    // BEHAVIOR anywhere among the level's own lumps: a map without the empty node lumps, or with
    // SCRIPTS before BEHAVIOR, is a Hexen map too
    if (LevelLookupLump(lev_num, "BEHAVIOR") >= 0) return MAPF_Hexen;
    return MAPF_Doom;
}

Lump_c *Wad_file::FindLumpInNamespace(const char *name, char group)
{
    const std::vector<int16_t> *list;
    switch (group)
    {
    case 'P':
        list = &patches;
        break;
    case 'S':
        list = &sprites;
        break;
    case 'F':
        list = &flats;
        break;
    default:
        FatalError("FindLumpInNamespace: bad group '%c'\n", group);
    }
    for (int16_t k : *list)
        if (y_stricmp(directory[k]->name, name) == 0) return directory[k];
    return nullptr;
}

//------------------------------------------------------------------------
//  Wad_file: writing
//------------------------------------------------------------------------

// Files may not grow past what a 32-bit directory offset and the reader's own size check allow.
static const int64_t WAD_MAX_FILE_SIZE = (int64_t)INT_MAX - 16;

void Wad_file::NoteWriteFailure(const char *what)
{
    if (!write_failed) LogPrintf("Error writing WAD file %s (%s): %s\n", filename, what, strerror(errno));
    write_failed = true;
    // how much of the failed write reached the file is unknown
    stream_pos = -1;
    file_size = -1;
}

void Wad_file::NoteWritten(int len)
{
    stream_writing = true;
    if (stream_pos < 0) return;
    stream_pos += len;
    if (file_size >= 0 && stream_pos > file_size) file_size = stream_pos;
}

void Wad_file::NoteDiskState(bool header_on_disk)
{
    if (header_on_disk)
        prev_disk_extents.clear();
    else
        prev_disk_extents.insert(prev_disk_extents.end(), disk_extents.begin(), disk_extents.end());
    disk_extents.clear();
    for (const Lump_c *lump : directory)
        if (lump->length > 0)
            disk_extents.push_back({lump->position, RoundUp4((int64_t)lump->position + lump->length)});
    if (dir_count > 0)
        disk_extents.push_back(
            {dir_start, RoundUp4((int64_t)dir_start + (int64_t)dir_count * WAD_ENTRY_SIZE)});
}

void Wad_file::SaveState(dir_state_t &state)
{
    state.entries.clear();
    state.entries.reserve(directory.size());
    for (Lump_c *lump : directory)
        state.entries.push_back(
            {lump, lump->name, lump->position, lump->length, lump->adler, lump->adler_known});
    state.levels = levels;
    state.patches = patches;
    state.sprites = sprites;
    state.flats = flats;
    state.tx_tex = tx_tex;
    state.dir_start = dir_start;
    state.dir_count = dir_count;
    state.dir_crc = dir_crc;
    state.extents = disk_extents;
}

// The directory becomes the saved one again. Entries made since are deleted, unless the held state
// still names them; entries the saved state names come back with their old name, place and length.
void Wad_file::RestoreState(const dir_state_t &state)
{
    std::unordered_set<Lump_c *> keep, needed;
    for (const entry_state_t &e : state.entries)
        keep.insert(e.lump);
    if (holding)
        for (const entry_state_t &e : held.entries)
            needed.insert(e.lump);

    std::vector<Lump_c *> still_removed;
    auto sort_out = [&](Lump_c *lump)
    {
        if (keep.count(lump)) return;
        if (needed.count(lump))
            still_removed.push_back(lump);
        else
            delete lump;
    };
    for (Lump_c *lump : directory)
        sort_out(lump);
    for (Lump_c *lump : removed)
        sort_out(lump);
    removed.swap(still_removed);

    directory.clear();
    directory.reserve(state.entries.size());
    for (const entry_state_t &e : state.entries)
    {
        Lump_c *lump = e.lump;
        if (e.name != lump->name)
        {
            free(lump->name);
            lump->name = y_strdup(e.name.c_str());
        }
        lump->position = e.position;
        lump->length = e.length;
        lump->adler = e.adler;
        lump->adler_known = e.adler_known;
        directory.push_back(lump);
    }
    levels = state.levels;
    patches = state.patches;
    sprites = state.sprites;
    flats = state.flats;
    tx_tex = state.tx_tex;
    dir_start = state.dir_start;
    dir_count = state.dir_count;
    dir_crc = state.dir_crc;
    disk_extents = state.extents;
}

// Entries taken out during a batch are kept until no saved state can put them back.
void Wad_file::DropLump(Lump_c *lump)
{
    removed.push_back(lump);
}

void Wad_file::BeginWrite()
{
    if (mode == 'r') FatalError("Wad_file::BeginWrite() called on read-only file\n");
    if (begun_write) FatalError("Wad_file::BeginWrite() called again without EndWrite()\n");
    begun_write = true;
    write_failed = false;
    clearerr(fp);

    if (!holding) fail_reason.clear();

    SaveState(batch_start);
    SetGuard();
}

void Wad_file::SetGuard()
{
    guard = disk_extents;
    guard.insert(guard.end(), prev_disk_extents.begin(), prev_disk_extents.end());
    if (holding) guard.insert(guard.end(), held.extents.begin(), held.extents.end());
}

bool Wad_file::EndWrite()
{
    if (!begun_write) FatalError("Wad_file::EndWrite() called without BeginWrite()\n");
    begun_write = false;

    bool ok = !write_failed;
    if (ok && NumLumps() > WAD_MAX_ENTRIES)
    {
        LogPrintf("Error writing WAD file %s: %d entries, a directory holds at most %d\n", filename,
                  NumLumps(), WAD_MAX_ENTRIES);
        write_failed = true;
        ok = false;
    }
    // inside a group the directory and header are the group's to write, once at its end
    if (ok && !holding) ok = WriteDirectory();

    if (ok)
    {
        // what the old directory named is free from now on, except what the held state names
        std::unordered_set<Lump_c *> needed;
        if (holding)
            for (const entry_state_t &e : held.entries)
                needed.insert(e.lump);
        std::vector<Lump_c *> still_removed;
        for (Lump_c *lump : removed)
        {
            if (needed.count(lump))
                still_removed.push_back(lump);
            else
                delete lump;
        }
        removed.swap(still_removed);
    }
    else
    {
        // the header on disk still names the old directory: memory goes back to it as well
        RestoreState(batch_start);
        if (holding) group_failed = true;
    }

    batch_start = dir_state_t();
    guard.clear();
    insert_point = -1;
    return ok;
}

void Wad_file::AbandonWrite(const char *reason)
{
    if (fail_reason.empty())
    {
        fail_reason = reason;
        while (!fail_reason.empty() && fail_reason.back() == '\n')
            fail_reason.pop_back();
        LogPrintf("Writing %s abandoned: %s\n", filename, fail_reason.c_str());
    }
    if (holding) group_failed = true;
    if (!begun_write) return;

    begun_write = false;
    write_failed = true;
    RestoreState(batch_start);
    batch_start = dir_state_t();
    guard.clear();
    insert_point = -1;
}

void Wad_file::BeginGroup()
{
    SYS_ASSERT(!begun_write);
    SYS_ASSERT(!holding);
    SaveState(held);
    holding = true;
    group_failed = false;
    fail_reason.clear();
}

bool Wad_file::EndGroup()
{
    SYS_ASSERT(!begun_write);
    SYS_ASSERT(holding);

    bool ok = !group_failed;
    if (ok)
    {
        // the group's one directory and header, placed around every disk state as a batch's are
        write_failed = false;
        clearerr(fp);
        SetGuard();
        ok = WriteDirectory();
        guard.clear();
    }
    // the header on disk was not touched unless the group went through: memory goes back to it
    if (!ok) RestoreState(held);
    if (!ok) write_failed = true;

    holding = false;
    held = dir_state_t();
    for (Lump_c *lump : removed)
        delete lump;
    removed.clear();
    return ok;
}

// Every byte in use while placing new data: the non-empty lumps of the directory in memory, and during
// a batch the guarded bytes the disk state and the held state refer to.
void Wad_file::UsedExtents(std::vector<extent_t> &out, bool with_guard)
{
    out.clear();
    out.reserve(directory.size() + (with_guard ? guard.size() : 0));
    for (const Lump_c *lump : directory)
        if (lump->length > 0)
            out.push_back({lump->position, RoundUp4((int64_t)lump->position + lump->length)});
    if (with_guard) out.insert(out.end(), guard.begin(), guard.end());
}

int Wad_file::HighWaterMark()
{
    int offset = WAD_HEADER_SIZE;
    for (const Lump_c *lump : directory)
        if (lump->length > 0) offset = std::max(offset, RoundUp4((int64_t)lump->position + lump->length));
    for (const extent_t &e : guard)
        offset = std::max(offset, e.end);
    return offset;
}

int Wad_file::FindFreeSpace(int length, int from)
{
    std::vector<extent_t> used;
    UsedExtents(used, true);
    if (used.empty()) return from;
    std::sort(used.begin(), used.end(),
              [](const extent_t &a, const extent_t &b) { return a.start < b.start; });

    int64_t pos = from;
    int64_t need = RoundUp4(length);
    for (const extent_t &e : used)
    {
        if (e.end > pos && e.start < pos + need) pos = e.end;
    }
    return (int)std::min<int64_t>(pos, INT_MAX);
}

int Wad_file::PositionForWrite(int max_size)
{
    int want = (max_size <= 0) ? HighWaterMark() : FindFreeSpace(max_size);
    SeekForWrite(want);
    return want;
}

// Leaves the stream at position, filling 1 to 7 missing bytes at the end of the file with zeros.
bool Wad_file::SeekForWrite(int want)
{
    // once the batch has failed nothing more is written
    if (write_failed) return false;

    // The size of the file and the stream position are known from this file's own reads and writes;
    // the stream is asked only when they are not (once after opening, after a failure or a text read).
    // A seek fails when the stream cannot flush what it holds; that is a failed write, not a fault.
    if (file_size < 0 || stream_pos < 0)
    {
        if (fseek(fp, 0, SEEK_END) != 0)
        {
            NoteWriteFailure("seek");
            return false;
        }
        long size = ftell(fp);
        if (size < 0 || size > INT_MAX)
        {
            NoteWriteFailure("size");
            return false;
        }
        file_size = size;
        stream_pos = size;
        stream_writing = false;
    }
    total_size = (int)file_size;

    // Between reading and writing the stream must be positioned; between two writes only when the
    // place changes.
    long target = (want > total_size) ? total_size : want;
    if (target != stream_pos || !stream_writing)
    {
        if (fseek(fp, target, SEEK_SET) != 0)
        {
            NoteWriteFailure("seek");
            return false;
        }
        stream_pos = target;
        stream_writing = true;
    }

    if (want > total_size)
    {
        if (want >= total_size + 8)
            FatalError("Internal Error: lump positions are beyond end of file\n(%d > %d)\n", want,
                       total_size);
        if (!WritePadding(want - total_size)) return false;
    }

    DebugPrintf("POSITION FOR WRITE: %d  (total_size %d)\n", want, total_size);
    return true;
}

bool Wad_file::WritePadding(int count)
{
    SYS_ASSERT(1 <= count && count <= 8);
    static const uint8_t zeros[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    if (write_failed) return false;
    if (fwrite(zeros, (size_t)count, 1, fp) != 1)
    {
        NoteWriteFailure("padding");
        return false;
    }
    NoteWritten(count);
    return true;
}

// The stream is not flushed per lump: the bytes of a batch go out in large writes, and a write that
// fails in the stream's buffer fails the flush at the end of the batch, which fails the batch.
bool Wad_file::FinishLump(int final_length)
{
    if (begun_max_size >= 0 && final_length > begun_max_size)
        FatalError("Internal Error: wrote too much in lump (%d > %d)\n", final_length, begun_max_size);

    if (write_failed) return false;

    long pos = (stream_pos >= 0 && stream_writing) ? stream_pos : ftell(fp);
    if (pos < 0)
    {
        NoteWriteFailure("position");
        return false;
    }
    if (pos % 4 != 0 && !WritePadding(4 - (int)(pos % 4))) return false;
    return true;
}

Lump_c *Wad_file::AddLump(const char *name, int max_size)
{
    SYS_ASSERT(begun_write);
    begun_max_size = max_size;

    // Lump numbers are 16-bit and the reader takes at most WAD_MAX_ENTRIES entries: past that the batch
    // fails, and the entry asked for is one outside the directory that nothing is written to.
    if (NumLumps() >= WAD_MAX_ENTRIES)
    {
        if (!write_failed)
            LogPrintf("Error writing WAD file %s: a directory holds at most %d entries\n", filename,
                      WAD_MAX_ENTRIES);
        write_failed = true;
        Lump_c *lump = new Lump_c(this, name, 0, 0);
        y_strupr(lump->name);
        removed.push_back(lump);
        return lump;
    }

    int position = PositionForWrite(max_size);

    Lump_c *lump = new Lump_c(this, name, position, 0);
    y_strupr(lump->name);
    lump->adler_known = true;

    if (insert_point >= 0 && insert_point < NumLumps())
    {
        FixGroup(levels, insert_point, 1, 0);
        FixGroup(patches, insert_point, 1, 0);
        FixGroup(sprites, insert_point, 1, 0);
        FixGroup(flats, insert_point, 1, 0);
        FixGroup(tx_tex, insert_point, 1, 0);
        directory.insert(directory.begin() + insert_point, lump);
        insert_point++;
    }
    else
    {
        insert_point = -1;
        directory.push_back(lump);
    }
    return lump;
}

Lump_c *Wad_file::AddLevel(const char *name, int max_size, int16_t *lev_num)
{
    bool fits = NumLumps() < WAD_MAX_ENTRIES;
    int index = (insert_point >= 0 && insert_point < NumLumps()) ? insert_point : NumLumps();
    Lump_c *lump = AddLump(name, max_size);
    if (lev_num) *lev_num = (int16_t)LevelCount();
    if (fits) levels.push_back((int16_t)index);
    return lump;
}

void Wad_file::RecreateLump(Lump_c *lump, int max_size)
{
    SYS_ASSERT(begun_write);
    begun_max_size = max_size;
    // placed while its old bytes still count as used, so it never lands on its own data
    int position = PositionForWrite(max_size);
    lump->position = position;
    lump->length = 0;
    lump->adler = 1;
    lump->adler_known = true;
}

void Wad_file::InsertPoint(int16_t index)
{
    insert_point = index;
}

void Wad_file::RenameLump(int16_t index, const char *new_name)
{
    SYS_ASSERT(begun_write);
    SYS_ASSERT(0 <= index && index < NumLumps());
    Lump_c *lump = directory[index];
    SYS_ASSERT(lump);
    lump->Rename(new_name);
}

// Keeps a list of lump numbers right: num_added entries inserted at index, or num_removed taken away.
void Wad_file::FixGroup(std::vector<int16_t> &group, int index, int num_added, int num_removed)
{
    std::vector<int16_t> result;
    result.reserve(group.size());
    for (int16_t k : group)
    {
        if (k < index)
            result.push_back(k);
        else if (num_removed > 0 && k < index + num_removed)
            continue;
        else
            result.push_back((int16_t)(k + num_added - num_removed));
    }
    group.swap(result);
}

void Wad_file::RemoveLumps(int16_t index, int16_t count)
{
    SYS_ASSERT(begun_write);
    SYS_ASSERT(0 <= index && index < NumLumps());
    SYS_ASSERT(directory[index]);
    SYS_ASSERT(count >= 0 && index + count <= NumLumps());

    for (int i = 0; i < count; i++)
        DropLump(directory[index + i]);
    directory.erase(directory.begin() + index, directory.begin() + index + count);

    FixGroup(levels, index, 0, count);
    FixGroup(patches, index, 0, count);
    FixGroup(sprites, index, 0, count);
    FixGroup(flats, index, 0, count);
    FixGroup(tx_tex, index, 0, count);

    insert_point = -1;
}

void Wad_file::RemoveLevel(int16_t lev_num)
{
    SYS_ASSERT(begun_write);
    SYS_ASSERT(0 <= lev_num && lev_num < LevelCount());
    int start = LevelHeader(lev_num);
    int finish = LevelLastLump(lev_num);
    RemoveLumps((int16_t)start, (int16_t)(finish - start + 1));
}

void Wad_file::RemoveGLNodes(int16_t lev_num)
{
    SYS_ASSERT(begun_write);
    SYS_ASSERT(0 <= lev_num && lev_num < LevelCount());

    int start = LevelHeader(lev_num) + 1;
    int finish = LevelLastLump(lev_num);
    while (start <= finish && W_IsLevelLumpName(directory[start]->name))
        start++;

    int count = 0;
    while (start + count <= finish && IsGLNodeLumpName(directory[start + count]->name))
        count++;
    if (count > 0) RemoveLumps((int16_t)start, (int16_t)count);
}

void Wad_file::RemoveZNodes(int16_t lev_num)
{
    SYS_ASSERT(begun_write);
    SYS_ASSERT(0 <= lev_num && lev_num < LevelCount());

    int start = LevelHeader(lev_num);
    int finish = LevelLastLump(lev_num);
    for (int k = start; k <= finish; k++)
    {
        if (y_stricmp(directory[k]->name, "ZNODES") == 0)
        {
            RemoveLumps((int16_t)k, 1);
            return;
        }
    }
}

void Wad_file::SortLevels()
{
    std::sort(levels.begin(), levels.end(),
              [this](int16_t a, int16_t b) { return strcmp(directory[a]->name, directory[b]->name) < 0; });
}

// Makes what was written so far reach the disk before anything that depends on it is written.
bool Wad_file::SyncToDisk()
{
    if (fflush(fp) != 0) return false;
    return fdatasync(fileno(fp)) == 0 || errno == EINVAL || errno == EROFS;
}

bool Wad_file::WriteHeader(int count, int start)
{
    uint8_t header[WAD_HEADER_SIZE];
    memcpy(header, kind == 'I' ? "IWAD" : "PWAD", 4);
    WriteLE32(header + 4, (uint32_t)count);
    WriteLE32(header + 8, (uint32_t)start);

    // One write of 12 bytes: the file names either the old directory or the new one. Everything it
    // names is on the disk already, so a header lost with the power leaves the old file, whole.
    if (fseek(fp, 0, SEEK_SET) != 0 || fwrite(header, sizeof(header), 1, fp) != 1 || fflush(fp) != 0)
    {
        LogPrintf("Error writing WAD header.\n");
        NoteWriteFailure("header");
        return false;
    }
    stream_pos = WAD_HEADER_SIZE;
    stream_writing = true;
    return true;
}

// The directory goes at the end of the data, or past the guarded bytes when they lie there, so the old
// directory stays readable until the header names the new one.
bool Wad_file::WriteDirectory()
{
    int lump_end = WAD_HEADER_SIZE;
    for (const Lump_c *lump : directory)
        if (lump->length > 0) lump_end = std::max(lump_end, RoundUp4((int64_t)lump->position + lump->length));

    int count = NumLumps();
    int start = FindFreeSpace(count * WAD_ENTRY_SIZE, lump_end);
    dir_start = start;
    dir_count = count;
    DebugPrintf("WriteDirectory...\n");
    DebugPrintf("dir_start:%d  dir_count:%d\n", dir_start, dir_count);

    if ((int64_t)start + (int64_t)count * WAD_ENTRY_SIZE > WAD_MAX_FILE_SIZE)
    {
        LogPrintf("Error writing WAD file %s: it would grow past 2 GB\n", filename);
        write_failed = true;
        return false;
    }
    if (!SeekForWrite(start)) return false;

    std::vector<uint8_t> raw((size_t)count * WAD_ENTRY_SIZE);
    for (int i = 0; i < count; i++)
    {
        const Lump_c *lump = directory[i];
        uint8_t *entry = raw.data() + (size_t)i * WAD_ENTRY_SIZE;
        WriteLE32(entry, (uint32_t)lump->position);
        WriteLE32(entry + 4, (uint32_t)lump->length);
        W_StoreString((char *)entry + 8, lump->name, 8);
    }

    // the lumps of the batch may still sit in the stream's buffer: a failure to write them shows here
    if (count > 0 && fwrite(raw.data(), raw.size(), 1, fp) != 1)
    {
        LogPrintf("Error writing WAD directory.\n");
        NoteWriteFailure("directory");
        return false;
    }
    NoteWritten((int)raw.size());
    long pos = stream_pos;
    if (!SyncToDisk())
    {
        LogPrintf("Error writing WAD directory.\n");
        NoteWriteFailure("directory");
        return false;
    }
    dir_crc = Adler32(raw.data(), raw.size());
    DebugPrintf("dir_crc: %08x\n", dir_crc);

    if (pos < 0) pos = ftell(fp);
    if (pos < 0)
    {
        NoteWriteFailure("size");
        return false;
    }
    total_size = (int)pos;
    DebugPrintf("total_size: %d\n", total_size);

    if (!WriteHeader(dir_count, dir_start)) return false;
    // The header goes to the disk before the next batch may reuse what the old directory named: until
    // then a power loss could bring the old header back over bytes already overwritten. Should this
    // flush fail, the old state's bytes stay untouched until the next flush has succeeded.
    bool header_on_disk = SyncToDisk();
    if (!header_on_disk) LogPrintf("WARNING: the header of %s could not be flushed to the disk\n", filename);
    NoteDiskState(header_on_disk);
    return true;
}

// Reads len bytes at offset of the open file without moving the stream.
static bool ReadAt(FILE *fp, void *data, size_t len, long offset)
{
    size_t done = 0;
    while (done < len)
    {
        ssize_t got = pread(fileno(fp), (char *)data + done, len - done, (off_t)offset + (off_t)done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += (size_t)got;
    }
    return true;
}

bool Wad_file::MatchesPath(std::string *why)
{
    struct stat by_path, by_fd;
    if (stat(filename, &by_path) != 0)
    {
        *why = "the file is no longer there";
        return false;
    }
    if (fflush(fp) != 0 || fstat(fileno(fp), &by_fd) != 0)
    {
        *why = "the open file cannot be examined";
        return false;
    }
    if (by_path.st_dev != by_fd.st_dev || by_path.st_ino != by_fd.st_ino)
    {
        *why = "another file has taken its place";
        return false;
    }
    if (file_size >= 0 && (long)by_fd.st_size != file_size)
    {
        *why = "its size has changed";
        return false;
    }

    uint8_t header[WAD_HEADER_SIZE];
    if (!ReadAt(fp, header, sizeof(header), 0) || (int32_t)ReadLE32(header + 4) != dir_count ||
        (int32_t)ReadLE32(header + 8) != dir_start)
    {
        *why = "its header has changed";
        return false;
    }
    if (dir_count > 0)
    {
        std::vector<uint8_t> raw((size_t)dir_count * WAD_ENTRY_SIZE);
        if (!ReadAt(fp, raw.data(), raw.size(), dir_start) || Adler32(raw.data(), raw.size()) != dir_crc)
        {
            *why = "its directory has changed";
            return false;
        }
    }
    return true;
}

bool Wad_file::Backup(const char *new_path)
{
    fflush(fp);
    return FileCopy(filename, new_path);
}

//------------------------------------------------------------------------
//  The open-WAD list
//------------------------------------------------------------------------

void MasterDir_Add(Wad_file *wad)
{
    DebugPrintf("MasterDir: adding '%s'\n", wad->PathName());
    master_dir.push_back(wad);
}

void MasterDir_Remove(Wad_file *wad)
{
    DebugPrintf("MasterDir: removing '%s'\n", wad->PathName());
    master_dir.erase(std::remove(master_dir.begin(), master_dir.end(), wad), master_dir.end());
}

void MasterDir_CloseAll()
{
    while (!master_dir.empty())
    {
        Wad_file *wad = master_dir.back();
        master_dir.pop_back();
        delete wad;
    }
}

bool Wad_file::IsFile(const char *path) const
{
    pl_file_id_t want, mine;
    return PL_FileId(path, &want) && PL_StreamFileId(fp, &mine) && want == mine;
}

bool MasterDir_HaveFilename(const char *path)
{
    for (Wad_file *wad : master_dir)
        if (wad->IsFile(path)) return true;
    return false;
}

Lump_c *W_FindLump(const char *name)
{
    for (int i = (int)master_dir.size() - 1; i >= 0; i--)
        if (Lump_c *lump = master_dir[i]->FindLump(name)) return lump;
    return nullptr;
}

Lump_c *W_FindSpriteLump(const char *name)
{
    for (int i = (int)master_dir.size() - 1; i >= 0; i--)
        if (Lump_c *lump = master_dir[i]->FindLumpInNamespace(name, 'S')) return lump;
    return nullptr;
}

Lump_c *W_FindPatchLump(const char *name)
{
    for (int i = (int)master_dir.size() - 1; i >= 0; i--)
        if (Lump_c *lump = master_dir[i]->FindLumpInNamespace(name, 'P')) return lump;
    return W_FindLump(name);
}

int W_LoadLumpData(Lump_c *lump, char **buf_ptr)
{
    int length = lump->Length();
    char *buf = (char *)malloc((size_t)length + 1);
    if (!buf) FatalError("W_LoadLumpData: read error loading lump.\n");
    if (length > 0 && !(lump->Seek() && lump->Read(buf, length)))
        FatalError("W_LoadLumpData: read error loading lump.\n");
    buf[length] = 0;
    *buf_ptr = buf;
    return length;
}

void W_FreeLumpData(char **buf_ptr)
{
    free(*buf_ptr);
    *buf_ptr = nullptr;
}

void W_StoreString(char *buf, const char *str, size_t len)
{
    memset(buf, 0, len);
    for (size_t i = 0; i < len && str[i]; i++)
        buf[i] = str[i];
}
