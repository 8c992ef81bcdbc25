#include "platform/posix/settings_store/registry_file_store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/notices.h"
#include "platform/posix/posix_text.h"
#include "platform/posix/settings_store/registry_file_write.h"

namespace wexal::platform {
namespace {

long long Nanoseconds(const timespec& time) { return static_cast<long long>(time.tv_sec) * 1000000000LL + time.tv_nsec; }

// To its end, or one byte past the store's limit (a file that grew meanwhile).
bool ReadAll(int fd, std::string* bytes) {
    char buffer[65536];
    while (bytes->size() <= kMaxRegistryFileBytes) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) return false;
        if (count == 0) return true;
        bytes->append(buffer, static_cast<size_t>(count));
    }
    return true;
}

}  // namespace

bool RegistryFileStore::FileIdentity::operator==(const FileIdentity& other) const {
    return device == other.device && inode == other.inode && size == other.size && modified == other.modified &&
           changed == other.changed;
}

RegistryFileStore::FileIdentity RegistryFileStore::IdentityOf(const struct ::stat& info) {
    return FileIdentity{info.st_dev, info.st_ino, info.st_size, Nanoseconds(info.st_mtim), Nanoseconds(info.st_ctim)};
}

RegistryFileStore::RegistryFileStore(std::string path, RegistryRoot root, RegistryStoreModes modes)
    : path_(std::move(path)), root_(root), modes_(modes) {}

void RegistryFileStore::Forget(const FileIdentity& identity, bool missing) {
    ++generation_;
    parsed_ = missing;
    partial_ = false;
    parseResult_ = kRegistryOk;
    cached_ = RegistryTree();
    subtrees_.clear();
    missing_ = missing;
    cachedIdentity_ = identity;
    cacheValid_ = true;
}

long RegistryFileStore::Refresh() {
    struct stat info {};
    if (::stat(path_.c_str(), &info) != 0) {
        if (errno != ENOENT && errno != ENOTDIR) return StoreErrnoResult(errno);
        if (!(cacheValid_ && missing_)) Forget(FileIdentity(), true);
        return kRegistryOk;
    }
    if (!(cacheValid_ && !missing_ && IdentityOf(info) == cachedIdentity_)) Forget(IdentityOf(info), false);
    return kRegistryOk;
}

void RegistryFileStore::Refuse(const wchar_t* why) {
    if (refusalNoticed_) return;
    refusalNoticed_ = true;
    LeaveNotice(L"Settings file " + FromNativeName(path_) + L" " + why);
}

long RegistryFileStore::OpenCurrent(int* fd) {
    // Non-blocking: a FIFO at the name opens at once instead of holding the
    // run until someone writes to it.
    *fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (*fd < 0) return StoreErrnoResult(errno);
    struct stat info {};
    if (::fstat(*fd, &info) != 0) {
        const int error = errno;
        ::close(*fd);
        return StoreErrnoResult(error);
    }
    // Only a plain file holds settings: a FIFO never ends, a device (a link
    // to /dev/zero) never stops giving bytes. Such a file is unreadable, and
    // never replaced.
    const bool plain = S_ISREG(info.st_mode);
    if (!plain || info.st_size > static_cast<off_t>(kMaxRegistryFileBytes)) {
        ::close(*fd);
        Refuse(plain ? L"is larger than the store reads (64 MiB); it is not read"
                     : L"is not a plain file; it is not read");
        return kStoreCorrupt;
    }
    // Replaced between the look and the open: what is read now is the new file.
    if (!(IdentityOf(info) == cachedIdentity_)) Forget(IdentityOf(info), false);
    return kRegistryOk;
}

long RegistryFileStore::ParseAll() {
    if (parsed_) return parseResult_;
    int fd = -1;
    long result = OpenCurrent(&fd);
    if (result != kRegistryOk) return result;
    // OpenCurrent has just looked at the open file: its identity holds its size.
    std::string bytes;
    bytes.reserve(static_cast<size_t>(cachedIdentity_.size) + 1);
    const bool read = ReadAll(fd, &bytes);
    const int error = errno;
    ::close(fd);
    if (!read) return StoreErrnoResult(error);
    if (bytes.size() > kMaxRegistryFileBytes) {
        Refuse(L"is larger than the store reads (64 MiB); it is not read");
        return kStoreCorrupt;
    }
    RegistryTree tree;
    size_t badLine = 0;
    // A file this store cannot read is never rewritten: what it holds would be lost.
    parseResult_ = ParseRegistryText(bytes, root_, &tree, &badLine, &partial_) ? kRegistryOk : kStoreCorrupt;
    if (parseResult_ == kRegistryOk && partial_) {
        Refuse(L"holds keys nested deeper than 512 levels, or more keys than its size allows; those are not "
               L"read, and the file is not rewritten");
    }
    cached_ = std::move(tree);
    parsed_ = true;
    return parseResult_;
}

long RegistryFileStore::ScanSubtree(const std::wstring& key, const RegistrySubtree** subtree) {
    *subtree = nullptr;
    auto known = subtrees_.find(key);
    if (known == subtrees_.end()) {
        int fd = -1;
        const long result = OpenCurrent(&fd);
        if (result != kRegistryOk) return result;
        // A piece at a time: the file is not held in memory whole.
        RegistrySubtreeScanner scanner(root_, key);
        char piece[65536];
        ssize_t count = 0;
        while ((count = ::read(fd, piece, sizeof piece)) > 0 || (count < 0 && errno == EINTR)) {
            if (count > 0) scanner.Feed(piece, static_cast<size_t>(count));
        }
        const int error = errno;
        ::close(fd);
        if (count < 0) return StoreErrnoResult(error);
        RegistrySubtree scanned;
        known = subtrees_.emplace(key, std::nullopt).first;
        if (scanner.Finish(&scanned)) known->second = std::move(scanned);
    }
    if (known->second) *subtree = &*known->second;
    return kRegistryOk;
}

