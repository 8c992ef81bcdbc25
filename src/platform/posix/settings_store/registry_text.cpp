/*
 * Turns .reg text into a RegistryTree and back. Reading joins wrapped lines into logical ones and
 * hands each to a callback, which keeps the current key, the comments waiting for an entry and
 * whether the section is being skipped. Value lines go through one parser, shared with the reading
 * of a lone section body, so both accept the same forms. Writing walks the tree's map in its order
 * and picks a form for each value by its type and bytes. Removal, enumeration and the subkey test
 * all rest on that map's order, in which a key's descendants form one unbroken range right behind
 * it.
 */
#include "platform/posix/settings_store/registry_text.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <cstdio>
#include <string_view>

#include "platform/registry_value.h"

namespace wexal::platform {
namespace {

// The form written; reading takes this one or the older one, compared byte for byte.
constexpr const char* kHeader = "Windows Registry Editor Version 5.00";
constexpr const char* kOldHeader = "REGEDIT4";

// Case folding that does not depend on the process locale.
wchar_t FoldForCompare(wchar_t character) {
    // Only ASCII and Latin-1 capitals are folded, both by adding 32: 'A' (65) becomes 'a' (97).
    if (character >= L'A' && character <= L'Z') return static_cast<wchar_t>(character + 32);
    // 0xD7 is the multiplication sign, which sits among the capitals but has no lower case.
    if (character >= 0xC0 && character <= 0xDE && character != 0xD7) return static_cast<wchar_t>(character + 32);
    // A separator sorts before any name character (names hold no NUL), so
    // subkeys follow their parent and nothing sorts between them.
    if (character == L'\\') return 0;
    // Everything else compares as it is, so letters beyond Latin-1 differ by case.
    return character;
}

// "A\B\C" gives "A\B" and "A" gives "", the root. The root's parent is "" again, so a loop that
// climbs with this has to stop at the empty path itself.
std::wstring ParentPath(const std::wstring& path) {
    const size_t separator = path.rfind(L'\\');
    return separator == std::wstring::npos ? std::wstring() : path.substr(0, separator);
}

// compare clips the range to the text, so a text shorter than the prefix is simply unequal.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The inverse of ReadQuoted: C:\a becomes "C:\\a". Only the backslash and the quote are escaped; a
// line break would go out raw and split the entry, so the text must hold none.
std::string EscapeQuoted(const std::wstring& text) {
    std::string out = "\"";
    for (wchar_t character : text) {
        if (character == L'\\' || character == L'"') out.push_back('\\');
        out += EncodeUtf8(std::wstring(1, character));
    }
    out.push_back('"');
    return out;
}

// Reads a quoted string starting at text[*position] == '"'; moves past the
// closing quote. False when the string does not close.
bool ReadQuoted(const std::string& text, size_t* position, std::wstring* out) {
    // Decoding waits until the string closes, so that a multi-byte character is decoded whole. The
    // bytes for backslash and quote do not occur inside a UTF-8 sequence, so scanning byte by byte
    // cannot cut one.
    std::string bytes;
    size_t index = *position + 1;
    while (index < text.size()) {
        const char character = text[index];
        // The byte after a backslash is taken as it stands: \n gives the letter n, not a line
        // break.
        if (character == '\\' && index + 1 < text.size()) {
            bytes.push_back(text[index + 1]);
            index += 2;
            continue;
        }
        if (character == '"') {
            *position = index + 1;
            *out = DecodeUtf8(bytes);
            return true;
        }
        bytes.push_back(character);
        ++index;
    }
    // Neither *position nor *out has been touched here.
    return false;
}

int HexDigit(char character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    return -1;
}

// Two-digit bytes with commas between them and blanks allowed around each: "0d, 0a" gives 13 and
// 10, while "d" and "0d0a" are refused. After a failure *bytes holds what was read so far.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>* bytes) {
    bytes->clear();
    size_t index = 0;
    auto skipBlanks = [&]() {
        while (index < text.size() && (text[index] == ' ' || text[index] == '\t')) ++index;
    };
    skipBlanks();
    // No data at all is a valid value of zero bytes. This is tested before the loop because there,
    // an end where a byte is due means a trailing comma.
    if (index == text.size()) return true;
    for (;;) {
        skipBlanks();
        if (index >= text.size()) return false;  // a trailing comma
        const int high = HexDigit(text[index]);
        const int low = index + 1 < text.size() ? HexDigit(text[index + 1]) : -1;
        if (high < 0 || low < 0) return false;
        bytes->push_back(static_cast<uint8_t>(high * 16 + low));
        index += 2;
        skipBlanks();
        if (index == text.size()) return true;
        if (text[index] != ',') return false;
        ++index;
    }
}

// Sixteen digits fill 64 bits exactly, so the cap on the length keeps the sum from overflowing
// before it is held against limit. "1ff" runs 1, 31, 511. *number is written only on success.
bool ParseHexNumber(const std::string& text, uint64_t limit, uint64_t* number) {
    if (text.empty() || text.size() > 16) return false;
    uint64_t value = 0;
    for (char character : text) {
        const int digit = HexDigit(character);
        if (digit < 0) return false;
        value = value * 16 + static_cast<uint64_t>(digit);
    }
    if (value > limit) return false;
    *number = value;
    return true;
}

// The data after '=': false when it is not one of the .reg forms.
// *remove is set for "-", which deletes the value.
bool ParseValueData(const std::string& data, RegistryValue* value, bool* remove) {
    *remove = false;
    // Only the bare dash deletes; a quoted "-" is an ordinary string.
    if (data == "-") {
        *remove = true;
        return true;
    }
    if (!data.empty() && data[0] == '"') {
        size_t position = 0;
        std::wstring text;
        // The closing quote must be the last byte: even a blank after it makes the line invalid.
        if (!ReadQuoted(data, &position, &text) || position != data.size()) return false;
        *value = MakeStringValue(text);
        return true;
    }
    // The form names are matched in lower case only.
    if (StartsWith(data, "dword:")) {
        uint64_t number = 0;
        if (!ParseHexNumber(data.substr(6), 0xFFFFFFFFu, &number)) return false;
        *value = MakeDwordValue(static_cast<uint32_t>(number));
        return true;
    }
    // The type is set before the bytes are checked, so on failure *value may be half filled;
    // ParseValueLine passes a local one and drops it then.
    if (StartsWith(data, "hex:")) {
        value->type = RegistryType::Binary;
        return ParseHexBytes(data.substr(4), &value->data);
    }
    // For "hex(2):41,00" close is 5: the type is the one character from 4, and the bytes begin at
    // 7. With "hex():" the number is empty and is refused. Any 32-bit type number is kept, whether
    // or not the enum has a name for it.
    if (StartsWith(data, "hex(")) {
        const size_t close = data.find("):");
        uint64_t type = 0;
        if (close == std::string::npos || !ParseHexNumber(data.substr(4, close - 4), 0xFFFFFFFFu, &type)) {
            return false;
        }
        value->type = static_cast<RegistryType>(type);
        return ParseHexBytes(data.substr(close + 2), &value->data);
    }
    return false;
}

// {13, 10} becomes "0d,0a", on one line however long. No bytes give an empty text, which
// ParseHexBytes reads back as no bytes.
std::string HexBytes(const std::vector<uint8_t>& bytes) {
    std::string out;
    char digits[4];
    for (size_t index = 0; index < bytes.size(); ++index) {
        std::snprintf(digits, sizeof digits, "%02x", bytes[index]);
        if (index) out.push_back(',');
        out += digits;
    }
    return out;
}

// A string value that the quoted form carries unchanged: UTF-16 text with
// one terminating NUL and no line break (a raw line break would split the line).
bool FitsQuotedForm(const RegistryValue& value, std::wstring* text) {
    if (value.type != RegistryType::String) return false;
    const auto& data = value.data;
    // The length is tested first, so that looking at the last two bytes stays in bounds.
    if (data.size() < 2 || data.size() % 2 != 0 || data[data.size() - 1] != 0 || data[data.size() - 2] != 0) {
        return false;
    }
    if (!ReadStringValue(value, text)) return false;
    if (text->find_first_of(L"\r\n") != std::wstring::npos) return false;
    // Round trip proves there was no NUL inside and no unpaired surrogate.
    return MakeStringValue(*text).data == data;
}

// Tries the readable forms first and falls back to hex with the type number, which can carry any
// type and any bytes.
std::string ValueData(const RegistryValue& value) {
    std::wstring text;
    if (FitsQuotedForm(value, &text)) return EscapeQuoted(text);
    // The dword form stands for exactly four bytes, so a Dword value of another length goes out as
    // hex to keep its data.
    if (value.type == RegistryType::Dword && value.data.size() == 4) {
        uint32_t number = 0;
        ReadDwordValue(value, &number);
        char digits[16];
        // 255 becomes "dword:000000ff", 14 characters and the NUL, which fits the buffer.
        std::snprintf(digits, sizeof digits, "dword:%08x", number);
        return digits;
    }
    if (value.type == RegistryType::Binary) return "hex:" + HexBytes(value.data);
    char prefix[24];
    std::snprintf(prefix, sizeof prefix, "hex(%x):", static_cast<uint32_t>(value.type));
    return prefix + HexBytes(value.data);
}

// True when the line ends in a backslash that is not inside a quoted string.
bool EndsWithContinuation(std::string_view line) {
    bool quoted = false;
    for (size_t index = 0; index < line.size(); ++index) {
        if (quoted && line[index] == '\\') {
            ++index;  // an escaped character
        } else if (line[index] == '"') {
            quoted = !quoted;
        } else if (!quoted && line[index] == '\\' && index + 1 == line.size()) {
            return true;
        }
    }
    return false;
}

bool IsCommentLine(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t");
    return first != std::string::npos && line[first] == ';';
}

// Logical lines, one at a time: line ends CR LF or LF, a line ending in a
// backslash outside quotes continues on the next (regedit wraps long hex
// data so). A comment line never continues: a path at its end must not
// swallow the next entry. Stops, with false, where `take` answers false.
bool ForEachLogicalLine(std::string_view text, const std::function<bool(size_t, const std::string&)>& take) {
    size_t start = 0;
    size_t number = 0;
    std::string pending;
    size_t pendingNumber = 0;
    bool continuing = false;
    // With <=, a text that ends in a line break yields one more, empty line, and an empty text
    // yields one as well; take has to accept blank lines.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        ++number;
        // Only the new piece is looked at: a line continues only where a
        // backslash ends it outside quotes, so the text before the piece
        // leaves no quote open, and a long wrapped value costs one pass.
        std::string_view piece = line;
        if (continuing) {
            const size_t first = line.find_first_not_of(" \t");
            piece = first == std::string_view::npos ? std::string_view() : piece.substr(first);
            pending.append(piece);
        } else {
            pending.assign(line);
            pendingNumber = number;
        }
        // The comment test looks at the joined text, not the piece, so a wrapped piece that
        // happens to begin with ';' is not taken for a comment.
        continuing = !IsCommentLine(pending) && EndsWithContinuation(piece);
        if (continuing) {
            pending.pop_back();
        } else if (!take(pendingNumber, pending)) {
            return false;
        }
        if (end == text.size()) break;
        start = end + 1;
    }
    // The text ended on a continuation: what was gathered is still handed over, without its
    // backslash, and take judges it. A value cut off after a comma is refused there.
    return !continuing || take(pendingNumber, pending);
}

}  // namespace

