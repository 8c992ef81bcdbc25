// GetFirmwareInfo's five numbers from what a QMI modem says about itself.
// QMI has no single message for them; each comes from the closest public
// source, and a number with no source stays 0.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace wexal::qmi {

// Technology (1 CDMA, 2 UMTS, 3 LTE, 4 unknown) from DMS Get Capabilities'
// radio interfaces: the newest family the modem offers wins, 5G NR counting
// as LTE.
uint32_t TechnologyFromRadioInterfaces(std::span<const int> interfaces);

// Carrier ID from the carrier name of the firmware report DMS 0x5556 ("GENERIC",
// "VERIZON", "ATT", ...), compared without case, blanks or punctuation.
// Unknown names give 0, which the tool prints as its unknown carrier.
uint32_t CarrierIdFromName(std::string_view name);

// Firmware ID: the numeric SKU ID of DMS 0x5556; anything else gives 0.
uint32_t FirmwareIdFromSku(std::string_view sku);

// GPS capability: 1 when the modem offers a location service (PDS or LOC).
uint32_t GpsCapabilityFromServices(std::span<const int> services);

}  // namespace wexal::qmi
