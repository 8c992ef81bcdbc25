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
// is followed by its own subkeys before its next sibling.
struct RegistryPathLess {
    bool operator()(const std::wstring& left, const std::wstring& right) const;
};

struct RegistryKeyEntry {
    // By name as first written; looked up without case. "" is the default value.
    std::map<std::wstring, RegistryValue, RegistryPathLess> values;
};

class RegistryTree {
public:
    // Keys by path as first written (without the root; "" is the root
    // itself); every ancestor of a key is present too.
    std::map<std::wstring, RegistryKeyEntry, RegistryPathLess> keys;

    RegistryKeyEntry* Find(const std::wstring& path);
    // Adds the key and its missing ancestors.
    RegistryKeyEntry& Make(const std::wstring& path);
    // Removes the key with everything below it; false when it is missing.
    bool RemoveTree(const std::wstring& path);
    // Names of the key's direct subkeys, in enumeration order.
    std::vector<std::wstring> SubKeyNames(const std::wstring& path) const;
};

// "HKEY_CURRENT_USER" or "HKEY_LOCAL_MACHINE".
const wchar_t* RegistryRootName(RegistryRoot root);

// Joins the segments of a path with single backslashes (no empty segments).
std::wstring NormalizeRegistryPath(const std::wstring& path);

// Reads the file's text. False, with *badLine set to its 1-based number,
// when the text is not a .reg file of this root; what parsed before stays
// in *tree.
bool ParseRegistryText(const std::string& utf8, RegistryRoot root, RegistryTree* tree, size_t* badLine);

// The whole file for this root.
std::string WriteRegistryText(const RegistryTree& tree, RegistryRoot root);

std::string EncodeUtf8(const std::wstring& text);
// A byte sequence that is not UTF-8 converts byte by byte.
std::wstring DecodeUtf8(const std::string& bytes);

}  // namespace wexal::platform
