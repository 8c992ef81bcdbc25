// "-gcd:": copies the crash dumps the modem keeps into one text file each.
#pragma once

#include <cstdint>
#include <string>

namespace wexal::modem {
class ModemApi;
}
namespace wexal::platform {
class Console;
class DumpFiles;
}  // namespace wexal::platform

namespace wexal::maintenance {

// Writes each dump's text to "<folder><separator><dump number>.txt" (the
// folder must exist). A dump counts as saved only once all its bytes are
// stored; one that is not stops the run like a file that cannot be created.
// Returns 1 when the modem answered and every dump file was written (also
// when there are none), 2 otherwise.
int32_t SaveCrashDumps(const std::wstring& folder, modem::ModemApi& modem, platform::Console& console,
                       platform::DumpFiles& files);

}  // namespace wexal::maintenance
