// Log storage port: the file and folder operations of the diagnostic log
// (folders and whether they can be trusted, listing with the times the
// archive is ordered by, moves that never replace, and the open log file).
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"

namespace wexal::platform {

// The open log file. Other processes may read it while it is open; while
// it is open no other logger sweeps it away (see LogStorage::InUse).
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
    // A symbolic link (Windows: any reparse point). The log never follows
    // one: it neither sweeps nor copies through it.
    bool isLink = false;
    // Larger means newer; only the order counts. It is the time a move into
    // the archive keeps: the creation time on Windows, the modification time
    // on Linux (where a copy cannot set a birth time).
    int64_t creationOrder = 0;
    LocalTime creationLocal;  // the creation time as local time
};

enum class FolderResult { Created, AlreadyExists, Failed };

// Whether the tool may keep its files in a folder: only in a real folder that
// no other user (root aside) owns or can change (Linux:
// platform/posix/folder_trust.h; Windows: a real folder, not a link).
enum class FolderTrust { Trusted, Missing, Link, NotAFolder, ForeignOwner, WritableByOthers };

enum class MoveResult { Moved, TargetExists, Failed };

enum class OpenMode {
    Truncate,   // empty the file, or create it
    Append,     // keep its contents, or create it
    CreateNew,  // create it; fails with OpenFailure::Exists when it is there
};

enum class OpenFailure { None, Exists, InUse, Failed };

class LogStorage {
public:
    virtual ~LogStorage() = default;
    // The character between folder and name on this platform.
    virtual wchar_t Separator() const = 0;
    // True for a path that does not depend on the current directory.
    virtual bool IsAbsolute(const std::wstring& path) const = 0;
    // True where the file system compares names without regard to case.
    virtual bool NamesIgnoreCase() const = 0;

    // Made for the owner and its group only.
    virtual FolderResult CreateFolder(const std::wstring& path) = 0;
    virtual FolderTrust CheckFolder(const std::wstring& path) = 0;
    // Succeeds only for an empty folder.
    virtual bool RemoveFolder(const std::wstring& path) = 0;
    // Entries of the folder whose name begins with namePrefix (every entry for
    // an empty prefix), compared the way the platform compares file names.
    virtual std::vector<LogFolderEntry> List(const std::wstring& folder, const std::wstring& namePrefix) = 0;
    // Moves a file (never a link) to a new name, keeping its times: a rename
    // where it can, else a copy with the times kept and the original
    // deleted. Never replaces the target.
    virtual MoveResult Move(const std::wstring& from, const std::wstring& to) = 0;
    // Deletes a file or a link itself, never what a link points to.
    virtual bool Delete(const std::wstring& path) = 0;
    // True for the open log file of a running logger (of this or another
    // process), which the sweep must leave alone. Where the system itself
    // refuses to move or delete an open log (Windows), always false.
    virtual bool InUse(const std::wstring& path) = 0;
    // Deletes each of the files that is not in use, in order (a platform
    // may share a long list among threads, each going through its part in
    // order), until *stop is set (when given): InUse and Delete for each,
    // unless the platform can tell at once which files are in use.
    virtual void DeleteUnused(const std::vector<std::wstring>& paths, const std::atomic<bool>* stop) {
        for (const std::wstring& path : paths) {
            if (stop && *stop) return;
            if (!InUse(path)) Delete(path);
        }
    }
    // Null when it cannot be opened, with the reason in *failure. Never opens
    // through a link, nor a file another running logger has open.
    virtual std::unique_ptr<LogFile> Open(const std::wstring& path, OpenMode mode, OpenFailure* failure) = 0;
};

}  // namespace wexal::platform
