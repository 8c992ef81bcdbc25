/*
 * Parses a byte string into a tree of XmlElement in one forward pass. ReadDocument drives it: byte
 * order mark, declaration, surrounding comments, the root's start tag, then a content loop that
 * works on an explicit stack of open elements instead of recursion. An element joins its parent
 * only when CloseTop takes it off that stack. The methods share one position, one line count and
 * one encoding, so the encoding is settled before the first character is decoded. A fault is
 * thrown as Stop and caught in Read, which closes what is still open and returns the partial tree
 * together with the fault.
 */
#include "viewer/xml_document.h"

#include <cstdint>

#include "viewer/fault_text.h"
#include "viewer/utf8.h"

namespace wexal::viewer {

// Linear search; nullptr means the attribute is absent, which differs from one given as an empty
// string. The pointer aims into this element's own vector, so it is good only while the element
// stays in place and its attributes are unchanged.
const std::string* XmlElement::Attribute(std::string_view attributeName) const {
    for (const auto& [key, value] : attributes) {
        if (key == attributeName) return &value;
    }
    return nullptr;
}

namespace {

enum class Encoding { kOneBytePerCharacter, kUtf8 };

// With 32 elements open, the next start tag is refused, even one that would close itself.
constexpr size_t kDeepestNesting = 32;
constexpr size_t kMostAttributes = 64;

// Applied both to decoded characters and to the numbers in character references, so "&#1;" is
// refused just like a raw 0x01 byte. The gap from 0xD800 to 0xDFFF is the surrogates, which are no
// characters by themselves.
bool IsXmlChar(char32_t c) {
    if (c < 0x20) return c == 0x09 || c == 0x0A || c == 0x0D;
    if (c < 0xD800) return true;
    if (c < 0xE000) return false;
    if (c < 0x10000) return c != 0xFFFE && c != 0xFFFF;
    return c <= 0x10FFFF;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Names are matched byte by byte in ASCII, so a byte above 127 cannot start a name and ends one
// that has begun.
bool IsNameStart(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':'; }

bool IsNameChar(char c) { return IsNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.'; }

// Uppercase, padded to at least four digits: 0xE gives "000E", 0x1F600 gives "1F600". The loop
// body runs once even for zero, which gives "0000".
std::string Hex(uint32_t value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string digits;
    do {
        digits.insert(digits.begin(), kHex[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    while (digits.size() < 4) digits.insert(digits.begin(), '0');
    return digits;
}

// Thrown inside the reader only; ReadXmlDocument turns it into the fault.
struct Stop {
    XmlFault fault;
};

// Any code that moves at_ past a '\n' must also raise line_, or later faults name the wrong line.
// SkipSpace, NextChar and ReadDeclaration do so; Skip does not. The Reader only views the bytes,
// so they must outlive it, while the tree it returns owns its strings.
class Reader {
public:
    explicit Reader(std::string_view bytes) : bytes_(bytes) {}

    XmlDocument Read() {
        XmlDocument document;
        try {
            ReadDocument();
        } catch (const Stop& stop) {
            // Closing from the innermost outwards folds each open element into its parent until
            // the outermost one lands in root_. If the fault came before the root's start tag was
            // complete, the stack is empty and root_ stays unset.
            document.fault = stop.fault;
            while (!open_.empty()) CloseTop();
        }
        document.root = std::move(root_);
        return document;
    }

private:
    [[noreturn]] void Fail(const std::string& message) const { throw Stop{{line_, message}}; }

    bool AtEnd() const { return at_ >= bytes_.size(); }
    // Near the end substr returns fewer bytes than asked for, so the comparison is simply false
    // and needs no length check of its own.
    bool LookingAt(std::string_view text) const { return bytes_.substr(at_, text.size()) == text; }

    void Expect(std::string_view text, const char* what) {
        if (!LookingAt(text)) Fail(std::string("expected ") + what + Found());
        Skip(text.size());
    }

    // Moves over bytes known to hold no line end.
    void Skip(size_t count) { at_ += count; }

    std::string Found() const { return FoundAt(bytes_, at_); }

    void SkipSpace() {
        while (!AtEnd() && IsSpace(bytes_[at_])) {
            if (bytes_[at_] == '\n') ++line_;
            ++at_;
        }
    }

    // One character of the document, checked and counted.
    char32_t NextChar() {
        // Callers test AtEnd first, because the one-byte branch indexes without a bound.
        char32_t c = 0;
        if (encoding_ == Encoding::kUtf8) {
            if (!NextUtf8(bytes_, &at_, &c)) {
                // Hex pads to four digits, so the first two are dropped for a single byte: 0xFF
                // becomes "00FF" and then "FF".
                Fail("the bytes here are not UTF-8, as the declaration says (byte 0x" +
                     Hex(static_cast<unsigned char>(bytes_[at_])).substr(2) + ")");
            }
        } else {
            // Where char is signed, 0xE9 would widen to a huge value without the cast and be
            // refused; with it the byte becomes U+00E9.
            c = static_cast<unsigned char>(bytes_[at_++]);
        }
        // Tested ahead of IsXmlChar, which refuses zero too but would give only the general
        // message.
        if (c == 0) Fail("a NUL byte: the file may have been cut short while it was written");
        if (!IsXmlChar(c)) Fail("the character U+" + Hex(c) + " is not allowed in XML");
        if (c == '\n') ++line_;
        return c;
    }

    std::string ReadName(const char* what) {
        if (AtEnd() || !IsNameStart(bytes_[at_])) Fail(std::string("expected ") + what + Found());
        const size_t start = at_;
        while (!AtEnd() && IsNameChar(bytes_[at_])) ++at_;
        return std::string(bytes_.substr(start, at_ - start));
    }

    // After the '&': the entity or character reference, appended decoded.
    void ReadReference(std::string* out) {
        const int line = line_;
        // The longest reference ("&#x10FFFF;") ends within a few bytes; a
        // search over the rest of a large file for every stray '&' would not.
        const size_t near = bytes_.substr(at_, 12).find(';');
        if (near == std::string_view::npos) Fail("a '&' that starts no entity or character reference");
        const size_t end = at_ + near;
        // For "&#233;" the body is "#233". The position moves past the ';' before the body is
        // judged, so a caller continues right after the reference.
        const std::string_view body = bytes_.substr(at_, end - at_);
        at_ = end + 1;
        if (body == "amp") return out->push_back('&');
        if (body == "lt") return out->push_back('<');
        if (body == "gt") return out->push_back('>');
        if (body == "quot") return out->push_back('"');
        if (body == "apos") return out->push_back('\'');
        if (body.size() >= 2 && body[0] == '#') {
            const bool hex = body[1] == 'x';
            const std::string_view digits = body.substr(hex ? 2 : 1);
            uint32_t value = 0;
            bool valid = !digits.empty();
            for (char d : digits) {
                uint32_t digit = 0;
                if (d >= '0' && d <= '9') {
                    digit = static_cast<uint32_t>(d - '0');
                } else if (hex && d >= 'a' && d <= 'f') {
                    digit = static_cast<uint32_t>(d - 'a' + 10);
                } else if (hex && d >= 'A' && d <= 'F') {
                    digit = static_cast<uint32_t>(d - 'A' + 10);
                } else {
                    valid = false;
                    break;
                }
                // The value is at most 0x10FFFF before this step, so multiplying by 16 and adding
                // a digit stays far below the 32-bit limit; the check that follows stops longer
                // digit strings before they can wrap. For "#233" the value runs 2, 23, 233, which
                // is appended as the two UTF-8 bytes C3 A9.
                value = value * (hex ? 16 : 10) + digit;
                if (value > 0x10FFFF) {
                    valid = false;
                    break;
                }
            }
            if (!valid || !IsXmlChar(value)) {
                throw Stop{{line, "the character reference &" + std::string(body) + "; names no XML character"}};
            }
            return AppendUtf8(out, value);
        }
        throw Stop{{line, "the entity &" + std::string(body) + "; is not one XML defines"}};
    }

    void ReadDocument() {
        if (LookingAt("\xEF\xBB\xBF")) {
            Skip(3);
            // The mark alone selects UTF-8, and this holds when no declaration or no encoding
            // follows.
            encoding_ = Encoding::kUtf8;
        }
        if (LookingAt("<?xml")) ReadDeclaration();
        ReadMisc();
        if (AtEnd()) Fail("the file holds no element");
        if (LookingAt("<!DOCTYPE")) Fail("a document type declaration, which no report has");
        if (!LookingAt("<")) Fail("expected the report's first element" + Found());
        // A root that ends with "/>" is already closed here, so the stack is empty and ReadContent
        // returns at once.
        ReadStartTag();
        ReadContent();
        ReadMisc();
        if (!AtEnd()) Fail("more after the end of the document's element" + Found());
    }

    void ReadDeclaration() {
        Skip(5);
        const size_t end = bytes_.find("?>", at_);
        if (end == std::string_view::npos) Fail("the XML declaration does not end");
        const std::string_view body = bytes_.substr(at_, end - at_);
        // The position jumps over the declaration in one step, so its line ends are counted here.
        for (char c : body) {
            if (c == '\n') ++line_;
        }
        at_ = end + 2;
        const size_t key = body.find("encoding");
        if (key == std::string_view::npos) return;
        // The value runs from the first quote of either kind after the word to the next quote of
        // the same kind. Its letters are then raised to uppercase, so "utf-8" and "UTF-8" are
        // treated alike.
        const size_t open = body.find_first_of("\"'", key);
        if (open == std::string_view::npos) Fail("the encoding in the XML declaration has no value");
        const size_t close = body.find(body[open], open + 1);
        if (close == std::string_view::npos) Fail("the encoding in the XML declaration has no value");
        std::string name(body.substr(open + 1, close - open - 1));
        for (char& c : name) {
            if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        }
        if (name == "UTF-8") {
            encoding_ = Encoding::kUtf8;
        } else if (name == "ISO-8859-1" || name == "LATIN1") {
            // Nothing is set for these names because one byte per character is already the initial
            // state; only a mark seen earlier can contradict them.
            if (encoding_ == Encoding::kUtf8) Fail("a UTF-8 byte order mark before the declared encoding " + name);
        } else {
            Fail("the encoding " + ShowableBytes(name) + " is not one a report is written in");
        }
    }

    // Space, comments and processing instructions around the element.
    void ReadMisc() {
        for (;;) {
            SkipSpace();
            if (LookingAt("<!--")) {
                ReadComment();
            } else if (LookingAt("<?")) {
                ReadProcessingInstruction();
            } else {
                return;
            }
        }
    }

    void ReadComment() {
        Skip(4);
        while (!LookingAt("-->")) {
            if (AtEnd()) Fail("the file ends inside a comment");
            NextChar();
        }
        Skip(3);
    }

    void ReadProcessingInstruction() {
        Skip(2);
        while (!LookingAt("?>")) {
            if (AtEnd()) Fail("the file ends inside a processing instruction");
            NextChar();
        }
        Skip(2);
    }

    // Opens the element; one that ends with "/>" is closed at once.
    void ReadStartTag() {
        // A report nests three deep; a bound keeps a hostile file from
        // building a tree too deep to take apart again.
        if (open_.size() >= kDeepestNesting) Fail("elements nested deeper than a report's");
        // Built as a local and pushed only once its tag is complete. A fault inside the tag
        // therefore drops this element with its attributes, while its parent is kept.
        XmlElement element;
        element.line = line_;
        Skip(1);
        element.name = ReadName("an element name after '<'");
        for (;;) {
            // Noted before the space is skipped, since afterwards nothing tells whether there was
            // any. It is what refuses a="1"b="2", where the second attribute follows the quote
            // directly.
            const bool spaced = !AtEnd() && IsSpace(bytes_[at_]);
            SkipSpace();
            if (LookingAt("/>")) {
                Skip(2);
                AddElement(std::move(element), false);
                return;
            }
            if (LookingAt(">")) {
                Skip(1);
                break;
            }
            if (AtEnd()) Fail("the file ends inside the start tag of <" + element.name + ">");
            if (!spaced) Fail("expected a space, '>' or '/>' in the start tag of <" + element.name + ">" + Found());
            ReadAttribute(&element);
        }
        AddElement(std::move(element), true);
    }

    void ReadAttribute(XmlElement* element) {
        const std::string cut = "the file ends inside the start tag of <" + element->name + ">";
        std::string key = ReadName("an attribute name");
        SkipSpace();
        // Tested before Expect so that a file cut here is reported as cut, and not as one that
        // lacks an '='.
        if (AtEnd()) Fail(cut);
        Expect("=", ("'=' after the attribute " + key).c_str());
        SkipSpace();
        if (AtEnd()) Fail(cut);
        if (bytes_[at_] != '"' && bytes_[at_] != '\'') Fail("expected a quoted value of " + key + Found());
        const char quote = bytes_[at_++];
        std::string value;
        for (;;) {
            if (AtEnd()) Fail(cut);
            const char c = bytes_[at_];
            if (c == quote) break;
            if (c == '<') Fail("a '<' inside the value of the attribute " + key);
            if (c == '&') {
                ++at_;
                // A referenced character is appended directly, past the replacement of line ends
                // below, so "&#10;" keeps its line feed while a raw one becomes a space.
                ReadReference(&value);
                continue;
            }
            const char32_t character = NextChar();
            // An attribute value's line ends and tabs read as spaces, "\r\n" as one.
            if (character == '\r' && !AtEnd() && bytes_[at_] == '\n') continue;
            AppendUtf8(&value, character == '\t' || character == '\n' || character == '\r' ? U' ' : character);
        }
        ++at_;
        if (element->Attribute(key) != nullptr) Fail("the attribute " + key + " is given twice");
        // A report's element has a handful; the bound keeps the check above cheap.
        if (element->attributes.size() >= kMostAttributes)
            Fail("<" + element->name + "> has more attributes than a report's");
        element->attributes.emplace_back(std::move(key), std::move(value));
    }

    void ReadContent() {
        // Ends when the root is closed. Each start tag that stays open adds one level to the stack
        // and each end tag removes one, so text met here belongs to the element on top.
        while (!open_.empty()) {
            if (AtEnd()) {
                const XmlElement& top = open_.back();
                Fail("the file ends inside <" + top.name + "> (opened at line " + std::to_string(top.line) +
                     "): the report is not complete");
            }
            const char c = bytes_[at_];
            if (c == '<') {
                if (LookingAt("</")) {
                    ReadEndTag();
                } else if (LookingAt("<!--")) {
                    ReadComment();
                } else if (LookingAt("<![CDATA[")) {
                    ReadCData();
                } else if (LookingAt("<?")) {
                    ReadProcessingInstruction();
                } else if (LookingAt("<!")) {
                    Fail("a declaration inside an element");
                } else {
                    ReadStartTag();
                }
            } else if (c == '&') {
                ++at_;
                ReadReference(&open_.back().text);
            } else {
                if (c == '>' && LookingAt("]]>")) Fail("']]>' in character data");
                const char32_t character = NextChar();
                // The line ends of a file written on Windows read as "\n", as XML wants.
                if (character == '\r') {
                    // The '\r' of a "\r\n" pair is dropped and the next round appends the '\n'; a
                    // '\r' standing alone becomes '\n' itself.
                    if (!AtEnd() && bytes_[at_] == '\n') continue;
                    open_.back().text.push_back('\n');
                    continue;
                }
                AppendUtf8(&open_.back().text, character);
            }
        }
    }

    // No reference or tag is recognised in here: '&' and '<' go into the text as plain characters
    // until "]]>".
    void ReadCData() {
        Skip(9);
        while (!LookingAt("]]>")) {
            if (AtEnd()) Fail("the file ends inside a CDATA section");
            AppendUtf8(&open_.back().text, NextChar());
        }
        Skip(3);
    }

    void ReadEndTag() {
        Skip(2);
        const std::string name = ReadName("an element name after '</'");
        SkipSpace();
        Expect(">", ("'>' to end </" + name).c_str());
        // Only ReadContent calls this, and only with an element open, so there is a top to compare
        // with. The reference ends with CloseTop, which removes that element.
        const XmlElement& top = open_.back();
        if (name != top.name) {
            Fail("</" + name + "> closes <" + top.name + ">, which was opened at line " + std::to_string(top.line));
        }
        CloseTop();
    }

    // Self-closing elements pass through the stack as well, so that CloseTop stays the one place
    // where an element finds its parent.
    void AddElement(XmlElement element, bool staysOpen) {
        open_.push_back(std::move(element));
        if (!staysOpen) CloseTop();
    }

    // The innermost open element becomes its parent's child, or the
    // document's element when it has none.
    void CloseTop() {
        // Needs a non-empty stack. The element is moved out before the pop destroys its slot, and
        // after the pop the new top is its parent. Children are added in the order they close,
        // which for siblings is document order.
        XmlElement done = std::move(open_.back());
        open_.pop_back();
        if (open_.empty()) {
            root_ = std::move(done);
        } else {
            open_.back().children.push_back(std::move(done));
        }
    }

    std::string_view bytes_;
    size_t at_ = 0;
    int line_ = 1;
    Encoding encoding_ = Encoding::kOneBytePerCharacter;
    std::vector<XmlElement> open_;  // the elements whose end tag is still to come, outermost first
    std::optional<XmlElement> root_;
};

}  // namespace

// The Reader serves one call: Read moves the root out and leaves the position where reading
// stopped.
XmlDocument ReadXmlDocument(std::string_view bytes) { return Reader(bytes).Read(); }

}  // namespace wexal::viewer
