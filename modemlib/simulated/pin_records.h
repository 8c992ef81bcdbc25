// The three byte-packed records of a PIN change. Pointer fields take the
// build's pointer width: 4 bytes on the 32-bit library (the vendor's layout),
// 8 on a 64-bit build, every later offset moving by the difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace wexal::sim {

constexpr size_t kPinPointerSize = sizeof(void*);
constexpr size_t kPinSessionSize = 6 + kPinPointerSize;       // 10 on 32-bit
constexpr size_t kPinChangeSize = 7 + 2 * kPinPointerSize;    // 15 on 32-bit
constexpr size_t kPinResultSize = 13 + kPinPointerSize;       // 17 on 32-bit
constexpr size_t kPinResultAttemptsOffset = 4;
constexpr size_t kPinResultBlockOffset = 7;

struct PinChangeRequest {
    uint8_t pinId = 0;
    std::string oldPin;
    std::string newPin;
};

// Reads the request from the session and change records. Returns an empty
// string when both are well formed, else what is wrong with them.
std::string ReadPinRequest(const uint8_t* session, const uint8_t* change, PinChangeRequest* request);

// Journal forms: the record's bytes as hex, each pointer field shown as
// {hex of what it points to} or {null}.
std::string DescribePinSession(const uint8_t* session);
std::string DescribePinChange(const uint8_t* change);

// Fills the result record: attempts left and the block pointer.
void WritePinResult(uint8_t* result, uint8_t attempts, void* block);

}  // namespace wexal::sim
