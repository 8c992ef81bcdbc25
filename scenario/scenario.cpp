#include "scenario.h"

#include <cctype>
#include <cstdlib>
#include <stdexcept>

#include "scenario_schema.h"

namespace wexal::sim {
namespace {

// Thrown inside the parser for a line that cannot be understood; caught per
// line, so one bad line never costs the rest of the file.
struct LineError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
    return text;
}

// Splits at every `separator` that stands outside a quoted string; a `#`
// outside a string ends the text.
std::vector<std::string_view> SplitOutsideQuotes(std::string_view text, char separator, size_t maxParts) {
    std::vector<std::string_view> parts;
    size_t start = 0;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (quoted) {
            if (c == '\\') ++i;
            else if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == separator && parts.size() + 1 < maxParts) {
            parts.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    }
    if (quoted) throw LineError("unterminated string");
    parts.push_back(text.substr(start));
    return parts;
}

std::string_view StripComment(std::string_view line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '\\') ++i;
            else if (c == '"') quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '#') {
            return line.substr(0, i);
        }
    }
    return line;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int64_t ParseNumber(std::string_view text) {
    std::string_view digits = text;
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    int base = 10;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty() || digits.size() > 16) throw LineError("bad number '" + std::string(text) + "'");
    int64_t value = 0;
    for (char c : digits) {
        int digit = base == 16 ? HexDigit(c) : (c >= '0' && c <= '9' ? c - '0' : -1);
        if (digit < 0) throw LineError("bad number '" + std::string(text) + "'");
        value = value * base + digit;
        if (value > 0xFFFFFFFFLL) throw LineError("number out of range '" + std::string(text) + "'");
    }
    return negative ? -value : value;
}

std::string ParseQuoted(std::string_view text) {
    if (text.size() < 2 || text.front() != '"' || text.back() != '"') throw LineError("bad string " + std::string(text));
    std::string result;
    std::string_view body = text.substr(1, text.size() - 2);
    for (size_t i = 0; i < body.size(); ++i) {
        char c = body[i];
        if (c == '"') throw LineError("text after a closing quote in " + std::string(text));
        if (c != '\\') {
            result += c;
            continue;
        }
        if (++i >= body.size()) throw LineError("bad escape in " + std::string(text));
        switch (body[i]) {
        case '\\': result += '\\'; break;
        case '"': result += '"'; break;
        case 'n': result += '\n'; break;
        case 'r': result += '\r'; break;
        case 't': result += '\t'; break;
        case 'x': {
            int high = i + 1 < body.size() ? HexDigit(body[i + 1]) : -1;
            int low = i + 2 < body.size() ? HexDigit(body[i + 2]) : -1;
            if (high < 0 || low < 0) throw LineError("bad \\x escape in " + std::string(text));
            result += static_cast<char>(high * 16 + low);
            i += 2;
            break;
        }
        default: throw LineError("unknown escape in " + std::string(text));
        }
    }
    return result;
}

Value ParseValue(std::string_view text, const FieldSchema& schema) {
    Value value;
    if (text.empty()) throw LineError("missing value");
    if (text == "keep") {
        if (schema.field == "result") throw LineError("'keep' is no result code");
        value.kind = Value::Kind::kKeep;
        return value;
    }
    if (text.front() == '"') {
        if (schema.kind != FieldKind::kText) throw LineError("a string for the number field " + std::string(schema.field));
        value.kind = Value::Kind::kText;
        value.text = ParseQuoted(text);
        return value;
    }
    if (schema.kind == FieldKind::kText) throw LineError("the field " + std::string(schema.field) + " takes a quoted string");
    value.number = ParseNumber(text);
    if (value.number < MinimumOf(schema.kind) || value.number > MaximumOf(schema.kind)) {
        throw LineError("number out of range for " + std::string(schema.field) + ": " + std::string(text));
    }
    return value;
}

KeyPattern ParseKey(std::string_view text, const FieldSchema& schema) {
    KeyPattern pattern;
    for (std::string_view part : SplitOutsideQuotes(text, ',', SIZE_MAX)) {
        part = Trim(part);
        if (part == "*") pattern.push_back(std::nullopt);
        else pattern.push_back(ParseNumber(part));
    }
    if (static_cast<int>(pattern.size()) != schema.keys) {
        throw LineError(std::string(schema.operation) + "." + std::string(schema.field) + " takes " +
                        std::to_string(schema.keys) + " key(s)");
    }
    return pattern;
}

