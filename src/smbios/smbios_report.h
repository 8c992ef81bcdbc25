// The "-smbios" report: the host's identity lines from the SMBIOS table,
// printed to the console only (no output file, no XML form, no modem).
#pragma once

#include <cstdint>

#include "platform/console.h"
#include "platform/firmware_table.h"
#include "smbios/smbios_trace.h"

namespace wexal::smbios {

// 1 when the table could be read (the lines it holds are printed), 0 when
// it could not (nothing printed; the reader traced why).
int32_t PrintSmbiosReport(platform::Console& console, platform::FirmwareTable& firmware,
                          TraceOutput& trace = ProcessLog());

}  // namespace wexal::smbios
