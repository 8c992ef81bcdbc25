// What a native MBIM modem's answers mean in the tool's terms: coded signal
// levels to dBm, data classes to a radio family and a technology number,
// and the device ID to the identity it is. No GLib type: the unit tests
// take these alone.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "signal_values.h"

namespace wexal::qmi {

// MBIM data classes (bits), as basic connect numbers them.
namespace mbim_data_class {
constexpr uint32_t kGprs = 1u << 0, kEdge = 1u << 1, kUmts = 1u << 2, kHsdpa = 1u << 3, kHsupa = 1u << 4;
constexpr uint32_t kLte = 1u << 5, k5gNsa = 1u << 6, k5gSa = 1u << 7;
constexpr uint32_t k1xRtt = 1u << 16, k1xEvdo = 1u << 17, k1xEvdoRevA = 1u << 18, k1xEvdv = 1u << 19;
constexpr uint32_t k3xRtt = 1u << 20, k1xEvdoRevB = 1u << 21, kUmb = 1u << 22;
}  // namespace mbim_data_class

enum class RadioFamily { kNone, kCdma, kHdr, kGsm, kWcdma, kLte };

// The newest family among the data classes: 5G counts as LTE (the tool
// has no 5G slot), HSPA as WCDMA, EV-DO and its successors as HDR.
RadioFamily FamilyFromDataClasses(uint32_t classes);

// GetFirmwareInfo's technology (1 CDMA, 2 UMTS, 3 LTE, 4 unknown) from the
// data classes the device supports, as for a QMI modem's radio interfaces.
uint32_t TechnologyFromDataClasses(uint32_t classes);

// The signal state's RSSI, coded 0-31 as in 3GPP TS 27.007 (-113 dBm and
// up in steps of 2 dBm); 99 (unknown) or anything else gives nothing.
std::optional<int8_t> DbmFromCodedRssi(uint32_t coded);

// The extended signal state (the AT&T device service's signal), each
// value coded as 3GPP TS 27.007 codes it, 255 for unknown.
struct ExtendedSignal {
    uint32_t rsrq = 255;   // 0-34: -19.5 dB + 0.5 dB steps
    uint32_t rsrp = 255;   // 0-97: -140 dBm + 1 dBm steps
    uint32_t rssnr = 255;  // 0-35: -5 dB + 1 dB steps
    uint32_t ecno = 255;   // 0-49: -24 dB + 0.5 dB steps
};

// The reading of the one family the modem is on, with the extended values
// where it gave them; nothing at all without an RSSI.
SignalReadings ReadingsFromMbim(uint32_t codedRssi, RadioFamily family, const std::optional<ExtendedSignal>& extended);

// The device capabilities' device ID: the IMEI of a 3GPP modem, the ESN (8
// hex digits) or MEID (14 hex digits) of a 3GPP2 one.
struct IdentityNumbers {
    std::string esn;
    std::string imei;
    std::string meid;
};
IdentityNumbers IdentityFromDeviceId(std::string_view deviceId, bool cdma);

// MBIM PIN types, as basic connect numbers them.
namespace mbim_pin_type {
constexpr uint32_t kPin1 = 2, kPin2 = 3, kPuk1 = 11, kPuk2 = 12;
}  // namespace mbim_pin_type

// What a PIN answer leaves of the PIN a change named (1: PIN1, 2: PIN2).
// While the PIN can still be entered the answer names it and counts its
// attempts; once it is blocked the answer names its unblock key instead,
// with that key's attempts, and none are left for the PIN. MBIM counts the
// unblock key of a PIN that is not blocked nowhere: `unblock` is then
// empty. Nothing at all when the answer names another PIN or counts none.
struct PinAttempts {
    uint8_t verify = 0;
    std::optional<uint8_t> unblock;
};
std::optional<PinAttempts> AttemptsFromPinAnswer(uint32_t pinId, uint32_t pinType, uint32_t remaining);

}  // namespace wexal::qmi
