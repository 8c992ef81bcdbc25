// Which operations and fields a scenario may name, and what each field holds.
// The parser checks every line against this table, so a typo in a station
// script is reported instead of silently falling back to a default.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace wexal::sim {

enum class FieldKind {
    kNumber8,   // u8 or i8 out-value
    kNumber32,  // u32 or i32 out-value
    kText,      // 8-bit string
};

struct FieldSchema {
    std::string_view operation;
    std::string_view field;
    FieldKind kind;
    // Number of indices a keyed entry takes; 0 for a field without a table.
    int keys;
};

// The names one kind of scenario may use: the simulated modem's operations,
// or the emulated modem's messages. Each product hands its own table to the
// parser, which knows nothing of either.
class ScenarioSchema {
public:
    explicit ScenarioSchema(std::span<const FieldSchema> rows) : rows_(rows) {}

    // The schema row for Operation.field, or null.
    const FieldSchema* FindField(std::string_view operation, std::string_view field) const;

    // True when some row names this operation.
    bool IsKnownOperation(std::string_view operation) const;

private:
    std::span<const FieldSchema> rows_;
};

// Inclusive range a number of this kind may be written as (two's complement
// of the width, so both the signed and the unsigned reading are accepted).
int64_t MinimumOf(FieldKind kind);
int64_t MaximumOf(FieldKind kind);

}  // namespace wexal::sim
