#include <windows.h>

#include "platform/log_ports.h"

namespace wexal::platform {
namespace {

class Win32LogFile : public LogFile {
public:
    explicit Win32LogFile(HANDLE file) : file_(file) {}
    ~Win32LogFile() override { CloseHandle(file_); }
    void SeekToEnd() override { SetFilePointer(file_, 0, nullptr, FILE_END); }
    bool Write(const void* bytes, uint32_t count, uint32_t* written) override {
        DWORD done = 0;
        const BOOL ok = WriteFile(file_, bytes, count, &done, nullptr);
        *written = done;
        return ok != FALSE;
    }
    int64_t Size() override {
        const DWORD size = GetFileSize(file_, nullptr);
        return size == INVALID_FILE_SIZE ? -1 : static_cast<int64_t>(size);
    }

private:
    HANDLE file_;
};

bool IsLinkAttribute(DWORD attributes) { return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0; }

// Another process has the file open for writing: a running logger's log.
bool OpenForWritingElsewhere(const std::wstring& path) {
    HANDLE probe = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                               FILE_ATTRIBUTE_NORMAL, nullptr);
    if (probe != INVALID_HANDLE_VALUE) {
        CloseHandle(probe);
        return false;
    }
    return GetLastError() == ERROR_SHARING_VIOLATION;
}

// A copy to another volume: the creation time goes with it, as a rename
// would keep it, so the archive's trim still sees the log's own age.
MoveResult CopyKeepingTimes(const std::wstring& from, const std::wstring& to) {
    if (!CopyFileW(from.c_str(), to.c_str(), TRUE)) {
        const DWORD error = GetLastError();
        return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS ? MoveResult::TargetExists
                                                                            : MoveResult::Failed;
    }
    bool timesKept = false;
    HANDLE source = CreateFileW(from.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    HANDLE target = CreateFileW(to.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    FILETIME created{};
    FILETIME accessed{};
    FILETIME written{};
    if (source != INVALID_HANDLE_VALUE && target != INVALID_HANDLE_VALUE &&
        GetFileTime(source, &created, &accessed, &written)) {
        timesKept = SetFileTime(target, &created, &accessed, &written) != FALSE;
    }
    if (source != INVALID_HANDLE_VALUE) CloseHandle(source);
    if (target != INVALID_HANDLE_VALUE) CloseHandle(target);
    if (!timesKept || !DeleteFileW(from.c_str())) {
        // The original stays where it was: better than two copies or none.
        DeleteFileW(to.c_str());
        return MoveResult::Failed;
    }
    return MoveResult::Moved;
}

}  // namespace

// Windows keeps no folders open: its folder check looks for links only.
struct SystemLogStorage::HeldFolders {};

SystemLogStorage::SystemLogStorage() = default;
SystemLogStorage::~SystemLogStorage() = default;

wchar_t SystemLogStorage::Separator() const { return L'\\'; }

bool SystemLogStorage::IsAbsolute(const std::wstring& path) const { return path.find(L":\\") != std::wstring::npos; }

bool SystemLogStorage::NamesIgnoreCase() const { return true; }

FolderResult SystemLogStorage::CreateFolder(const std::wstring& path) {
    if (CreateDirectoryW(path.c_str(), nullptr)) return FolderResult::Created;
    return GetLastError() == ERROR_ALREADY_EXISTS ? FolderResult::AlreadyExists : FolderResult::Failed;
}

FolderTrust SystemLogStorage::CheckFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) return FolderTrust::Missing;
    if (IsLinkAttribute(attributes)) return FolderTrust::Link;
    if ((attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return FolderTrust::NotAFolder;
    return FolderTrust::Trusted;
}

bool SystemLogStorage::RemoveFolder(const std::wstring& path) { return RemoveDirectoryW(path.c_str()) != FALSE; }

std::vector<LogFolderEntry> SystemLogStorage::List(const std::wstring& folder, const std::wstring& namePrefix) {
    std::vector<LogFolderEntry> entries;
    std::wstring pattern = folder;
    if (!pattern.empty() && pattern.back() != L'\\') pattern.push_back(L'\\');
    pattern += namePrefix + L"*";
    WIN32_FIND_DATAW found{};
    HANDLE search = FindFirstFileW(pattern.c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return entries;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        LogFolderEntry entry;
        entry.name = name;
        entry.isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        entry.isLink = IsLinkAttribute(found.dwFileAttributes);
        entry.creationOrder = (static_cast<int64_t>(found.ftCreationTime.dwHighDateTime) << 32) |
                              found.ftCreationTime.dwLowDateTime;
        SYSTEMTIME utc{};
        SYSTEMTIME local{};
        if (FileTimeToSystemTime(&found.ftCreationTime, &utc) &&
            SystemTimeToTzSpecificLocalTime(nullptr, &utc, &local)) {
            entry.creationLocal = LocalTime{local.wYear,   local.wMonth,  local.wDay,         local.wHour,
                                            local.wMinute, local.wSecond, local.wMilliseconds};
        }
        entries.push_back(entry);
    } while (FindNextFileW(search, &found));
    FindClose(search);
    return entries;
}

MoveResult SystemLogStorage::Move(const std::wstring& from, const std::wstring& to) {
    const DWORD attributes = GetFileAttributesW(from.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || IsLinkAttribute(attributes) ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        return MoveResult::Failed;
    }
    // Without MOVEFILE_REPLACE_EXISTING an existing target is never replaced;
    // a file another logger has open cannot be moved (it is not shared for
    // deletion).
    if (MoveFileW(from.c_str(), to.c_str())) return MoveResult::Moved;
    const DWORD error = GetLastError();
    if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return MoveResult::TargetExists;
    if (error == ERROR_NOT_SAME_DEVICE) return CopyKeepingTimes(from, to);
    return MoveResult::Failed;
}

bool SystemLogStorage::Delete(const std::wstring& path) { return DeleteFileW(path.c_str()) != FALSE; }

// A running logger's file is not shared for deletion: moving or deleting it fails by itself.
bool SystemLogStorage::InUse(const std::wstring&) { return false; }

std::unique_ptr<LogFile> SystemLogStorage::Open(const std::wstring& path, OpenMode mode, OpenFailure* failure) {
    *failure = OpenFailure::None;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && IsLinkAttribute(attributes)) {
        *failure = OpenFailure::Failed;
        return nullptr;
    }
    // The log is shared for writing (other tools append to it), so the
    // sharing rules alone would let a second run truncate a running one's log.
    if (mode != OpenMode::CreateNew && OpenForWritingElsewhere(path)) {
        *failure = OpenFailure::InUse;
        return nullptr;
    }
    const DWORD disposition =
        mode == OpenMode::Truncate ? CREATE_ALWAYS : mode == OpenMode::Append ? OPEN_ALWAYS : CREATE_NEW;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, disposition,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        *failure = error == ERROR_FILE_EXISTS ? OpenFailure::Exists
                   : error == ERROR_SHARING_VIOLATION ? OpenFailure::InUse
                                                      : OpenFailure::Failed;
        return nullptr;
    }
    return std::make_unique<Win32LogFile>(file);
}

}  // namespace wexal::platform
