#include "port_node.h"

#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace wexal::qmi {

bool IsCharacterDevice(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

namespace {
// The kernel's pseudo-terminal slaves (UNIX98: majors 136 to 143).
constexpr unsigned kFirstPtySlaveMajor = 136;
constexpr unsigned kLastPtySlaveMajor = 143;
}  // namespace

bool IsPseudoTerminal(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (resolved && std::string(resolved.get()).rfind("/dev/pts/", 0) == 0) return true;
    // A slave bound elsewhere (a bind mount, a node made with mknod) is one
    // still: its device number says so.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return false;
    return major(info.st_rdev) >= kFirstPtySlaveMajor && major(info.st_rdev) <= kLastPtySlaveMajor;
}

}  // namespace wexal::qmi
