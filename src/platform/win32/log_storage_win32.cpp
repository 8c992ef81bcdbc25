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

}  // namespace

wchar_t SystemLogStorage::Separator() const { return L'\\'; }

bool SystemLogStorage::IsAbsolute(const std::wstring& path) const { return path.find(L":\\") != std::wstring::npos; }

FolderResult SystemLogStorage::CreateFolder(const std::wstring& path) {
    if (CreateDirectoryW(path.c_str(), nullptr)) return FolderResult::Created;
    return GetLastError() == ERROR_ALREADY_EXISTS ? FolderResult::AlreadyExists : FolderResult::Failed;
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

bool SystemLogStorage::Rename(const std::wstring& from, const std::wstring& to) {
    return MoveFileW(from.c_str(), to.c_str()) != FALSE;
}

bool SystemLogStorage::Copy(const std::wstring& from, const std::wstring& to) {
    return CopyFileW(from.c_str(), to.c_str(), FALSE) != FALSE;
}

bool SystemLogStorage::Delete(const std::wstring& path) { return DeleteFileW(path.c_str()) != FALSE; }

std::unique_ptr<LogFile> SystemLogStorage::Open(const std::wstring& path, bool truncate) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              truncate ? CREATE_ALWAYS : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32LogFile>(file);
}

}  // namespace wexal::platform
