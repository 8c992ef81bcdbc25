// One root's .reg file. Reads use the tree parsed at the file's last
// change (a run's logger reads some 150 values; each must not re-parse the
// file), and a key read through a snapshot is not even looked up again
// until the generation moves on. Writers hold the file's lock for their
// whole read-change-write, so two processes never lose each other's
// changes, and replace the file atomically and durably.
#pragma once

#include <sys/types.h>

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "platform/posix/settings_store/registry_file_lock.h"
#include "platform/posix/settings_store/registry_sections.h"
#include "platform/posix/settings_store/registry_text.h"
#include "platform/registry.h"

struct stat;

namespace wexal::platform {

// One key's values as a read went through them, and the store's generation
// at that read: while the generation is unchanged, the values still hold.
struct RegistryKeySnapshot {
    using Values = std::map<std::wstring, RegistryValue, RegistryPathLess>;
    unsigned long long generation = 0;  // 0: not read yet
    Values values;                      // none when the key is missing
};

// The largest settings file the store reads; a larger one is unreadable.
constexpr size_t kMaxRegistryFileBytes = 64u << 20;

struct RegistryStoreModes {
    unsigned file;    // a file the store makes: 0644 for the machine, 0600 for a user
    unsigned folder;  // a folder it makes for the file
};

class RegistryFileStore {
public:
    RegistryFileStore(std::string path, RegistryRoot root, RegistryStoreModes modes);

    // Runs read on the tree as the file holds it now; a missing file is an
    // empty tree. Inside an update, the update's tree.
    long Read(const std::function<long(const RegistryTree&)>& read);
    // The value name of the key at path, as snapshot holds it. A snapshot
    // read at the current generation answers without a look at the file;
    // any other is read again first, with one look. This is the logger's
    // many reads: it needs only the key's own sections.
    long ReadValue(const std::wstring& path, const std::wstring& name, RegistryKeySnapshot* snapshot,
                   RegistryValue* value);

    using Change = std::function<long(RegistryTree&, bool* changed)>;
    // Runs change on the current tree under the lock and stores the result
    // when it answers kRegistryOk and says it changed something. Inside an
    // update the change waits for the update's commit.
    long Update(const Change& change);

    // Holds the lock from now until CommitUpdate or AbandonUpdate.
    long BeginUpdate();
    long CommitUpdate();
    void AbandonUpdate();

private:
    // The file as a look at it shows it: the same identity means the same contents.
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        long long modified = 0;  // nanoseconds
        long long changed = 0;
        bool operator==(const FileIdentity& other) const;
    };
    static FileIdentity IdentityOf(const struct ::stat& info);

    // Forgets what was read when the file is no longer the one read. Called with mutex_ held.
    long Refresh();
    void Forget(const FileIdentity& identity, bool missing);
    // Opens the file for reading; a file that changed since Refresh resets the
    // caches, so cachedIdentity_ describes the open file afterwards.
    long OpenCurrent(int* fd);
    // The key's values as the file or the update holds them now.
    long ReadKeyValues(const std::wstring& path, RegistryKeySnapshot::Values* values);
    // The whole tree of the file, parsed once per change of it.
    long ParseAll();
    // The sections of the file that bear on one subtree; null when the
    // whole parse must decide.
    long ScanSubtree(const std::wstring& key, const RegistrySubtree** subtree);
    long Lock();
    long Store(const RegistryTree& tree);
    // Leaves the log one notice, the first time, of why the file is not (wholly) read.
    void Refuse(const wchar_t* why);

    const std::string path_;
    const RegistryRoot root_;
    const RegistryStoreModes modes_;

    std::mutex mutex_;
    // Moves on whenever what reads answer may change: a change this process
    // makes, an update's start or end, a change of the file found by a look.
    unsigned long long generation_ = 1;
    bool cacheValid_ = false;
    FileIdentity cachedIdentity_;
    bool missing_ = false;  // no file: an empty store
    bool parsed_ = false;
    long parseResult_ = kRegistryOk;
    bool partial_ = false;  // keys were left out: the file is read, never rewritten
    bool refusalNoticed_ = false;
    RegistryTree cached_;  // the file parsed, once parsed_
    std::map<std::wstring, std::optional<RegistrySubtree>, RegistryPathLess> subtrees_;

    // The write in progress.
    RegistryFileLock lock_;
    std::string target_;
    bool lockTimedOut_ = false;
    bool updating_ = false;
    bool updateChanged_ = false;
    RegistryTree updateTree_;
};

}  // namespace wexal::platform
