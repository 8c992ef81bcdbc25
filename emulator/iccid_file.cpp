#include "iccid_file.h"

namespace wexal::qmiemu {

std::vector<uint8_t> EncodeIccidFile(std::string_view iccid) {
    std::vector<uint8_t> file(kEfIccidSize, 0xFF);
    for (size_t i = 0; i < iccid.size() && i < 2 * kEfIccidSize; ++i) {
        const uint8_t digit = static_cast<uint8_t>(iccid[i] & 0x0F);
        uint8_t& byte = file[i / 2];
        byte = i % 2 == 0 ? static_cast<uint8_t>((byte & 0xF0) | digit) : static_cast<uint8_t>((byte & 0x0F) | digit << 4);
    }
    return file;
}

}  // namespace wexal::qmiemu
