// The names the device configuration prints for the modem's numbers:
// carriers, radio technologies and the USB composition of the record the
// library fills.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wexal::reports {

struct CarrierNameRow {
    uint32_t id;
    const wchar_t* name;
};

constexpr size_t kCarrierNameRows = 54;
extern const CarrierNameRow CarrierNames[kCarrierNameRows];

// The first row with the ID; row 0's name for an ID no row holds.
const wchar_t* CarrierName(uint32_t carrierId);

constexpr size_t kTechnologyNameCount = 5;
extern const wchar_t* const TechnologyNames[kTechnologyNameCount];
// Values past the table print the same word as its last entry.
constexpr const wchar_t* kTechnologyBeyondTable = L"Unknown";
const wchar_t* TechnologyName(uint32_t technology);

}  // namespace wexal::reports
