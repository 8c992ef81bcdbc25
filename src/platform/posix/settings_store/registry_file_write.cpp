#include "platform/posix/settings_store/registry_file_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <vector>

#include "platform/posix/descriptor_write.h"
#include "platform/posix/folder_trust.h"
#include "platform/registry.h"

namespace wexal::platform {
namespace {

std::string TemporaryPrefix(const std::string& target) { return target + ".tmp."; }

// Whether the existing file may be replaced; *existing tells whether there is one.
long CheckReplaceable(const std::string& target, struct stat* info, bool* existing) {
    *existing = false;
    if (::lstat(target.c_str(), info) != 0) return errno == ENOENT ? kRegistryOk : StoreErrnoResult(errno);
    *existing = true;
    if (!S_ISREG(info->st_mode)) return kRegistryAccessDenied;
    // Root passes every permission test, so a file its administrator made
    // read-only says so only through its mode.
    if ((info->st_mode & 0222) == 0) return kRegistryAccessDenied;
    if (::geteuid() != 0 && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) {
        return kRegistryAccessDenied;
    }
    return kRegistryOk;
}

// Gives the temporary the mode and owner the final file must have.
long MatchAttributes(int fd, const struct stat& original, bool existing, unsigned newFileMode) {
    if (existing && (original.st_uid != ::geteuid() || original.st_gid != ::getegid()) &&
        ::fchown(fd, original.st_uid, original.st_gid) != 0) {
        return kRegistryAccessDenied;
    }
    const mode_t mode = existing ? (original.st_mode & 07777) : static_cast<mode_t>(newFileMode);
    return ::fchmod(fd, mode) == 0 ? kRegistryOk : StoreErrnoResult(errno);
}

long SyncFolder(const std::string& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return StoreErrnoResult(errno);
    const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
    const int error = errno;
    ::close(fd);
    return synced ? kRegistryOk : StoreErrnoResult(error);
}

// Writes, syncs and closes the temporary; kRegistryOk when all of it is on disk.
long FillTemporary(int fd, const std::string& bytes, const struct stat& original, bool existing,
                   unsigned newFileMode) {
    long result = MatchAttributes(fd, original, existing, newFileMode);
    if (result == kRegistryOk && !(WriteAllBytes(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0)) result = StoreErrnoResult(errno);
    if (::close(fd) != 0 && result == kRegistryOk) result = StoreErrnoResult(errno);
    return result;
}

}  // namespace

long StoreErrnoResult(int error) {
    return (error == EACCES || error == EPERM || error == EROFS) ? kRegistryAccessDenied : kStoreWriteFailed;
}

std::string StoreFolderOf(const std::string& path) {
    const size_t separator = path.find_last_of('/');
    if (separator == std::string::npos) return ".";
    return separator == 0 ? std::string("/") : path.substr(0, separator);
}

long MakeStoreFolders(const std::string& folder, unsigned mode) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? kRegistryOk : kStoreWriteFailed;
    const size_t separator = folder.find_last_of('/');
    if (separator != std::string::npos && separator > 0) {
        const long parent = MakeStoreFolders(folder.substr(0, separator), mode);
        if (parent != kRegistryOk) return parent;
    }
    if (::mkdir(folder.c_str(), static_cast<mode_t>(mode)) == 0 || errno == EEXIST) return kRegistryOk;
    return StoreErrnoResult(errno);
}

long ResolveStoreTarget(const std::string& path, std::string* target) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        *target = path;
        return kRegistryOk;
    }
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) return kRegistryAccessDenied;
    // Only a plain file is written through a link: its lock and temporaries
    // go beside the target, which must not be a device's folder.
    if (::stat(resolved, &info) != 0 || !S_ISREG(info.st_mode)) return kRegistryAccessDenied;
    *target = resolved;
    return kRegistryOk;
}

long CheckStoreFolder(const std::string& folder) {
    if (::geteuid() != 0) return kRegistryOk;
    struct stat info {};
    if (::stat(folder.c_str(), &info) != 0) return StoreErrnoResult(errno);
    return JudgeFolder(info) == FolderTrust::Trusted ? kRegistryOk : kRegistryAccessDenied;
}

void RemoveStaleTemporaries(const std::string& target) {
    const std::string folder = StoreFolderOf(target);
    const std::string prefix = TemporaryPrefix(target).substr(target.find_last_of('/') + 1);
    DIR* listing = ::opendir(folder.c_str());
    if (!listing) return;
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string name = entry->d_name;
        if (name.size() > prefix.size() && name.compare(0, prefix.size(), prefix) == 0) stale.push_back(name);
    }
    ::closedir(listing);
    for (const std::string& name : stale) ::unlink((folder + "/" + name).c_str());
}

long ReplaceStoreFile(const std::string& target, const std::string& bytes, unsigned newFileMode) {
    struct stat original {};
    bool existing = false;
    long result = CheckReplaceable(target, &original, &existing);
    if (result != kRegistryOk) return result;

    std::string temporary = TemporaryPrefix(target) + "XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) return StoreErrnoResult(errno);
    result = FillTemporary(fd, bytes, original, existing, newFileMode);
    if (result == kRegistryOk && ::rename(temporary.c_str(), target.c_str()) != 0) result = StoreErrnoResult(errno);
    if (result != kRegistryOk) {
        ::unlink(temporary.c_str());
        return result;
    }
    return SyncFolder(StoreFolderOf(target));
}

}  // namespace wexal::platform
