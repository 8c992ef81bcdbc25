// The operations and fields a simulated modem's scenario may name: one row
// per out-value of the modem library's operations.
#pragma once

#include "scenario_schema.h"

namespace wexal::sim {

const ScenarioSchema& SimulatedModemSchema();

}  // namespace wexal::sim
