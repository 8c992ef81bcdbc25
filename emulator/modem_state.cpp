/*
 * Sets up the modem's power-on state from the scenario and applies PIN changes to its SIM. The
 * attempt counters live in the SimCard, so a wrong PIN in one request still counts in the next.
 */
#include "modem_state.h"

#include "qmi_ids.h"

namespace wexal::qmiemu {
namespace {

const sim::Value* First(const sim::Scenario& scenario, std::string_view operation, std::string_view field) {
    const sim::Value* value = scenario.Find(operation, field, 1);
    // A kKeep value counts as absent, so the default stays in place.
    return value && value->kind != sim::Value::Kind::kKeep ? value : nullptr;
}

}  // namespace

ModemState InitialModemState(const sim::Scenario& scenario) {
    ModemState modem;
    if (const sim::Value* v = First(scenario, "Sim", "iccid")) modem.sim.iccid = v->text;
    if (const sim::Value* v = First(scenario, "Sim", "pin")) modem.sim.pin = v->text;
    if (const sim::Value* v = First(scenario, "Sim", "attempts")) modem.sim.attempts = static_cast<uint8_t>(v->number);
    if (const sim::Value* v = First(scenario, "Sim", "unblockAttempts")) modem.sim.unblockLeft = static_cast<uint8_t>(v->number);
    // This has to follow the attempts setting: a scenario with 5 attempts starts with 5 left, not
    // the default 3.
    modem.sim.verifyLeft = modem.sim.attempts;
    if (const sim::Value* v = First(scenario, "Modem", "operatingMode")) modem.operatingMode = static_cast<uint8_t>(v->number);
    if (const sim::Value* v = First(scenario, "Modem", "composition")) modem.composition = static_cast<uint8_t>(v->number);
    return modem;
}

uint16_t ChangeSimPin(SimCard& sim, std::string_view oldPin, std::string_view newPin) {
    // Tested first, so even the right PIN is refused once blocked.
    if (sim.verifyLeft == 0) return qmi_error::kPinBlocked;
    // A new PIN of the wrong length is refused before the old one is compared and costs no
    // attempt.
    if (newPin.size() < 4 || newPin.size() > 8) return qmi_error::kInvalidArgument;
    if (sim.pin && *sim.pin != oldPin) {
        --sim.verifyLeft;
        return qmi_error::kIncorrectPin;
    }
    sim.pin = std::string(newPin);
    sim.verifyLeft = sim.attempts;
    return qmi_error::kNone;
}

}  // namespace wexal::qmiemu
