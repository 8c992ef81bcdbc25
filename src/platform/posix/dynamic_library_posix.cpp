#include <dlfcn.h>
#include <limits.h>
#include <link.h>
#include <unistd.h>

#include <string>

#include "platform/dynamic_library.h"
#include "platform/posix/environment.h"
#include "platform/posix/executable_path.h"
#include "platform/posix/posix_text.h"

namespace wexal::platform {
namespace {

// The file the loader mapped for the handle: where its search found a bare
// name, or the path it was given. The loader keeps a relative path as it
// was given; it is relative to the working folder, which the run never
// leaves. Empty when the loader cannot say.
std::string LoadedFile(void* handle) {
    link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || map->l_name == nullptr) return {};
    std::string path = map->l_name;
    if (path.empty() || path[0] == '/') return path;
    while (path.compare(0, 2, "./") == 0) path.erase(0, 2);
    char folder[PATH_MAX];
    if (::getcwd(folder, sizeof folder) == nullptr) return {};
    return std::string(folder) + (folder[1] == '\0' ? "" : "/") + path;
}

class PosixLibrary : public DynamicLibrary {
public:
    PosixLibrary(void* handle, std::wstring file, std::wstring fullPath)
        : handle_(handle), file_(std::move(file)), fullPath_(std::move(fullPath)) {}
    ~PosixLibrary() override { dlclose(handle_); }
    ResolvedExport Resolve(const char* name, unsigned, unsigned) override { return {dlsym(handle_, name), name}; }
    // The report's name for it has always been the name as asked for.
    std::wstring Path() const override { return file_; }
    std::wstring FullPath() const override { return fullPath_; }

private:
    void* handle_;
    std::wstring file_;
    std::wstring fullPath_;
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
    // Read now: a relative name is relative to the folder of this moment.
    const std::string loaded = LoadedFile(handle);
    return std::make_unique<PosixLibrary>(handle, file, loaded.empty() ? std::wstring() : FromNativeName(loaded));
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
