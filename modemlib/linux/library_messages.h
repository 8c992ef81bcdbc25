// What the library has to tell a station's operator: one line to standard
// error under the library's name and, when the tool gave one, to the tool's
// log through the sink it registered (WEXALSetLogSink). GLib's and libqmi's
// own messages go to the log only: their transport warnings are noise on a
// station's console, and their debug messages may show message contents.
#pragma once

#include <string>

namespace wexal::qmi {

using LogSink = void (*)(const char* line);

// The tool's log, or none (null).
void SetLogSink(LogSink sink);

// One line for the operator: standard error and the tool's log.
void Say(const std::string& line);

// Routes GLib's messages for as long as the library is loaded; the
// previous handler is back when it is unloaded. Called once at load and
// once at unload.
void RouteGlibMessages();
void RestoreGlibMessages();

}  // namespace wexal::qmi
