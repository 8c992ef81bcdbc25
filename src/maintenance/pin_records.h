// The records VelUIMChangePin takes, byte-packed as the library reads them.
// Pointer fields are machine words: 4 bytes on the 32-bit build, 8 on a
// 64-bit build, where every later field moves by 4 per pointer before it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace wexal::maintenance {

#pragma pack(push, 1)

struct PinSessionRecord {
    uint8_t reserved[5];
    uint8_t blockLength;   // 8
    const uint8_t* block;  // 01 01 01 01 00 00 00 00
};

struct PinChangeRecord {
    uint8_t reserved[4];
    uint8_t pinId;  // 1: PIN1
    uint8_t currentPinLength;
    const char* currentPin;
    uint8_t newPinLength;
    const char* newPin;
};

struct PinResultRecord {
    uint8_t reserved1[4];
    uint8_t attemptsLeft;
    uint8_t reserved2[2];
    void* allocated;  // the library's block, released with free()
    uint8_t reserved3[6];
};

#pragma pack(pop)

constexpr size_t kPointerGrowth = sizeof(void*) - 4;

static_assert(offsetof(PinSessionRecord, blockLength) == 5);
static_assert(offsetof(PinSessionRecord, block) == 6);
static_assert(sizeof(PinSessionRecord) == 10 + kPointerGrowth);

static_assert(offsetof(PinChangeRecord, pinId) == 4);
static_assert(offsetof(PinChangeRecord, currentPinLength) == 5);
static_assert(offsetof(PinChangeRecord, currentPin) == 6);
static_assert(offsetof(PinChangeRecord, newPinLength) == 10 + kPointerGrowth);
static_assert(offsetof(PinChangeRecord, newPin) == 11 + kPointerGrowth);
static_assert(sizeof(PinChangeRecord) == 15 + 2 * kPointerGrowth);

static_assert(offsetof(PinResultRecord, attemptsLeft) == 4);
static_assert(offsetof(PinResultRecord, allocated) == 7);
static_assert(sizeof(PinResultRecord) == 17 + kPointerGrowth);

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(void*) == 4, "the 32-bit build keeps the library's exact offsets");
#endif

// The result code that sends the change to UIMChangePin instead.
constexpr uint32_t kPinChangeUseFallback = 1071;

// A PIN fills a 255-character buffer with its terminator.
constexpr size_t kMaxPinLength = 254;

}  // namespace wexal::maintenance
