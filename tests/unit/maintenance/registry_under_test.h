// The registries the composition tests run against: the in-memory double
// and the platform's real one (the .reg store in a temporary
// WEXAL_REGISTRY_DIR on Linux; Windows' own registry, as wine gives it).
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

#include "fakes/memory_registry.h"
#include "fakes/scratch_folder.h"
#include "platform/registry.h"
#include "platform/registry_value.h"

namespace wexal::maintenance::testing {

enum class RegistryKind { Memory, Platform };

class RegistryUnderTest {
public:
    explicit RegistryUnderTest(RegistryKind kind) {
        if (kind == RegistryKind::Memory) {
            registry_ = std::make_unique<fakes::MemoryRegistry>();
            return;
        }
#ifdef _WIN32
        // The real registry is only touched inside a wine prefix made for the tests.
        const char* prefix = std::getenv("WEXAL_TEST_WINEPREFIX");
        if (!prefix || !*prefix) return;
#else
        scratch_ = std::make_unique<fakes::ScratchFolder>("registry");
        folder_ = scratch_->path();
        ::setenv("WEXAL_REGISTRY_DIR", folder_.string().c_str(), 1);
#endif
        registry_ = platform::CreateRegistry();
        RemoveTestKeys();
    }
    ~RegistryUnderTest() {
#ifndef _WIN32
        if (scratch_) {
            scratch_.reset();
            ::unsetenv("WEXAL_REGISTRY_DIR");
            return;
        }
#endif
        if (registry_ && !dynamic_cast<fakes::MemoryRegistry*>(registry_.get())) {
            RemoveTestKeys();
        }
    }

    // False when the platform's registry may not be used here.
    bool available() const { return registry_ != nullptr; }
    platform::Registry& registry() { return *registry_; }
    const std::filesystem::path& folder() const { return folder_; }

    void SetValue(const std::wstring& path, const std::wstring& name, const platform::RegistryValue& value) {
        long result = 0;
        auto key = registry_->CreateKey(platform::RegistryRoot::LocalMachine, path, true, &result);
        ASSERT_TRUE(key) << result;
        ASSERT_EQ(key->SetValue(name, value), platform::kRegistryOk);
    }
    void AddKey(const std::wstring& path) { SetValue(path, L"Marker", platform::MakeDwordValue(1)); }

    bool HasValue(const std::wstring& path, const std::wstring& name, platform::RegistryValue* value) {
        long result = 0;
        auto key = registry_->OpenKey(platform::RegistryRoot::LocalMachine, path, false, &result);
        return key && key->QueryValue(name, value) == platform::kRegistryOk;
    }
    std::vector<std::wstring> SubKeys(const std::wstring& path) {
        std::vector<std::wstring> names;
        long result = 0;
        auto key = registry_->OpenKey(platform::RegistryRoot::LocalMachine, path, false, &result);
        std::wstring name;
        for (uint32_t index = 0; key && key->EnumSubKey(index, &name) == platform::kRegistryOk; ++index) {
            names.push_back(name);
        }
        return names;
    }

private:
    // The fixed keys the tests arrange; on Windows they live in the real
    // registry of the test's own wine prefix. Only usbflags subkeys that the
    // tests make (their names begin with "WexalTest") are removed.
    void RemoveTestKeys() {
        long result = 0;
        if (auto parent = registry_->OpenKey(platform::RegistryRoot::LocalMachine, L"SOFTWARE\\Velmaro Inc", true,
                                             &result)) {
            parent->DeleteSubKeyTree(L"QDL");
        }
        for (const auto& name : SubKeys(L"SYSTEM\\CurrentControlSet\\Control\\usbflags")) {
            if (name.rfind(L"WexalTest", 0) != 0) continue;
            if (auto usbflags = registry_->OpenKey(platform::RegistryRoot::LocalMachine,
                                                   L"SYSTEM\\CurrentControlSet\\Control\\usbflags", false, &result)) {
                usbflags->DeleteSubKeyTree(name);
            }
        }
    }

    std::unique_ptr<platform::Registry> registry_;
    std::unique_ptr<fakes::ScratchFolder> scratch_;
    std::filesystem::path folder_;
};

}  // namespace wexal::maintenance::testing
