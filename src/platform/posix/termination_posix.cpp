// One handler for the terminating signals. Before the run watches for
// requests (and for SIGQUIT, or a second request, always) it runs the
// clean-up list and lets the signal end the process; once the run watches,
// the first request is only noted, and the run ends itself at its next
// safe point.
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/posix/termination_posix.h"
#include "platform/termination.h"

namespace wexal::platform {
namespace {

constexpr int kTerminatingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Fixed storage: the handler may neither allocate nor lock.
constexpr int kCleanUpSlots = 8;
void (*g_cleanUps[kCleanUpSlots])() noexcept;
volatile sig_atomic_t g_cleanUpCount = 0;

volatile sig_atomic_t g_requestedBy = 0;  // the first request's signal; 0 before one came
volatile sig_atomic_t g_runWatches = 0;

void RunCleanUps() noexcept {
    for (int slot = 0; slot < g_cleanUpCount; ++slot) g_cleanUps[slot]();
}

// The signal's own default action ends the process, so its parent sees the
// signal, as it would have without this handler.
[[noreturn]] void EndBySignal(int signal) noexcept {
    RunCleanUps();
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    ::sigprocmask(SIG_UNBLOCK, &only, nullptr);
    ::raise(signal);
    ::_exit(128 + signal);
}

void OnTerminatingSignal(int signal) {
    const int savedErrno = errno;
    if (g_runWatches && g_requestedBy == 0 && signal != SIGQUIT) {
        g_requestedBy = signal;
        errno = savedErrno;
        return;
    }
    EndBySignal(signal);
}

void InstallHandlers() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    for (int signal : kTerminatingSignals) {
        struct sigaction current {};
        if (::sigaction(signal, nullptr, &current) != 0) continue;
        // A signal the caller chose to ignore (nohup, a shell's background
        // job) stays ignored, and one someone else handles keeps its way.
        if ((current.sa_flags & SA_SIGINFO) || current.sa_handler != SIG_DFL) continue;
        struct sigaction handler {};
        handler.sa_handler = OnTerminatingSignal;
        sigemptyset(&handler.sa_mask);
        for (int other : kTerminatingSignals) sigaddset(&handler.sa_mask, other);
        // Reads and writes go on; a pause returns early by itself.
        handler.sa_flags = SA_RESTART;
        ::sigaction(signal, &handler, nullptr);
    }
}

}  // namespace

void AddTerminationCleanUp(void (*cleanUp)() noexcept) {
    for (int slot = 0; slot < g_cleanUpCount; ++slot) {
        if (g_cleanUps[slot] == cleanUp) return;
    }
    if (g_cleanUpCount == kCleanUpSlots) return;
    // Stored before it is counted: a signal in between runs only complete entries.
    g_cleanUps[g_cleanUpCount] = cleanUp;
    g_cleanUpCount = g_cleanUpCount + 1;
    InstallHandlers();
}

SystemTermination::SystemTermination() {
    InstallHandlers();
    g_runWatches = 1;
}

bool SystemTermination::Requested() { return g_requestedBy != 0; }

void SystemTermination::EndIfRequested() {
    if (g_requestedBy != 0) EndBySignal(g_requestedBy);
}

}  // namespace wexal::platform