bool Matches(const KeyPattern& pattern, std::span<const int64_t> key) {
    if (pattern.size() != key.size()) return false;
    for (size_t i = 0; i < key.size(); ++i) {
        if (pattern[i] && *pattern[i] != key[i]) return false;
    }
    return true;
}

}  // namespace

Scenario Scenario::Parse(std::string_view text, const ScenarioSchema& schemaTable, std::vector<std::string>* errors) {
    Scenario scenario;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        try {
            line = Trim(StripComment(line));
            if (line.empty()) continue;
            std::vector<std::string_view> sides = SplitOutsideQuotes(line, '=', 2);
            if (sides.size() != 2) throw LineError("expected Operation.field = value");
            std::string_view target = Trim(sides[0]);
            std::string_view keyText;
            bool keyed = false;
            if (size_t open = target.find('['); open != std::string_view::npos) {
                if (target.back() != ']') throw LineError("expected ']' at the end of " + std::string(target));
                keyText = target.substr(open + 1, target.size() - open - 2);
                target = Trim(target.substr(0, open));
                keyed = true;
            }
            size_t dot = target.find('.');
            if (dot == std::string_view::npos) throw LineError("expected Operation.field, got " + std::string(target));
            std::string_view operation = target.substr(0, dot);
            std::string_view field = target.substr(dot + 1);
            const FieldSchema* schema = schemaTable.FindField(operation, field);
            if (!schema) {
                if (!schemaTable.IsKnownOperation(operation)) throw LineError("unknown operation '" + std::string(operation) + "'");
                throw LineError("unknown key '" + std::string(target) + "'");
            }
            if (keyed && schema->keys == 0) throw LineError(std::string(target) + " takes no key");

            Sequence values;
            for (std::string_view part : SplitOutsideQuotes(sides[1], ',', SIZE_MAX)) {
                values.push_back(ParseValue(Trim(part), *schema));
            }
            FieldSettings& settings = scenario.fields_[std::string(target)];
            if (keyed) settings.keyed.push_back({ParseKey(keyText, *schema), std::move(values)});
            else settings.plain = std::move(values);
        } catch (const LineError& error) {
            if (errors) errors->push_back("line " + std::to_string(lineNumber) + ": " + error.what());
        }
    }
    return scenario;
}

const Scenario::FieldSettings* Scenario::Settings(std::string_view operation, std::string_view field) const {
    std::string name;
    name.reserve(operation.size() + field.size() + 1);
    name.append(operation).append(".").append(field);
    auto found = fields_.find(name);
    return found == fields_.end() ? nullptr : &found->second;
}

const Scenario::KeyedEntry* Scenario::LastMatch(const FieldSettings& settings, std::span<const int64_t> key) {
    for (auto entry = settings.keyed.rbegin(); entry != settings.keyed.rend(); ++entry) {
        if (Matches(entry->pattern, key)) return &*entry;
    }
    return nullptr;
}

const Value* Scenario::Find(std::string_view operation, std::string_view field, uint64_t call,
                            std::span<const int64_t> key) const {
    const FieldSettings* settings = Settings(operation, field);
    if (!settings) return nullptr;
    const Sequence* values = nullptr;
    if (const KeyedEntry* entry = key.empty() ? nullptr : LastMatch(*settings, key)) values = &entry->values;
    else if (settings->plain) values = &*settings->plain;
    if (!values || values->empty()) return nullptr;
    size_t index = call == 0 ? 0 : static_cast<size_t>(call - 1);
    return &(*values)[index < values->size() ? index : values->size() - 1];
}

bool Scenario::HasKeyedMatch(std::string_view operation, std::string_view field, std::span<const int64_t> key) const {
    const FieldSettings* settings = Settings(operation, field);
    return settings && LastMatch(*settings, key);
}

bool Scenario::HasKeyed(std::string_view operation, std::string_view field) const {
    const FieldSettings* settings = Settings(operation, field);
    return settings && !settings->keyed.empty();
}

}  // namespace wexal::sim
