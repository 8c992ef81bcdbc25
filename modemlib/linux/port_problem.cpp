#include "port_problem.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace wexal::qmi {

PortProblem CheckPortNode(const std::string& node) {
    struct stat info {};
    if (::stat(node.c_str(), &info) != 0) {
        return errno == EACCES ? PortProblem::kNoPermission : PortProblem::kMissing;
    }
    if (!S_ISCHR(info.st_mode)) return PortProblem::kNotADevice;
    if (::access(node.c_str(), R_OK | W_OK) != 0) return PortProblem::kNoPermission;
    return PortProblem::kNone;
}

std::string DescribePortProblem(const std::string& node, PortProblem problem, uint32_t timeoutMs) {
    switch (problem) {
    case PortProblem::kNone:
        break;
    case PortProblem::kMissing:
        return node + ": no such device node; check that the modem is attached and its driver bound, or name its "
                      "control port";
    case PortProblem::kNotADevice:
        return node + ": not a device node; name the modem's control port (/dev/cdc-wdm<N> or /dev/wwan<N>...)";
    case PortProblem::kNoPermission:
        return node + ": permission denied; run as root, or give this user the port with the udev rule the "
                      "package ships (see the README's real-station section)";
    case PortProblem::kBusy:
        return node + ": busy; another program holds the port, let it finish or stop it";
    case PortProblem::kSilent:
        return node + ": no answer within " + std::to_string(timeoutMs) +
               " ms; the port speaks neither QMI nor MBIM, or the modem is not ready (raise WEXAL_QMI_TIMEOUT_MS "
               "for a slow one)";
    case PortProblem::kNotModem:
        return node + ": opened, but the port speaks neither QMI nor MBIM; name the modem's control port";
    }
    return node;
}

}  // namespace wexal::qmi
