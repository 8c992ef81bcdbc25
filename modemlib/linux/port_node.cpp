#include "port_node.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <memory>

namespace wexal::qmi {

bool IsCharacterDevice(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

bool IsPseudoTerminal(const std::string& path) {
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved && std::string(resolved.get()).rfind("/dev/pts/", 0) == 0;
}

}  // namespace wexal::qmi
