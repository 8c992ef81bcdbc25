// Which files are logs of this logger, and distinct names for logs that
// would otherwise share one.
#pragma once

#include <string>

namespace tbd {

// True when `name` (a file name without its folder) is a log of the logger:
// the logger name; optionally a blank and a time stamp as the log writes it,
// with or without a counter suffix; then the log's own extension; with
// "_Saved" or "_BACKUP" anywhere after the logger name, followed by nothing
// or by the extension. Any other file beside the logs (the executable, its
// readme, its settings) is not one. `ignoreCase` as the file system compares.
bool IsLogName(const std::wstring& name, const std::wstring& loggerName, const std::wstring& extension,
               bool ignoreCase);

// Where `part` first occurs in `name`, compared as the file system compares
// names; npos when it does not.
size_t FindInName(const std::wstring& name, const std::wstring& part, bool ignoreCase);

// The path with "_<counter>" put before its extension, for counters from 2
// on; the path itself for the first.
std::wstring WithCounter(const std::wstring& path, int counter, wchar_t separator);

// The last counter tried. Names collide only when two files are made within
// one millisecond; this bounds a folder that refuses every name for another
// reason.
constexpr int kMaxNameCounter = 10000;

}  // namespace tbd
