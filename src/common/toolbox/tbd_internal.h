// The logger's steps shared between its source files.
#pragma once

#include <cstdint>
#include <string>

#include "common/toolbox/tbd_state.h"

// Log file lifecycle.
bool GetLogFolder(std::wstring* folder);
void OpenLogFile(const wchar_t* logFilePath, bool overwrite);
void CheckLogFile();
// True when the file is safe to delete afterwards: copied into the archive,
// or no archive is kept at all.
bool ArchiveLogFile(const std::wstring& logFilePath);
void TrimArchive();

// Settings.
void ReloadSettings();
void ApplyRegistryOverrides(const std::wstring& keyPath);
void PollAlterEvent();
void LogModuleVersion(const void* module);

// Writing: the one primitive for log file bytes, scrambling them when asked.
int WriteLogBytes(const void* bytes, uint32_t count, uint32_t* written);
// Converts to the ANSI code page and writes; nothing when the conversion fails.
void WriteLogText(const wchar_t* text, size_t length);
bool FormatTimestamp(wchar_t* psBuffer);
