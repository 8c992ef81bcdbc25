#include "maintenance/usb_composition.h"

#include <set>

#include "common/text/format.h"
#include "common/text/number.h"
#include "common/toolbox/toolboxdebug.h"
#include "common/text/ansi_text.h"
#include "abi/modem_api.h"
#include "platform/console.h"
#include "platform/registry.h"
#include "platform/registry_value.h"

namespace wexal::maintenance {
namespace {

using platform::RegistryRoot;

constexpr const wchar_t* kOverrideName = L"USBCOMP_OVERRIDE";
constexpr const wchar_t* kInstallerName = L"USBCOMP";

bool IsValidComposition(int32_t composition) {
    return composition >= 6 && composition <= 12 && composition != 7;
}

// kRegistryOk when no override is left: deleted now, or never there.
long DeleteOverride(platform::Registry& registry) {
    long result = 0;
    auto key = registry.OpenKey(RegistryRoot::LocalMachine, kQdlKeyPath, true, &result);
    if (!key) return result == platform::kRegistryNotFound ? platform::kRegistryOk : result;
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"Deleting QDL\\%s ...", kOverrideName);
    result = key->DeleteValue(kOverrideName);
    if (result == platform::kRegistryOk || result == platform::kRegistryNotFound) return platform::kRegistryOk;
    TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"Could not delete QDL\\%s, rc = %d", kOverrideName,
             static_cast<int32_t>(result));
    return result;
}

// The installer's composition (low 8 bits), or 0 when it cannot be read.
int32_t ReadInstallerComposition(platform::Registry& registry) {
    long result = 0;
    auto key = registry.OpenKey(RegistryRoot::LocalMachine, kQdlKeyPath, false, &result);
    platform::RegistryValue value;
    uint32_t stored = 0;
    if (!key || key->QueryValue(kInstallerName, &value) != platform::kRegistryOk ||
        !platform::ReadDwordValue(value, &stored)) {
        TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"Could not read QDL\\%s / key does not exist", kInstallerName);
        return 0;
    }
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"The value of QDL\\%s is %d", kInstallerName,
             static_cast<int32_t>(stored));
    return static_cast<int32_t>(stored & 0xFF);
}

// kRegistryOk once the override holds the composition.
long WriteOverride(platform::Registry& registry, int32_t composition) {
    long result = 0;
    auto key = registry.CreateKey(RegistryRoot::LocalMachine, kQdlKeyPath, true, &result);
    if (!key) return result;
    const long written =
        key->SetValue(kOverrideName, platform::MakeDwordValue(static_cast<uint32_t>(composition)));
    if (written == platform::kRegistryOk) {
        TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"Successfully set QDL\\%s to %d", kOverrideName, composition);
    } else {
        TbdTrace(TBCT_INFO, TBDML_ERROR, L"Could not set QDL\\%s to %d", kOverrideName, composition);
    }
    return written;
}

// The 4 characters after the first '_' and the 4 after the next '_'. Empty
// when either underscore is missing.
std::wstring UsbflagsPattern(const std::wstring& deviceId) {
    const size_t first = deviceId.find(L'_');
    if (first == std::wstring::npos) return {};
    const size_t second = deviceId.find(L'_', first + 1);
    if (second == std::wstring::npos) return {};
    return deviceId.substr(first + 1, 4) + deviceId.substr(second + 1, 4);
}

// True when at least one matching subkey was deleted and no deletion failed.
bool DeleteMatchingSubkeys(platform::RegistryKey& usbflags, const std::wstring& pattern) {
    // Deleting a subkey moves the ones after it down one index, so the walk
    // stays at the index it deleted to reach every subkey in one pass; names
    // already deleted are passed over so a store that keeps a deleted name
    // cannot hold the walk forever.
    std::set<std::wstring> deleted;
    uint32_t index = 0;
    for (;;) {
        std::wstring name;
        const long result = usbflags.EnumSubKey(index, &name);
        if (result == platform::kRegistryNoMoreItems) break;
        if (result != platform::kRegistryOk || name.find(pattern) == std::wstring::npos || deleted.count(name)) {
            ++index;
            continue;
        }
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"Deleting registry key %s", name);
        const long removed = usbflags.DeleteSubKey(name);
        if (removed != platform::kRegistryOk) {
            TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"Failed to delete key %s, rc = %d", name,
                     static_cast<int32_t>(removed));
            return false;
        }
        deleted.insert(name);
    }
    return !deleted.empty();
}