bool RegistryPathLess::operator()(const std::wstring& left, const std::wstring& right) const {
    const size_t common = left.size() < right.size() ? left.size() : right.size();
    for (size_t index = 0; index < common; ++index) {
        const wchar_t a = FoldForCompare(left[index]);
        const wchar_t b = FoldForCompare(right[index]);
        if (a != b) return a < b;
    }
    // Equal up to the shorter length, so the shorter sorts first: this puts a parent before its
    // subkeys.
    return left.size() < right.size();
}

// Assigning through the iterator leaves the map's key alone, so a value first written as "Path"
// and set again as "PATH" keeps its first spelling, and its comments too.
void RegistryKeyEntry::SetValue(const std::wstring& name, const RegistryValue& value) {
    auto found = values.find(name);
    if (found != values.end()) {
        found->second = value;
    } else {
        values.emplace(name, value);
    }
}

// The comments go too, or they would attach to a value added later under the same name.
bool RegistryKeyEntry::EraseValue(const std::wstring& name) {
    valueComments.erase(name);
    return values.erase(name) > 0;
}

// The path may have doubled or outer backslashes. The pointer stays valid while other keys come
// and go, until this key itself is removed.
RegistryKeyEntry* RegistryTree::Find(const std::wstring& path) {
    auto found = keys.find(NormalizeRegistryPath(path));
    return found == keys.end() ? nullptr : &found->second;
}

