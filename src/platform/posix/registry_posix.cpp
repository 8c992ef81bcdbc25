// The Linux registry: one .reg file per root. Readers take the file as it
// is (writers replace it by rename, so a reader never sees half a file);
// writers hold an exclusive lock on a companion lock file for their whole
// read-change-write, so two processes never lose each other's changes.
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <functional>

#include "platform/posix/environment.h"
#include "platform/posix/registry_posix.h"
#include "platform/posix/registry_text.h"

namespace wexal::platform {
namespace {

constexpr long kKeyDeleted = 1018;      // ERROR_KEY_DELETED
constexpr long kStoreCorrupt = 1009;    // ERROR_BADDB: the file is kept as it is
constexpr long kStoreWriteFailed = 1013;  // ERROR_CANTWRITE

// Missing rights and a read-only file system become access denied; every other errno becomes the
// write-failed code, even when it came from a read.
long ErrnoResult(int error) {
    return (error == EACCES || error == EPERM || error == EROFS) ? kRegistryAccessDenied : kStoreWriteFailed;
}

std::string EnvironmentValue(const char* name) { return ReadEnvironment(name).value_or(std::string()); }

// An unset and an empty HOME count the same: the password database entry of the real user id is
// asked next, and the result is empty when that has no folder either.
std::string HomeFolder() {
    std::string home = EnvironmentValue("HOME");
    if (!home.empty()) return home;
    if (const passwd* entry = getpwuid(getuid())) return entry->pw_dir ? entry->pw_dir : "";
    return {};
}

// On false, *error holds the errno of the failed open or read, and *bytes may hold the part read
// before the failure.
bool ReadFile(const std::string& path, std::string* bytes, int* error) {
    bytes->clear();
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        *error = errno;
        return false;
    }
    char buffer[16384];
    for (;;) {
        ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count < 0) {
            *error = errno;
            ::close(fd);
            return false;
        }
        if (count == 0) break;
        bytes->append(buffer, static_cast<size_t>(count));
    }
    ::close(fd);
    return true;
}

// write may take fewer bytes than asked, so the loop goes on from done: if 4096 of 10000 bytes
// were taken, the next call starts at offset 4096 with 5904 left.
bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t count = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        done += static_cast<size_t>(count);
    }
    return true;
}

