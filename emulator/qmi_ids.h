// Numbers of the QMI protocol the emulated modem answers: services, message
// IDs, message-type flags and protocol error codes (public QMI definitions).
#pragma once

#include <cstdint>

namespace wexal::qmiemu {

namespace service {
constexpr uint8_t kCtl = 0x00;
constexpr uint8_t kDms = 0x02;
constexpr uint8_t kNas = 0x03;
constexpr uint8_t kUim = 0x0B;
}  // namespace service

// True for the services whose frames this modem accepts.
constexpr bool IsServedService(uint8_t id) {
    return id == service::kCtl || id == service::kDms || id == service::kNas || id == service::kUim;
}

// Message-type flags of the QMI header: CTL uses its own values.
namespace message_flags {
constexpr uint8_t kCtlResponse = 0x01;
constexpr uint8_t kServiceResponse = 0x02;
}  // namespace message_flags

namespace ctl {
constexpr uint16_t kSetInstanceId = 0x0020;
constexpr uint16_t kGetVersionInfo = 0x0021;
constexpr uint16_t kAllocateCid = 0x0022;
constexpr uint16_t kReleaseCid = 0x0023;
constexpr uint16_t kSync = 0x0027;
}  // namespace ctl

namespace dms {
constexpr uint16_t kGetCapabilities = 0x0020;
constexpr uint16_t kGetManufacturer = 0x0021;
constexpr uint16_t kGetModel = 0x0022;
constexpr uint16_t kGetRevision = 0x0023;
constexpr uint16_t kGetMsisdn = 0x0024;
constexpr uint16_t kGetIds = 0x0025;
constexpr uint16_t kUimChangePin = 0x002A;
constexpr uint16_t kGetHardwareRevision = 0x002C;
constexpr uint16_t kGetOperatingMode = 0x002D;
constexpr uint16_t kSetOperatingMode = 0x002E;
constexpr uint16_t kUimGetIccid = 0x003C;
constexpr uint16_t kGetSoftwareVersion = 0x0051;
// Vendor extensions of DMS, known by their numbers alone: 0x5556 reports the
// current firmware, 0x555B and 0x555C read and set the USB composition.
constexpr uint16_t kVendorGetCurrentFirmware = 0x5556;
constexpr uint16_t kVendorGetUsbComposition = 0x555B;
constexpr uint16_t kVendorSetUsbComposition = 0x555C;
}  // namespace dms

namespace nas {
constexpr uint16_t kGetSignalInfo = 0x004F;
}  // namespace nas

namespace uim {
constexpr uint16_t kReadTransparent = 0x0020;
constexpr uint16_t kChangePin = 0x0028;
constexpr uint16_t kGetCardStatus = 0x002F;
}  // namespace uim

// The result TLV every response carries: status (0 success, 1 failure) and
// the protocol error.
constexpr uint8_t kResultTlv = 0x02;

namespace qmi_error {
constexpr uint16_t kNone = 0;
constexpr uint16_t kMalformedMessage = 1;
constexpr uint16_t kClientIdsExhausted = 5;
constexpr uint16_t kInvalidClientId = 7;
constexpr uint16_t kIncorrectPin = 12;
constexpr uint16_t kMissingArgument = 17;
constexpr uint16_t kInvalidServiceType = 31;
constexpr uint16_t kPinBlocked = 35;
constexpr uint16_t kInvalidArgument = 48;
constexpr uint16_t kInvalidQmiCommand = 71;
constexpr uint16_t kSimFileNotFound = 80;
}  // namespace qmi_error

}  // namespace wexal::qmiemu
