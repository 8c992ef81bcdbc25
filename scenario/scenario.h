// A parsed scenario: per operation field, the values the simulated modem
// answers with (sequences per call, keyed table entries). The format is
// documented in modemlib/simulated/README.md.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "scenario_schema.h"

namespace wexal::sim {

struct Value {
    enum class Kind { kNumber, kText, kKeep };
    Kind kind = Kind::kNumber;
    int64_t number = 0;
    std::string text;
};

// One line's values; call n takes value n, the last repeats.
using Sequence = std::vector<Value>;

// Index of a keyed entry; an empty optional is the wildcard "*".
using KeyPattern = std::vector<std::optional<int64_t>>;

class Scenario {
public:
    // Parses a whole file against the names the schema allows. Each line that
    // cannot be understood is skipped and described in *errors (one message
    // per line, "line N: ...").
    static Scenario Parse(std::string_view text, const ScenarioSchema& schema, std::vector<std::string>* errors);

    // The value for the given call (1-based) of the operation, with the
    // call's key when the field is keyed: the last keyed line matching the
    // key, else the plain setting. Null when the scenario does not set it.
    const Value* Find(std::string_view operation, std::string_view field, uint64_t call,
                      std::span<const int64_t> key = {}) const;

    // True when at least one keyed line of the field matches the key.
    bool HasKeyedMatch(std::string_view operation, std::string_view field, std::span<const int64_t> key) const;

    // True when any keyed line of the field exists.
    bool HasKeyed(std::string_view operation, std::string_view field) const;

private:
    struct KeyedEntry {
        KeyPattern pattern;
        Sequence values;
    };
    struct FieldSettings {
        std::optional<Sequence> plain;
        std::vector<KeyedEntry> keyed;  // file order; the last match wins
    };

    const FieldSettings* Settings(std::string_view operation, std::string_view field) const;
    static const KeyedEntry* LastMatch(const FieldSettings& settings, std::span<const int64_t> key);

    std::unordered_map<std::string, FieldSettings> fields_;  // "Operation.field"
};

}  // namespace wexal::sim
