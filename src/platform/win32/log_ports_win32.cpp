#include <windows.h>
#include <shlobj.h>

#include <climits>
#include <vector>

#include "platform/log_ports.h"

namespace wexal::platform {
namespace {

class Win32NamedEvent : public NamedEvent {
public:
    explicit Win32NamedEvent(HANDLE event) : event_(event) {}
    ~Win32NamedEvent() override { CloseHandle(event_); }
    bool TryTake() override { return WaitForSingleObject(event_, 0) == WAIT_OBJECT_0; }

private:
    HANDLE event_;
};

bool KnownFolder(int csidl, std::wstring* folder) {
    wchar_t path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_DEFAULT, path)) || path[0] == 0) return false;
    *folder = path;
    return true;
}

}  // namespace

bool SystemKnownFolders::HasKnownFolders() {
    OSVERSIONINFOEXW wanted{};
    wanted.dwOSVersionInfoSize = sizeof wanted;
    wanted.dwMajorVersion = 5;
    wanted.dwMinorVersion = 1;
    wanted.wServicePackMajor = 0;
    DWORDLONG condition = 0;
    condition = VerSetConditionMask(condition, VER_MAJORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_MINORVERSION, VER_GREATER_EQUAL);
    condition = VerSetConditionMask(condition, VER_SERVICEPACKMAJOR, VER_GREATER_EQUAL);
    return VerifyVersionInfoW(&wanted, VER_MAJORVERSION | VER_MINORVERSION | VER_SERVICEPACKMAJOR, condition) !=
           FALSE;
}

bool SystemKnownFolders::CommonAppData(std::wstring* folder) { return KnownFolder(CSIDL_COMMON_APPDATA, folder); }

bool SystemKnownFolders::UserAppData(std::wstring* folder) { return KnownFolder(CSIDL_APPDATA, folder); }

std::unique_ptr<NamedEvent> SystemNamedEvents::Create(const std::wstring& name, EventFailure* failure) {
    *failure = EventFailure::None;
    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, name.c_str());
    const DWORD error = GetLastError();
    if (event != nullptr && error == ERROR_ALREADY_EXISTS) {
        // A live event of that name belongs to another process: its owner
        // could silence or flood this run. Names vanish with their last
        // handle, so nothing of a crashed run of ours is left to reuse.
        CloseHandle(event);
        *failure = EventFailure::NameTaken;
        return nullptr;
    }
    if (event == nullptr) {
        *failure = error == ERROR_ACCESS_DENIED || error == ERROR_INVALID_HANDLE ? EventFailure::NameTaken
                                                                                 : EventFailure::Failed;
        return nullptr;
    }
    return std::make_unique<Win32NamedEvent>(event);
}

void RemoveHeldEventNames() noexcept {}

void SystemDebugChannel::Write(std::wstring_view line) {
    const std::wstring text(line);
    OutputDebugStringW(text.c_str());
}

long SystemCodePage::ToAnsi(const wchar_t* text, size_t length, char* out, size_t capacity) {
    if (length == 0) return 0;
    // A capacity of 0 would turn the call into a size query that writes nothing.
    if (capacity == 0 || length > INT_MAX) return -1;
    const int room = capacity > INT_MAX ? INT_MAX : static_cast<int>(capacity);
    const int count = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(length), out, room, nullptr, nullptr);
    return count > 0 ? count : -1;
}

bool SystemCodePage::FromAnsi(const char* text, std::wstring* out) {
    if (text == nullptr) return false;
    if (*text == 0) {
        out->clear();
        return true;
    }
    const int count = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (count <= 0) return false;
    std::vector<wchar_t> buffer(static_cast<size_t>(count));
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, buffer.data(), count) <= 0) return false;
    *out = buffer.data();
    return true;
}

bool SystemModules::ModulePath(const void* module, std::wstring* path) {
    wchar_t buffer[MAX_PATH] = {};
    const DWORD n = GetModuleFileNameW(static_cast<HMODULE>(const_cast<void*>(module)), buffer, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return false;
    *path = buffer;
    return true;
}

bool SystemModules::ReadFileVersion(const std::wstring& path, FileVersion* version) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    if (size == 0) return false;
    std::vector<unsigned char> data(size);
    if (!GetFileVersionInfoW(path.c_str(), 0, size, data.data())) return false;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT length = 0;
    if (!VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&info), &length) || info == nullptr) {
        return false;
    }
    version->major = HIWORD(info->dwFileVersionMS);
    version->minor = LOWORD(info->dwFileVersionMS);
    version->build = HIWORD(info->dwFileVersionLS);
    version->revision = LOWORD(info->dwFileVersionLS);
    return true;
}

const void* SystemModules::Load(const std::wstring& name) {
    if (name.empty()) return nullptr;
    return LoadLibraryW(name.c_str());
}

void SystemModules::Unload(const void* module) {
    if (module != nullptr) FreeLibrary(static_cast<HMODULE>(const_cast<void*>(module)));
}

}  // namespace wexal::platform
