#include "scenario_schema.h"

namespace wexal::sim {

const FieldSchema* ScenarioSchema::FindField(std::string_view operation, std::string_view field) const {
    for (const FieldSchema& row : rows_) {
        if (row.operation == operation && row.field == field) return &row;
    }
    return nullptr;
}

bool ScenarioSchema::IsKnownOperation(std::string_view operation) const {
    for (const FieldSchema& row : rows_) {
        if (row.operation == operation) return true;
    }
    return false;
}

int64_t MinimumOf(FieldKind kind) { return kind == FieldKind::kNumber8 ? -128 : -2147483648LL; }

int64_t MaximumOf(FieldKind kind) { return kind == FieldKind::kNumber8 ? 255 : 4294967295LL; }

}  // namespace wexal::sim
