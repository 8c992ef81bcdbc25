// The sections of a large .reg file that bear on one subtree, kept between
// runs. Every run's logger reads its settings keys, and a 2 MB machine file
// would otherwise be read through in full by each run, though it changes
// rarely. A kept scan stands only for the very file it was made from (same
// device, inode, size, modification and change time) and is made only of a
// file left unchanged for a while, so a change within one tick of the
// file system's clock cannot hide behind equal times. The cache folder is
// the running user's own; a folder or file another user could have written
// is never read.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>

#include "platform/posix/settings_store/registry_sections.h"

namespace wexal::platform {

struct RegistryFileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = -1;
    long long modified = 0;  // nanoseconds
    long long changed = 0;
    bool operator==(const RegistryFileIdentity& other) const;
};

class RegistryScanCache {
public:
    // Smaller files are read through as quickly as a kept scan would be.
    static constexpr off_t kSmallestKeptFile = 256 * 1024;

    // folder: where the kept scans live (made 0700 when missing);
    // nowNanoseconds: the calendar clock.
    RegistryScanCache(std::string folder, std::function<long long()> nowNanoseconds);

    // The kept scan of the file at storePath for the subtree's key, when it
    // was made from this very file.
    bool Load(const std::string& storePath, const RegistryFileIdentity& file, const std::wstring& key,
              RegistrySubtree* subtree) const;
    // Keeps the scan, unless the file is small or changed too recently to tell a later change apart.
    void Save(const std::string& storePath, const RegistryFileIdentity& file, const RegistrySubtree& subtree) const;

private:
    std::string PathFor(const std::string& storePath, const std::wstring& key) const;

    std::string folder_;
    std::function<long long()> now_;
};

// ${XDG_CACHE_HOME:-$HOME/.cache}/wexal; empty when neither is known.
std::string DefaultRegistryCacheFolder();

}  // namespace wexal::platform
