// The library's C entry points: every operation of the tool's modem ABI, by
// name, with the C calling convention. One modem serves the process; each
// call holds it alone and runs its requests on the library's own main
// context, pushed as the calling thread's default so libmbim and libqmi
// attach their sources there and never to a context of the host program.
#include <dlfcn.h>

#include <atomic>
#include <string>
#include <mutex>

#include "library_messages.h"
#include "loaded_object.h"
#include "modem_router.h"

#define WEXAL_QMI_EXPORT extern "C" __attribute__((visibility("default")))

namespace wexal::qmi {
namespace {

// libmbim and GLib stay loaded for the life of the process once this
// library has used them: their GObject types cannot be registered twice,
// so a second load of a freshly loaded libmbim would fail. The tool may
// unload this library and load it again. (The QMI half, and libqmi with
// it, is loaded for good by qmi_half.cpp.)
void KeepLoaded(const void* symbol) {
    const std::string file = LoadedObjectFile(symbol);
    if (!file.empty()) dlopen(file.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
}

// The tool's log as WEXALSetLogSink gave it, for the QMI half too, which
// keeps a log sink of its own (its own copy of library_messages.cpp).
std::atomic<LogSink> gToolLog{nullptr};
void ToToolLog(const char* line) {
    if (LogSink sink = gToolLog.load()) sink(line);
}

void ReportProblem(const char* node, uint32_t problem);
void ReleasePort();

struct Library {
    Library() {
        KeepLoaded(reinterpret_cast<const void*>(&mbim_device_new));
        mbim_utils_set_traces_enabled(FALSE);
        mbim_utils_set_show_personal_info(FALSE);
        RouteGlibMessages();
    }
    ~Library() { RestoreGlibMessages(); }
    std::mutex mutex;
    ModemRouter modem{{ToToolLog, ReportProblem, ReleasePort}};
};

// Made on the first call and kept until the library itself is unloaded, not
// destroyed with the static objects: the tool may still disconnect while its
// own static objects are being destroyed (this library's finalizer runs after
// them).
Library* gLibrary = nullptr;

Library& Instance() {
    static Library* library = gLibrary = new Library;
    return *library;
}

// Said by the QMI half during an operation, which holds the lock already.
void ReportProblem(const char* node, uint32_t problem) {
    gLibrary->modem.ReportProblem(node, static_cast<PortProblem>(problem));
}

// The clients still allocated are released first, the modem has few of them.
void ReleasePort() {
    if (gLibrary == nullptr) return;
    std::lock_guard<std::mutex> lock(gLibrary->mutex);
    g_main_context_push_thread_default(gLibrary->modem.Context());
    gLibrary->modem.QCWWANDisconnect();
    g_main_context_pop_thread_default(gLibrary->modem.Context());
}

// Unloaded, or the process ends without a disconnect: the port is let go
// before the library goes.
__attribute__((destructor)) void ReleaseLibrary() {
    if (gLibrary == nullptr) return;
    ReleasePort();
    delete gLibrary;
    gLibrary = nullptr;
}

class CallScope {
public:
    explicit CallScope(Library& library) : lock_(library.mutex), modem_(library.modem) {
        g_main_context_push_thread_default(modem_.Context());
    }
    ~CallScope() {
        modem_.EndOperation();
        g_main_context_pop_thread_default(modem_.Context());
    }

private:
    std::lock_guard<std::mutex> lock_;
    ModemRouter& modem_;
};

}  // namespace
}  // namespace wexal::qmi

// Every operation of the ABI, by name, forwarded to the one modem, which
// answers over QMI or native MBIM as its port speaks.
#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) \
    WEXAL_QMI_EXPORT uint32_t name parameters {                     \
        wexal::qmi::Library& library = wexal::qmi::Instance();      \
        wexal::qmi::CallScope scope(library);                       \
        return library.modem.name arguments;                        \
    }
#include "abi/modem_operations.def"

// Not an operation of the modem ABI: the tool, when it finds this, gives the
// library its log, where the library's reasons for a failed port go beside
// standard error. A vendor's library has no such export.
WEXAL_QMI_EXPORT void WEXALSetLogSink(void (*sink)(const char* line)) {
    wexal::qmi::gToolLog.store(sink);
    wexal::qmi::SetLogSink(sink);
}
