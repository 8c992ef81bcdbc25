#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <link.h>
#include <semaphore.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <syslog.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <ctime>
#include <optional>
#include <vector>

#include "common/version.h"
#include "platform/log_ports.h"
#include "platform/posix/environment.h"
#include "platform/posix/executable_path.h"
#include "platform/posix/posix_text.h"
#include "platform/posix/termination_posix.h"

namespace wexal::platform {
namespace {

std::string Environment(const char* name, bool* present) {
    const std::optional<std::string> value = ReadEnvironment(name);
    *present = value.has_value();
    return value.value_or(std::string());
}

// mkdir -p; true when the folder exists afterwards. Folders it has to make
// are the user's own (0700), as the XDG base directories ask.
bool MakeFolders(const std::string& path) {
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        ::mkdir(path.substr(0, slash).c_str(), 0700);
    }
    if (::mkdir(path.c_str(), 0700) == 0) return true;
    struct stat info {};
    return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Where glibc keeps a named semaphore: /dev/shm/sem.<name without its slash>.
std::string SemaphoreFile(const std::string& name) { return "/dev/shm/sem." + name.substr(1); }

// The semaphore files this process holds, for a signal handler to remove.
// Fixed storage: a handler may neither allocate nor lock.
constexpr int kHeldSlots = 8;
constexpr size_t kHeldPathRoom = 512;
char g_heldFiles[kHeldSlots][kHeldPathRoom];
volatile sig_atomic_t g_heldInUse[kHeldSlots];
int HoldName(const std::string& file) {
    if (file.size() >= kHeldPathRoom) return -1;
    for (int slot = 0; slot < kHeldSlots; ++slot) {
        if (g_heldInUse[slot]) continue;
        std::memcpy(g_heldFiles[slot], file.c_str(), file.size() + 1);
        g_heldInUse[slot] = 1;
        return slot;
    }
    return -1;
}

// A live event holds a lock (flock) on its semaphore's file. The lock goes
// with the process however it ends, so the name a killed run left is told
// apart from a running one's. -1 when the lock cannot be taken.
int HoldLock(const std::string& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return -1;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The name is this user's leftover: a run that crashed or was killed, whose
// lock went with it. `minimumAgeSeconds` spares a name made lately, whose
// run may not hold its lock yet.
bool LeftByThisUser(const std::string& file, int minimumAgeSeconds = 0) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat info {};
    bool left = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == ::geteuid() &&
                ::time(nullptr) - info.st_mtime >= minimumAgeSeconds;
    if (left && ::flock(fd, LOCK_SH | LOCK_NB) != 0) left = false;  // a live run holds it
    ::close(fd);
    return left;
}

// Names that differ only in their numbers are of one kind: the alter events
// of one logger, whose names carry the start's tick count.
std::string KindOf(const std::string& name) {
    std::string kind;
    for (char c : name) {
        const bool digit = c >= '0' && c <= '9';
        if (!digit) {
            kind.push_back(c);
        } else if (kind.empty() || kind.back() != '#') {
            kind.push_back('#');
        }
    }
    return kind;
}

// Removes this user's leftovers of the name's kind: every killed run of the
// tool left one, under a name no later run would take again.
void RemoveLeftoversOfKind(const std::string& native) {
    // Long enough to spare a live run of an older version, which holds no lock.
    constexpr int kSparedSeconds = 60;
    const std::string kind = KindOf(native.substr(1));
    DIR* folder = ::opendir("/dev/shm");
    if (folder == nullptr) return;
    std::vector<std::string> left;
    while (const dirent* entry = ::readdir(folder)) {
        const std::string file = entry->d_name;
        if (file.compare(0, 4, "sem.") != 0) continue;
        const std::string name = "/" + file.substr(4);
        // The name itself is Create's to judge.
        if (name != native && KindOf(name.substr(1)) == kind && LeftByThisUser("/dev/shm/" + file, kSparedSeconds)) {
            left.push_back(name);
        }
    }
    ::closedir(folder);
    for (const std::string& name : left) ::sem_unlink(name.c_str());
}

class PosixNamedEvent : public NamedEvent {
public:
    PosixNamedEvent(sem_t* semaphore, std::string name)
        : semaphore_(semaphore),
          name_(std::move(name)),
          slot_(HoldName(SemaphoreFile(name_))),
          lock_(HoldLock(SemaphoreFile(name_))) {}
    ~PosixNamedEvent() override {
        if (slot_ >= 0) g_heldInUse[slot_] = 0;
        if (lock_ >= 0) ::close(lock_);
        ::sem_close(semaphore_);
        ::sem_unlink(name_.c_str());
    }
    // Lock-free in user space while nothing was posted: cheap enough for
    // every trace call. Every pending post is taken, so a burst of posts
    // costs one reload; the drain is bounded so that a process posting
    // without pause cannot hold the caller here.
    bool TryTake() override {
        if (::sem_trywait(semaphore_) != 0) return false;
        for (int drained = 0; drained < kMaxDrain && ::sem_trywait(semaphore_) == 0; ++drained) {
        }
        return true;
    }

private:
    static constexpr int kMaxDrain = 1 << 20;
    sem_t* semaphore_;
    std::string name_;
    int slot_;
    int lock_;
};

}  // namespace

void RemoveHeldEventNames() noexcept {
    for (int slot = 0; slot < kHeldSlots; ++slot) {
        if (g_heldInUse[slot]) ::unlink(g_heldFiles[slot]);
    }
}

bool SystemKnownFolders::HasKnownFolders() { return true; }

bool SystemKnownFolders::CommonAppData(std::wstring* folder) {
    bool present = false;
    const std::string configured = Environment("WEXAL_COMMON_APPDATA", &present);
    if (present) {
        if (configured.empty()) return false;
        *folder = FromNativeName(configured);
        return true;
    }
    if (::access("/var/log", W_OK) != 0) return false;
    *folder = L"/var/log";
    return true;
}

bool SystemKnownFolders::UserAppData(std::wstring* folder) {
    bool present = false;
    std::string base = Environment("XDG_STATE_HOME", &present);
    if (base.empty() || base[0] != '/') {
        const std::string home = Environment("HOME", &present);
        if (home.empty()) return false;
        base = home + "/.local/state";
    }
    // A fresh account may not have the state folder yet.
    if (!MakeFolders(base)) return false;
    *folder = FromNativeName(base);
    return true;
}

std::unique_ptr<NamedEvent> SystemNamedEvents::Create(const std::wstring& name, EventFailure* failure) {
    *failure = EventFailure::None;
    std::string native = "/" + ToNativePath(name);
    for (size_t i = 1; i < native.size(); ++i) {
        if (native[i] == '/') native[i] = '_';
    }
    // On the clean-up list first: a signal between the creation and it would leave the name behind.
    AddTerminationCleanUp(RemoveHeldEventNames);
    RemoveLeftoversOfKind(native);
    // Owner-only, and only where the name is free: an event someone else made
    // under this name would let them silence or flood this run.
    sem_t* semaphore = ::sem_open(native.c_str(), O_CREAT | O_EXCL, 0600, 0);
    if (semaphore == SEM_FAILED && errno == EEXIST) {
        if (!LeftByThisUser(SemaphoreFile(native))) {
            *failure = EventFailure::NameTaken;
            return nullptr;
        }
        ::sem_unlink(native.c_str());
        semaphore = ::sem_open(native.c_str(), O_CREAT | O_EXCL, 0600, 0);
    }
    if (semaphore == SEM_FAILED) {
        *failure = errno == EEXIST ? EventFailure::NameTaken : EventFailure::Failed;
        return nullptr;
    }
    return std::make_unique<PosixNamedEvent>(semaphore, native);
}

void SystemDebugChannel::Write(std::wstring_view line) {
    while (!line.empty() && (line.back() == L'\n' || line.back() == L'\r')) line.remove_suffix(1);
    const std::string text = ToNativePath(std::wstring(line));
    ::syslog(LOG_USER | LOG_DEBUG, "%s", text.c_str());
}

long SystemCodePage::ToAnsi(const wchar_t* text, size_t length, char* out, size_t capacity) {
    size_t used = 0;
    std::mbstate_t state{};
    char encoded[MB_LEN_MAX];
    // Most lines are plain ASCII: copy that run without the locale's
    // converter, a block at a time (a block the compiler can vectorise).
    const size_t plain = length < capacity ? length : capacity;
    constexpr size_t kBlock = 16;
    while (plain - used >= kBlock) {
        // Local copies: stores through char may alias anything, which would
        // make the compiler reload the text after every byte.
        wchar_t wide[kBlock];
        std::memcpy(wide, text + used, sizeof wide);
        uint32_t seen = 0;
        for (size_t k = 0; k < kBlock; ++k) seen |= static_cast<uint32_t>(wide[k]);
        if (seen >= 0x80) break;
        char narrow[kBlock];
        for (size_t k = 0; k < kBlock; ++k) narrow[k] = static_cast<char>(wide[k]);
        std::memcpy(out + used, narrow, kBlock);
        used += kBlock;
    }
    while (used < plain && static_cast<uint32_t>(text[used]) < 0x80) {
        out[used] = static_cast<char>(text[used]);
        ++used;
    }
    for (size_t i = used; i < length; ++i) {
        const wchar_t c = text[i];
        if (static_cast<uint32_t>(c) < 0x80) {
            // Every locale we run in keeps ASCII as it is.
            if (used == capacity) return -1;
            out[used++] = static_cast<char>(c);
            continue;
        }
        size_t n = 1;
        if (IsEscapedByte(c)) {
            // A byte the locale could not decode in a name or argument (a PIN
            // typed on the command line) goes out as that same byte.
            encoded[0] = EscapedByte(c);
        } else if ((n = std::wcrtomb(encoded, c, &state)) == static_cast<size_t>(-1)) {
            encoded[0] = '?';
            n = 1;
            state = std::mbstate_t{};
        }
        if (capacity - used < n) return -1;
        for (size_t k = 0; k < n; ++k) out[used++] = encoded[k];
    }
    return static_cast<long>(used);
}

bool SystemCodePage::FromAnsi(const char* text, std::wstring* out) {
    if (text == nullptr) return false;
    *out = FromNativeBytes(text);
    return true;
}

bool SystemModules::ModulePath(const void* module, std::wstring* path) {
    if (module != nullptr) {
        link_map* map = nullptr;
        if (::dlinfo(const_cast<void*>(module), RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || !map->l_name) {
            return false;
        }
        *path = FromNativeName(map->l_name);
        return true;
    }
    const std::string& executable = ExecutablePath();
    if (executable.empty()) return false;
    *path = FromNativeName(executable);
    return true;
}

bool SystemModules::ReadFileVersion(const std::wstring& path, FileVersion* version) {
    std::wstring executable;
    if (path.empty() || !ModulePath(nullptr, &executable) || path != executable) return false;
    version->major = WEXAL_VERSION_MAJOR;
    version->minor = WEXAL_VERSION_MINOR;
    version->build = WEXAL_VERSION_PATCH;
    version->revision = 0;
    return true;
}

const void* SystemModules::Load(const std::wstring& name) {
    if (name.empty()) return nullptr;
    return ::dlopen(ToNativePath(name).c_str(), RTLD_NOW | RTLD_LOCAL);
}

void SystemModules::Unload(const void* module) {
    if (module != nullptr) ::dlclose(const_cast<void*>(module));
}

}  // namespace wexal::platform
