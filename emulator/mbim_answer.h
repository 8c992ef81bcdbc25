// The answer being built for one MBIM command: the scenario's values for
// this call, the modem's state, the status and the information buffer.
#pragma once

#include <cstdint>
#include <vector>

#include "mbim_message.h"
#include "modem_state.h"
#include "scenario_call.h"

namespace wexal::qmiemu {

// MBIM status codes the emulated modem answers with (public MBIM values).
namespace mbim_status {
constexpr uint32_t kSuccess = 0;
constexpr uint32_t kFailure = 2;
constexpr uint32_t kNoDeviceSupport = 9;
constexpr uint32_t kInvalidParameters = 21;
}  // namespace mbim_status

// Errors of the MBIM function itself, sent as FUNCTION_ERROR.
namespace mbim_protocol_error {
constexpr uint32_t kNotOpened = 5;
}  // namespace mbim_protocol_error

class MbimAnswer {
public:
    MbimAnswer(const ScenarioCall& values, const MbimMessage& request, ModemState& modem)
        : values_(values), request_(request), modem_(modem) {}

    const ScenarioCall& Values() const { return values_; }
    const MbimMessage& Request() const { return request_; }
    ModemState& Modem() { return modem_; }

    void Fail(uint32_t status) { status_ = status; }
    void Reply(std::vector<uint8_t> information) { information_ = std::move(information); }

    uint32_t Status() const { return status_; }
    std::vector<uint8_t>& Information() { return information_; }

private:
    const ScenarioCall& values_;
    const MbimMessage& request_;
    ModemState& modem_;
    uint32_t status_ = mbim_status::kSuccess;
    std::vector<uint8_t> information_;
};

}  // namespace wexal::qmiemu
