// Turns one MBIM message from the host into the modem's reply: OPEN and
// CLOSE, the commands of mbim_catalog.h, QMI messages carried over MBIM
// (answered by the QMI dispatcher, on the same modem), and FUNCTION_ERROR
// for a command before the function was opened.
#pragma once

#include "dispatcher.h"
#include "mbim_message.h"
#include "modem_state.h"
#include "scenario.h"

namespace wexal::qmiemu {

// Scenario names of the two messages that are no command.
constexpr char kMbimOpenName[] = "MbimOpen";
constexpr char kMbimCloseName[] = "MbimClose";
constexpr char kMbimUnknownName[] = "MbimUnknown";

// `opened` is the function's state: OPEN sets it, CLOSE clears it.
Reply DispatchMbim(const MbimMessage& request, const sim::Scenario& scenario, ModemState& modem, bool& opened);

}  // namespace wexal::qmiemu
