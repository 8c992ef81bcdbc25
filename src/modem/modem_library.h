// ModemApi on the vendor's library, loaded at run time on first use.
//
// The file is $WEXAL_MODEM_LIBRARY when set and not empty, otherwise the
// platform's default name. A library that cannot be loaded, or an operation
// it lacks, makes those calls return kOperationUnavailable; the log says once
// which file or which operation was missing.
#pragma once

#include <memory>
#include <string>

#include "abi/modem_api.h"

namespace wexal::platform {
class DynamicLibrary;
}

namespace wexal::modem {

class ModemLibrary : public ModemApi {
public:
    ModemLibrary();  // file from the environment or the platform default
    explicit ModemLibrary(std::wstring file);
    ~ModemLibrary() override;

    // The file this object loads; once loaded, the file that answered, as
    // the reports name it.
    const std::wstring& file() const { return file_; }
    bool IsLoaded() const { return library_ != nullptr; }

#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) uint32_t name parameters override;
#include "abi/modem_operations.def"

private:
    struct Operation;
    // Address of the operation, or null (traced once) when it is missing.
    void* Find(size_t index, unsigned argumentBytes);
    // Every operation: find it, then call it through the one call gate.
    template <size_t index, class... Args>
    uint32_t Call(Args... args);

    // Loads the library, or on Linux the QMI library when the default is
    // missing; the log names the file loaded or each one that failed.
    void Load();

    std::wstring file_;
    std::wstring loggedName_;  // the full path of the file that answered, for the log
    bool tryFallbacks_ = false;
    bool loadTried_ = false;
    std::unique_ptr<platform::DynamicLibrary> library_;
    void* setLogSink_ = nullptr;  // the library's WEXALSetLogSink, when it has one
    std::unique_ptr<Operation[]> operations_;
};

}  // namespace wexal::modem
