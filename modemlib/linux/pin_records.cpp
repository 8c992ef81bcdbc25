#include "pin_records.h"

#include <cstring>

namespace wexal::qmi {
namespace {

constexpr size_t kPointer = sizeof(const char*);
constexpr size_t kPinIdAt = 4;
constexpr size_t kCurrentLengthAt = 5;
constexpr size_t kCurrentAt = 6;
constexpr size_t kNewLengthAt = kCurrentAt + kPointer;
constexpr size_t kNewAt = kNewLengthAt + 1;

constexpr size_t kVerifyLeftAt = 4;
constexpr size_t kUnblockLeftAt = 5;
constexpr size_t kAllocatedAt = 7;

std::optional<std::string> PinAt(const uint8_t* record, size_t lengthAt, size_t pointerAt) {
    const char* text = nullptr;
    std::memcpy(&text, record + pointerAt, kPointer);
    if (text == nullptr) return std::nullopt;
    // The length field is the caller's count of the PIN's bytes; the text
    // is also zero-terminated, and nothing past the terminator is taken.
    return std::string(text, strnlen(text, record[lengthAt]));
}

}  // namespace

std::optional<PinChange> ReadPinChangeRecord(const uint8_t* record) {
    if (record == nullptr) return std::nullopt;
    std::optional<std::string> current = PinAt(record, kCurrentLengthAt, kCurrentAt);
    std::optional<std::string> replacement = PinAt(record, kNewLengthAt, kNewAt);
    if (!current || !replacement) return std::nullopt;
    return PinChange{record[kPinIdAt], std::move(*current), std::move(*replacement)};
}

void WritePinResultRecord(uint8_t* record, uint8_t verifyLeft, std::optional<uint8_t> unblockLeft) {
    record[kVerifyLeftAt] = verifyLeft;
    if (unblockLeft) record[kUnblockLeftAt] = *unblockLeft;
    const void* none = nullptr;
    std::memcpy(record + kAllocatedAt, &none, kPointer);
}

}  // namespace wexal::qmi
