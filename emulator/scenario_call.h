// The scenario's values for one request: the n-th call of one message (or
// MBIM command) takes value n of each of its fields' sequences.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "scenario.h"

namespace wexal::qmiemu {

class ScenarioCall {
public:
    ScenarioCall(const sim::Scenario& scenario, std::string_view name, uint64_t call)
        : scenario_(scenario), name_(name), call_(call) {}

    // The scenario's value of a field for this call, else `fallback`; empty
    // when the scenario says `keep`, which leaves the value out (absent).
    std::optional<int64_t> Number(std::string_view field, int64_t fallback, std::span<const int64_t> key = {}) const {
        const sim::Value* value = scenario_.Find(name_, field, call_, key);
        if (!value) return fallback;
        if (value->kind == sim::Value::Kind::kKeep) return std::nullopt;
        return value->number;
    }
    std::optional<std::string> Text(std::string_view field, std::string_view fallback) const {
        const sim::Value* value = scenario_.Find(name_, field, call_, {});
        if (!value) return std::string(fallback);
        if (value->kind == sim::Value::Kind::kKeep) return std::nullopt;
        return value->text;
    }
    // The scenario's text for this call; empty when it sets none (or `keep`).
    std::optional<std::string> ScenarioText(std::string_view field) const {
        const sim::Value* value = scenario_.Find(name_, field, call_, {});
        if (!value || value->kind != sim::Value::Kind::kText) return std::nullopt;
        return value->text;
    }
    // True when the scenario sets the field (to a value or to `keep`).
    bool IsSet(std::string_view field) const { return scenario_.Find(name_, field, call_, {}) != nullptr; }

private:
    const sim::Scenario& scenario_;
    std::string_view name_;
    uint64_t call_;
};

}  // namespace wexal::qmiemu
