// The Linux firmware table, read from sysfs under a root directory ("/" for
// the machine; a fixture tree in tests).
//
// The raw table is /sys/firmware/dmi/tables/DMI with its version from
// smbios_entry_point beside it. Both are readable by root only; when the
// table cannot be read (or is empty), the table is rebuilt from the
// identity strings in /sys/class/dmi/id that every user may read.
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