// The walk and its deletions under one hold of the store, so parallel runs
// never move subkeys under each other's walk. Deletions made before a
// failed one are kept, as the registry keeps them.
bool CleanUsbflags(platform::Registry& registry, const std::wstring& pattern) {
    long result = 0;
    auto update = registry.BeginUpdate(RegistryRoot::LocalMachine, &result);
    if (!update) return false;
    auto usbflags = registry.OpenKey(RegistryRoot::LocalMachine, kUsbflagsKeyPath, false, &result);
    if (!usbflags) return false;
    const bool deleted = DeleteMatchingSubkeys(*usbflags, pattern);
    usbflags.reset();
    return update->Commit() == platform::kRegistryOk && deleted;
}

}  // namespace

void DeleteRegistryKeyUsbflags(MaintenancePorts& ports) {
    char buffer[modem::kStringBufferSize] = {};
    ports.modem.QCWWANGetConnectedDeviceID(modem::kStringBufferSize, buffer);
    const std::wstring deviceId = text::FromAnsiBuffer(buffer, sizeof buffer, ports.codePage);
    if (deviceId.empty()) {
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"Unable to get connected device ID from modem.");
        return;
    }

    // A short pattern (nothing after an underscore) would match, and delete,
    // the usbflags of unrelated devices; an empty one every subkey.
    const std::wstring pattern = UsbflagsPattern(deviceId);
    bool deletedAny = false;
    if (pattern.size() == 8) deletedAny = CleanUsbflags(ports.registry, pattern);
    if (deletedAny) {
        TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"Registry key for %s deleted", deviceId);
    } else {
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"DeleteRegistryKeyUsbflags failed");
    }
}

int32_t SetUsbComposition(int32_t number, MaintenancePorts& ports) {
    int32_t composition = number & 0xFF;
    const bool explicitComposition = composition != 0;
    long stored = platform::kRegistryOk;
    if (!explicitComposition) {
        stored = DeleteOverride(ports.registry);
        composition = ReadInstallerComposition(ports.registry);
    }

    if (!IsValidComposition(composition)) {
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"Invalid USB composition: %i", composition);
        ports.console.Write(text::FormatLine(L"  Invalid USB composition: %i.\r\n", composition));
        // A number the user gave is input turned down; the installer's is not.
        return explicitComposition ? kUsbCompositionRefused : 2;
    }

    const uint32_t rCode = ports.modem.VelSetUsbCompExt(static_cast<uint32_t>(composition));
    if (rCode != 0) {
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"VelSetUsbCompExt failed, rCode: %i", static_cast<int32_t>(rCode));
        ports.console.Write(text::FormatLine(L"  Failed to set USB composition (error code: %i).\r\n",
                                             static_cast<int32_t>(rCode)));
        return 2;
    }

    if (explicitComposition) stored = WriteOverride(ports.registry, composition);
    if (stored != platform::kRegistryOk) {
        // The modem has the composition; the registry still says otherwise,
        // and the operator must know before the device goes away.
        ports.console.Write(text::FormatLine(
            L"  The device took USB composition %i, but the registry could not store it (error code: %i).\r\n",
            composition, static_cast<int32_t>(stored)));
    }
    DeleteRegistryKeyUsbflags(ports);
    ports.modem.ResetDevice();
    if (stored != platform::kRegistryOk) {
        ports.console.Write(L"  Reseting device ...\r\n");
        return 2;
    }
    ports.console.Write(text::FormatLine(L"  USB composition set to %i. Reseting device ...\r\n", composition));
    return 1;
}

bool ParseCompositionNumber(const std::wstring& text, int32_t* out) { return text::ParseLeadingInt32(text, out); }

std::wstring UsbCompositionValueError(const std::wstring& text) {
    return text::Format(L"  Invalid USB composition value \"%s\": expected a whole number. Nothing changed.\r\n",
                        text);
}

}  // namespace wexal::maintenance
