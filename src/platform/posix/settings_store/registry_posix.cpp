// The Linux registry: one .reg file per root (registry_file_store.h holds
// the file rules). A read-only handle reads its key's values once, at its
// first QueryValue, and answers later ones from them for as long as this
// process leaves the store as it was: the logger reads some 70 values per
// key per settings reload, and one look at the file per handle is enough.
// What another process writes meanwhile is seen by the next handle opened
// (each reload opens new ones). Every other call, and every call on a
// writable handle, reaches the store and sees the file as it is now.
#include <unistd.h>

#include <functional>

#include "platform/posix/environment.h"
#include "platform/posix/settings_store/registry_file_store.h"
#include "platform/posix/settings_store/registry_posix.h"
#include "platform/posix/settings_store/registry_text.h"

namespace wexal::platform {
namespace {

constexpr long kKeyDeleted = 1018;  // ERROR_KEY_DELETED

std::string EnvironmentValue(const char* name) { return ReadEnvironment(name).value_or(std::string()); }

class FileRegistryKey : public RegistryKey {
public:
    FileRegistryKey(RegistryFileStore& store, std::wstring path, bool writable)
        : store_(store), path_(NormalizeRegistryPath(path)), writable_(writable) {}

    long QueryValue(const std::wstring& name, RegistryValue* value) override {
        RegistryKeySnapshot now;  // not read yet: the store reads the key afresh
        return store_.ReadValue(path_, name, writable_ ? &now : &snapshot_, value);
    }

    long SetValue(const std::wstring& name, const RegistryValue& value) override {
        if (!writable_) return kRegistryAccessDenied;
        if (!IsStorableValueName(name)) return kRegistryInvalidName;
        return store_.Update([&](RegistryTree& tree, bool* changed) {
            // A key made by CreateKey first reaches the file here.
            tree.Make(path_).SetValue(name, value);
            *changed = true;
            return kRegistryOk;
        });
    }

    long DeleteValue(const std::wstring& name) override {
        if (!writable_) return kRegistryAccessDenied;
        return store_.Update([&](RegistryTree& tree, bool* changed) {
            RegistryKeyEntry* entry = tree.Find(path_);
            if (!entry) return kRegistryNotFound;
            *changed = entry->EraseValue(name);
            return *changed ? kRegistryOk : kRegistryNotFound;
        });
    }

    long EnumSubKey(uint32_t index, std::wstring* name) override {
        return store_.Read([&](const RegistryTree& tree) {
            const std::vector<std::wstring> names = tree.SubKeyNames(path_);
            if (index >= names.size()) return kRegistryNoMoreItems;
            *name = names[index];
            return kRegistryOk;
        });
    }

    // As on Windows, the parent handle's own access does not matter for deletions.
    long DeleteSubKey(const std::wstring& name) override { return Delete(name, false); }
    long DeleteSubKeyTree(const std::wstring& name) override { return Delete(name, true); }

private:
    long Delete(const std::wstring& name, bool withSubKeys) {
        const std::wstring child = NormalizeRegistryPath(name);
        if (child.empty() || !IsStorableKeyName(child)) return kRegistryNotFound;
        const std::wstring childPath = path_.empty() ? child : path_ + L"\\" + child;
        return store_.Update([&](RegistryTree& tree, bool* changed) {
            if (!tree.Find(path_)) return kKeyDeleted;
            if (!tree.Find(childPath)) return kRegistryNotFound;
            // RegDeleteKeyW refuses a key that still has subkeys.
            if (!withSubKeys && tree.HasSubKeys(childPath)) return kRegistryAccessDenied;
            *changed = tree.RemoveTree(childPath);
            return kRegistryOk;
        });
    }

    RegistryFileStore& store_;
    std::wstring path_;
    bool writable_;
    RegistryKeySnapshot snapshot_;  // a read-only handle's values
};

class FileRegistryUpdate : public RegistryUpdate {
public:
    explicit FileRegistryUpdate(RegistryFileStore& store) : store_(store) {}
    ~FileRegistryUpdate() override {
        if (!committed_) store_.AbandonUpdate();
    }
    long Commit() override {
        committed_ = true;
        return store_.CommitUpdate();
    }

private:
    RegistryFileStore& store_;
    bool committed_ = false;
};

class FileRegistry : public Registry {
public:
    FileRegistry(const std::string& currentUserFile, const std::string& localMachineFile)
        : currentUser_(currentUserFile, RegistryRoot::CurrentUser, {0600, 0700}),
          localMachine_(localMachineFile, RegistryRoot::LocalMachine, {0644, 0755}) {}

    std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, const std::wstring& path, bool writable,
                                         long* result) override {
        if (!IsStorableKeyName(path)) {
            *result = kRegistryNotFound;
            return nullptr;
        }
        *result = Store(root).Read([&](const RegistryTree& tree) {
            return tree.keys.count(NormalizeRegistryPath(path)) ? kRegistryOk : kRegistryNotFound;
        });
        if (*result != kRegistryOk) return nullptr;
        return std::make_unique<FileRegistryKey>(Store(root), path, writable);
    }

    std::unique_ptr<RegistryKey> CreateKey(RegistryRoot root, const std::wstring& path, bool writable,
                                           long* result) override {
        if (!IsStorableKeyName(path)) {
            *result = kRegistryInvalidName;
            return nullptr;
        }
        // Nothing is written yet: the key is kept only once a value is set in it.
        *result = kRegistryOk;
        return std::make_unique<FileRegistryKey>(Store(root), path, writable);
    }

    std::unique_ptr<RegistryUpdate> BeginUpdate(RegistryRoot root, long* result) override {
        *result = Store(root).BeginUpdate();
        if (*result != kRegistryOk) return nullptr;
        return std::make_unique<FileRegistryUpdate>(Store(root));
    }

private:
    RegistryFileStore& Store(RegistryRoot root) {
        return root == RegistryRoot::CurrentUser ? currentUser_ : localMachine_;
    }

    RegistryFileStore currentUser_;
    RegistryFileStore localMachine_;
};

}  // namespace

std::string RegistryFilePath(RegistryRoot root, const std::function<std::string(const char*)>& environment) {
    const std::string fileName = root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER.reg" : "HKEY_LOCAL_MACHINE.reg";
    const std::string folder = environment("WEXAL_REGISTRY_DIR");
    if (!folder.empty()) return folder + "/" + fileName;
    if (root == RegistryRoot::LocalMachine) return "/etc/wexal/" + fileName;
    std::string config = environment("XDG_CONFIG_HOME");
    if (config.empty()) {
        std::string home = environment("HOME");
        if (home.empty()) home = HomeFolder(::getuid());
        config = home + "/.config";
    }
    return config + "/wexal/" + fileName;
}

std::unique_ptr<Registry> CreateFileRegistry(const std::string& currentUserFile, const std::string& localMachineFile) {
    return std::make_unique<FileRegistry>(currentUserFile, localMachineFile);
}

std::unique_ptr<Registry> CreateRegistry() {
    auto environment = [](const char* name) { return EnvironmentValue(name); };
    return CreateFileRegistry(RegistryFilePath(RegistryRoot::CurrentUser, environment),
                              RegistryFilePath(RegistryRoot::LocalMachine, environment));
}

}  // namespace wexal::platform
