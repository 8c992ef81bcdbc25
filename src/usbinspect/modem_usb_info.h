// Finds the modem on the host's USB buses and says how it is attached.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/usb_host.h"

namespace wexal::usbinspect {

// Longest identity text a field keeps (255 code units with the terminator);
// longer values are cut.
constexpr size_t kIdentityTextMax = 254;

// All zero (empty strings) when no modem was found.
struct ModemUsbInfo {
    std::wstring HardwareId;
    std::wstring InstanceId;
    std::wstring DeviceDescription;
    uint32_t UsbSpeed = 0;      // USB_DEVICE_SPEED: 0 low, 1 full, 2 high, 3 super
    uint8_t IsSuperSpeed = 0;   // runs at, or reports itself capable of, SuperSpeed
    uint32_t PowerState = 0;    // DEVICE_POWER_STATE; 0 when not known

    bool operator==(const ModemUsbInfo& other) const {
        return HardwareId == other.HardwareId && InstanceId == other.InstanceId &&
               DeviceDescription == other.DeviceDescription && UsbSpeed == other.UsbSpeed &&
               IsSuperSpeed == other.IsSuperSpeed && PowerState == other.PowerState;
    }
};

// What the walk knows of one connected device that is not a hub.
struct PortDevice {
    std::vector<uint8_t> connection;             // USB_NODE_CONNECTION_INFORMATION_EX, speed corrected
    std::optional<uint32_t> connectionFlags;     // Flags of the _EX_V2 answer, when it came
    std::optional<platform::UsbDeviceIdentity> identity;
    platform::UsbInterfaceNode* interfaceNode = nullptr;  // in the walk's USB-device list
};

// Walks every host controller, hub and port; the last matching device in
// walk order fills the result. Never fails: nothing found is all zero.
ModemUsbInfo GetModemUsbInfo(platform::UsbHost& host);

// The match step: fills *record from the device when it is the modem.
void MatchModem(platform::UsbHost& host, const PortDevice& device, ModemUsbInfo* record);

}  // namespace wexal::usbinspect
