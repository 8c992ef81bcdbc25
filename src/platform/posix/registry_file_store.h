// One root's .reg file. Reads use the tree parsed at the file's last
// change (a run's logger reads some 150 values; each must not re-parse the
// file). Writers hold the file's lock for their whole read-change-write, so
// two processes never lose each other's changes, and replace the file
// atomically and durably.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "platform/posix/registry_file_lock.h"
#include "platform/posix/registry_text.h"
#include "platform/registry.h"

struct stat;

namespace wexal::platform {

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
    struct FileIdentity {
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = -1;
        long long modified = 0;  // nanoseconds
        long long changed = 0;
        bool operator==(const FileIdentity& other) const;
    };
    static FileIdentity IdentityOf(const struct ::stat& info);

    // Brings cached_ up to the file as it is now. Called with mutex_ held.
    long Refresh();
    long Lock();
    long Store(const RegistryTree& tree);

    const std::string path_;
    const RegistryRoot root_;
    const RegistryStoreModes modes_;

    std::mutex mutex_;
    bool cacheValid_ = false;
    FileIdentity cachedIdentity_;
    long cachedResult_ = kRegistryOk;
    RegistryTree cached_;

    // The write in progress.
    RegistryFileLock lock_;
    std::string target_;
    bool lockTimedOut_ = false;
    bool updating_ = false;
    bool updateChanged_ = false;
    RegistryTree updateTree_;
};

}  // namespace wexal::platform