// mkdir -p; false with errno set when a folder cannot be made.
bool MakeFolders(const std::string& folder) {
    if (folder.empty()) return true;
    struct stat info {};
    // Something other than a folder at the name sets errno itself, as stat succeeded and callers
    // turn errno into their result.
    if (::stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode) ? true : (errno = ENOTDIR, false);
    const size_t separator = folder.find_last_of('/');
    // Parents come first: for /etc/wexal with only /etc present, the inner call finds /etc and
    // returns, then mkdir makes /etc/wexal. A separator at position 0 ends the recursion, as the
    // root folder is there already.
    if (separator != std::string::npos && separator > 0 && !MakeFolders(folder.substr(0, separator))) return false;
    // Another process may make the folder between the stat and the mkdir, so EEXIST counts as
    // success.
    return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

// A bare file name, or one directly under the root folder, gives an empty string, which
// MakeFolders takes as nothing to make.
std::string FolderOf(const std::string& path) {
    const size_t separator = path.find_last_of('/');
    return separator == std::string::npos ? std::string() : path.substr(0, separator);
}

// Keeps only the path and no parsed tree, so each call sees what other processes have written, at
// the price of reading and parsing the whole file again.
class FileStore {
public:
    explicit FileStore(std::string path) : path_(std::move(path)) {}

    // The tree as the file holds it now; a missing file is an empty tree.
    long Load(RegistryRoot root, RegistryTree* tree) const {
        std::string bytes;
        int error = 0;
        // A missing file leaves *tree untouched, so callers pass a fresh one to get the empty
        // tree.
        if (!ReadFile(path_, &bytes, &error)) return error == ENOENT ? kRegistryOk : ErrnoResult(error);
        size_t badLine = 0;
        return ParseRegistryText(bytes, root, tree, &badLine) ? kRegistryOk : kStoreCorrupt;
    }

    // Runs change on the current tree under the lock; writes the file when
    // change answers kRegistryOk and says it changed something.
    long Update(RegistryRoot root, const std::function<long(RegistryTree&, bool*)>& change) {
        // The folder must exist before the lock can be taken, because the lock file lives in it.
        if (!MakeFolders(FolderOf(path_))) return ErrnoResult(errno);
        // The lock needs a file of its own: Replace puts a new file at path_, and a lock on the
        // old one would not stop a writer that opens the new one.
        const std::string lockPath = path_ + ".lock";
        // flock belongs to the open file, and each call opens its own, so threads of one process
        // wait for each other too. For the same reason a change function must not call Update on
        // the same store: it would wait for itself forever.
        int lock = ::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (lock < 0) return ErrnoResult(errno);
        while (::flock(lock, LOCK_EX) != 0 && errno == EINTR) {
        }
        long result = Change(root, change);
        ::close(lock);  // releases the lock
        return result;
    }

private:
    // Runs with the lock held. Loading here, not before the lock, is what makes the change apply
    // to the latest content.
    long Change(RegistryRoot root, const std::function<long(RegistryTree&, bool*)>& change) {
        RegistryTree tree;
        // A file this store cannot read is never rewritten: what it holds would be lost.
        long result = Load(root, &tree);
        if (result != kRegistryOk) return result;
        bool changed = false;
        result = change(tree, &changed);
        // An error from change, or no change made, leaves the file as it was and goes back to the
        // caller as it is.
        if (result != kRegistryOk || !changed) return result;
        return Replace(WriteRegistryText(tree, root));
    }

    // Writes the new content to a temporary file and renames it over the store file. The temporary
    // file sits in the same folder because rename cannot cross file systems.
    long Replace(const std::string& bytes) {
        static std::atomic<unsigned> counter{0};
        // The process id keeps processes apart and the counter keeps calls within one process
        // apart: process 4711 uses .tmp.4711.0, then .tmp.4711.1.
        const std::string temporary =
            path_ + ".tmp." + std::to_string(::getpid()) + "." + std::to_string(counter.fetch_add(1));
        mode_t mode = 0644;
        struct stat info {};
        // Starting from the present file's permission bits keeps a rewrite from widening them: a
        // file narrowed to 0600 does not come back as 0644.
        if (::stat(path_.c_str(), &info) == 0) mode = info.st_mode & 07777;
        int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0) return ErrnoResult(errno);
        // The data must reach the disk before the rename, or a crash could leave the name pointing
        // at a file without its content.
        const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
        // Saved at once, as the close below may change errno.
        const int writeError = errno;
        const bool closed = ::close(fd) == 0;
        if (!written || !closed) {
            ::unlink(temporary.c_str());
            return ErrnoResult(written ? errno : writeError);
        }
        if (::rename(temporary.c_str(), path_.c_str()) != 0) {
            const int error = errno;
            ::unlink(temporary.c_str());
            return ErrnoResult(error);
        }
        return kRegistryOk;
    }

    std::string path_;
};

// A handle that holds a path and no data: each call looks the path up again in the file, so a key
// deleted since it was opened is simply not found. It refers to a store inside the FileRegistry
// that made it and must not outlive that object.
class FileRegistryKey : public RegistryKey {
public:
    FileRegistryKey(FileStore& store, RegistryRoot root, std::wstring path, bool writable)
        : store_(store), root_(root), path_(NormalizeRegistryPath(path)), writable_(writable) {}

    long QueryValue(const std::wstring& name, RegistryValue* value) override {
        RegistryTree tree;
        const long loaded = store_.Load(root_, &tree);
        if (loaded != kRegistryOk) return loaded;
        RegistryKeyEntry* entry = tree.Find(path_);
        if (!entry) return kRegistryNotFound;
        auto found = entry->values.find(name);
        if (found == entry->values.end()) return kRegistryNotFound;
        *value = found->second;
        return kRegistryOk;
    }

    long SetValue(const std::wstring& name, const RegistryValue& value) override {
        if (!writable_) return kRegistryAccessDenied;
        // A change is reported even when the value equals the old one, so each successful call
        // rewrites the file.
        return store_.Update(root_, [&](RegistryTree& tree, bool* changed) {
            // A key made by CreateKey first reaches the file here.
            RegistryKeyEntry& entry = tree.Make(path_);
            // An existing value is assigned to, since emplace would leave it as it was.
            auto found = entry.values.find(name);
            if (found != entry.values.end()) {
                found->second = value;
            } else {
                entry.values.emplace(name, value);
            }
            *changed = true;
            return kRegistryOk;
        });
    }

    long DeleteValue(const std::wstring& name) override {
        if (!writable_) return kRegistryAccessDenied;
        return store_.Update(root_, [&](RegistryTree& tree, bool* changed) {
            RegistryKeyEntry* entry = tree.Find(path_);
            if (!entry) return kRegistryNotFound;
            *changed = entry->values.erase(name) > 0;
            // Removing a value that is not there reports no change, so the file is not rewritten.
            return *changed ? kRegistryOk : kRegistryNotFound;
        });
    }

