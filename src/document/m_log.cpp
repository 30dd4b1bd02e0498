// Fatal errors, assertions and the log: file, viewer and standard output.
#include "document/m_log.h"

#include "document/main.h"
#include "document/w_wad.h"
#include "platform/platform.h"
#include "document/m_ui_seam.h"

#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Turns a fatal error into a thrown failure or the end of the program, and sends log messages to
// the capture hook or else to the file, the viewer and standard output. FatalError reports through
// LogPrintf, so both share in_fatal_error and the open file. Messages are kept in memory until the
// viewer is ready, so a file or viewer opened later still gets the start; the file must be opened
// before the viewer to be complete.
bool in_fatal_error = false;
bool main_win_ready = false;
bool log_window_ready = false;
void (*fatal_error_trap)(const char *message) = nullptr;
void (*log_capture)(const char *text, bool debug) = nullptr;

// How many recoverable operations run on this thread.
static thread_local int recover_depth = 0;

Fatal_Recover_c::Fatal_Recover_c()
{
    // A count, not a flag: when an inner guard ends, the outer one still makes FatalError throw.
    recover_depth++;
}

Fatal_Recover_c::~Fatal_Recover_c()
{
    recover_depth--;
}

static FILE *log_fp = nullptr;
static std::string log_path;
static std::vector<std::string> log_kept_lines;

const char *SYS_SourceName(const char *path)
{
    // The last match wins, so a source tree that itself lies below a src/ works too:
    // "/src/app/src/document/m_log.cpp" gives "document/m_log.cpp".
    const char *p = strstr(path, "src/");
    const char *last = nullptr;
    while (p)
    {
        last = p;
        p = strstr(p + 1, "src/");
    }
    return last ? last + 4 : path;
}

void FatalDialogText(char *msg)
{
    for (char *p = msg; *p; p++)
    {
        if (*p != '\n') continue;
        char *q = p;
        while (*q == '\n')
            q++;
        if (q - p == 1) *p = ' ';
        // Lets the p++ of the loop land just past the run, which may be the terminating zero.
        p = q - 1;
    }
}

void (*early_message_box)(const char *caption, const char *text) = nullptr;

void FatalError(const char *fmt, ...)
{
    char message[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(message, sizeof(message) - 1, fmt, ap);
    va_end(ap);
    message[sizeof(message) - 2] = 0;

    // Thrown before in_fatal_error is set and before anything is closed, so the catcher can carry
    // on with the log still open. Once the program is ending, nothing is thrown any more.
    if (recover_depth > 0 && !in_fatal_error)
    {
        LogPrintf("ERROR: %s", message);
        fatal_failure_t failure;
        memcpy(failure.message, message, sizeof(failure.message));
        throw failure;
    }
    if (fatal_error_trap && !in_fatal_error) fatal_error_trap(message);

    // Reached when reporting the error or closing down fails fatally in turn. _Exit runs no exit
    // handlers or destructors, which might fail again.
    if (in_fatal_error)
    {
        fputs("\nERROR LOOP DETECTED!\n", stderr);
        fflush(stderr);
        LogClose();
        _Exit(4);
    }
    in_fatal_error = true;

    // False only with logging started, no quiet option and no log file name: LogPrintf below then
    // prints the message on standard output, and a copy here would show it twice.
    bool on_stderr = !(init_stage > 0 && !opt_quiet && log_file.empty());
    if (on_stderr)
    {
        fprintf(stderr, "\nFATAL ERROR: %s", message);
        fflush(stderr);
    }
    if (init_stage > 0) LogPrintf("\nFATAL ERROR: %s", message);

    if (init_stage < 2)
    {
        // where the message box is only the standard error stream, the line above was that box
        // before the log (stage 0: the command line's first pass) a terminal user is the one told
        if (early_message_box && init_stage == 1)
            early_message_box("Varnel : Error", message);
        else if (!(on_stderr && PL_MESSAGE_BOX_ON_STDERR))
            PL_MessageBox("Varnel : Error", message);
    }
    else
    {
        FatalDialogText(message);
        Dialog_FatalError("%s", message);
    }

    init_stage = 0;
    main_win_ready = false;
    MasterDir_CloseAll();
    LogClose();
    exit(2);
}

void LogOpenFile(const char *path)
{
    log_fp = fopen(path, "w+");
    if (!log_fp) FatalError("Cannot open log file: %s\n", path);
    log_path = path;
    fputs("======= START OF LOGS =======\n\n", log_fp);
    for (const std::string &line : log_kept_lines)
        fputs(line.c_str(), log_fp);
    fflush(log_fp);
}

void LogOpenWindow()
{
    log_window_ready = true;
    for (const std::string &line : log_kept_lines)
        LogViewer_AddLine(line.c_str());
}

void LogClose()
{
    if (log_fp)
    {
        fputs("\n\n======== END OF LOGS ========\n", log_fp);
        fclose(log_fp);
        log_fp = nullptr;
    }
    log_path.clear();
    log_window_ready = false;
}

void LogPrintf(const char *fmt, ...)
{
    char buffer[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buffer, sizeof(buffer), fmt, ap);
    va_end(ap);

    if (log_capture)
    {
        log_capture(buffer, false);
        return;
    }
    if (log_fp)
    {
        fputs(buffer, log_fp);
        fflush(log_fp);
    }
    // During a fatal error the viewer is left alone, even if it is open.
    if (!log_window_ready || in_fatal_error)
        log_kept_lines.push_back(buffer);
    else
        LogViewer_AddLine(buffer);

    if (!opt_quiet)
    {
        fputs(buffer, stdout);
        fflush(stdout);
    }
}

static void DebugLine(const char *piece, size_t len)
{
    if (log_capture)
    {
        log_capture(std::string(piece, len).c_str(), true);
        return;
    }
    fprintf(log_fp, "# %.*s\n", (int)len, piece);
    fflush(log_fp);
    if (!opt_quiet) fprintf(stderr, "# %.*s\n", (int)len, piece);
}

void DebugPrintf(const char *fmt, ...)
{
    // DebugLine writes to log_fp unchecked when there is no capture hook, so one of the two must
    // exist past this point.
    if (!opt_debug || (!log_fp && !log_capture)) return;

    char buffer[1023];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(buffer, sizeof(buffer), fmt, ap);
    va_end(ap);

    const char *pos = buffer;
    while (const char *nl = strchr(pos, '\n'))
    {
        DebugLine(pos, (size_t)(nl - pos));
        pos = nl + 1;
    }
    if (*pos) DebugLine(pos, strlen(pos));
}

bool LogSaveTo(FILE *dest)
{
    if (!log_fp) return fputs("No logs.\n", dest) >= 0 && fflush(dest) == 0;
    // C requires a flush or a seek between writing and reading the same stream. The seek to the
    // end below puts the next message after the existing text again.
    fflush(log_fp);
    rewind(log_fp);
    char buffer[4096];
    size_t n;
    bool ok = true;
    while (ok && (n = fread(buffer, 1, sizeof(buffer), log_fp)) > 0)
        ok = fwrite(buffer, 1, n, dest) == n;
    ok = ok && !ferror(log_fp) && fflush(dest) == 0;
    clearerr(log_fp);
    fseek(log_fp, 0, SEEK_END);
    return ok;
}

bool LogIsFile(const char *path)
{
    return log_fp && PL_SameFile(path, log_path.c_str());
}

int LogKeptCount()
{
    return (int)log_kept_lines.size();
}

const char *LogKeptLine(int index)
{
    return log_kept_lines.at(index).c_str();
}
