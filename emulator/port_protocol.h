// How the emulated modem reads its control port: QMUX frames (a QMI port)
// or MBIM messages (an MBIM port, which may carry QMI too). Either turns the
// host's bytes into replies on the one modem state.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "dispatcher.h"
#include "modem_state.h"
#include "scenario.h"

namespace wexal::qmiemu {

struct PortEvent {
    bool request = false;  // false: noise or a malformed message, journalled only
    Reply reply;
};

class PortProtocol {
public:
    virtual ~PortProtocol() = default;
    virtual void Append(std::span<const uint8_t> bytes) = 0;
    // The next whole request's reply, or the journal line of skipped bytes;
    // nothing while a request is still incomplete.
    virtual std::optional<PortEvent> Next(const sim::Scenario& scenario, ModemState& modem) = 0;
};

std::unique_ptr<PortProtocol> MakeQmuxProtocol();
std::unique_ptr<PortProtocol> MakeMbimProtocol();

// "qmi" or "mbim"; null for any other name.
std::unique_ptr<PortProtocol> MakePortProtocol(std::string_view name);

}  // namespace wexal::qmiemu
