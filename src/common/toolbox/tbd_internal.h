// The logger's steps shared between its source files.
#pragma once

#include <cstdint>
#include <string>

#include "common/toolbox/tbd_state.h"
#include "platform/notices.h"

// Log file lifecycle.
bool GetLogFolder(std::wstring* folder);
void OpenLogFile(const wchar_t* logFilePath, bool overwrite);
void CheckLogFile();
// Moves the log into the archive folder (under a distinct name when its own
// is taken there), or deletes it when no archive is kept. True when the file
// has left the log folder; a log that could not be moved stays where it is.
bool ArchiveLogFile(const std::wstring& logFilePath);
// Deletes the oldest files of the archive beyond ArchivedLogs.
void TrimArchive();
// Moves the earlier logs of the folder into the archive, deleting at once
// those the archive's limit would trim anyway, and trims the archive.
void SweepEarlierLogs(const std::wstring& folder);
std::wstring ArchiveFolderOf(const std::wstring& logFilePath);

// Settings.
void ReloadSettings();
void ApplyRegistryOverrides(const std::wstring& keyPath);
void PollAlterEvent();
void LogModuleVersion(const void* module);

// Tells the debugger channel why the logger works without part of itself (a
// refused folder, a taken event name): there is no file to say it in, and it
// is said even while OutputToDebug is off.
void ReportToDebugger(const std::wstring& text);

// Writes the notices the platform left (platform/notices.h) as error lines.
void WriteNotices();

// Writing: the one primitive for log file bytes, scrambling them when asked.
int WriteLogBytes(const void* bytes, uint32_t count, uint32_t* written);
// Converts to the ANSI code page and writes; nothing when the conversion fails.
void WriteLogText(const wchar_t* text, size_t length);
bool FormatTimestamp(wchar_t* psBuffer);
