// The SIM's EF ICCID (file 2FE2 under the master file) holds the ICCID as
// swapped BCD: each byte carries two digits, the low nibble first, and the
// nibble F pads an odd count of digits.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace wexal::qmi {

// Digits in reading order. Padding nibbles are dropped; a nibble A to E,
// which no valid ICCID holds, shows as that hexadecimal letter so a damaged
// record is visible rather than silently shortened.
std::string IccidFromBcd(std::span<const uint8_t> bytes);

}  // namespace wexal::qmi
