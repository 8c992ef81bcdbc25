// Why a control port could not be used, said once in words a station's
// operator can act on: the port, the reason and the remedy. The tool's
// console keeps its own fixed lines; this line goes to standard error and
// to the tool's log (library_messages.h). Protocol-neutral: QMI and MBIM
// ports fail alike.
#pragma once

#include <cstdint>
#include <string>

namespace wexal::qmi {

enum class PortProblem {
    kNone,
    kMissing,       // no such node: the modem is gone or its driver not bound
    kNotADevice,    // a regular file, a folder: never written to
    kNoPermission,  // the node exists, this user may not read and write it
    kBusy,          // another run of the tool held the port until the deadline
    kSilent,        // opened, but nothing answered within the timeout
    kNotModem,      // opened, but what answered was no QMI or MBIM modem
};

// The problem visible from the node alone, before anything is sent to it.
PortProblem CheckPortNode(const std::string& node);

// "<node>: <reason>; <remedy>" for a problem other than kNone.
std::string DescribePortProblem(const std::string& node, PortProblem problem, uint32_t timeoutMs);

}  // namespace wexal::qmi
