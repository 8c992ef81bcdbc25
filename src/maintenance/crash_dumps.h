// "-gcd:": copies the crash dumps the modem keeps into one text file each.
#pragma once

#include <cstdint>
#include <string>

namespace wexal::modem {
class ModemApi;
}
namespace wexal::platform {
class Console;
class Files;
}  // namespace wexal::platform

namespace wexal::maintenance {

// Writes each dump's text to "<folder><separator><dump number>.txt" (the
// folder must exist). Returns 1 when the modem answered and every dump file
// could be written (also when there are none), 2 otherwise.
int32_t SaveCrashDumps(const std::wstring& folder, modem::ModemApi& modem, platform::Console& console,
                       platform::Files& files);

}  // namespace wexal::maintenance
