/*
 * Keeps registry keys as a tree of nodes under one node per root, and walks it again by path for
 * each operation. OpenKey and CreateKey hand out Key objects that hold a path, not a node, so a
 * handle sees changes made through other handles or the arranging methods. Maps are keyed by
 * folded names, with the spelling given kept beside them. The denied sets are consulted at the
 * time of each call they govern, so a test may change them while handles are open. Handles refer
 * back to the registry and must not outlive it.
 */
#include "fakes/memory_registry.h"

#include <cwctype>

namespace wexal::fakes {

namespace {

// towlower follows the current C locale, so changing the locale between storing and looking up a
// name can make the two fold differently.
std::wstring Fold(const std::wstring& text) {
    std::wstring folded = text;
    for (wchar_t& character : folded) character = static_cast<wchar_t>(std::towlower(character));
    return folded;
}

std::vector<std::wstring> SplitPath(const std::wstring& path) {
    std::vector<std::wstring> parts;
    std::wstring part;
    for (wchar_t character : path) {
        if (character == L'\\') {
            if (!part.empty()) parts.push_back(part);
            part.clear();
        } else {
            part.push_back(character);
        }
    }
    if (!part.empty()) parts.push_back(part);
    return parts;
}

std::wstring Normalized(const std::wstring& path) {
    std::wstring joined;
    for (const auto& part : SplitPath(path)) {
        if (!joined.empty()) joined.push_back(L'\\');
        joined += part;
    }
    return Fold(joined);
}

// Both sides are normalized here because tests fill the sets in any spelling. Only the path itself
// matches: an entry for a parent key does not cover its subkeys.
bool Contains(const std::set<std::wstring>& paths, const std::wstring& path) {
    const std::wstring wanted = Normalized(path);
    for (const auto& entry : paths) {
        if (Normalized(entry) == wanted) return true;
    }
    return false;
}

}  // namespace

// Each node owns its children, so erasing one entry frees the whole subtree below it.
struct MemoryRegistry::Node {
    std::wstring name;
    // Keyed by the folded name, so lookups ignore case and enumeration runs in name order.
    std::map<std::wstring, std::unique_ptr<Node>> children;
    // The pair holds the value's name as last written, then its data.
    std::map<std::wstring, std::pair<std::wstring, platform::RegistryValue>> values;
};

class MemoryRegistry::Key : public platform::RegistryKey {
public:
    Key(MemoryRegistry& owner, platform::RegistryRoot root, std::wstring path, bool writable)
        : owner_(owner), root_(root), path_(std::move(path)), writable_(writable) {}

