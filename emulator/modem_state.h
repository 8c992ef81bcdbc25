// What the emulated modem remembers between requests for as long as it runs:
// its operating mode, USB composition, SIM card and the clients it handed out.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "scenario.h"

namespace wexal::qmiemu {

struct SimCard {
    std::string iccid = "89014103211118510720";
    std::optional<std::string> pin;  // none: any current PIN is accepted
    uint8_t attempts = 3;            // verify attempts a fresh PIN gets
    uint8_t verifyLeft = 3;
    uint8_t unblockLeft = 10;
};

struct ModemState {
    uint8_t operatingMode = 0;  // online
    uint8_t composition = 6;
    SimCard sim;
    std::map<uint8_t, std::set<uint8_t>> clients;  // allocated client IDs per service
    std::map<std::string, uint64_t, std::less<>> calls;  // requests so far per message
    uint64_t requests = 0;                                // requests so far, all messages
};

// A healthy modem, with the scenario's Sim and Modem settings applied (their
// first values: they describe the state at power-on).
ModemState InitialModemState(const sim::Scenario& scenario);

// The SIM's answer to a PIN change of PIN1: 0, or the QMI error. Wrong PINs
// cost an attempt; with none left the PIN is blocked.
uint16_t ChangeSimPin(SimCard& sim, std::string_view oldPin, std::string_view newPin);

}  // namespace wexal::qmiemu
