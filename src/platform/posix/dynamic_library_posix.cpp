#include <dlfcn.h>

#include "platform/dynamic_library.h"
#include "platform/posix/environment.h"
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

std::wstring GetEnvironment(const char* name) { return FromNativeName(ReadEnvironment(name).value_or(std::string())); }

}  // namespace wexal::platform
