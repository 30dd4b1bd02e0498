// The one way to give up (FatalError and assertions) and the one way to report (the log).
#ifndef VARNEL_M_LOG_H
#define VARNEL_M_LOG_H

#include <cstdio>

#if defined(__GNUC__)
#define VARNEL_PRINTF(fmt, first) __attribute__((format(printf, fmt, first)))
#define VARNEL_NORETURN __attribute__((noreturn))
#else
#define VARNEL_PRINTF(fmt, first)
#define VARNEL_NORETURN
#endif

extern bool in_fatal_error;
extern bool main_win_ready;
extern bool log_window_ready;

// Reports a fatal error in the way the start-up stage allows, closes the WADs and the log, exits with 2.
VARNEL_NORETURN void FatalError(const char *fmt, ...) VARNEL_PRINTF(1, 2);

// Null in the program. A fuzz harness that feeds hostile input to a reader whose designed answer to
// some input is a fatal error sets it: FatalError then calls it with the message before anything else,
// and it leaves the reader by throwing.
extern void (*fatal_error_trap)(const char *message);

// The message box of a fatal error after the command line's first pass, before the toolkit is up (a
// log file that cannot be opened). Null (tests, tools): the platform's box, the standard error stream.
// The program sets a window of the toolkit, shown where there is a display.
extern void (*early_message_box)(const char *caption, const char *text);

// A fatal error met while a recoverable operation runs on this thread (a save, a node build): thrown by
// FatalError in place of ending the program, and caught where the operation can be undone.
struct fatal_failure_t
{
    char message[1024];
};

// While one lives, FatalError on the thread that made it throws fatal_failure_t (they nest).
class Fatal_Recover_c
{
  public:
    Fatal_Recover_c();
    ~Fatal_Recover_c();
    Fatal_Recover_c(const Fatal_Recover_c &) = delete;
    Fatal_Recover_c &operator=(const Fatal_Recover_c &) = delete;
};

// In place: the text the error dialog shows, single newlines turned into blanks (longer runs stay).
void FatalDialogText(char *msg);

// The path of a source file from its module under "src/" on, for assertion messages.
const char *SYS_SourceName(const char *path);

#define SYS_ASSERT(cond)                                                                                     \
    ((cond) ? (void)0                                                                                        \
            : FatalError("Assertion (%s) failed\nIn function %s (%s:%d)\n", #cond, __func__,                 \
                         SYS_SourceName(__FILE__), __LINE__))

#define SYS_ASSERT_MSG(cond, arglist) ((cond) ? (void)0 : FatalError arglist)

// Opens the log file, writes its start line and the lines logged so far.
void LogOpenFile(const char *path);
// Hands the kept lines to the log viewer; lines go to it directly from now on.
void LogOpenWindow();
// Ends and closes the log file.
void LogClose();
// Null in the program. A worker process that builds for its parent sets it: every message LogPrintf
// gets then goes to it alone (the parent logs it), not to the file, the viewer or the standard output;
// so does each detail line of DebugPrintf while "debug" is on, with debug set.
extern void (*log_capture)(const char *text, bool debug);

// Logs one message (the caller supplies the newlines).
void LogPrintf(const char *fmt, ...) VARNEL_PRINTF(1, 2);
// Logs detail lines, each as "# text", only when the option "debug" is on.
void DebugPrintf(const char *fmt, ...) VARNEL_PRINTF(1, 2);
// Copies the whole log file to dest; false when reading the log or writing dest failed.
bool LogSaveTo(FILE *dest);
// The path names the open log file itself.
bool LogIsFile(const char *path);

// Number of lines kept for the log viewer, and one of them (for tests and the viewer).
int LogKeptCount();
const char *LogKeptLine(int index);

#endif