RegistryKeyEntry& RegistryTree::Make(const std::wstring& path) {
    const std::wstring normalized = NormalizeRegistryPath(path);
    auto found = keys.find(normalized);
    if (found != keys.end()) return found->second;
    // The missing ancestors first, from the nearest present one down; no
    // recursion, as a path may be deep.
    std::vector<std::wstring> missing;
    // With only "" and "A" present, "A\B\C" collects itself and "A\B". In an empty tree the climb
    // reaches "", whose parent is itself, so the break is what ends the loop.
    for (std::wstring prefix = normalized; !keys.count(prefix); prefix = ParentPath(prefix)) {
        missing.push_back(prefix);
        if (prefix.empty()) break;
    }
    // Creating the ancestors along with the key keeps the rule that each key's parent is present,
    // on which SubKeyNames relies.
    for (auto key = missing.rbegin(); key != missing.rend(); ++key) keys[*key];
    return keys[normalized];
}

// Climbs as Make does and must stay in step with it. With "A" present, "A\B\C" counts paths of 5
// and 3 characters plus two entries and two overheads; a key that exists costs 0.
size_t RegistryTree::MakingCost(const std::wstring& path) const {
    size_t cost = 0;
    for (std::wstring prefix = NormalizeRegistryPath(path); !keys.count(prefix); prefix = ParentPath(prefix)) {
        cost += prefix.size() * sizeof(wchar_t) + sizeof(RegistryKeyEntry) + kRegistryKeyOverhead;
        if (prefix.empty()) break;
    }
    return cost;
}

