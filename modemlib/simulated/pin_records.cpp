#include "pin_records.h"

#include <cstring>

#include "journal.h"

namespace wexal::sim {
namespace {

constexpr size_t kSessionLengthOffset = 5;
constexpr size_t kSessionBlockOffset = 6;
constexpr uint8_t kSessionBlock[8] = {1, 1, 1, 1, 0, 0, 0, 0};
constexpr size_t kChangePinIdOffset = 4;
constexpr size_t kChangeOldLengthOffset = 5;
constexpr size_t kChangeOldPinOffset = 6;
constexpr size_t kChangeNewLengthOffset = 6 + kPinPointerSize;
constexpr size_t kChangeNewPinOffset = 7 + kPinPointerSize;
// PINs live in the tool's 255-byte buffers; never read further than that.
constexpr size_t kPinBufferSize = 255;

const char* PointerAt(const uint8_t* record, size_t offset) {
    const char* pointer;
    std::memcpy(&pointer, record + offset, sizeof pointer);
    return pointer;
}

bool AllZero(const uint8_t* bytes, size_t size) {
    for (size_t i = 0; i < size; ++i) {
        if (bytes[i] != 0) return false;
    }
    return true;
}

// "{hex}" of at most `length` bytes behind the pointer. A PIN is a secret:
// its text shows only as one '*' (2a) per character it holds, up to its NUL.
std::string Pointee(const char* pointer, size_t length, bool pinText) {
    if (!pointer) return "{null}";
    std::string braced = "{";
    if (pinText) {
        const std::string masked(strnlen(pointer, length), '*');
        braced += HexOf(masked.data(), masked.size());
    } else {
        braced += HexOf(pointer, length);
    }
    braced += '}';
    return braced;
}

std::string ReadPin(const uint8_t* change, size_t lengthOffset, size_t pointerOffset, const char* which,
                    std::string* pin) {
    const char* text = PointerAt(change, pointerOffset);
    if (!text) return std::string(which) + " PIN pointer is null";
    size_t actual = strnlen(text, kPinBufferSize);
    if (actual != change[lengthOffset]) {
        return std::string(which) + " PIN length byte " + std::to_string(change[lengthOffset]) +
               " but the text holds " + std::to_string(actual) + " bytes";
    }
    pin->assign(text, actual);
    return {};
}

}  // namespace

std::string ReadPinRequest(const uint8_t* session, const uint8_t* change, PinChangeRequest* request) {
    if (!session || !change) return "null record pointer";
    if (!AllZero(session, kSessionLengthOffset)) return "session record bytes 0-4 are not zero";
    if (session[kSessionLengthOffset] != sizeof kSessionBlock) return "session block length is not 8";
    const char* block = PointerAt(session, kSessionBlockOffset);
    if (!block) return "session block pointer is null";
    if (std::memcmp(block, kSessionBlock, sizeof kSessionBlock) != 0) return "session block is not 01 01 01 01 00 00 00 00";
    if (!AllZero(change, kChangePinIdOffset)) return "change record bytes 0-3 are not zero";
    request->pinId = change[kChangePinIdOffset];
    if (request->pinId != 1) return "change record names PIN " + std::to_string(request->pinId) + ", not PIN1";
    std::string problem = ReadPin(change, kChangeOldLengthOffset, kChangeOldPinOffset, "current", &request->oldPin);
    if (problem.empty()) problem = ReadPin(change, kChangeNewLengthOffset, kChangeNewPinOffset, "new", &request->newPin);
    return problem;
}

std::string DescribePinSession(const uint8_t* session) {
    if (!session) return "null";
    size_t length = session[kSessionLengthOffset] < sizeof kSessionBlock ? session[kSessionLengthOffset]
                                                                         : sizeof kSessionBlock;
    return HexOf(session, kSessionBlockOffset) + Pointee(PointerAt(session, kSessionBlockOffset), length, false);
}

std::string DescribePinChange(const uint8_t* change) {
    if (!change) return "null";
    return HexOf(change, kChangeOldPinOffset) +
           Pointee(PointerAt(change, kChangeOldPinOffset), change[kChangeOldLengthOffset], true) +
           HexOf(change + kChangeNewLengthOffset, 1) +
           Pointee(PointerAt(change, kChangeNewPinOffset), change[kChangeNewLengthOffset], true);
}

void WritePinResult(uint8_t* result, uint8_t attempts, void* block) {
    if (!result) return;
    result[kPinResultAttemptsOffset] = attempts;
    std::memcpy(result + kPinResultBlockOffset, &block, sizeof block);
}

}  // namespace wexal::sim
