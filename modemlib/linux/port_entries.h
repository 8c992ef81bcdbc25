// QCWWAN2kEnumerateDevices' answer: the control ports the library may
// connect to, as the ABI's entries of a path and a key. Port discovery
// alone, without a protocol: the router answers it before any port opens.
#pragma once

#include <cstdint>

namespace wexal::qmi {

// Fills up to *count entries (in: the caller's capacity) with the ports
// WEXAL_QMI_DEVICE, WEXAL_MBIM_DEVICE or sysfs name; *count gets how many.
uint32_t EnumerateControlPorts(uint8_t* count, uint8_t* entries);

}  // namespace wexal::qmi
