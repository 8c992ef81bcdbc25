// The Linux firmware sources, read from sysfs under a root directory ("/" for
// the machine; a fixture tree in tests).
//
// The raw table is /sys/firmware/dmi/tables/DMI with its entry point
// (smbios_entry_point) beside it, both readable by root only; the identity
// strings are the attributes of /sys/class/dmi/id that every user may read.
// The port hands them over as they are: there is no firmware-table service,
// so GetSystemFirmwareTable answers ERROR_INVALID_FUNCTION.
//
// CreateFirmwareTable() reads the sysfs under $WEXAL_SYSFS_ROOT (when set and
// not empty) or /sys, as the other Linux ports do.
#pragma once

#include <memory>
#include <string>

#include "platform/firmware_table.h"

namespace wexal::platform {

std::unique_ptr<FirmwareTable> CreateSysfsFirmwareTable(const std::string& rootDirectory);

}  // namespace wexal::platform
