#include "library_messages.h"

#include <glib.h>

#include <atomic>
#include <cstdio>

namespace wexal::qmi {
namespace {

constexpr const char* kPrefix = "wexal-qmi: ";

std::atomic<LogSink> gSink{nullptr};
GLogFunc gPreviousHandler = nullptr;

void ToLog(const std::string& line) {
    if (LogSink sink = gSink.load()) sink(line.c_str());
}

// A default handler, not a structured-log writer: GLib allows one writer
// per process and no way back, so a library loaded a second time would
// abort; a default handler is replaced and restored at will. Every
// g_log() message of a domain without its own handler (libqmi, libmbim,
// GIO) comes here.
void OnGlibMessage(const gchar* domain, GLogLevelFlags level, const gchar* message, gpointer) {
    if (!(level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING))) return;
    ToLog(std::string(kPrefix) + (domain ? domain : "GLib") + ": " + (message ? message : ""));
}

}  // namespace

void SetLogSink(LogSink sink) { gSink.store(sink); }

void Say(const std::string& line) {
    std::fprintf(stderr, "%s%s\n", kPrefix, line.c_str());
    std::fflush(stderr);
    ToLog(kPrefix + line);
}

void RouteGlibMessages() { gPreviousHandler = g_log_set_default_handler(OnGlibMessage, nullptr); }

void RestoreGlibMessages() { g_log_set_default_handler(gPreviousHandler ? gPreviousHandler : g_log_default_handler, nullptr); }

}  // namespace wexal::qmi
