// The answer being built for one request: the scenario's values for this call
// of the message, the modem's state, and the response TLVs and error.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "message_catalog.h"
#include "modem_state.h"
#include "qmux_frame.h"
#include "scenario.h"
#include "scenario_call.h"

namespace wexal::qmiemu {

class Answer {
public:
    Answer(const MessageEntry& entry, const QmiFrame& request, const sim::Scenario& scenario, uint64_t call,
           ModemState& modem)
        : values_(scenario, entry.name, call), request_(request), modem_(modem) {}

    const QmiFrame& Request() const { return request_; }
    ModemState& Modem() { return modem_; }

    // The scenario's value of a field for this call, else `fallback`; empty
    // when the scenario says `keep`, which leaves the value out (absent).
    std::optional<int64_t> Number(std::string_view field, int64_t fallback, std::span<const int64_t> key = {}) const {
        return values_.Number(field, fallback, key);
    }
    std::optional<std::string> Text(std::string_view field, std::string_view fallback) const {
        return values_.Text(field, fallback);
    }
    // The scenario's text for this call; empty when it sets none (or `keep`).
    std::optional<std::string> ScenarioText(std::string_view field) const { return values_.ScenarioText(field); }
    // True when the scenario sets the field (to a value or to `keep`).
    bool IsSet(std::string_view field) const { return values_.IsSet(field); }

    void Add(uint8_t type, std::vector<uint8_t> value) { tlvs_.push_back({type, std::move(value)}); }
    // A plain string TLV, left out when the value is absent.
    void AddText(uint8_t type, const std::optional<std::string>& text);
    void Fail(uint16_t error) { error_ = error; }

    uint16_t Error() const { return error_; }
    std::vector<Tlv>& Tlvs() { return tlvs_; }

private:
    ScenarioCall values_;
    const QmiFrame& request_;
    ModemState& modem_;
    uint16_t error_ = 0;
    std::vector<Tlv> tlvs_;
};

}  // namespace wexal::qmiemu
