// Text for the JSON report, UTF-8: string literals and the document's
// layout (two blanks of indent a level, CRLF line ends as in every file the
// tool writes).
//
// Every character a string holds comes through: control characters as \u
// escapes, everything else as its UTF-8 bytes. Only a lone UTF-16 surrogate,
// which no UTF-8 text can hold, becomes U+FFFD; a modem string never holds
// one, since each of its bytes decodes to a whole character.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace wexal::text {

// The literal with its quotes. UTF-16 surrogate pairs (wchar_t on Windows)
// are read as the one character they encode.
std::string JsonString(std::wstring_view text);

// Builds one document. Inside an object every value follows its Key.
class JsonWriter {
public:
    void BeginObject();
    void EndObject();
    void BeginArray();
    void EndArray();
    void Key(std::string_view name);

    void Null();
    void Bool(bool value);
    void Int(int64_t value);
    void String(std::wstring_view value);
    void Literal(std::string_view json);  // a value already in JSON form

    // The document with its final line end.
    std::string Finish();

private:
    void BeforeValue();
    void NewLine();
    void Close(char bracket);

    struct Level {
        bool hasMembers = false;
    };
    std::string out_;
    std::vector<Level> levels_;
    bool afterKey_ = false;
};

}  // namespace wexal::text