bool RegistryTree::RemoveTree(const std::wstring& path) {
    const std::wstring normalized = NormalizeRegistryPath(path);
    auto found = keys.find(normalized);
    // The root is not removable: for an empty path nothing is erased, not even the keys below it.
    if (found == keys.end() || normalized.empty()) return false;
    auto end = std::next(found);
    while (end != keys.end() && IsBelow(end->first, normalized)) ++end;
    // The scan stopped at the first key that is not a descendant, so this range is the key and its
    // whole subtree.
    keys.erase(found, end);
    return true;
}

// A key is not below itself. The test for a separator right after the ancestor's length keeps "AB"
// from counting as below "A".
bool RegistryTree::IsBelow(const std::wstring& path, const std::wstring& ancestor) {
    if (ancestor.empty()) return !path.empty();
    if (path.size() <= ancestor.size() || path[ancestor.size()] != L'\\') return false;
    RegistryPathLess less;
    const std::wstring head = path.substr(0, ancestor.size());
    // Neither sorts before the other, which is equality without case: "SOFT\x" lies below "soft".
    return !less(head, ancestor) && !less(ancestor, head);
}

std::vector<std::wstring> RegistryTree::SubKeyNames(const std::wstring& path) const {
    const std::wstring normalized = NormalizeRegistryPath(path);
    std::vector<std::wstring> names;
    // Descendants sort right after the key itself, so one range holds them.
    auto entry = keys.upper_bound(normalized);
    for (; entry != keys.end() && IsBelow(entry->first, normalized); ++entry) {
        const std::wstring rest = normalized.empty() ? entry->first : entry->first.substr(normalized.size() + 1);
        // Deeper descendants lie in the range too and are passed over; their own ancestor at this
        // level has an entry of its own and gives the name.
        if (rest.find(L'\\') == std::wstring::npos) names.push_back(rest);
    }
    return names;
}

