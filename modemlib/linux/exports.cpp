// The library's C entry points: every operation of the tool's modem ABI, by
// name, with the C calling convention. One modem serves the process; each
// call holds it alone and runs its QMI requests on the library's own main
// context, pushed as the calling thread's default so libqmi attaches its
// sources there and never to a context of the host program.
#include <cstdio>
#include <cstring>
#include <string>
#include <mutex>

#include "modem_router.h"

#define WEXAL_QMI_EXPORT extern "C" __attribute__((visibility("default")))

namespace wexal::qmi {
namespace {

// GLib's own writer puts debug and info messages on standard output when
// G_MESSAGES_DEBUG is set, right into the tool's report, and libqmi's debug
// messages can show message contents. So every GLib message of the process
// (only this library uses GLib) comes here: warnings and worse go to standard
// error under the library's name, the rest is dropped.
std::string FieldText(const GLogField& field) {
    const char* text = static_cast<const char*>(field.value);
    if (text == nullptr) return "";
    return field.length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(field.length));
}

GLogWriterOutput WriteGlibMessage(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer) {
    if (!(level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))) return G_LOG_WRITER_HANDLED;
    std::string domain, message;
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, "GLIB_DOMAIN") == 0) domain = FieldText(fields[i]);
        if (std::strcmp(fields[i].key, "MESSAGE") == 0) message = FieldText(fields[i]);
    }
    std::fprintf(stderr, "wexal-qmi: %s: %s\n", domain.c_str(), message.c_str());
    return G_LOG_WRITER_HANDLED;
}

struct Library {
    Library() {
        qmi_utils_set_traces_enabled(FALSE);
        qmi_utils_set_show_personal_info(FALSE);
        mbim_utils_set_traces_enabled(FALSE);
        mbim_utils_set_show_personal_info(FALSE);
        // Set once, before the first GLib message: GLib allows one writer.
        g_log_set_writer_func(WriteGlibMessage, nullptr, nullptr);
    }
    std::mutex mutex;
    ModemRouter modem;
};

// Made on the first call and kept until the library itself is unloaded, not
// destroyed with the static objects: the tool may still disconnect while its
// own static objects are being destroyed (this library's finalizer runs after
// them). Closing then waits for nothing.
Library* gLibrary = nullptr;

Library& Instance() {
    static Library* library = gLibrary = new Library;
    return *library;
}

__attribute__((destructor)) void ReleaseLibrary() {
    delete gLibrary;
    gLibrary = nullptr;
}

class CallScope {
public:
    explicit CallScope(Library& library) : lock_(library.mutex), context_(nullptr) {
        context_ = library.modem.Context();
        g_main_context_push_thread_default(context_);
    }
    ~CallScope() { g_main_context_pop_thread_default(context_); }

private:
    std::lock_guard<std::mutex> lock_;
    GMainContext* context_;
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