long RegistryFileStore::Read(const std::function<long(const RegistryTree&)>& read) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (updating_) return read(updateTree_);
    long result = Refresh();
    if (result == kRegistryOk) result = ParseAll();
    return result == kRegistryOk ? read(cached_) : result;
}

long RegistryFileStore::ReadValue(const std::wstring& path, const std::wstring& name, RegistryKeySnapshot* snapshot,
                                  RegistryValue* value) {
    std::lock_guard<std::mutex> guard(mutex_);
    if (snapshot->generation != generation_) {
        const long result = ReadKeyValues(path, &snapshot->values);
        if (result != kRegistryOk) return result;
        // Refresh may have moved the generation on: the values are those of the generation now.
        snapshot->generation = generation_;
    }
    auto found = snapshot->values.find(name);
    if (found == snapshot->values.end()) return kRegistryNotFound;
    *value = found->second;
    return kRegistryOk;
}

long RegistryFileStore::ReadKeyValues(const std::wstring& path, RegistryKeySnapshot::Values* values) {
    auto inTree = [&](const RegistryTree& tree) {
        auto found = tree.keys.find(path);
        *values = found == tree.keys.end() ? RegistryKeySnapshot::Values() : found->second.values;
        return kRegistryOk;
    };
    if (updating_) return inTree(updateTree_);
    long result = Refresh();
    if (result != kRegistryOk) return result;
    if (!parsed_) {
        const RegistrySubtree* subtree = nullptr;
        result = ScanSubtree(SubtreeKeyFor(path), &subtree);
        if (result != kRegistryOk) return result;
        RegistryKeyEntry entry;
        bool present = false;
        if (subtree && ReadSubtreeKey(*subtree, path, &entry, &present)) {
            *values = std::move(entry.values);
            return kRegistryOk;
        }
    }
    // The sections cannot tell (or the file is parsed already): the whole file decides.
    result = ParseAll();
    return result == kRegistryOk ? inTree(cached_) : result;
}

long RegistryFileStore::Lock() {
    const std::string folder = StoreFolderOf(path_);
    long result = MakeStoreFolders(folder, modes_.folder);
    if (result == kRegistryOk) result = CheckStoreFolder(folder);
    if (result == kRegistryOk) result = ResolveStoreTarget(path_, &target_);
    if (result == kRegistryOk && StoreFolderOf(target_) != folder) result = CheckStoreFolder(StoreFolderOf(target_));
    if (result != kRegistryOk) return result;
    // Once a holder has kept the lock past the wait, later writes of this
    // run try once: one stuck process must not add a wait per write.
    result = lock_.Acquire(target_, modes_.file, lockTimedOut_ ? 0 : kStoreLockWaitMilliseconds);
    if (result == kStoreBusy) lockTimedOut_ = true;
    if (result == kRegistryOk) RemoveStaleTemporaries(target_);
    return result;
}

long RegistryFileStore::Store(const RegistryTree& tree) {
    // Even a failed write may have replaced the file: what was read before is stale.
    ++generation_;
    const long result = ReplaceStoreFile(target_, WriteRegistryText(tree, root_), modes_.file);
    if (result != kRegistryOk) return result;
    cacheValid_ = false;
    // Ours is the file now; the next read need not parse it again.
    struct stat info {};
    if (::stat(path_.c_str(), &info) == 0) {
        Forget(IdentityOf(info), false);
        cached_ = tree;
        parsed_ = true;
    }
    return kRegistryOk;
}

long RegistryFileStore::Update(const Change& change) {
    std::lock_guard<std::mutex> guard(mutex_);
    bool changed = false;
    if (updating_) {
        ++generation_;
        const long result = change(updateTree_, &changed);
        if (result == kRegistryOk && changed) updateChanged_ = true;
        return result;
    }
    long result = Lock();
    if (result != kRegistryOk) return result;
    result = Refresh();
    if (result == kRegistryOk) result = ParseAll();
    if (result == kRegistryOk && partial_) result = kStoreCorrupt;
    if (result == kRegistryOk) {
        RegistryTree tree = cached_;
        result = change(tree, &changed);
        if (result == kRegistryOk && changed) result = Store(tree);
    }
    lock_.Release();
    return result;
}

long RegistryFileStore::BeginUpdate() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (updating_) return kStoreBusy;
    long result = Lock();
    if (result != kRegistryOk) return result;
    result = Refresh();
    if (result == kRegistryOk) result = ParseAll();
    if (result == kRegistryOk && partial_) result = kStoreCorrupt;
    if (result != kRegistryOk) {
        lock_.Release();
        return result;
    }
    updateTree_ = cached_;
    updating_ = true;
    ++generation_;
    updateChanged_ = false;
    return kRegistryOk;
}

long RegistryFileStore::CommitUpdate() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!updating_) return kRegistryOk;
    const long result = updateChanged_ ? Store(updateTree_) : kRegistryOk;
    updating_ = false;
    ++generation_;
    updateTree_ = RegistryTree();
    lock_.Release();
    return result;
}

void RegistryFileStore::AbandonUpdate() {
    std::lock_guard<std::mutex> guard(mutex_);
    if (!updating_) return;
    updating_ = false;
    ++generation_;
    updateTree_ = RegistryTree();
    lock_.Release();
}

}  // namespace wexal::platform
