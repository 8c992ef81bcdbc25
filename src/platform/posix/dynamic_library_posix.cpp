#include <dlfcn.h>
#include <unistd.h>

#include "platform/dynamic_library.h"
#include "platform/posix/environment.h"
#include "platform/posix/executable_path.h"
#include "platform/posix/posix_text.h"

namespace wexal::platform {
namespace {

class PosixLibrary : public DynamicLibrary {
public:
    explicit PosixLibrary(void* handle) : handle_(handle) {}
    ~PosixLibrary() override { dlclose(handle_); }
    ResolvedExport Resolve(const char* name, unsigned, unsigned) override { return {dlsym(handle_, name), name}; }

private:
    void* handle_;
};

}  // namespace

std::unique_ptr<DynamicLibrary> LoadDynamicLibrary(const std::wstring& file, std::wstring* error) {
    void* handle = dlopen(ToNativePath(file).c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (error) {
            const char* reason = dlerror();
            *error = FromNativeBytes(reason ? reason : "unknown error");
        }
        return nullptr;
    }
    return std::make_unique<PosixLibrary>(handle);
}

const wchar_t* DefaultModemLibraryName() { return L"libGobiApi.so"; }

std::vector<std::wstring> FallbackModemLibraries() {
    std::string folder = ExecutablePath();
    if (folder.empty()) return {};
    folder.erase(folder.rfind('/') + 1);
    // A build tree keeps the library beside the executable; an installation
    // keeps it in <prefix>/<libdir>/wexal while the executable is in <prefix>/bin.
    return {FromNativeName(folder + "libwexal-qmi.so"),
            FromNativeName(folder + "../" WEXAL_INSTALL_LIBDIR "/wexal/libwexal-qmi.so")};
}

std::wstring GetEnvironment(const char* name) { return FromNativeName(ReadEnvironment(name).value_or(std::string())); }

}  // namespace wexal::platform
