// Registry port. Windows uses the real registry; Linux a file-backed store
// in the .reg text format, one file per root.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace wexal::platform {

enum class RegistryRoot { CurrentUser, LocalMachine };

enum class RegistryType : uint32_t {
    None = 0,
    String = 1,       // REG_SZ
    ExpandString = 2, // REG_EXPAND_SZ
    Binary = 3,       // REG_BINARY
    Dword = 4,        // REG_DWORD
    MultiString = 7,  // REG_MULTI_SZ
    Qword = 11,       // REG_QWORD
};

struct RegistryValue {
    RegistryType type = RegistryType::None;
    std::vector<uint8_t> data;  // raw bytes as the registry stores them (strings UTF-16LE with terminator)
};

// Result codes follow the Win32 error numbers the callers trace.
constexpr long kRegistryOk = 0;
constexpr long kRegistryNotFound = 2;      // ERROR_FILE_NOT_FOUND
constexpr long kRegistryAccessDenied = 5;  // ERROR_ACCESS_DENIED
constexpr long kRegistryInvalidName = 87;  // ERROR_INVALID_PARAMETER: a name the store cannot keep exactly
constexpr long kRegistryNoMoreItems = 259; // ERROR_NO_MORE_ITEMS

class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    virtual long QueryValue(const std::wstring& name, RegistryValue* value) = 0;
    virtual long SetValue(const std::wstring& name, const RegistryValue& value) = 0;
    virtual long DeleteValue(const std::wstring& name) = 0;
    // Name of subkey number index; kRegistryNoMoreItems past the end.
    virtual long EnumSubKey(uint32_t index, std::wstring* name) = 0;
    // Deletes a subkey that has no subkeys of its own (RegDeleteKeyW); one
    // that has some is refused with kRegistryAccessDenied and kept whole.
    virtual long DeleteSubKey(const std::wstring& name) = 0;
    // Deletes a subkey and everything below it.
    virtual long DeleteSubKeyTree(const std::wstring& name) = 0;
};

// A read-change-write of one root that no other writer interleaves with:
// while it is open, this registry object's calls on that root read and
// change one consistent state, and Commit stores the changes together.
// Dropping it uncommitted abandons them. Where the registry itself applies
// each call at once and keeps other writers consistent (Windows), Commit
// has nothing left to do and abandoning undoes nothing.
class RegistryUpdate {
public:
    virtual ~RegistryUpdate() = default;
    virtual long Commit() = 0;
};

class Registry {
public:
    virtual ~Registry() = default;
    // Opens an existing key; null with *result set when it cannot be opened.
    virtual std::unique_ptr<RegistryKey> OpenKey(RegistryRoot root, const std::wstring& path, bool writable,
                                                 long* result) = 0;
    // Opens the key, creating it (and missing parents) when the caller may.
    virtual std::unique_ptr<RegistryKey> CreateKey(RegistryRoot root, const std::wstring& path, bool writable,
                                                   long* result) = 0;
    // Null with *result set when the root cannot be held (its store is busy
    // beyond the wait, or cannot be written).
    virtual std::unique_ptr<RegistryUpdate> BeginUpdate(RegistryRoot root, long* result);
};

namespace detail {
class ImmediateRegistryUpdate : public RegistryUpdate {
public:
    long Commit() override { return kRegistryOk; }
};
}  // namespace detail

inline std::unique_ptr<RegistryUpdate> Registry::BeginUpdate(RegistryRoot, long* result) {
    *result = kRegistryOk;
    return std::make_unique<detail::ImmediateRegistryUpdate>();
}

// The registry of this platform: Windows' own, or on Linux the .reg file store
// under $WEXAL_REGISTRY_DIR or the default folders.
std::unique_ptr<Registry> CreateRegistry();

}  // namespace wexal::platform
