/*
 * Parses JSON by recursive descent over a byte view and builds a tree of JsonValue. ReadValue
 * looks at the first character and hands over to the reader for that kind; objects and arrays call
 * it again one level deeper. All of them share one position and one line counter. A broken rule
 * throws Stop, which Read catches and turns into the document's fault, keeping the part of the
 * tree already built.
 */
#include "viewer/json_document.h"

#include <cmath>
#include <cstdlib>

#include "viewer/fault_text.h"
#include "viewer/utf8.h"

namespace wexal::viewer {

// Searches in file order and compares each key, so the cost grows with the number of members. The
// pointer leads into the members vector and is good only until that vector grows or the value goes
// away.
const JsonValue* JsonValue::Member(std::string_view key) const {
    for (const auto& [name, value] : members) {
        if (name == key) return &value;
    }
    return nullptr;
}

// The words are chosen to fit after "is" in a message, as in "is a number, not an object".
const char* JsonValue::KindName() const {
    switch (kind) {
        case Kind::kNull: return "null";
        case Kind::kBool: return "true or false";
        case Kind::kNumber: return "a number";
        case Kind::kString: return "a string";
        case Kind::kArray: return "an array";
        case Kind::kObject: return "an object";
    }
    return "a value";
}

namespace {

// A report nests a few levels; the bound keeps a hostile file from making
// a tree too deep to take apart again.
constexpr int kDeepestNesting = 64;
// Each new key is compared with all before it, so a full object of 1024 keys costs about half a
// million comparisons. The key after that is refused.
constexpr size_t kMostMembers = 1024;

// Thrown by Fail and caught in Read; ReadArray also catches it on the way, to tidy its last item,
// and throws it on.
struct Stop {
    JsonFault fault;
};

class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    // Call it once per Reader, since the position and line are not reset.
    JsonDocument Read() {
        JsonDocument document;
        // Values are read in place, so a fault leaves the tree as far as
        // it was read: a report cut short keeps its first samples.
        JsonValue root;
        bool started = false;
        try {
            // A UTF-8 byte order mark is stepped over. With fewer than three bytes substr gives a
            // shorter view, which does not match.
            if (bytes_.substr(0, 3) == "\xEF\xBB\xBF") at_ = 3;
            SkipSpace();
            if (AtEnd()) Fail("the file holds no JSON value");
            // From here on the document gets a root, even when the first value is broken: the file
            // "x" gives a null root and a fault, while an empty file gives a fault and no root.
            started = true;
            ReadValue(0, &root);
            SkipSpace();
            if (!AtEnd()) Fail("more after the end of the JSON document" + Found());
        } catch (const Stop& stop) {
            document.fault = stop.fault;
        }
        if (started) document.root = std::move(root);
        return document;
    }

private:
    // Names the line the reader has reached, which can be later than the line the broken value
    // starts on.
    [[noreturn]] void Fail(const std::string& message) const { throw Stop{{line_, message}}; }
    bool AtEnd() const { return at_ >= bytes_.size(); }

    std::string Found() const { return FoundAt(bytes_, at_); }

    // The one place where lines are counted. That is enough, because ReadString refuses a raw line
    // break and no other token can hold one. CR LF counts once, for its LF.
    void SkipSpace() {
        while (!AtEnd()) {
            const char c = bytes_[at_];
            if (c == '\n') {
                ++line_;
            } else if (c != ' ' && c != '\t' && c != '\r') {
                return;
            }
            ++at_;
        }
    }

    // Does not look at what follows the word: "truex" passes here, and the caller then fails at
    // the 'x', where it wants a comma, a closing bracket or the end.
    void ExpectWord(std::string_view word) {
        if (bytes_.substr(at_, word.size()) != word) Fail("expected a JSON value" + Found());
        at_ += word.size();
    }

