// The messages and state fields an emulated modem's scenario may name.
#pragma once

#include "scenario_schema.h"

namespace wexal::sim {

const ScenarioSchema& EmulatorSchema();

}  // namespace wexal::sim
