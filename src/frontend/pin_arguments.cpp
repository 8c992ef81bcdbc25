#include "frontend/pin_arguments.h"

#include "platform/argument_memory.h"
#include "run/switch_table.h"

namespace wexal::frontend {

void BlankPinArguments(int32_t argc, const wchar_t* const* argv, platform::ArgumentMemory& memory) {
    for (int32_t position : run::SwitchTable::ValuePositions(argc, argv, L"-chp")) memory.Blank(position);
}

}  // namespace wexal::frontend