    long QueryValue(const std::wstring& name, platform::RegistryValue* value) override {
        Node* node = owner_.Find(root_, path_);
        // Looked up on each call, which is how a deletion is noticed without tracking open
        // handles. If a key is made again at the same path, the old handle works on the new one.
        if (!node) return kKeyDeleted;
        auto found = node->values.find(Fold(name));
        if (found == node->values.end()) return platform::kRegistryNotFound;
        *value = found->second.second;
        return platform::kRegistryOk;
    }
    long SetValue(const std::wstring& name, const platform::RegistryValue& value) override {
        Node* node = owner_.Find(root_, path_);
        if (!node) return kKeyDeleted;
        // Comes after the existence check, so a read-only handle to a deleted key reports the
        // deletion, not denied access.
        if (!writable_ || Contains(owner_.deniedWrite, path_)) return platform::kRegistryAccessDenied;
        node->values[Fold(name)] = {name, value};
        return platform::kRegistryOk;
    }
    long DeleteValue(const std::wstring& name) override {
        Node* node = owner_.Find(root_, path_);
        if (!node) return kKeyDeleted;
        if (!writable_ || Contains(owner_.deniedWrite, path_)) return platform::kRegistryAccessDenied;
        return node->values.erase(Fold(name)) ? platform::kRegistryOk : platform::kRegistryNotFound;
    }
    long EnumSubKey(uint32_t index, std::wstring* name) override {
        Node* node = owner_.Find(root_, path_);
        if (!node) return kKeyDeleted;
        // This bound must hold before std::advance, which does no check of its own. Indexes shift
        // on deletion: with a, b and c, deleting a makes b index 0, so a loop that deletes and
        // also counts up skips b.
        if (index >= node->children.size()) return platform::kRegistryNoMoreItems;
        auto entry = node->children.begin();
        std::advance(entry, index);
        *name = entry->second->name;
        return platform::kRegistryOk;
    }
    long DeleteSubKey(const std::wstring& name) override {
        Node* node = owner_.Find(root_, path_);
        if (!node) return kKeyDeleted;
        auto child = node->children.find(Fold(name));
        // RegDeleteKeyW refuses a key that still has subkeys.
        if (child != node->children.end() && !child->second->children.empty()) {
            return platform::kRegistryAccessDenied;
        }
        // A missing child gets here too and is answered as not found by the shared code.
        return DeleteSubKeyTree(name);
    }
    long DeleteSubKeyTree(const std::wstring& name) override {
        Node* node = owner_.Find(root_, path_);
        if (!node) return kKeyDeleted;
        // As with RegDeleteKeyW, the parent handle's access does not matter.
        const std::wstring childPath = path_ + L"\\" + name;
        // Tested before the child is looked up, so a denied path answers access denied even when
        // no such key exists.
        if (Contains(owner_.deniedDelete, childPath)) return platform::kRegistryAccessDenied;
        // The name must be that of a direct child, as it is not split at backslashes here. Handles
        // open on the erased key or below it answer kKeyDeleted from now on.
        return node->children.erase(Fold(name)) ? platform::kRegistryOk : platform::kRegistryNotFound;
    }

private:
    static constexpr long kKeyDeleted = 1018;  // ERROR_KEY_DELETED
    MemoryRegistry& owner_;
    platform::RegistryRoot root_;
    std::wstring path_;
    // Checked only by SetValue and DeleteValue; the delete calls for subkeys ignore it.
    bool writable_;
};

MemoryRegistry::MemoryRegistry() {
    // Find and Make dereference the root node without a check, so both must exist from the start.
    for (auto& root : roots_) root = std::make_unique<Node>();
}

// Defined here because destroying the unique_ptr members needs the complete Node type, which the
// header only declares.
MemoryRegistry::~MemoryRegistry() = default;

MemoryRegistry::Node* MemoryRegistry::Find(platform::RegistryRoot root, const std::wstring& path) const {
    // The enum value is used directly as an index, so it must be 0 or 1.
    Node* node = roots_[static_cast<int>(root)].get();
    for (const auto& part : SplitPath(path)) {
        auto found = node->children.find(Fold(part));
        if (found == node->children.end()) return nullptr;
        node = found->second.get();
    }
    return node;
}

MemoryRegistry::Node* MemoryRegistry::Make(platform::RegistryRoot root, const std::wstring& path) {
    Node* node = roots_[static_cast<int>(root)].get();
    for (const auto& part : SplitPath(path)) {
        // operator[] adds a null pointer for a missing child, which the next test turns into a
        // node. An existing child keeps its first spelling: making SOFTWARE after Software leaves
        // the name Software.
        auto& child = node->children[Fold(part)];
        if (!child) {
            child = std::make_unique<Node>();
            child->name = part;
        }
        node = child.get();
    }
    return node;
}

std::unique_ptr<platform::RegistryKey> MemoryRegistry::OpenKey(platform::RegistryRoot root, const std::wstring& path,
                                                               bool writable, long* result) {
    // Recorded before any check, so denied and missing paths are listed too, in the caller's
    // spelling.
    openedPaths.push_back(path);
    if (Contains(deniedOpen, path)) {
        *result = platform::kRegistryAccessDenied;
        return nullptr;
    }
    if (!Find(root, path)) {
        *result = platform::kRegistryNotFound;
        return nullptr;
    }
    *result = platform::kRegistryOk;
    return std::make_unique<Key>(*this, root, path, writable);
}

std::unique_ptr<platform::RegistryKey> MemoryRegistry::CreateKey(platform::RegistryRoot root,
                                                                 const std::wstring& path, bool writable,
                                                                 long* result) {
    openedPaths.push_back(path);
    if (Contains(deniedOpen, path)) {
        *result = platform::kRegistryAccessDenied;
        return nullptr;
    }
    // An existing key is kept with its contents, and the result does not tell whether the key is
    // new.
    Make(root, path);
    *result = platform::kRegistryOk;
    return std::make_unique<Key>(*this, root, path, writable);
}

void MemoryRegistry::AddKey(platform::RegistryRoot root, const std::wstring& path) { Make(root, path); }

void MemoryRegistry::SetValue(platform::RegistryRoot root, const std::wstring& path, const std::wstring& name,
                              const platform::RegistryValue& value) {
    // Makes the key if needed and bypasses deniedWrite, so a test can fill a key that handles may
    // not write.
    Make(root, path)->values[Fold(name)] = {name, value};
}

void MemoryRegistry::SetDword(platform::RegistryRoot root, const std::wstring& path, const std::wstring& name,
                              uint32_t number) {
    SetValue(root, path, name, platform::MakeDwordValue(number));
}

void MemoryRegistry::SetString(platform::RegistryRoot root, const std::wstring& path, const std::wstring& name,
                               const std::wstring& text) {
    SetValue(root, path, name, platform::MakeStringValue(text));
}

bool MemoryRegistry::HasKey(platform::RegistryRoot root, const std::wstring& path) const {
    return Find(root, path) != nullptr;
}

std::optional<platform::RegistryValue> MemoryRegistry::Value(platform::RegistryRoot root, const std::wstring& path,
                                                             const std::wstring& name) const {
    Node* node = Find(root, path);
    // A missing key and a missing value look the same to the caller; HasKey tells them apart.
    if (!node) return std::nullopt;
    auto found = node->values.find(Fold(name));
    if (found == node->values.end()) return std::nullopt;
    return found->second.second;
}

std::vector<std::wstring> MemoryRegistry::SubKeys(platform::RegistryRoot root, const std::wstring& path) const {
    std::vector<std::wstring> names;
    if (Node* node = Find(root, path)) {
        for (const auto& entry : node->children) names.push_back(entry.second->name);
    }
    return names;
}

}  // namespace wexal::fakes
