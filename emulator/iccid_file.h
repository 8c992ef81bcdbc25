// The SIM's EF ICCID (file 2FE2 under the MF): the ICCID's digits as BCD,
// the first digit in the low nibble of each byte, padded with F.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace wexal::qmiemu {

constexpr uint16_t kEfIccid = 0x2FE2;
constexpr size_t kEfIccidSize = 10;

// Digits beyond the file's 20 are dropped; a character that is no decimal
// digit is stored as its low nibble, as a card would store what it was given.
std::vector<uint8_t> EncodeIccidFile(std::string_view iccid);

}  // namespace wexal::qmiemu
