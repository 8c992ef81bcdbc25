// A strict reader of JSON (RFC 8259) for the tool's JSON report: UTF-8
// checked, no comments, no trailing commas, a key at most once per object,
// nesting bounded. Every value keeps the line it starts on, so a value of
// the wrong kind can be named where it stands. A string's escapes are
// decoded; a lone surrogate escape reads as U+FFFD.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wexal::viewer {

struct JsonMember;

struct JsonValue {
    enum class Kind { kNull, kBool, kNumber, kString, kArray, kObject };
    Kind kind = Kind::kNull;
    bool boolean = false;
    double number = 0;
    bool integral = false;            // the number was written without fraction or exponent
    int64_t integer = 0;              // its value when integral and within int64
    std::string text;                 // a string's value, UTF-8
    std::vector<JsonValue> items;     // an array's
    std::vector<JsonMember> members;  // an object's, in order
    int line = 0;

    const JsonValue* Member(std::string_view key) const;
    const char* KindName() const;  // "null", "a number", ...
};

struct JsonMember {
    std::string key;
    JsonValue value;
};

struct JsonFault {
    int line = 0;
    std::string message;
};

struct JsonDocument {
    // As far as it was read: after a fault the values read before it are
    // kept, a value cut short is null.
    std::optional<JsonValue> root;
    std::optional<JsonFault> fault;
};

JsonDocument ReadJsonDocument(std::string_view bytes);

}  // namespace wexal::viewer
