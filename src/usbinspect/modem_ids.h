// How the walk recognises the modem: the modem vendor's USB vendor ID (any
// product under it matches) and a table of further vendor/product pairs of
// WWAN modules sold under other names. The one place these settings live.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wexal::usbinspect {

struct UsbModemId {
    uint16_t vendorId;
    uint16_t productId;
};

// The USB vendor ID of the modules the vendor's modem library drives.
constexpr uint16_t kModemVendorId = 0x1199;

constexpr size_t kModemTableRows = 41;
extern const UsbModemId kModemTable[kModemTableRows];

// True when the vendor ID is the modem vendor's, or the pair is a table row.
bool IsModemDevice(uint16_t vendorId, uint16_t productId);

}  // namespace wexal::usbinspect
