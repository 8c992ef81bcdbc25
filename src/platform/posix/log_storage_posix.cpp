// The log's files and folders on Linux.
//
// Nothing is done through a symbolic link: files are opened with O_NOFOLLOW,
// moves and deletions act on a name itself, and a folder is trusted only
// when it is a real folder that no other user (root aside) owns or can
// write. A folder found trusted is held open, and every later step in it
// goes through that descriptor (openat, renameat2, unlinkat): swapping the
// folder or one above it for a link afterwards cannot redirect the log. A
// running logger holds an exclusive flock on its open log file; the sweep
// of another run sees that lock and leaves the file alone.
#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <tuple>
#include <unordered_map>

#include "platform/calendar_fields.h"
#include "platform/log_ports.h"
#include "platform/posix/descriptor_write.h"
#include "platform/posix/folder_trust.h"
#include "platform/posix/posix_text.h"

namespace wexal::platform {
namespace {

constexpr mode_t kFileMode = 0640;
constexpr mode_t kFolderMode = 0750;
// A folder listing more names than this is about to be swept: the lock list
// its deletions need is read meanwhile.
constexpr size_t kLocksReadAheadFrom = 64;

class PosixLogFile : public LogFile {
public:
    // `size` is the file's length at open (the end every write appends at).
    PosixLogFile(int fd, int64_t size) : fd_(fd), size_(size) {}
    // Closing the file also releases its lock.
    ~PosixLogFile() override { ::close(fd_); }
    // Opened for appending: every write lands at the end, also when another
    // process has written meanwhile.
    void SeekToEnd() override {}
    bool Write(const void* bytes, uint32_t count, uint32_t* written) override {
        const bool ok = WriteAllBytes(fd_, bytes, count);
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

// An open folder, shared by the steps that use it while the table may
// replace it.
struct FolderHandle {
    explicit FolderHandle(int descriptor) : fd(descriptor) {}
    ~FolderHandle() { ::close(fd); }
    FolderHandle(const FolderHandle&) = delete;
    FolderHandle& operator=(const FolderHandle&) = delete;
    const int fd;
};

// A name in a folder: relative to the held folder when there is one, else
// the whole path (relative to the current directory). The name is the tail
// of a native path that the step's caller holds.
struct Place {
    std::shared_ptr<FolderHandle> folder;
    const char* name = "";
    int at() const { return folder ? folder->fd : AT_FDCWD; }
    const char* c_str() const { return name; }
};

// Another open of the file holds a flock on it (flock locks belong to one
// open, so this process's own log counts as well).
// False when the file cannot be looked at (errno tells why).
bool LockedByAnotherOpen(const Place& file, bool* locked) {
    *locked = false;
    const int fd = ::openat(file.at(), file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return false;
    *locked = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return true;
}

// Which file a name stood for when it was listed: device and inode.
using FileIdentity = std::tuple<unsigned, unsigned, unsigned long long>;

// The files an open holds an exclusive flock on, as the kernel lists them
// in /proc/locks: one read for a whole list of deletions, instead of an
// open, a lock test and a close per file. (A lock of a process in another
// PID namespace is not listed there; the log's runs share one system.)
class ExclusivelyLocked {
public:
    // Empty when the list cannot be read.
    static std::optional<ExclusivelyLocked> Read() {
        FILE* list = std::fopen("/proc/locks", "re");
        if (list == nullptr) return std::nullopt;
        ExclusivelyLocked locked;
        char line[256];
        while (std::fgets(line, sizeof line, list)) {
            char type[16], mode[16], access[16];
            unsigned major = 0, minor = 0;
            unsigned long long inode = 0;
            long pid = 0;
            // "1: FLOCK  ADVISORY  WRITE 1234 fe:00:10952972 0 EOF"; a waiter's line has "->" and is skipped.
            if (std::sscanf(line, "%*d: %15s %15s %15s %ld %x:%x:%llu", type, mode, access, &pid, &major, &minor,
                            &inode) != 7) {
                continue;
            }
            if (std::strcmp(type, "FLOCK") == 0 && std::strcmp(access, "WRITE") == 0) {
                locked.files_.insert({major, minor, inode});
            }
        }
        std::fclose(list);
        return locked;
    }
    // As LockedByAnotherOpen. With no lock listed at all the file is not
    // even looked at, nor when the listing of its folder told which file it is.
    bool Holds(const Place& file, const FileIdentity* listed, bool* locked) const {
        *locked = false;
        if (files_.empty()) return true;
        if (listed) {
            *locked = files_.count(*listed) != 0;
            return true;
        }
        struct stat info {};
        if (::fstatat(file.at(), file.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) return false;
        *locked = files_.count({major(info.st_dev), minor(info.st_dev), static_cast<unsigned long long>(info.st_ino)}) != 0;
        return true;
    }

private:
    std::set<FileIdentity> files_;
};

LocalTime ToLocal(const statx_timestamp& stamp) {
    tm local{};
    const time_t seconds = static_cast<time_t>(stamp.tv_sec);
    if (::localtime_r(&seconds, &local) == nullptr) return LocalTime{};
    LocalTime time = LocalTimeFromTm(local);
    time.millisecond = static_cast<int>(stamp.tv_nsec / 1000000);
    return time;
}

// Fills the entry from the file itself (not what a link points to), all
// but its local creation time, which it leaves in `created`: that conversion
// takes the C library's time zone lock, which the threads describing one
// folder would queue on. The name is looked up in the open folder: a sweep
// may look at thousands of earlier logs, and a whole path would be walked
// again for each.
bool Describe(int folder, const std::string& name, LogFolderEntry* entry, FileIdentity* identity,
              statx_timestamp* created) {
    struct statx info {};
    if (::statx(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME | STATX_TYPE | STATX_INO, &info) !=
        0) {
        return false;
    }
    *identity = {info.stx_dev_major, info.stx_dev_minor, static_cast<unsigned long long>(info.stx_ino)};
    entry->isFolder = S_ISDIR(info.stx_mode);
    entry->isLink = S_ISLNK(info.stx_mode);
    // A move keeps the modification time, and a copy can set it again; the
    // birth time survives only a rename.
    entry->creationOrder = static_cast<int64_t>(info.stx_mtime.tv_sec) * 1000000000LL + info.stx_mtime.tv_nsec;
    *created = (info.stx_mask & STATX_BTIME) ? info.stx_btime : info.stx_mtime;
    return true;
}

// Describes every entry; a folder of thousands of earlier logs is looked
// at by a few threads at once, since the start of the run waits for it.
// Non-zero for each entry described. Plain bytes rather than a vector<bool>,
// whose packed words the slices would share.
std::vector<char> DescribeAll(int folder, const std::vector<std::string>& names, std::vector<LogFolderEntry>* entries,
                              std::vector<FileIdentity>* identities) {
    std::vector<char> ok(names.size(), 0);
    if (names.empty()) return ok;
    constexpr size_t kPerThread = 1024;
    constexpr size_t kMaxThreads = 4;
    const size_t threads = std::min(kMaxThreads, (names.size() + kPerThread - 1) / kPerThread);
    std::vector<statx_timestamp> created(names.size());
    // Each slice writes only its own elements.
    auto describeSlice = [&](size_t slice, size_t count) {
        for (size_t i = slice; i < names.size(); i += count) {
            ok[i] = Describe(folder, names[i], &(*entries)[i], &(*identities)[i], &created[i]);
        }
    };
    std::vector<std::thread> helpers;
    for (size_t slice = 1; slice < threads; ++slice) {
        try {
            helpers.emplace_back(describeSlice, slice, threads);
        } catch (...) {
            break;
        }
    }
    // This thread takes the first slice and any slice no helper could take.
    for (size_t slice = helpers.size() + 1; slice < threads; ++slice) describeSlice(slice, threads);
    describeSlice(0, threads);
    for (auto& helper : helpers) helper.join();
    for (size_t i = 0; i < names.size(); ++i) {
        if (ok[i] != 0) (*entries)[i].creationLocal = ToLocal(created[i]);
    }
    return ok;
}

// Copies a regular file to a new name with its access and modification
// times, then removes the original; the target is never replaced.
MoveResult CopyKeepingTimes(const Place& from, const Place& to) {
    const int in = ::openat(from.at(), from.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (in < 0) return MoveResult::Failed;
    struct stat info {};
    if (::fstat(in, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(in);
        return MoveResult::Failed;
    }
    const int out = ::openat(to.at(), to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kFileMode);
    if (out < 0) {
        const bool exists = errno == EEXIST;
        ::close(in);
        return exists ? MoveResult::TargetExists : MoveResult::Failed;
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
        if (!WriteAllBytes(out, buffer, static_cast<size_t>(n))) {
            ok = false;
            break;
        }
    }
    const timespec times[2] = {info.st_atim, info.st_mtim};
    if (ok && ::futimens(out, times) != 0) ok = false;
    ::close(in);
    // A full disk can show only at close.
    if (::close(out) != 0) ok = false;
    if (!ok) {
        ::unlinkat(to.at(), to.c_str(), 0);
        return MoveResult::Failed;
    }
    ::unlinkat(from.at(), from.c_str(), 0);
    return MoveResult::Moved;
}

// Others' write would let them plant links or remove logs (the one folder
// rule, platform/posix/folder_trust.h).
FolderTrust TrustOf(const struct stat& info) { return JudgeFolder(info); }

}  // namespace

// The folders found trusted, held open by their path.
struct SystemLogStorage::HeldFolders {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<FolderHandle>, std::less<>> byPath;
    // The files the last listings of their folders found, by native path,
    // with the number of the listing.
    std::unordered_map<std::string, std::pair<FileIdentity, uint64_t>> listed;
    uint64_t listings = 0;
    // The kernel's lock list, read while a large folder is still being
    // described, and the listing whose names were all known before the read.
    struct LocksAhead {
        std::shared_future<std::optional<ExclusivelyLocked>> list;
        uint64_t afterListing = 0;
    };
    std::optional<LocksAhead> locksAhead;

    // The place stays valid while `native` does.
    Place Resolve(const std::string& native) {
        const size_t slash = native.rfind('/');
        if (slash != std::string::npos && slash + 1 < native.size()) {
            std::lock_guard<std::mutex> lock(mutex);
            auto found = byPath.find(std::string_view(native).substr(0, slash == 0 ? 1 : slash));
            if (found != byPath.end()) return Place{found->second, native.c_str() + slash + 1};
        }
        return Place{nullptr, native.c_str()};
    }
    // Runs the step (true when it succeeded) in the path's held folder. The
    // folder is not looked at before every step: only when a step fails
    // there for a missing name is it asked whether it was removed since; then
    // it is let go (its path may name a new folder, checked again before it
    // is held) and the step runs once more on the whole path.
    template <class Step>
    bool Through(const std::wstring& path, const Step& step) {
        return Through(ToNativePath(path), step);
    }
    template <class Step>
    bool Through(const std::string& native, const Step& step) {
        const Place place = Resolve(native);
        if (step(place)) return true;
        if (errno != ENOENT || !place.folder) return false;
        struct stat info {};
        if (::fstat(place.folder->fd, &info) != 0 || info.st_nlink > 0) {
            errno = ENOENT;
            return false;
        }
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto held = byPath.begin(); held != byPath.end();) {
                held = held->second == place.folder ? byPath.erase(held) : std::next(held);
            }
        }
        errno = ENOENT;
        return step(Place{nullptr, native.c_str()});
    }
    // The identity a listing found for the file at each path, with the
    // listing's number, taken: it serves one deletion; null when no listing
    // told. Under one lock for the whole batch: the lookups then wait for
    // memory side by side rather than one after another.
    void TakeListed(const std::vector<std::string>& natives,
                    std::vector<std::optional<std::pair<FileIdentity, uint64_t>>>* identities) {
        identities->assign(natives.size(), std::nullopt);
        std::lock_guard<std::mutex> lock(mutex);
        for (size_t i = 0; i < natives.size(); ++i) {
            auto found = listed.find(natives[i]);
            if (found == listed.end()) continue;
            (*identities)[i] = found->second;
            listed.erase(found);
        }
    }
    uint64_t StartListing() {
        std::lock_guard<std::mutex> lock(mutex);
        return ++listings;
    }
    // The described files of one listing, their names under the folder's
    // path (which ends in a separator).
    void Remember(const std::string& prefix, const std::vector<std::string>& names, const std::vector<char>& described,
                  const std::vector<FileIdentity>& identities, uint64_t listing) {
        std::lock_guard<std::mutex> lock(mutex);
        listed.reserve(listed.size() + names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            if (described[i] == 0) continue;
            std::string path;
            path.reserve(prefix.size() + names[i].size());
            path.append(prefix).append(names[i]);
            listed[std::move(path)] = {identities[i], listing};
        }
    }
    // Reading the lock list waits for the kernel (an RCU grace period, tens
    // of milliseconds on a busy machine) while costing almost nothing: a
    // listing of many files starts it at once, and the deletions that
    // follow find it read.
    void ReadLocksAhead(uint64_t listing) {
        std::lock_guard<std::mutex> lock(mutex);
        if (locksAhead) return;
        try {
            locksAhead = LocksAhead{std::async(std::launch::async, [] { return ExclusivelyLocked::Read(); }).share(),
                                    listing};
        } catch (...) {
            // No thread to spare: the deletions read the list themselves.
        }
    }
    std::optional<LocksAhead> TakeLocksAhead() {
        std::lock_guard<std::mutex> lock(mutex);
        std::optional<LocksAhead> taken = std::move(locksAhead);
        locksAhead.reset();
        return taken;
    }
    bool Holds(const std::wstring& path) {
        std::lock_guard<std::mutex> lock(mutex);
        return byPath.count(ToNativePath(path)) != 0;
    }
    void Hold(const std::wstring& path, std::shared_ptr<FolderHandle> folder) {
        std::lock_guard<std::mutex> lock(mutex);
        if (folder) {
            byPath[ToNativePath(path)] = std::move(folder);
        } else {
            byPath.erase(ToNativePath(path));
        }
    }
};

SystemLogStorage::SystemLogStorage() : held_(std::make_unique<HeldFolders>()) {}
SystemLogStorage::~SystemLogStorage() = default;

wchar_t SystemLogStorage::Separator() const { return L'/'; }

bool SystemLogStorage::IsAbsolute(const std::wstring& path) const { return !path.empty() && path[0] == L'/'; }

bool SystemLogStorage::NamesIgnoreCase() const { return false; }

FolderResult SystemLogStorage::CreateFolder(const std::wstring& path) {
    bool created = false;
    bool inHeldFolder = false;
    const bool made = held_->Through(path, [&](const Place& place) {
        created = ::mkdirat(place.at(), place.c_str(), kFolderMode) == 0;
        inHeldFolder = place.folder != nullptr;
        return created || errno == EEXIST;
    });
    if (!made) return FolderResult::Failed;
    // A folder made inside a held one is held too, once it passes the check;
    // one that is held already stays as it was checked.
    if (inHeldFolder && (created || !held_->Holds(path))) CheckFolder(path);
    return created ? FolderResult::Created : FolderResult::AlreadyExists;
}

FolderTrust SystemLogStorage::CheckFolder(const std::wstring& path) {
    held_->Hold(path, nullptr);
    int fd = -1;
    FolderTrust refused = FolderTrust::Missing;
    held_->Through(path, [&](const Place& place) {
        fd = ::openat(place.at(), place.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd >= 0) return true;
        struct stat info {};
        if (::fstatat(place.at(), place.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            refused = FolderTrust::Missing;
            return false;
        }
        const FolderTrust trust = TrustOf(info);
        refused = trust == FolderTrust::Trusted ? FolderTrust::NotAFolder : trust;
        return true;
    });
    if (fd < 0) return refused;
    auto folder = std::make_shared<FolderHandle>(fd);
    // The open folder itself is checked, not its name: what is held is
    // exactly what passed.
    struct stat info {};
    if (::fstat(fd, &info) != 0) return FolderTrust::Missing;
    const FolderTrust trust = TrustOf(info);
    if (trust == FolderTrust::Trusted) held_->Hold(path, std::move(folder));
    return trust;
}

bool SystemLogStorage::RemoveFolder(const std::wstring& path) {
    const bool removed = held_->Through(
        path, [](const Place& place) { return ::unlinkat(place.at(), place.c_str(), AT_REMOVEDIR) == 0; });
    if (removed) held_->Hold(path, nullptr);
    return removed;
}

std::vector<LogFolderEntry> SystemLogStorage::List(const std::wstring& folder, const std::wstring& namePrefix) {
    // The folder's own entry in its parent: a held folder is listed through its descriptor.
    int fd = -1;
    held_->Through(folder.empty() ? std::wstring(L".") : folder + L"/.", [&fd](const Place& place) {
        fd = ::openat(place.at(), place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        return fd >= 0;
    });
    if (fd < 0) return {};
    DIR* directory = ::fdopendir(fd);
    if (directory == nullptr) {
        ::close(fd);
        return {};
    }
    const uint64_t listing = held_->StartListing();
    std::vector<std::string> names;
    std::vector<LogFolderEntry> entries;
    while (dirent* item = ::readdir(directory)) {
        std::string name = item->d_name;
        if (name == "." || name == "..") continue;
        LogFolderEntry entry;
        entry.name = FromNativeBytes(name);
        if (entry.name.compare(0, namePrefix.size(), namePrefix) != 0) continue;
        names.push_back(std::move(name));
        entries.push_back(std::move(entry));
    }
    if (names.size() > kLocksReadAheadFrom) held_->ReadLocksAhead(listing);
    std::vector<FileIdentity> identities(names.size());
    const std::vector<char> described = DescribeAll(::dirfd(directory), names, &entries, &identities);
    ::closedir(directory);
    std::string prefix = ToNativePath(folder.empty() ? std::wstring(L".") : folder);
    if (prefix.back() != '/') prefix += '/';
    held_->Remember(prefix, names, described, identities, listing);
    // An entry removed between the listing and its description is left out
    // (in place: a copy of thousands of entries is as many fresh pages).
    size_t present = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (described[i] == 0) continue;
        if (present != i) entries[present] = std::move(entries[i]);
        ++present;
    }
    entries.resize(present);
    return entries;
}

namespace {

// The move itself, once the source is known to be a regular file.
MoveResult MoveFile(const Place& source, const Place& target) {
    if (::renameat2(source.at(), source.c_str(), target.at(), target.c_str(), RENAME_NOREPLACE) == 0) {
        return MoveResult::Moved;
    }
    if (errno == EEXIST) return MoveResult::TargetExists;
    if (errno == EXDEV) return CopyKeepingTimes(source, target);
    if (errno != EINVAL && errno != ENOSYS) return MoveResult::Failed;
    // File systems without RENAME_NOREPLACE: a hard link fails just as well
    // on an existing target.
    if (::linkat(source.at(), source.c_str(), target.at(), target.c_str(), 0) == 0) {
        ::unlinkat(source.at(), source.c_str(), 0);
        return MoveResult::Moved;
    }
    if (errno == EEXIST) return MoveResult::TargetExists;
    return CopyKeepingTimes(source, target);
}

}  // namespace

MoveResult SystemLogStorage::Move(const std::wstring& from, const std::wstring& to) {
    // The source's place is used again in the target's step.
    const std::string nativeFrom = ToNativePath(from);
    Place source;
    struct stat info {};
    if (!held_->Through(nativeFrom, [&](const Place& place) {
            source = place;
            return ::fstatat(place.at(), place.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
        }) ||
        !S_ISREG(info.st_mode)) {
        return MoveResult::Failed;
    }
    MoveResult result = MoveResult::Failed;
    held_->Through(to, [&](const Place& target) {
        result = MoveFile(source, target);
        return result != MoveResult::Failed;
    });
    return result;
}

bool SystemLogStorage::Delete(const std::wstring& path) {
    return held_->Through(path, [](const Place& place) { return ::unlinkat(place.at(), place.c_str(), 0) == 0; });
}

bool SystemLogStorage::InUse(const std::wstring& path) {
    bool locked = false;
    held_->Through(path, [&locked](const Place& place) { return LockedByAnotherOpen(place, &locked); });
    return locked;
}

void SystemLogStorage::DeleteUnused(const std::vector<std::wstring>& paths, const std::atomic<bool>* stop) {
    // Reading the kernel's list costs about what probing a few files does.
    constexpr size_t kProbedOneByOne = 4;
    // A list read ahead serves the files listed before it was read: a logger
    // locks only the new log it has just made, so a file that was already
    // there holds no lock the list missed (it may have lost one since, and
    // then stays for the next sweep). Any other file is probed by itself, and
    // so is every file while the list read ahead still waits for the kernel:
    // the deletions need not wait for it.
    std::optional<ExclusivelyLocked> readNow;
    HeldFolders::LocksAhead ahead;
    if (paths.size() > kProbedOneByOne) {
        if (std::optional<HeldFolders::LocksAhead> taken = held_->TakeLocksAhead()) {
            ahead = std::move(*taken);
        } else {
            readNow = ExclusivelyLocked::Read();
        }
    }
    // The files were listed just before; a logger starting meanwhile opens a
    // new log, never one of these, so the listing still tells which file a
    // name stands for. What the listing told of each file is looked up a
    // batch at a time, apart from the deletions: between system calls every
    // lookup would miss the caches on its own.
    constexpr size_t kBatch = 64;
    auto deleteBatches = [&](size_t firstBatch, size_t everyNth) {
        std::optional<ExclusivelyLocked> locked = readNow;
        uint64_t listedBy = UINT64_MAX;
        std::shared_future<std::optional<ExclusivelyLocked>> pending = ahead.list;
        std::vector<std::string> natives;
        std::vector<std::optional<std::pair<FileIdentity, uint64_t>>> identities;
        for (size_t first = firstBatch * kBatch; first < paths.size(); first += everyNth * kBatch) {
            natives.clear();
            for (size_t i = first; i < std::min(paths.size(), first + kBatch); ++i) {
                natives.push_back(ToNativePath(paths[i]));
            }
            held_->TakeListed(natives, &identities);
            for (size_t i = 0; i < natives.size(); ++i) {
                if (stop && *stop) return;
                if (pending.valid() && pending.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
                    locked = pending.get();
                    listedBy = ahead.afterListing;
                    pending = {};
                }
                const auto& listed = identities[i];
                const bool judgedByList = locked && (listedBy == UINT64_MAX || (listed && listed->second <= listedBy));
                held_->Through(natives[i], [&](const Place& place) {
                    bool inUse = false;
                    if (judgedByList ? !locked->Holds(place, listed ? &listed->first : nullptr, &inUse)
                                     : !LockedByAnotherOpen(place, &inUse)) {
                        return false;
                    }
                    return inUse || ::unlinkat(place.at(), place.c_str(), 0) == 0;
                });
            }
        }
    };
    // Two threads delete a long list, batch and batch about: ext4 lets one
    // file's eviction run beside the next one's removal from the folder
    // (10,000 deletions took a fifth less time).
    constexpr size_t kDeletedByTwoFrom = 4 * kBatch;
    std::thread second;
    if (paths.size() >= kDeletedByTwoFrom) {
        try {
            second = std::thread(deleteBatches, 1, 2);
        } catch (...) {
            // No thread to spare: this one deletes them all.
        }
    }
    deleteBatches(0, second.joinable() ? 2 : 1);
    if (second.joinable()) second.join();
}

std::unique_ptr<LogFile> SystemLogStorage::Open(const std::wstring& path, OpenMode mode, OpenFailure* failure) {
    *failure = OpenFailure::None;
    const int flags =
        O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | (mode == OpenMode::CreateNew ? O_EXCL : 0);
    int fd = -1;
    held_->Through(path, [&](const Place& place) {
        fd = ::openat(place.at(), place.c_str(), flags, kFileMode);
        return fd >= 0;
    });
    if (fd < 0) {
        *failure = errno == EEXIST ? OpenFailure::Exists : OpenFailure::Failed;
        return nullptr;
    }
    // The lock comes before any truncation: a running logger's file is left
    // exactly as it is.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool inUse = errno == EWOULDBLOCK;
        ::close(fd);
        *failure = inUse ? OpenFailure::InUse : OpenFailure::Failed;
        return nullptr;
    }
    // Looked at under the lock: no other logger writes to it now.
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        *failure = OpenFailure::Failed;
        return nullptr;
    }
    // A file just made is empty already (the usual case: each name carries its start time).
    const bool truncate = mode == OpenMode::Truncate && info.st_size != 0;
    if (truncate && ::ftruncate(fd, 0) != 0) {
        ::close(fd);
        *failure = OpenFailure::Failed;
        return nullptr;
    }
    return std::make_unique<PosixLogFile>(fd, truncate ? 0 : static_cast<int64_t>(info.st_size));
}

}  // namespace wexal::platform
