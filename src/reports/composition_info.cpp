#include "reports/composition_info.h"

namespace wexal::reports {
namespace {

uint32_t Get32(const uint8_t* bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}

}  // namespace

CompositionInfo CompositionInfo::FromRecord(const uint8_t* record) {
    CompositionInfo info;
    info.kind = Get32(record, kCompositionKindOffset);
    info.compositionNumber = record[kCompositionNumberOffset];
    info.hostInterface = Get32(record, kCompositionInterfaceOffset);
    info.configurationCode = Get32(record, kCompositionConfigOffset);
    return info;
}

uint32_t CompositionInfo::CompositionNumber() const {
    if (kind == 2) return compositionNumber;
    if (kind == 1) return CompositionFromConfigurationCode(configurationCode);
    return 0;
}

uint32_t CompositionFromConfigurationCode(uint32_t code) {
    switch (code) {
        case 0x1000: return 9;
        case 0x1001: return 11;
        case 0x1004: return 10;
        case 0x1005: return 12;
        case 0x100D: return 8;
        default: return 0;
    }
}

}  // namespace wexal::reports
