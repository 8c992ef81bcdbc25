#include "port_entries.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "caller_text.h"
#include "port_discovery.h"
#include "qmi_settings.h"
#include "result_codes.h"

namespace wexal::qmi {
namespace {
constexpr size_t kEntryPathSize = 256;
constexpr size_t kEntryKeySize = 16;
constexpr size_t kEntrySize = kEntryPathSize + kEntryKeySize;
}  // namespace

uint32_t EnumerateControlPorts(uint8_t* count, uint8_t* entries) {
    if (count == nullptr || (entries == nullptr && *count != 0)) return kBadArgument;
    const std::string root = SysfsRoot();
    std::vector<QmiPort> ports;
    if (std::optional<std::string> device = ExplicitDevice()) {
        ports.push_back(DescribePort(root, *device));
    } else if (std::optional<std::string> mbim = ExplicitMbimDevice()) {
        ports.push_back(DescribePort(root, *mbim, PortKind::kMbim));
    } else {
        ports = DiscoverPorts(root);
    }
    uint8_t stored = 0;
    for (const QmiPort& port : ports) {
        if (stored == *count) break;
        // A path cut to fit would name another file: such a port is left out.
        if (port.node.size() >= kEntryPathSize) continue;
        uint8_t* entry = entries + static_cast<size_t>(stored) * kEntrySize;
        std::memset(entry, 0, kEntrySize);
        CopyToCaller(reinterpret_cast<char*>(entry), kEntryPathSize, port.node);
        CopyToCaller(reinterpret_cast<char*>(entry + kEntryPathSize), kEntryKeySize, port.key);
        ++stored;
    }
    *count = stored;
    return kSuccess;
}

}  // namespace wexal::qmi
