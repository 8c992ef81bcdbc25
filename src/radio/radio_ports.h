// The ports the radio operations reach the modem, the keyboard and the clock
// through.
#pragma once

namespace wexal::modem {
class ModemApi;
}
namespace wexal::platform {
class Console;
class Clock;
}  // namespace wexal::platform

namespace wexal::radio {

struct RadioPorts {
    modem::ModemApi& modem;
    platform::Console& console;
    platform::Clock& clock;
};

}  // namespace wexal::radio
