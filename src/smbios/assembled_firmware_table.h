// The firmware-table port as the SMBIOS reader needs it on every host. Where
// the host answers GetSystemFirmwareTable itself (Windows), this passes the
// calls through. Where it hands over the pieces instead (Linux), the raw data
// is put together here, as Windows' provider lays it out: the structure table
// with the version of its entry point, or, when the table cannot be read, a
// table rebuilt from the identity strings.
#pragma once

#include <memory>

#include "platform/firmware_table.h"

namespace wexal::smbios {

std::unique_ptr<platform::FirmwareTable> AssembledFirmwareTable(std::unique_ptr<platform::FirmwareTable> host);

}  // namespace wexal::smbios
