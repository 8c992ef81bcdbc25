// Every port the run sequence hands to the operations it runs. The entry
// fills it with the platform's real implementations; tests with fakes.
#pragma once

namespace wexal::modem {
class ModemApi;
class ModemLibrary;
}
namespace wexal::platform {
class Console;
class Clock;
class Files;
class DumpFiles;
class Registry;
class FirmwareTable;
class HostIdentity;
class UsbHost;
class CodePage;
class Termination;
}  // namespace wexal::platform

namespace wexal::frontend {

struct RunPorts {
    platform::Console& console;
    platform::Clock& clock;
    platform::Files& files;
    modem::ModemApi& modem;
    // Ports only some operations need; a test that does not reach them may leave them null.
    platform::Registry* registry = nullptr;
    platform::DumpFiles* dumpFiles = nullptr;  // "-gcd:"
    platform::FirmwareTable* firmware = nullptr;
    platform::HostIdentity* host = nullptr;
    platform::UsbHost* usb = nullptr;
    platform::CodePage* codePage = nullptr;  // the ANSI code page; null converts byte for byte
    // The library behind `modem`, which the JSON report names; null when
    // `modem` is no library (tests).
    const modem::ModemLibrary* modemLibrary = nullptr;
    // Requests to end the run, which then stops at its next safe point; null: none comes.
    platform::Termination* termination = nullptr;
};

}  // namespace wexal::frontend
