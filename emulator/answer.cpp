#include "answer.h"

namespace wexal::qmiemu {

const sim::Value* Answer::Find(std::string_view field, std::span<const int64_t> key) const {
    return scenario_.Find(entry_.name, field, call_, key);
}

std::optional<int64_t> Answer::Number(std::string_view field, int64_t fallback, std::span<const int64_t> key) const {
    const sim::Value* value = Find(field, key);
    if (!value) return fallback;
    if (value->kind == sim::Value::Kind::kKeep) return std::nullopt;
    return value->number;
}

std::optional<std::string> Answer::Text(std::string_view field, std::string_view fallback) const {
    const sim::Value* value = Find(field, {});
    if (!value) return std::string(fallback);
    if (value->kind == sim::Value::Kind::kKeep) return std::nullopt;
    return value->text;
}

std::optional<std::string> Answer::ScenarioText(std::string_view field) const {
    const sim::Value* value = Find(field, {});
    if (!value || value->kind != sim::Value::Kind::kText) return std::nullopt;
    return value->text;
}

bool Answer::IsSet(std::string_view field) const { return Find(field, {}) != nullptr; }

void Answer::AddText(uint8_t type, const std::optional<std::string>& text) {
    if (text) Add(type, std::vector<uint8_t>(text->begin(), text->end()));
}

}  // namespace wexal::qmiemu
