// Log storage port: the file and folder operations of the diagnostic log
// (folders, listing with creation times, renames that never replace, copies
// that do, and the open log file itself).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace wexal::platform {

// The open log file. Other processes may read and write it while it is open.
class LogFile {
public:
    virtual ~LogFile() = default;
    // Moves the write position to the current end of the file.
    virtual void SeekToEnd() = 0;
    // Writes the bytes at the write position; false on any error.
    virtual bool Write(const void* bytes, uint32_t count, uint32_t* written) = 0;
    // Current size in bytes; negative when it cannot be read.
    virtual int64_t Size() = 0;
};

struct LogFolderEntry {
    std::wstring name;       // the entry's own name, without its folder
    bool isFolder = false;
    int64_t creationOrder = 0;  // larger means created later; only the order counts
    LocalTime creationLocal;    // the creation time as local time
};

enum class FolderResult { Created, AlreadyExists, Failed };

class LogStorage {
public:
    virtual ~LogStorage() = default;
    // The character between folder and name on this platform.
    virtual wchar_t Separator() const = 0;
    // True for a path that does not depend on the current directory.
    virtual bool IsAbsolute(const std::wstring& path) const = 0;

    virtual FolderResult CreateFolder(const std::wstring& path) = 0;
    // Succeeds only for an empty folder.
    virtual bool RemoveFolder(const std::wstring& path) = 0;
    // Entries of the folder whose name begins with namePrefix (every entry for
    // an empty prefix), compared the way the platform compares file names.
    virtual std::vector<LogFolderEntry> List(const std::wstring& folder, const std::wstring& namePrefix) = 0;
    // Fails when the target already exists.
    virtual bool Rename(const std::wstring& from, const std::wstring& to) = 0;
    // Replaces a target of that name.
    virtual bool Copy(const std::wstring& from, const std::wstring& to) = 0;
    virtual bool Delete(const std::wstring& path) = 0;
    // truncate: empty the file (or create it); otherwise keep its contents
    // (or create it). Null when it cannot be opened.
    virtual std::unique_ptr<LogFile> Open(const std::wstring& path, bool truncate) = 0;
};

}  // namespace wexal::platform