// Descendants come right after the key, so looking at the one next entry is enough.
bool RegistryTree::HasSubKeys(const std::wstring& path) const {
    const std::wstring normalized = NormalizeRegistryPath(path);
    auto entry = keys.upper_bound(normalized);
    return entry != keys.end() && IsBelow(entry->first, normalized);
}

namespace {

// The cast to unsigned turns a negative wchar_t into a huge code, which the range test then
// refuses.
bool IsScalarValue(wchar_t character) {
    const auto code = static_cast<uint32_t>(character);
    return code != 0 && code <= 0x10FFFF && !(code >= 0xD800 && code < 0xE000);
}

}  // namespace

// Takes a whole path: separators pass, and so does the empty path.
bool IsStorableKeyName(const std::wstring& path) {
    for (wchar_t character : path) {
        if (!IsScalarValue(character) || static_cast<uint32_t>(character) < 0x20) return false;
    }
    return true;
}

bool IsStorableValueName(const std::wstring& name) {
    for (wchar_t character : name) {
        if (!IsScalarValue(character) || character == L'\r' || character == L'\n') return false;
    }
    return true;
}

const wchar_t* RegistryRootName(RegistryRoot root) {
    return root == RegistryRoot::CurrentUser ? L"HKEY_CURRENT_USER" : L"HKEY_LOCAL_MACHINE";
}

// "\A\\B\" becomes "A\B", and a path of backslashes alone becomes "", the root. Tree lookups
// depend on this form, as the comparison does not skip empty segments.
std::wstring NormalizeRegistryPath(const std::wstring& path) {
    std::wstring joined;
    size_t start = 0;
    while (start <= path.size()) {
        size_t end = path.find(L'\\', start);
        if (end == std::wstring::npos) end = path.size();
        if (end > start) {
            if (!joined.empty()) joined.push_back(L'\\');
            joined.append(path, start, end - start);
        }
        start = end + 1;
    }
    return joined;
}

namespace {

// The key a section line names: false when it names another root or holds a NUL.
bool ParseSectionName(const std::string& name, const std::string& rootName, std::wstring* path) {
    if (name.find('\0') != std::string::npos) return false;
    if (name == rootName) {
        path->clear();
        return true;
    }
    if (!StartsWith(name, rootName + "\\")) return false;
    *path = DecodeUtf8(name.substr(rootName.size() + 1));
    return true;
}

// One "name"=data or @=data line into the current key. `comments` are the
// comment lines before it; they stay pending when the line deletes a value.
bool ParseValueLine(const std::string& line, RegistryKeyEntry* current, RegistryComments* comments) {
    std::wstring valueName;
    size_t position = 0;
    // The name stays empty, which is how the default value is stored.
    if (line[0] == '@') {
        position = 1;
    } else if (line[0] != '"' || !ReadQuoted(line, &position, &valueName)) {
        return false;
    }
    if (valueName.find(L'\0') != std::wstring::npos) return false;
    // The '=' has to follow the name directly, with no blank between.
    if (position >= line.size() || line[position] != '=') return false;
    RegistryValue value;
    bool removeValue = false;
    if (!ParseValueData(line.substr(position + 1), &value, &removeValue)) return false;
    // Deleting a value that is not there is no error.
    if (removeValue) {
        current->EraseValue(valueName);
        return true;
    }
    current->SetValue(valueName, value);
    if (!comments->empty()) {
        RegistryComments& kept = current->valueComments[valueName];
        // Appended, not assigned: a value set twice in the file keeps the comments of both lines.
        kept.insert(kept.end(), comments->begin(), comments->end());
        comments->clear();
    }
    return true;
}

std::string CommentText(const std::string& line) {
    // A line end of extra carriage returns is not part of the comment.
    const size_t end = line.find_last_not_of('\r');
    return end == std::string::npos ? std::string() : line.substr(0, end + 1);
}

void AppendComments(std::string* out, const RegistryComments& comments) {
    for (const std::string& comment : comments) *out += comment + "\n";
}

}  // namespace