    // Fills the value where it already stands in the tree instead of returning it, so whatever was
    // read survives a throw. The caller skips white space first. The root has depth 0, so a value
    // at depth 64 is read and one at depth 65 is refused.
    void ReadValue(int depth, JsonValue* into) {
        if (depth > kDeepestNesting) Fail("values nested deeper than a report's");
        if (AtEnd()) Fail("the file ends where a value should be: the report is not complete");
        JsonValue& value = *into;
        value.line = line_;
        const char c = bytes_[at_];
        if (c == '{') {
            // The kind is set before the members are read, so an object cut short is still an
            // object holding what came before the cut. Arrays do the same.
            value.kind = JsonValue::Kind::kObject;
            ReadObject(&value, depth);
        } else if (c == '[') {
            value.kind = JsonValue::Kind::kArray;
            ReadArray(&value, depth);
        } else if (c == '"') {
            value.text = ReadString();
            value.kind = JsonValue::Kind::kString;  // a string cut short stays null
        } else if (c == 't') {
            ExpectWord("true");
            value.kind = JsonValue::Kind::kBool;
            value.boolean = true;
        } else if (c == 'f') {
            ExpectWord("false");
            value.kind = JsonValue::Kind::kBool;
        } else if (c == 'n') {
            // Nothing to set: a new value is null already.
            ExpectWord("null");
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            ReadNumber(&value);
        } else {
            Fail("expected a JSON value" + Found());
        }
    }

    void ReadObject(JsonValue* object, int depth) {
        ++at_;
        SkipSpace();
        // A '}' is accepted here or after a value, but not after a comma, so {"a":1,} fails in the
        // loop with "expected a key in quotes".
        if (!AtEnd() && bytes_[at_] == '}') {
            ++at_;
            return;
        }
        for (;;) {
            SkipSpace();
            if (AtEnd()) Fail("the file ends inside an object: the report is not complete");
            if (bytes_[at_] != '"') Fail("expected a key in quotes" + Found());
            std::string key = ReadString();
            // Runs before the member is added; afterwards the key would find itself.
            if (object->Member(key) != nullptr) Fail("the key \"" + key + "\" is given twice");
            // A report's object has a few dozen; the bound keeps the check above cheap.
            if (object->members.size() >= kMostMembers) Fail("an object with more keys than a report's");
            SkipSpace();
            if (AtEnd() || bytes_[at_] != ':') Fail("expected ':' after the key \"" + key + "\"" + Found());
            ++at_;
            SkipSpace();
            // The member goes in before its value is read, so a fault inside the value keeps the
            // key and the part read. The address passed on the next line stays good because deeper
            // reads grow only their own vectors, not this one.
            object->members.push_back({std::move(key), JsonValue{}});
            ReadValue(depth + 1, &object->members.back().value);
            SkipSpace();
            if (AtEnd()) Fail("the file ends inside an object: the report is not complete");
            if (bytes_[at_] == ',') {
                ++at_;
                continue;
            }
            if (bytes_[at_] == '}') {
                ++at_;
                return;
            }
            Fail("expected ',' or '}' in an object" + Found());
        }
    }

    void ReadArray(JsonValue* array, int depth) {
        ++at_;
        SkipSpace();
        // As with objects, the empty case is settled before the loop, so [1,] fails: after the
        // comma ReadValue meets ']' where a value should be.
        if (!AtEnd() && bytes_[at_] == ']') {
            ++at_;
            return;
        }
        for (;;) {
            SkipSpace();
            array->items.emplace_back();
            try {
                // Only a fault thrown in here can drop the item. A complete null does not throw,
                // so it stays, even when the comma after it is missing.
                ReadValue(depth + 1, &array->items.back());
            } catch (const Stop&) {
                // An item cut before anything of it was read is no item.
                if (array->items.back().kind == JsonValue::Kind::kNull) array->items.pop_back();
                throw;
            }
            SkipSpace();
            if (AtEnd()) Fail("the file ends inside an array: the report is not complete");
            if (bytes_[at_] == ',') {
                ++at_;
                continue;
            }
            if (bytes_[at_] == ']') {
                ++at_;
                return;
            }
            Fail("expected ',' or ']' in an array" + Found());
        }
    }

    uint32_t ReadHex4() {
        if (bytes_.size() - at_ < 4) Fail("the file ends inside a \\u escape");
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) {
            const char d = bytes_[at_++];
            value <<= 4;
            if (d >= '0' && d <= '9') {
                value |= static_cast<uint32_t>(d - '0');
            } else if (d >= 'a' && d <= 'f') {
                value |= static_cast<uint32_t>(d - 'a' + 10);
            } else if (d >= 'A' && d <= 'F') {
                value |= static_cast<uint32_t>(d - 'A' + 10);
            } else {
                Fail("a \\u escape needs four hexadecimal digits");
            }
        }
        return value;
    }

