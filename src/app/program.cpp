// The program's entry: start-up and the main loop live in app/main.cpp, everything below in the
// per-folder libraries. Under the address sanitizer leaks are checked when the program ends normally;
// a fatal error gives up with its work in flight, which is not a leak.
#include "app/main.h"
#include "document/m_log.h"
#include "ui/ui_dialog.h"

#if defined(__SANITIZE_ADDRESS__)
#define VARNEL_LEAK_CHECK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VARNEL_LEAK_CHECK 1
#endif
#endif

#ifdef VARNEL_LEAK_CHECK
#include <sanitizer/lsan_interface.h>

extern "C" const char *__lsan_default_options()
{
    return "leak_check_at_exit=0";
}
#endif

int main(int argc, char **argv)
{
    // a fatal error before the main window exists (a log file that cannot be opened) is shown in a box
    early_message_box = UI_EarlyMessageBox;
    int code = Main_Run(argc, argv);
#ifdef VARNEL_LEAK_CHECK
    __lsan_do_leak_check();
#endif
    return code;
}
