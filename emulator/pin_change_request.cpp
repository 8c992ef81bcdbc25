/*
 * Parses, applies and journals a PIN change, so that requests with this record share one
 * behaviour.
 */
#include "pin_change_request.h"

#include "answer.h"
#include "message_catalog.h"
#include "qmi_ids.h"
#include "tlv_values.h"

namespace wexal::qmiemu {

bool ReadPinChange(std::span<const uint8_t> value, PinChangeRequest& change) {
    TlvReader reader(value);
    // The reads must stay in record order; the first failure ends the chain, and leftover bytes
    // fail it too.
    return reader.U8(change.pinId) && reader.Text8(change.oldPin) && reader.Text8(change.newPin) && reader.AtEnd();
}

void AnswerPinChange(Answer& answer, const PinChangeRequest& change) {
    if (change.pinId != 1) return answer.Fail(qmi_error::kInvalidArgument);
    SimCard& sim = answer.Modem().sim;
    // The change runs before the counters are added, so they include an attempt just spent.
    answer.Fail(ChangeSimPin(sim, change.oldPin, change.newPin));
    answer.Add(0x10, TlvBuilder().U8(sim.verifyLeft).U8(sim.unblockLeft).Take());
}

std::string DescribePinChange(const PinChangeRequest& change) {
    return " pin=" + std::to_string(change.pinId) + " old=" + MaskedSecret(change.oldPin) +
           " new=" + MaskedSecret(change.newPin);
}

}  // namespace wexal::qmiemu