    // Starts on the opening quote and ends just behind the closing one. Keys and string values
    // both come through here.
    std::string ReadString() {
        ++at_;
        std::string text;
        for (;;) {
            if (AtEnd()) Fail("the file ends inside a string: the report is not complete");
            const auto c = static_cast<unsigned char>(bytes_[at_]);
            if (c == '"') {
                ++at_;
                return text;
            }
            if (c < 0x20) Fail(c == '\n' ? "a line break inside a string" : "a control character inside a string");
            if (c == '\\') {
                ++at_;
                if (AtEnd()) Fail("the file ends inside a string: the report is not complete");
                const char e = bytes_[at_++];
                switch (e) {
                    case '"': text.push_back('"'); break;
                    case '\\': text.push_back('\\'); break;
                    case '/': text.push_back('/'); break;
                    case 'b': text.push_back('\b'); break;
                    case 'f': text.push_back('\f'); break;
                    case 'n': text.push_back('\n'); break;
                    case 'r': text.push_back('\r'); break;
                    case 't': text.push_back('\t'); break;
                    case 'u': {
                        uint32_t unit = ReadHex4();
                        if (unit >= 0xD800 && unit <= 0xDBFF && bytes_.substr(at_, 2) == "\\u") {
                            const size_t back = at_;
                            at_ += 2;
                            const uint32_t low = ReadHex4();
                            if (low >= 0xDC00 && low <= 0xDFFF) {
                                unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
                            } else {
                                at_ = back;  // the next escape stands on its own
                            }
                        }
                        AppendUtf8(&text, unit);  // a lone surrogate becomes U+FFFD
                        break;
                    }
                    default: Fail(std::string("the escape \\") + e + " is not one JSON has");
                }
                continue;
            }
            char32_t character = 0;
            const size_t start = at_;
            if (!NextUtf8(bytes_, &at_, &character)) Fail("the bytes here are not UTF-8");
            // The decoder is used to check the bytes; the original bytes are copied, not the
            // decoded character written anew.
            text.append(bytes_.substr(start, at_ - start));
        }
    }

    // Walks the number by JSON's own grammar first, since strtod also takes forms JSON does not
    // have, such as "inf", hexadecimal or a leading '+'.
    void ReadNumber(JsonValue* value) {
        const size_t start = at_;
        if (bytes_[at_] == '-') ++at_;
        // Moves the position over a run of digits and returns how many there were; zero means a
        // required digit is missing.
        auto digits = [&]() {
            const size_t first = at_;
            while (!AtEnd() && bytes_[at_] >= '0' && bytes_[at_] <= '9') ++at_;
            return at_ - first;
        };
        const size_t leading = at_;
        if (digits() == 0) Fail("a '-' without digits");
        // A single 0 is fine, also in -0 or 0.5; 01 and -01 are refused.
        if (bytes_[leading] == '0' && at_ - leading > 1) Fail("a number with a leading zero");
        // Tells how the number is written, not what it is worth: 1.0 and 1e3 count as not
        // integral.
        bool integral = true;
        if (!AtEnd() && bytes_[at_] == '.') {
            ++at_;
            integral = false;
            if (digits() == 0) Fail("a number with no digit after its '.'");
        }
        if (!AtEnd() && (bytes_[at_] == 'e' || bytes_[at_] == 'E')) {
            ++at_;
            integral = false;
            if (!AtEnd() && (bytes_[at_] == '+' || bytes_[at_] == '-')) ++at_;
            if (digits() == 0) Fail("a number with no digit in its exponent");
        }
        // strtod and strtoll need a terminating zero, which a view into the file does not promise,
        // hence the copy.
        const std::string text(bytes_.substr(start, at_ - start));
        value->kind = JsonValue::Kind::kNumber;
        value->number = std::strtod(text.c_str(), nullptr);
        if (integral && text.size() <= 19) {
            value->integral = true;
            value->integer = std::strtoll(text.c_str(), nullptr, 10);
        }
        // strtod gives infinity for a number such as 1e999.
        if (!std::isfinite(value->number)) Fail("a number too large");
    }

    // Not owned: the bytes must live until Read returns. The tree holds copies, so it does not
    // depend on them afterwards.
    std::string_view bytes_;
    // May equal the size but must not pass it, as substr throws for a start beyond the end.
    size_t at_ = 0;
    int line_ = 1;
};

}  // namespace

JsonDocument ReadJsonDocument(std::string_view bytes) { return Reader(bytes).Read(); }

}  // namespace wexal::viewer
