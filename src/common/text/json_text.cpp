#include "common/text/json_text.h"

#include "common/text/code_points.h"

namespace wexal::text {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

void AppendUtf8(std::string* out, char32_t c) {
    if (c < 0x80) {
        out->push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out->push_back(static_cast<char>(0xC0 | (c >> 6)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out->push_back(static_cast<char>(0xE0 | (c >> 12)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out->push_back(static_cast<char>(0xF0 | (c >> 18)));
        out->push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

void AppendEscape(std::string* out, char32_t c) {
    static const char kHex[] = "0123456789abcdef";
    out->append("\\u00");
    out->push_back(kHex[(c >> 4) & 0xF]);
    out->push_back(kHex[c & 0xF]);
}

void AppendCharacter(std::string* out, char32_t c) {
    switch (c) {
        case '"': out->append("\\\""); return;
        case '\\': out->append("\\\\"); return;
        case '\b': out->append("\\b"); return;
        case '\f': out->append("\\f"); return;
        case '\n': out->append("\\n"); return;
        case '\r': out->append("\\r"); return;
        case '\t': out->append("\\t"); return;
        default: break;
    }
    // DEL is valid JSON, but a viewer or a terminal should not meet it raw.
    if (c < 0x20 || c == 0x7F) {
        AppendEscape(out, c);
        return;
    }
    // Line and paragraph separators end a line in JavaScript source, where
    // a report may be embedded.
    if (c == 0x2028 || c == 0x2029) {
        out->append(c == 0x2028 ? "\\u2028" : "\\u2029");
        return;
    }
    if (IsSurrogate(c) || c > 0x10FFFF) c = kReplacement;
    AppendUtf8(out, c);
}

}  // namespace

std::string JsonString(std::wstring_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    ForEachCodePoint(text, [&out](char32_t c) { AppendCharacter(&out, c); });
    out.push_back('"');
    return out;
}

void JsonWriter::NewLine() {
    out_.append("\r\n");
    out_.append(2 * levels_.size(), ' ');
}

void JsonWriter::BeforeValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (levels_.empty()) return;
    if (levels_.back().hasMembers) out_.push_back(',');
    levels_.back().hasMembers = true;
    NewLine();
}

void JsonWriter::BeginObject() {
    BeforeValue();
    out_.push_back('{');
    levels_.push_back({});
}

void JsonWriter::BeginArray() {
    BeforeValue();
    out_.push_back('[');
    levels_.push_back({});
}

void JsonWriter::Close(char bracket) {
    const bool hadMembers = levels_.back().hasMembers;
    levels_.pop_back();
    if (hadMembers) NewLine();
    out_.push_back(bracket);
}

void JsonWriter::EndObject() { Close('}'); }
void JsonWriter::EndArray() { Close(']'); }

void JsonWriter::Key(std::string_view name) {
    BeforeValue();
    out_.push_back('"');
    out_.append(name);
    out_.append("\": ");
    afterKey_ = true;
}

void JsonWriter::Null() { Literal("null"); }
void JsonWriter::Bool(bool value) { Literal(value ? "true" : "false"); }
void JsonWriter::Int(int64_t value) { Literal(std::to_string(value)); }
void JsonWriter::String(std::wstring_view value) { Literal(JsonString(value)); }

void JsonWriter::Literal(std::string_view json) {
    BeforeValue();
    out_.append(json);
}

std::string JsonWriter::Finish() {
    out_.append("\r\n");
    return std::move(out_);
}

}  // namespace wexal::text
