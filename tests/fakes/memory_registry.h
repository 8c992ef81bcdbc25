// Registry double: an in-memory tree of keys per root with Windows'
// behaviour where callers can tell: key and value names compare without
// regard to case, subkeys enumerate in name order, a key opened read-only
// refuses writes, and a handle whose key was deleted fails its calls.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/registry_value.h"

namespace wexal::fakes {

class MemoryRegistry : public platform::Registry {
public:
    MemoryRegistry();
    ~MemoryRegistry() override;

    std::unique_ptr<platform::RegistryKey> OpenKey(platform::RegistryRoot root, const std::wstring& path,
                                                   bool writable, long* result) override;
    std::unique_ptr<platform::RegistryKey> CreateKey(platform::RegistryRoot root, const std::wstring& path,
                                                     bool writable, long* result) override;

    // Arranging and inspecting the tree without going through handles.
    void AddKey(platform::RegistryRoot root, const std::wstring& path);
    void SetValue(platform::RegistryRoot root, const std::wstring& path, const std::wstring& name,
                  const platform::RegistryValue& value);
    void SetDword(platform::RegistryRoot root, const std::wstring& path, const std::wstring& name, uint32_t number);
    void SetString(platform::RegistryRoot root, const std::wstring& path, const std::wstring& name,
                   const std::wstring& text);
    bool HasKey(platform::RegistryRoot root, const std::wstring& path) const;
    std::optional<platform::RegistryValue> Value(platform::RegistryRoot root, const std::wstring& path,
                                                 const std::wstring& name) const;
    // Subkey names as stored (original case), in enumeration order; empty when the key is missing.
    std::vector<std::wstring> SubKeys(platform::RegistryRoot root, const std::wstring& path) const;

    // Faults to inject, by key path (any root) compared without case:
    std::set<std::wstring> deniedOpen;    // OpenKey/CreateKey answer access denied
    std::set<std::wstring> deniedDelete;  // DeleteSubKey(Tree) of this path answers access denied
    std::set<std::wstring> deniedWrite;   // SetValue/DeleteValue under this key answer access denied

    // Every key path handed to OpenKey/CreateKey, in call order.
    std::vector<std::wstring> openedPaths;

    struct Node;

private:
    class Key;
    Node* Find(platform::RegistryRoot root, const std::wstring& path) const;
    Node* Make(platform::RegistryRoot root, const std::wstring& path);
    std::unique_ptr<Node> roots_[2];
};

}  // namespace wexal::fakes
