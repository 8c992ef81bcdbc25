// The vendor PIN operation's records (VelUIMChangePin), byte-packed, with
// pointers of the build's width: on a 64-bit build every offset after a
// pointer moves by 4 per pointer before it.
//
//   change record: 4 PIN ID (u8), 5 current PIN length, 6 pointer to the
//                  current PIN, then the new PIN's length and pointer
//   result record: 4 verify attempts left, 5 unblock attempts left,
//                  7 pointer to memory for the caller to free (always null)
//
// The session record names the card application; the standard PIN change
// runs on the primary one whatever it says.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace wexal::qmi {

struct PinChange {
    uint32_t pinId = 0;
    std::string current;
    std::string replacement;
};

// The change record's fields; none when a PIN pointer is null.
std::optional<PinChange> ReadPinChangeRecord(const uint8_t* record);

// Without an unblock count (a modem that gives none) its byte stays as the
// caller left it.
void WritePinResultRecord(uint8_t* record, uint8_t verifyLeft, std::optional<uint8_t> unblockLeft);

}  // namespace wexal::qmi
