// The log's path rules. Every result is cut to 259 characters, the room the
// log's paths have always had.
#pragma once

#include <string>

#include "platform/clock.h"

namespace tbd {

// Up to the last separator, without it; empty without a separator.
std::wstring FolderOf(const std::wstring& path, wchar_t separator);
// After the last separator; the whole path without one.
std::wstring NameOf(const std::wstring& path, wchar_t separator);
// From the last dot after the last separator, dot included; empty without one.
std::wstring ExtensionOf(const std::wstring& path, wchar_t separator);
std::wstring WithoutExtension(const std::wstring& path, wchar_t separator);
// Leading separators of the name are skipped; one separator goes between
// two non-empty parts unless the folder already ends in one.
std::wstring JoinPath(const std::wstring& folder, const std::wstring& name, wchar_t separator);
// Local time as "2025-07-04_09.05.03.007".
std::wstring TimeStamp(const wexal::platform::LocalTime& time);
// Inserts " <stamp>" before the extension.
std::wstring WithStamp(const std::wstring& path, const std::wstring& stamp, wchar_t separator);
// The path cut to the room of a log path.
std::wstring Bounded(std::wstring path);

}  // namespace tbd
