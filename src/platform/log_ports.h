// The real ports of the diagnostic log on this platform, made in one call.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/code_page.h"
#include "platform/debug_channel.h"
#include "platform/known_folders.h"
#include "platform/log_storage.h"
#include "platform/module_version.h"
#include "platform/named_event.h"

namespace wexal::platform {

struct LogPorts {
    std::unique_ptr<LogStorage> storage;
    std::unique_ptr<KnownFolders> folders;
    std::unique_ptr<NamedEvents> events;
    std::unique_ptr<DebugChannel> debug;
    std::unique_ptr<CodePage> codePage;
    std::unique_ptr<Modules> modules;
};

// The operating system's log ports: one declaration, with the implementation
// chosen per target (src/platform/posix/ or win32/).

// Linux: no link is ever followed, a folder is trusted only when no other
// user owns or can write it, and the open log file carries an exclusive
// flock. Windows: a path is absolute when it names a drive and its root (it
// contains ":\"); names compare without regard to case; the open log file
// cannot be moved or deleted by others (sharing rules).
class SystemLogStorage : public LogStorage {
public:
    SystemLogStorage();
    ~SystemLogStorage() override;
    wchar_t Separator() const override;
    bool IsAbsolute(const std::wstring& path) const override;
    bool NamesIgnoreCase() const override;
    FolderResult CreateFolder(const std::wstring& path) override;
    FolderTrust CheckFolder(const std::wstring& path) override;
    bool RemoveFolder(const std::wstring& path) override;
    std::vector<LogFolderEntry> List(const std::wstring& folder, const std::wstring& namePrefix) override;
    MoveResult Move(const std::wstring& from, const std::wstring& to) override;
    bool Delete(const std::wstring& path) override;
    bool InUse(const std::wstring& path) override;
#ifndef _WIN32
    void DeleteUnused(const std::vector<std::wstring>& paths, const std::atomic<bool>* stop) override;
#endif
    std::unique_ptr<LogFile> Open(const std::wstring& path, OpenMode mode, OpenFailure* failure) override;

private:
    // Linux: the folders found trusted, held open for every later step in them.
    struct HeldFolders;
    std::unique_ptr<HeldFolders> held_;
};

// Windows: SHGetFolderPathW on Windows XP and later. Linux:
// $WEXAL_COMMON_APPDATA (empty: none), else /var/log where writable; the
// user's folder is ${XDG_STATE_HOME:-~/.local/state}, made owner-only (0700)
// when it is missing.
class SystemKnownFolders : public KnownFolders {
public:
    bool HasKnownFolders() override;
    bool CommonAppData(std::wstring* folder) override;
    bool UserAppData(std::wstring* folder) override;
};

// Windows: auto-reset named events. Linux: a POSIX named semaphore, made
// only where the name is free (O_EXCL), owner-only.
class SystemNamedEvents : public NamedEvents {
public:
    std::unique_ptr<NamedEvent> Create(const std::wstring& name, EventFailure* failure) override;
};

// Windows: OutputDebugStringW. Linux: the system log (syslog, at debug
// priority): journalctl -t wexal.
class SystemDebugChannel : public DebugChannel {
public:
    void Write(std::wstring_view line) override;
};

// Windows: CP_ACP through WideCharToMultiByte / MultiByteToWideChar. Linux:
// the locale's encoding; '?' for a character it cannot hold.
class SystemCodePage : public CodePage {
public:
    long ToAnsi(const wchar_t* text, size_t length, char* out, size_t capacity) override;
    bool FromAnsi(const char* text, std::wstring* out) override;
    bool KeepsAscii() const override { return true; }
};

// Windows: GetModuleFileNameW, the version resource, LoadLibraryW. Linux: the
// executable's version is compiled in; shared objects carry none.
class SystemModules : public Modules {
public:
    bool ModulePath(const void* module, std::wstring* path) override;
    bool ReadFileVersion(const std::wstring& path, FileVersion* version) override;
    const void* Load(const std::wstring& name) override;
    void Unload(const void* module) override;
};

inline LogPorts CreateLogPorts() {
    LogPorts ports;
    ports.storage = std::make_unique<SystemLogStorage>();
    ports.folders = std::make_unique<SystemKnownFolders>();
    ports.events = std::make_unique<SystemNamedEvents>();
    ports.debug = std::make_unique<SystemDebugChannel>();
    ports.codePage = std::make_unique<SystemCodePage>();
    ports.modules = std::make_unique<SystemModules>();
    return ports;
}

}  // namespace wexal::platform
