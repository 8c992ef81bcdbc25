// The console's control events. Ctrl-C and Ctrl-Break are only noted for the
// run's next safe point; closing the console is noted too, and its handler
// holds the system's end of the process off (it ends the process when the
// handler returns) until the run has closed everything and ended itself. A
// second event ends the process at once.
#include <windows.h>

#include "platform/termination.h"

namespace wexal::platform {
namespace {

// ntstatus.h's value; the status a console process ended by Ctrl-C has.
constexpr UINT kControlCExit = 0xC000013AU;
// The system gives a closing console's handler 5 seconds.
constexpr DWORD kCloseWaitMilliseconds = 4500;

volatile LONG g_requested = 0;

BOOL WINAPI OnConsoleControl(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
        break;
    default:
        return FALSE;
    }
    if (InterlockedExchange(&g_requested, 1) != 0) ExitProcess(kControlCExit);
    // The run ends the process from its main thread, which also ends this one.
    if (event == CTRL_CLOSE_EVENT) Sleep(kCloseWaitMilliseconds);
    return TRUE;
}

}  // namespace

SystemTermination::SystemTermination() { SetConsoleCtrlHandler(OnConsoleControl, TRUE); }

bool SystemTermination::Requested() { return InterlockedCompareExchange(&g_requested, 0, 0) != 0; }

void SystemTermination::EndIfRequested() {
    if (Requested()) ExitProcess(kControlCExit);
}

}  // namespace wexal::platform
