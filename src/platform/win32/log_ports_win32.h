// The Windows implementations of the diagnostic log's ports: the Win32 calls
// the log has always used.
#pragma once

#include "platform/log_ports.h"

namespace wexal::platform {

class Win32LogStorage : public LogStorage {
public:
    wchar_t Separator() const override;
    // A path that names a drive and its root (it contains ":\").
    bool IsAbsolute(const std::wstring& path) const override;
    FolderResult CreateFolder(const std::wstring& path) override;
    bool RemoveFolder(const std::wstring& path) override;
    std::vector<LogFolderEntry> List(const std::wstring& folder, const std::wstring& namePrefix) override;
    bool Rename(const std::wstring& from, const std::wstring& to) override;
    bool Copy(const std::wstring& from, const std::wstring& to) override;
    bool Delete(const std::wstring& path) override;
    std::unique_ptr<LogFile> Open(const std::wstring& path, bool truncate) override;
};

// SHGetFolderPathW on Windows XP and later.
class Win32KnownFolders : public KnownFolders {
public:
    bool HasKnownFolders() override;
    bool CommonAppData(std::wstring* folder) override;
    bool UserAppData(std::wstring* folder) override;
};

// Auto-reset named events.
class Win32NamedEvents : public NamedEvents {
public:
    std::unique_ptr<NamedEvent> Create(const std::wstring& name) override;
};

// OutputDebugStringW.
class Win32DebugChannel : public DebugChannel {
public:
    void Write(std::wstring_view line) override;
};

// CP_ACP through WideCharToMultiByte / MultiByteToWideChar.
class Win32CodePage : public CodePage {
public:
    long ToAnsi(const wchar_t* text, size_t length, char* out, size_t capacity) override;
    bool FromAnsi(const char* text, std::wstring* out) override;
};

// GetModuleFileNameW, the version resource, LoadLibraryW.
class Win32Modules : public Modules {
public:
    bool ModulePath(const void* module, std::wstring* path) override;
    bool ReadFileVersion(const std::wstring& path, FileVersion* version) override;
    const void* Load(const std::wstring& name) override;
    void Unload(const void* module) override;
};

}  // namespace wexal::platform
