// "-usbcomp:": sets the modem's USB composition, remembers an explicit one
// in the registry, clears the host's cached usbflags for the modem and
// resets it.
#pragma once

#include <cstdint>
#include <string>

namespace wexal::modem {
class ModemApi;
}
namespace wexal::platform {
class CodePage;
class Console;
class Registry;
}  // namespace wexal::platform

namespace wexal::maintenance {

struct MaintenancePorts {
    modem::ModemApi& modem;
    platform::Console& console;
    platform::Registry& registry;
    // The ANSI code page the device ID is read in; null reads it byte for byte.
    platform::CodePage* codePage = nullptr;
};

// Where the installer and this tool keep the compositions (HKEY_LOCAL_MACHINE).
inline constexpr const wchar_t* kQdlKeyPath = L"SOFTWARE\\Velmaro Inc\\QDL";
inline constexpr const wchar_t* kUsbflagsKeyPath = L"SYSTEM\\CurrentControlSet\\Control\\usbflags";

// Number 0 (in its low 8 bits) returns to the installer's "USBCOMP"; any
// other number is an explicit composition, remembered as
// "USBCOMP_OVERRIDE". Returns 1 when the composition was set and the
// registry holds it, kUsbCompositionRefused when the number given is none
// of the valid compositions, 2 when the installer's composition is invalid,
// the modem refused it, or the registry could not store it (the console then
// says so, and the device is still reset into the composition it took).
constexpr int32_t kUsbCompositionRefused = 3;
int32_t SetUsbComposition(int32_t number, MaintenancePorts& ports);

// Deletes every usbflags subkey whose name holds the pattern taken from the
// connected device's ID. Failures are traced only.
void DeleteRegistryKeyUsbflags(MaintenancePorts& ports);

// The "-usbcomp:" value as a number: leading white space and a sign
// accepted, reading stops at the first non-digit. False when the value holds
// no digits or lies outside int32; the run then prints
// UsbCompositionValueError(text) and ends without changing anything.
bool ParseCompositionNumber(const std::wstring& text, int32_t* out);
std::wstring UsbCompositionValueError(const std::wstring& text);

}  // namespace wexal::maintenance