bool ParseRegistryText(const std::string& utf8, RegistryRoot root, RegistryTree* tree, size_t* badLine,
                       bool* partial) {
    std::string_view text = utf8;
    // The byte order mark has to go first, as the header line is compared whole.
    if (StartsWith(utf8, "\xEF\xBB\xBF")) text.remove_prefix(3);
    const std::string rootName = EncodeUtf8(RegistryRootName(root));
    // A file of 1000 bytes gets 16000 + 4194304 = 4210304 bytes for its keys.
    const size_t budget = RegistryKeyBudget(utf8.size());
    size_t spent = 0;
    if (partial != nullptr) *partial = false;
    bool headerSeen = false;
    bool skipping = false;  // in a section that is not read
    RegistryKeyEntry* current = nullptr;
    RegistryComments pending;
    const bool read = ForEachLogicalLine(text, [&](size_t number, const std::string& line) {
        *badLine = number;
        if (line.find_first_not_of(" \t") == std::string::npos) return true;
        if (IsCommentLine(line)) {
            if (!skipping) pending.push_back(CommentText(line));
            return true;
        }
        // The header must be the first line that is neither blank nor a comment. The swap also
        // empties pending when the tree is fresh, so these comments are not given to the first key
        // again.
        if (!headerSeen) {
            if (line != kHeader && line != kOldHeader) return false;
            headerSeen = true;
            tree->leadingComments.swap(pending);
            return true;
        }
        if (line[0] == '[') {
            if (line.back() != ']') return false;
            const bool remove = line.size() > 1 && line[1] == '-';
            std::wstring path;
            // The lengths leave out the brackets and the dash. The shortest lines to get here are
            // "[]" and "[-]", so neither subtraction goes below zero; both give an empty name,
            // which is refused.
            if (!ParseSectionName(line.substr(remove ? 2 : 1, line.size() - (remove ? 3 : 2)), rootName, &path)) {
                return false;
            }
            // Any valid section line ends a skipped section, a deletion included.
            skipping = false;
            if (remove) {
                // Comments before a deletion go with whatever follows it.
                tree->RemoveTree(path);
                // The entry current points to may just have been erased. It also makes a value
                // line right after a deletion an error, as there is no key to take it.
                current = nullptr;
                return true;
            }
            path = NormalizeRegistryPath(path);
            // The path is normalized, so separators plus one is the depth: "A\B\C" has 2 and is 3
            // deep.
            const size_t depth = path.empty() ? 0 : 1 + static_cast<size_t>(std::count(path.begin(), path.end(), L'\\'));
            // A path that is too deep is not costed, since MakingCost copies a prefix for each
            // missing level.
            const size_t cost = depth > kMaxRegistryKeyDepth ? 0 : tree->MakingCost(path);
            // spent does not pass budget, so the subtraction cannot wrap.
            if (depth > kMaxRegistryKeyDepth || cost > budget - spent) {
                // Not read, and the rest of the file still is: its values
                // and comments go with it.
                if (partial != nullptr) *partial = true;
                // Without this, the values of the section left out would reach a null current and
                // fail the whole file.
                skipping = true;
                current = nullptr;
                pending.clear();
                return true;
            }
            // Reopening a key that exists adds nothing, and a deletion gives nothing back.
            spent += cost;
            // Map entries do not move when keys are added, so the pointer holds until the next
            // section line.
            current = &tree->Make(path);
            current->comments.insert(current->comments.end(), pending.begin(), pending.end());
            pending.clear();
            return true;
        }
        // Values of a skipped section are not even checked for their form; its section lines still
        // are.
        if (skipping) return true;
        // A value before the first section line has no key and is an error.
        return current != nullptr && ParseValueLine(line, current, &pending);
    });
    if (!read) return false;
    *badLine = 0;
    tree->trailingComments.insert(tree->trailingComments.end(), pending.begin(), pending.end());
    // A blank or empty text counts as an empty tree even without a header; comments alone do not.
    return headerSeen || text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

// Adds to entry without clearing it, so sections of one key can be read in file order, the later
// lines winning. A section line in the body is refused. Comment lines are dropped, so comments
// stays empty and serves only the call.
bool ParseSectionBody(const std::string& body, RegistryKeyEntry* entry) {
    RegistryComments comments;
    return ForEachLogicalLine(body, [&](size_t, const std::string& line) {
        if (line.find_first_not_of(" \t") == std::string::npos || IsCommentLine(line)) return true;
        return ParseValueLine(line, entry, &comments);
    });
}

std::string WriteRegistryText(const RegistryTree& tree, RegistryRoot root) {
    const std::string rootName = EncodeUtf8(RegistryRootName(root));
    std::string out;
    AppendComments(&out, tree.leadingComments);
    // The current header is written even when the old one was read, and line ends become LF.
    out += std::string(kHeader) + "\n\n";
    // Map order puts each key before its subkeys.
    for (const auto& [path, entry] : tree.keys) {
        // The root itself is always there; it is written only to hold values or comments.
        if (path.empty() && entry.values.empty() && entry.comments.empty()) continue;
        AppendComments(&out, entry.comments);
        out += "[" + rootName + (path.empty() ? "" : "\\" + EncodeUtf8(path)) + "]\n";
        for (const auto& [name, value] : entry.values) {
            auto comments = entry.valueComments.find(name);
            if (comments != entry.valueComments.end()) AppendComments(&out, comments->second);
            // The empty name goes out as @. Comments whose value is no longer there are not
            // written.
            out += (name.empty() ? std::string("@") : EscapeQuoted(name)) + "=" + ValueData(value) + "\n";
        }
        out += "\n";
    }
    AppendComments(&out, tree.trailingComments);
    return out;
}

std::string EncodeUtf8(const std::wstring& text) {
    std::string out;
    for (wchar_t character : text) {
        auto code = static_cast<uint32_t>(character);
        // Each wchar_t is one whole code point here, so surrogates are not paired; a code UTF-8
        // cannot carry becomes the replacement character.
        if (code > 0x10FFFF || (code >= 0xD800 && code < 0xE000)) code = 0xFFFD;
        if (code < 0x80) {
            out.push_back(static_cast<char>(code));
        } else if (code < 0x800) {
            // 0xE9 gives C3 A9: the top bits, 3, go into the lead byte and the low six, 0x29, into
            // the second.
            out.push_back(static_cast<char>(0xC0 | (code >> 6)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else if (code < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (code >> 12)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (code >> 18)));
            out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
        }
    }
    return out;
}

std::wstring DecodeUtf8(const std::string& bytes) {
    std::wstring out;
    size_t index = 0;
    while (index < bytes.size()) {
        const auto lead = static_cast<unsigned char>(bytes[index]);
        size_t extra = 0;
        uint32_t code = lead;
        uint32_t minimum = 0;
        // 0xC0 and 0xC1 could only begin overlong forms and bytes above 0xF4 only codes out of
        // range, so they match no branch and count as invalid, as does a stray continuation byte.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, code = lead & 0x1F, minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, code = lead & 0x0F, minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, code = lead & 0x07, minimum = 0x10000;
        }
        bool valid = lead < 0x80 || extra > 0;
        if (extra > 0) {
            for (size_t offset = 1; valid && offset <= extra; ++offset) {
                if (index + offset >= bytes.size()) {
                    valid = false;
                    break;
                }
                const auto next = static_cast<unsigned char>(bytes[index + offset]);
                if ((next & 0xC0) != 0x80) {
                    valid = false;
                    break;
                }
                code = (code << 6) | (next & 0x3F);
            }
            // The minimum refuses overlong forms: E0 80 A2 works out to 0x22, a plain quote, which
            // is below 0x800.
            if (valid && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code < 0xE000))) valid = false;
        }
        if (!valid) {
            // Only the lead byte is used up, and decoding starts afresh at the next one. So E9
            // followed by 'a' reads as 0xE9 and 'a', which suits Latin-1 text; encoding it again
            // gives C3 A9, not the byte that was read.
            out.push_back(static_cast<wchar_t>(lead));
            ++index;
            continue;
        }
        out.push_back(static_cast<wchar_t>(code));
        index += extra + 1;
    }
    return out;
}

}  // namespace wexal::platform