    long EnumSubKey(uint32_t index, std::wstring* name) override {
        RegistryTree tree;
        const long loaded = store_.Load(root_, &tree);
        if (loaded != kRegistryOk) return loaded;
        // The index counts in the list as the file holds it at this call, so a key added or
        // removed between two calls can shift the others.
        const std::vector<std::wstring> names = tree.SubKeyNames(path_);
        if (index >= names.size()) return kRegistryNoMoreItems;
        *name = names[index];
        return kRegistryOk;
    }

    long DeleteSubKeyTree(const std::wstring& name) override {
        // As on Windows, the parent handle's own access does not matter here.
        const std::wstring child = NormalizeRegistryPath(name);
        // Without this check an empty name would not name a child at all, and for a handle on the
        // root the path to remove would be empty.
        if (child.empty()) return kRegistryNotFound;
        return store_.Update(root_, [&](RegistryTree& tree, bool* changed) {
            // A vanished parent answers differently from a missing child. With the parent A\B and
            // the name C, the tree at A\B\C is removed; under the root the child's path stands
            // alone, without a leading backslash.
            if (!tree.Find(path_)) return kKeyDeleted;
            *changed = tree.RemoveTree(path_.empty() ? child : path_ + L"\\" + child);
            return *changed ? kRegistryOk : kRegistryNotFound;
        });
    }

private:
    FileStore& store_;
    RegistryRoot root_;
    std::wstring path_;
    bool writable_;
};

class FileRegistry : public Registry {
public:
    FileRegistry(const std::string& currentUserFile, const std::string& localMachineFile)
        : currentUser_(currentUserFile), localMachine_(localMachineFile) {}

    std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, const std::wstring& path, bool writable,
                                         long* result) override {
        // Loaded only to learn whether the file can be read and the key exists; the returned key
        // loads its own.
        RegistryTree tree;
        *result = Store(root).Load(root, &tree);
        if (*result != kRegistryOk) return nullptr;
        if (!tree.Find(path)) {
            *result = kRegistryNotFound;
            return nullptr;
        }
        return std::make_unique<FileRegistryKey>(Store(root), root, path, writable);
    }

    std::unique_ptr<RegistryKey> CreateKey(RegistryRoot root, const std::wstring& path, bool writable,
                                           long* result) override {
        // Nothing is written yet: the key is kept only once a value is set in it.
        *result = kRegistryOk;
        // The file is not even read here, so a corrupt file or missing rights show up only at the
        // first call on the key.
        return std::make_unique<FileRegistryKey>(Store(root), root, path, writable);
    }

private:
    // Every root other than CurrentUser lands in the machine file.
    FileStore& Store(RegistryRoot root) { return root == RegistryRoot::CurrentUser ? currentUser_ : localMachine_; }

    FileStore currentUser_;
    FileStore localMachine_;
};

}  // namespace

// WEXAL_REGISTRY_DIR overrides both roots. Without it the machine file has a fixed place, and the
// user's follows XDG_CONFIG_HOME, then HOME: with only HOME=/home/u set, it is
// /home/u/.config/wexal/HKEY_CURRENT_USER.reg.
std::string RegistryFilePath(RegistryRoot root, const std::function<std::string(const char*)>& environment) {
    const std::string fileName = root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER.reg" : "HKEY_LOCAL_MACHINE.reg";
    const std::string folder = environment("WEXAL_REGISTRY_DIR");
    if (!folder.empty()) return folder + "/" + fileName;
    if (root == RegistryRoot::LocalMachine) return "/etc/wexal/" + fileName;
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty()) {
        std::string home = environment("HOME");
        // This fallback reads the process's own environment and the password database, not the
        // function passed in.
        if (home.empty()) home = HomeFolder();
        config = home + "/.config";
    }
    return config + "/wexal/" + fileName;
}

std::unique_ptr<Registry> CreateFileRegistry(const std::string& currentUserFile, const std::string& localMachineFile) {
    return std::make_unique<FileRegistry>(currentUserFile, localMachineFile);
}

// Both paths are settled here, so later changes to the environment do not move a registry already
// made.
std::unique_ptr<Registry> CreateRegistry() {
    auto environment = [](const char* name) { return EnvironmentValue(name); };
    return CreateFileRegistry(RegistryFilePath(RegistryRoot::CurrentUser, environment),
                              RegistryFilePath(RegistryRoot::LocalMachine, environment));
}

}  // namespace wexal::platform
