/*
 * Builds a fresh folder tree under the system's temporary directory and removes it with the
 * object. Variables is the one list of settings that point into the tree; ChildEnvironment and
 * ApplyToThisProcess both derive from it, so children and this process see the same values. The
 * object must outlive the runs that use its paths.
 */
#include "hermetic_home.h"

#include <stdlib.h>
#include <unistd.h>

#include <stdexcept>

namespace bench {

HermeticHome::HermeticHome() {
    std::string pattern = (std::filesystem::temp_directory_path() / "wexal-startup-XXXXXX").string();
    // mkdtemp replaces the X characters in place, so root_ can be taken from the pattern only
    // afterwards.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder");
    root_ = pattern;
    for (const char* folder : {"home", "config", "state", "cache", "data", "runtime", "registry", "appdata", "sysfs"}) {
        std::filesystem::create_directories(root_ / folder);
    }
    // The XDG rules want the runtime folder open to its owner alone.
    std::filesystem::permissions(root_ / "runtime", std::filesystem::perms::owner_all);
}

HermeticHome::~HermeticHome() {
    std::error_code ignored;
    // The error_code overload reports failure without a filesystem_error, which must not leave a
    // destructor.
    std::filesystem::remove_all(root_, ignored);
}

std::vector<std::pair<std::string, std::string>> HermeticHome::Variables() const {
    return {
        {"HOME", (root_ / "home").string()},
        {"XDG_CONFIG_HOME", (root_ / "config").string()},
        {"XDG_STATE_HOME", (root_ / "state").string()},
        {"XDG_CACHE_HOME", (root_ / "cache").string()},
        {"XDG_DATA_HOME", (root_ / "data").string()},
        {"XDG_RUNTIME_DIR", (root_ / "runtime").string()},
        {"WEXAL_REGISTRY_DIR", (root_ / "registry").string()},
        {"WEXAL_COMMON_APPDATA", (root_ / "appdata").string()},
        {"WEXAL_SYSFS_ROOT", Sysfs().string()},
        {"PATH", "/usr/sbin:/usr/bin:/sbin:/bin"},
        {"LANG", "C.UTF-8"},
    };
}

std::vector<std::string> HermeticHome::ChildEnvironment() const {
    std::vector<std::string> entries;
    for (const auto& [name, value] : Variables()) entries.push_back(name + "=" + value);
    return entries;
}

void HermeticHome::ApplyToThisProcess() const {
    for (const auto& [name, value] : Variables()) ::setenv(name.c_str(), value.c_str(), 1);
}

}  // namespace bench
