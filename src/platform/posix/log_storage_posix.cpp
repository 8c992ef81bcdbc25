// The log's files and folders on Linux. Renames never replace a file, as the
// log's sweep expects of them; creation times come from statx, falling back
// to the modification time where the file system keeps no birth time.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>

#include "platform/log_ports.h"
#include "platform/posix/posix_text.h"

namespace wexal::platform {
namespace {

bool WriteAll(int fd, const char* bytes, size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(fd, bytes, count);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes += n;
        count -= static_cast<size_t>(n);
    }
    return true;
}

class PosixLogFile : public LogFile {
public:
    explicit PosixLogFile(int fd) : fd_(fd), size_(EndOffset()) {}
    ~PosixLogFile() override { ::close(fd_); }
    // Opened for appending: every write lands at the end, also when another
    // process has written meanwhile.
    void SeekToEnd() override {}
    bool Write(const void* bytes, uint32_t count, uint32_t* written) override {
        const bool ok = WriteAll(fd_, static_cast<const char*>(bytes), count);
        *written = ok ? count : 0;
        // The log's own writes are the only ones that grow it, so the size is
        // counted here instead of asked of the kernel before every line; a
        // failed write may have stored part of the bytes, so then it is asked.
        size_ = ok && size_ >= 0 ? size_ + count : EndOffset();
        return ok;
    }
    int64_t Size() override { return size_; }

private:
    int64_t EndOffset() const { return static_cast<int64_t>(::lseek(fd_, 0, SEEK_END)); }

    int fd_;
    int64_t size_;
};

bool CreationTime(const std::string& path, timespec* created, bool* isFolder) {
    struct statx info {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME | STATX_TYPE, &info) != 0) {
        return false;
    }
    const statx_timestamp& stamp = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    created->tv_sec = stamp.tv_sec;
    created->tv_nsec = stamp.tv_nsec;
    *isFolder = S_ISDIR(info.stx_mode);
    return true;
}

}  // namespace

wchar_t SystemLogStorage::Separator() const { return L'/'; }

bool SystemLogStorage::IsAbsolute(const std::wstring& path) const { return !path.empty() && path[0] == L'/'; }

FolderResult SystemLogStorage::CreateFolder(const std::wstring& path) {
    if (::mkdir(ToNativePath(path).c_str(), 0755) == 0) return FolderResult::Created;
    return errno == EEXIST ? FolderResult::AlreadyExists : FolderResult::Failed;
}

bool SystemLogStorage::RemoveFolder(const std::wstring& path) { return ::rmdir(ToNativePath(path).c_str()) == 0; }

std::vector<LogFolderEntry> SystemLogStorage::List(const std::wstring& folder, const std::wstring& namePrefix) {
    std::vector<LogFolderEntry> entries;
    const std::string native = folder.empty() ? std::string(".") : ToNativePath(folder);
    DIR* directory = ::opendir(native.c_str());
    if (directory == nullptr) return entries;
    while (dirent* item = ::readdir(directory)) {
        const std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        LogFolderEntry entry;
        entry.name = FromNativeBytes(name);
        if (entry.name.compare(0, namePrefix.size(), namePrefix) != 0) continue;
        timespec created{};
        if (!CreationTime(native + "/" + name, &created, &entry.isFolder)) continue;
        entry.creationOrder = static_cast<int64_t>(created.tv_sec) * 1000000000LL + created.tv_nsec;
        tm local{};
        const time_t seconds = created.tv_sec;
        if (::localtime_r(&seconds, &local) != nullptr) {
            entry.creationLocal = LocalTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,   local.tm_hour,
                                            local.tm_min,         local.tm_sec,     static_cast<int>(created.tv_nsec / 1000000)};
        }
        entries.push_back(entry);
    }
    ::closedir(directory);
    return entries;
}

bool SystemLogStorage::Rename(const std::wstring& from, const std::wstring& to) {
    const std::string source = ToNativePath(from);
    const std::string target = ToNativePath(to);
    if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // File systems without RENAME_NOREPLACE: a hard link fails just as well on an existing target.
    if (::link(source.c_str(), target.c_str()) != 0) return false;
    ::unlink(source.c_str());
    return true;
}

bool SystemLogStorage::Copy(const std::wstring& from, const std::wstring& to) {
    const int in = ::open(ToNativePath(from).c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    const int out = ::open(ToNativePath(to).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (out < 0) {
        ::close(in);
        return false;
    }
    bool ok = true;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(in, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        if (!WriteAll(out, buffer, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    ::close(in);
    // A full disk can show only at close.
    if (::close(out) != 0) ok = false;
    return ok;
}

bool SystemLogStorage::Delete(const std::wstring& path) { return ::unlink(ToNativePath(path).c_str()) == 0; }

std::unique_ptr<LogFile> SystemLogStorage::Open(const std::wstring& path, bool truncate) {
    const int flags = O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (truncate ? O_TRUNC : 0);
    const int fd = ::open(ToNativePath(path).c_str(), flags, 0644);
    if (fd < 0) return nullptr;
    return std::make_unique<PosixLogFile>(fd);
}

}  // namespace wexal::platform
