// The Linux registry store's file: one root's keys and values in the .reg
// text format, UTF-8. Parsing and writing only; the file handling lives in
// registry_posix.cpp.
#pragma once

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/registry.h"

namespace wexal::platform {

// Key paths compare without case and order segment by segment, so a key
// is followed by its own subkeys before its next sibling. Names never hold
// a NUL, so the separator can sort below every name character.
struct RegistryPathLess {
    bool operator()(const std::wstring& left, const std::wstring& right) const;
};

// Comment lines of a hand-edited file, kept verbatim (without their line
// end) with the entry they stand before, so a rewrite keeps them.
using RegistryComments = std::vector<std::string>;

struct RegistryKeyEntry {
    // By name as first written; looked up without case. "" is the default value.
    std::map<std::wstring, RegistryValue, RegistryPathLess> values;
    RegistryComments comments;  // before the key's header line
    std::map<std::wstring, RegistryComments, RegistryPathLess> valueComments;  // before a value's line

    void SetValue(const std::wstring& name, const RegistryValue& value);
    // False when there was no such value.
    bool EraseValue(const std::wstring& name);
};

class RegistryTree {
public:
    // Keys by path as first written (without the root; "" is the root
    // itself); every ancestor of a key is present too.
    std::map<std::wstring, RegistryKeyEntry, RegistryPathLess> keys;

    RegistryKeyEntry* Find(const std::wstring& path);
    // Adds the key and its missing ancestors.
    RegistryKeyEntry& Make(const std::wstring& path);
    // About the memory, in bytes, the keys Make(path) would add take.
    size_t MakingCost(const std::wstring& path) const;
    // Removes the key with everything below it; false when it is missing.
    bool RemoveTree(const std::wstring& path);
    // Names of the key's direct subkeys, in enumeration order.
    std::vector<std::wstring> SubKeyNames(const std::wstring& path) const;
    bool HasSubKeys(const std::wstring& path) const;
    // True when path names a key somewhere below ancestor ("" is the root).
    static bool IsBelow(const std::wstring& path, const std::wstring& ancestor);

    RegistryComments leadingComments;   // before the header line
    RegistryComments trailingComments;  // after the last entry
};

// Whether a name can be stored so that it reads back exactly: no NUL (it
// would merge with the separator), no surrogate or out-of-range code (UTF-8
// cannot carry them), and no line break (a .reg entry is one line). Key
// names also take no other control character, as regedit cannot show one.
bool IsStorableKeyName(const std::wstring& path);
bool IsStorableValueName(const std::wstring& name);

// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
const wchar_t* RegistryRootName(RegistryRoot root);

// Joins the segments of a path with single backslashes (no empty segments).
std::wstring NormalizeRegistryPath(const std::wstring& path);

// The deepest key a file may hold, as RegCreateKeyEx allows: 512 levels.
constexpr size_t kMaxRegistryKeyDepth = 512;
// What a key takes beyond its path and entry: its node in the tree's map.
constexpr size_t kRegistryKeyOverhead = 64;
// The memory the keys of a file of that size may take. Every key brings its
// ancestors along, so a small file of deep keys would otherwise cost
// gigabytes; a file as regedit writes it needs about its own size.
constexpr size_t RegistryKeyBudget(size_t fileBytes) { return 16 * fileBytes + (size_t{4} << 20); }

// Reads the file's text. False, with *badLine set to its 1-based number,
// when the text is not a .reg file of this root; what parsed before stays
// in *tree. A section nested deeper than kMaxRegistryKeyDepth, or one whose
// keys would pass the budget of the file's size, is left out with its
// values, and *partial (when given) says so: such a tree must never be
// written back over the file.
bool ParseRegistryText(const std::string& utf8, RegistryRoot root, RegistryTree* tree, size_t* badLine,
                       bool* partial = nullptr);

// The value lines of one section (the text after its section line, up to
// the next section) into entry. False when a line is not a .reg value line.
bool ParseSectionBody(const std::string& body, RegistryKeyEntry* entry);

// The whole file for this root.
std::string WriteRegistryText(const RegistryTree& tree, RegistryRoot root);

std::string EncodeUtf8(const std::wstring& text);
// A byte sequence that is not UTF-8 converts byte by byte.
std::wstring DecodeUtf8(const std::string& bytes);

}  // namespace wexal::platform
