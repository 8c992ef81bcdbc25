#include <dlfcn.h>

#include "platform/dynamic_library.h"
#include "platform/posix/environment.h"

namespace wexal::platform {
namespace {

class PosixLibrary : public DynamicLibrary {
public:
    explicit PosixLibrary(void* handle) : handle_(handle) {}
    ~PosixLibrary() override { dlclose(handle_); }
    void* Resolve(const char* name, unsigned) override { return dlsym(handle_, name); }

private:
    void* handle_;
};

}  // namespace

std::unique_ptr<DynamicLibrary> LoadDynamicLibrary(const std::string& file, std::string* error) {
    void* handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        if (error) {
            const char* reason = dlerror();
            *error = reason ? reason : "unknown error";
        }
        return nullptr;
    }
    return std::make_unique<PosixLibrary>(handle);
}

const char* DefaultModemLibraryName() { return "libGobiApi.so"; }

std::string GetEnvironment(const char* name) { return ReadEnvironment(name).value_or(std::string()); }

}  // namespace wexal::platform
