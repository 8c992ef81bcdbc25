// "-antget" and "-antset": the modem's antenna-selection GPIO levels per
// band, read for one band or all, written for one band. Console only.
#pragma once

#include "radio/radio_ports.h"
#include "run/outcome.h"

namespace wexal::run {
class SwitchTable;
}

namespace wexal::radio {

// Value 0 of "-antget": "*" lists every band the modem holds, a number 0-69
// shows that band's levels.
run::Outcome RunAntennaSelectionRead(const run::SwitchTable& switches, RadioPorts& ports);

// "-BAND" (0-69), "-GPIOLENGTH" (3 or 4) and up to four "-GPIO" levels (0-2)
// replace the levels of one band.
run::Outcome RunAntennaSelectionWrite(const run::SwitchTable& switches, RadioPorts& ports);

}  // namespace wexal::radio
