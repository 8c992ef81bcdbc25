#include "composition_record.h"

#include <cstring>

namespace wexal::qmi {
namespace {
constexpr size_t kKindOffset = 0;
constexpr size_t kCompositionOffset = 8;
constexpr size_t kHostInterfaceOffset = 12;

// The tool reads the fields in its own byte order: the record never leaves
// the machine.
void PutWord(uint8_t* record, size_t offset, uint32_t value) { std::memcpy(record + offset, &value, sizeof value); }
}  // namespace

void WriteUsbComposition(uint8_t* record, uint8_t composition) {
    PutWord(record, kKindOffset, kCompositionKindUsb);
    record[kCompositionOffset] = composition;
}

void WritePcieAttachment(uint8_t* record) {
    PutWord(record, kKindOffset, kCompositionKindInterface);
    PutWord(record, kHostInterfaceOffset, kHostInterfacePcie);
}

}  // namespace wexal::qmi
