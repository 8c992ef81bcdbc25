// The PIN change record both DMS and UIM requests carry: the PIN's ID, then
// the old and the new PIN, each after its one-byte length. Its journal form
// shows the PINs masked.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace wexal::qmiemu {

class Answer;

struct PinChangeRequest {
    uint8_t pinId = 0;
    std::string oldPin;
    std::string newPin;
};

// False unless the value is exactly one such record.
bool ReadPinChange(std::span<const uint8_t> value, PinChangeRequest& change);

// Applies the change to the one SIM (PIN1 only) and answers with the
// attempts left (TLV 0x10), on failure too, as a card reports them.
void AnswerPinChange(Answer& answer, const PinChangeRequest& change);

// " pin=<id> old="****" new="****"": one star per character, never a digit.
std::string DescribePinChange(const PinChangeRequest& change);

}  // namespace wexal::qmiemu
