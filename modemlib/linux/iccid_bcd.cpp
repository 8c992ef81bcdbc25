#include "iccid_bcd.h"

namespace wexal::qmi {
namespace {
constexpr uint8_t kPadding = 0xF;
constexpr char kDigits[] = "0123456789ABCDEF";

void AppendNibble(std::string& text, uint8_t nibble) {
    if (nibble != kPadding) text.push_back(kDigits[nibble]);
}
}  // namespace

std::string IccidFromBcd(std::span<const uint8_t> bytes) {
    std::string text;
    text.reserve(bytes.size() * 2);
    for (uint8_t byte : bytes) {
        AppendNibble(text, byte & 0x0F);
        AppendNibble(text, byte >> 4);
    }
    return text;
}

}  // namespace wexal::qmi
