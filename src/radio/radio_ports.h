// The ports the radio operations reach the modem, the keyboard, the clock
// and the run's termination requests through.
#pragma once

namespace wexal::modem {
class ModemApi;
}
namespace wexal::platform {
class Console;
class Clock;
class Termination;
}  // namespace wexal::platform

namespace wexal::radio {

struct RadioPorts {
    modem::ModemApi& modem;
    platform::Console& console;
    platform::Clock& clock;
    // A request to end the run stops the loops at their next pause; null: none comes.
    platform::Termination* termination = nullptr;
};

}  // namespace wexal::radio
