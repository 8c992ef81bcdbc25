// The Linux implementations of the diagnostic log's ports.
#pragma once

#include "platform/log_ports.h"

namespace wexal::platform {

class PosixLogStorage : public LogStorage {
public:
    wchar_t Separator() const override;
    bool IsAbsolute(const std::wstring& path) const override;
    FolderResult CreateFolder(const std::wstring& path) override;
    bool RemoveFolder(const std::wstring& path) override;
    std::vector<LogFolderEntry> List(const std::wstring& folder, const std::wstring& namePrefix) override;
    bool Rename(const std::wstring& from, const std::wstring& to) override;
    bool Copy(const std::wstring& from, const std::wstring& to) override;
    bool Delete(const std::wstring& path) override;
    std::unique_ptr<LogFile> Open(const std::wstring& path, bool truncate) override;
};

// $WEXAL_COMMON_APPDATA (empty: none), else /var/log where writable; the
// user's folder is ${XDG_STATE_HOME:-~/.local/state}.
class PosixKnownFolders : public KnownFolders {
public:
    bool HasKnownFolders() override;
    bool CommonAppData(std::wstring* folder) override;
    bool UserAppData(std::wstring* folder) override;
};

// A POSIX named semaphore stands in for the named event.
class PosixNamedEvents : public NamedEvents {
public:
    std::unique_ptr<NamedEvent> Create(const std::wstring& name) override;
};

// The system log (syslog, at debug priority): journalctl -t wexal.
class PosixDebugChannel : public DebugChannel {
public:
    void Write(std::wstring_view line) override;
};

// The locale's encoding; '?' for a character it cannot hold.
class PosixCodePage : public CodePage {
public:
    long ToAnsi(const wchar_t* text, size_t length, char* out, size_t capacity) override;
    bool FromAnsi(const char* text, std::wstring* out) override;
};

// The executable's version is compiled in; shared objects carry none.
class PosixModules : public Modules {
public:
    bool ModulePath(const void* module, std::wstring* path) override;
    bool ReadFileVersion(const std::wstring& path, FileVersion* version) override;
    const void* Load(const std::wstring& name) override;
    void Unload(const void* module) override;
};

}  // namespace wexal::platform
