#include "modem/modem_library.h"

#include <vector>

#include "common/toolbox/toolboxdebug.h"
#include "modem/call_gate.h"
#include "platform/dynamic_library.h"

namespace wexal::modem {

namespace {
enum OperationIndex {
#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) k##name,
#include "abi/modem_operations.def"
    kOperationCount
};

struct OperationInfo {
    const char* name;
    unsigned ordinal;
};

constexpr OperationInfo kOperations[] = {
#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) {#name, ordinal},
#include "abi/modem_operations.def"
};

// The project's Linux modem library says why a port failed, in lines for
// the log; a vendor's library has no such export and the log stays as it is.
constexpr const char* kLogSinkExport = "WEXALSetLogSink";

void LogModemLibraryLine(const char* line) {
    TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"%S", line);
}

}  // namespace

struct ModemLibrary::Operation {
    bool resolved = false;
    void* address = nullptr;
};

ModemLibrary::ModemLibrary() : ModemLibrary(platform::GetEnvironment("WEXAL_MODEM_LIBRARY")) {
    // Only the default library gives way to the fallbacks: a library named
    // by WEXAL_MODEM_LIBRARY is that library or none.
    if (file_.empty()) {
        file_ = platform::DefaultModemLibraryName();
        tryFallbacks_ = true;
    }
}

ModemLibrary::ModemLibrary(std::wstring file)
    : file_(std::move(file)), operations_(new Operation[kOperationCount]) {}

// The library may still write while it is unloaded (its clients are
// released then); by that time the log may be gone, so it gets none.
ModemLibrary::~ModemLibrary() {
    if (setLogSink_) reinterpret_cast<void (*)(void (*)(const char*))>(setLogSink_)(nullptr);
}

void ModemLibrary::Load() {
    std::vector<std::wstring> files = {file_};
    if (tryFallbacks_) {
        const std::vector<std::wstring> fallbacks = platform::FallbackModemLibraries();
        files.insert(files.end(), fallbacks.begin(), fallbacks.end());
    }
    for (size_t i = 0; i < files.size(); ++i) {
        std::wstring error;
        library_ = platform::LoadDynamicLibrary(files[i], &error);
        if (library_) {
            const std::wstring path = library_->Path();
            file_ = path.empty() ? files[i] : path;
            // Support must see which library answered, above all when a
            // fallback answered in place of the one the run looked for.
            // The full path: a bare name says nothing of which copy answered.
            const std::wstring fullPath = library_->FullPath();
            loggedName_ = fullPath.empty() ? file_ : fullPath;
            TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"Loaded the modem library %s", loggedName_);
            setLogSink_ = library_->Resolve(kLogSinkExport, 0, sizeof(void*)).address;
            if (setLogSink_) reinterpret_cast<void (*)(void (*)(const char*))>(setLogSink_)(LogModemLibraryLine);
            return;
        }
        // Only the last failure is an error: earlier ones have a successor.
        const int32_t level = i + 1 < files.size() ? TBDML_INFORMATION : TBDML_ERROR;
        TbdTrace(TBDCT_ALWAYS, level, L"Unable to load the modem library %s: %s", files[i], error);
    }
}

void* ModemLibrary::Find(size_t index, unsigned argumentBytes) {
    Operation& operation = operations_[index];
    if (operation.resolved) return operation.address;
    operation.resolved = true;
    if (!loadTried_) {
        loadTried_ = true;
        Load();
    }
    if (!library_) return nullptr;
    const OperationInfo& info = kOperations[index];
    const platform::ResolvedExport found = library_->Resolve(info.name, info.ordinal, argumentBytes);
    operation.address = found.address;
    if (operation.address == nullptr) {
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"The modem library %s lacks the operation %S (ordinal %u)", loggedName_,
                 info.name, info.ordinal);
    } else if (info.ordinal == 0 && found.name != info.name) {
        // Support needs to know that the library is a __stdcall build.
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"The modem library %s exports the operation %S as %S", loggedName_,
                 info.name, found.name);
    }
    return operation.address;
}

template <size_t index, class... Args>
uint32_t ModemLibrary::Call(Args... args) {
    // Each argument takes one 32-bit stack slot on the 32-bit Windows build.
    const void* address = Find(index, static_cast<unsigned>(4 * sizeof...(Args)));
    if (address == nullptr) return kOperationUnavailable;
    return CallModemFunction(address, args...);
}

// Each operation resolves its export once and calls it through the gate.
#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) \
    uint32_t ModemLibrary::name parameters { return Call<k##name> arguments; }
#include "abi/modem_operations.def"

}  // namespace wexal::modem
