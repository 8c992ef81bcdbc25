// Turns one request into the modem's reply: the scenario's timing and noise
// for this call, the response frame, and the request's journal line.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "modem_state.h"
#include "qmux_frame.h"
#include "scenario.h"

namespace wexal::qmiemu {

struct Reply {
    std::string journal;  // one line, without its line break
    uint32_t delayMs = 0;
    std::string garbage;         // bytes sent before the response
    std::vector<uint8_t> frame;  // the response; empty when the modem stays silent
};

Reply Dispatch(const QmiFrame& request, const sim::Scenario& scenario, ModemState& modem);

// A modem whose firmware stopped: past Port.silentAfter requests it answers
// none, though the port stays open.
bool PastSilence(const sim::Scenario& scenario, const ModemState& modem);

}  // namespace wexal::qmiemu
