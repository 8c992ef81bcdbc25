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
    PosixLibrary(void* handle, std::wstring file) : handle_(handle), file_(std::move(file)) {}
    ~PosixLibrary() override { dlclose(handle_); }
    ResolvedExport Resolve(const char* name, unsigned, unsigned) override { return {dlsym(handle_, name), name}; }
    // The name as the tool asked for it: the project's fallbacks are full
    // paths already, and the log has always named the file that way.
    std::wstring Path() const override { return file_; }

private:
    void* handle_;
    std::wstring file_;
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
    return std::make_unique<PosixLibrary>(handle, file);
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
