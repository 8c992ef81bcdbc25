// Starting the logger, its registry overrides, the alter event and the
// start-up banner.
#include <cwchar>
#include <cwctype>

#include "common/toolbox/tbd_internal.h"
#include "common/toolbox/tbd_paths.h"
#include "common/toolbox/tbd_registry_read.h"
#include "common/toolbox/toolboxdebug.h"

using tbd::Bounded;
using tbd::JoinPath;
using wexal::platform::RegistryKey;
using wexal::platform::RegistryRoot;

namespace {

TbdState& State() { return TbdGetState(); }

bool PlatformComplete(const TbdPlatform& platform) {
    return platform.clock && platform.storage && platform.folders && platform.events && platform.debug &&
           platform.codePage && platform.modules;
}

// Upper case of one character. ASCII is folded here: towupper reads the
// locale's case tables, and their first use maps about 68 KiB of them into a
// run whose names are nearly always ASCII.
wint_t UpperCase(wchar_t c) {
    if (c >= 0x80) return std::towupper(c);
    return (c >= L'a' && c <= L'z') ? static_cast<wint_t>(c - L'a' + L'A') : static_cast<wint_t>(c);
}

// The level a registry word names, or -1 for any other word.
int32_t LevelNamed(const std::wstring& word) {
    static const wchar_t* const kNames[] = {L"TBDOL_TRACE", L"TBDOL_INFORMATION", L"TBDOL_ERROR", L"TBDOL_NONE"};
    if (word.empty()) return -1;
    for (int32_t level = 0; level < 4; ++level) {
        const wchar_t* name = kNames[level];
        size_t i = 0;
        while (i < word.size() && name[i] != 0 && UpperCase(word[i]) == static_cast<wint_t>(name[i])) ++i;
        if (i == word.size() && name[i] == 0) return level;
    }
    return -1;
}

// The first of the two keys that holds the number.
bool ReadEither(RegistryKey* user, RegistryKey* machine, const wchar_t* name, int32_t* number) {
    return tbd::ReadNumber(user, name, number) || tbd::ReadNumber(machine, name, number);
}

std::wstring Upper(const std::wstring& text) {
    std::wstring upper = text;
    for (wchar_t& c : upper) c = static_cast<wchar_t>(UpperCase(c));
    return upper;
}

const wchar_t* const kClassNames[kTbdClassCount] = {nullptr,           L"TBDCT_ALL", L"TBDCT_ALL_FUNCTIONS",
                                                     L"TBDCT_ALL_MEMORY", L"TBCT_INFO", L"TBCT_READ", nullptr};

}  // namespace

void PollAlterEvent() {
    // The reload traces its own line, and that trace polls again: without
    // this guard each signal arriving meanwhile would nest one more reload.
    thread_local bool reloading = false;
    if (reloading) return;
    TbdState& state = State();
    wexal::platform::NamedEvent* event = state.hAlterEvent.get();
    if (event == nullptr || !event->TryTake()) return;
    struct Guard {
        bool& flag;
        explicit Guard(bool& f) : flag(f) { flag = true; }
        ~Guard() { flag = false; }
    } guard(reloading);
    ReloadSettings();
}

void ReloadSettings() {
    TbdState& state = State();
    if (!state.btbdInitialized) return;
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"Apply TBD logging registry over-rides");
    ApplyRegistryOverrides(state.szGeneralKey);
    ApplyRegistryOverrides(state.szLoggerKey);
}

void ApplyRegistryOverrides(const std::wstring& keyPath) {
    TbdState& state = State();
    wexal::platform::Registry* registry = state.platform.registry;
    if (registry == nullptr) return;
    auto user = tbd::OpenSettingsKey(registry, RegistryRoot::CurrentUser, keyPath);
    auto machine = tbd::OpenSettingsKey(registry, RegistryRoot::LocalMachine, keyPath);

    const bool fileBefore = state.bOutputToFile;
    const bool dateBefore = state.bOutputDateTimeInHeader;
    const struct {
        const wchar_t* name;
        std::atomic<bool>* flag;
    } flags[] = {
        {L"OutputToFile", &state.bOutputToFile},
        {L"OutputToDebug", &state.bOutputToDebug},
        {L"OutputDateTimeInHeader", &state.bOutputDateTimeInHeader},
        {L"OutputThreadID", &state.bOutputThreadID},
        {L"OutputTickCount", &state.bOutputTickCount},
        {L"UseAssertUI", &state.bUseAssertUI},
        {L"AssertsBreakIntoDebugger", &state.bAssertsBreakIntoDebugger},
    };
    for (const auto& flag : flags) {
        int32_t value = 0;
        if (ReadEither(user.get(), machine.get(), flag.name, &value)) *flag.flag = value != 0;
    }
    if (!fileBefore && state.bOutputToFile && !state.bLogFileEverOpened) {
        state.bOutputToFile = false;
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR,
                 L"TBD : \"OutputToFile\" can NOT be enabled from the registry if it was initially disabled");
    }
    if (state.bOutputDateTimeInHeader != dateBefore) {
        state.bOutputDateTimeInHeader = dateBefore;
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"TBD : \"OutputDateTimeInHeader\" can NOT be enabled or disabled from the registry");
    }

    const struct {
        const wchar_t* name;
        bool file;
        bool debug;
    } levels[] = {
        {L"TraceLevel", true, true},
        {L"TraceLevelAll", true, true},
        {L"TraceLevelFile", true, false},
        {L"TraceLevelDebug", false, true},
    };
    for (const auto& level : levels) {
        std::wstring word;
        if (!tbd::ReadText(user.get(), level.name, 64, &word)) {
            if (!tbd::ReadText(machine.get(), level.name, 64, &word)) continue;
        }
        const int32_t named = LevelNamed(word);
        if (named < 0) continue;
        if (level.file) state.iFileLevel = named;
        if (level.debug) state.iDebugLevel = named;
    }

    for (int32_t traceClass = TBDCT_ALL; traceClass <= TBCT_READ; ++traceClass) {
        int32_t value = 0;
        if (ReadEither(user.get(), machine.get(), kClassNames[traceClass], &value)) {
            state.abClassEnabled[traceClass] = value != 0;
        }
    }

    int32_t size = 0;
    if (tbd::ReadNumber(user.get(), L"MaxLogSize", &size)) {
        if (size > 0) state.iMaxLogSize = size;
    } else if (tbd::ReadNumber(machine.get(), L"MaxLogSize", &size) && size > 0) {
        state.iMaxLogSize = size;
    }

    int32_t archived = -1;
    if ((tbd::ReadNumber(user.get(), L"ArchivedLogs", &archived) && archived >= 0) ||
        (tbd::ReadNumber(machine.get(), L"ArchivedLogs", &archived) && archived >= 0)) {
        state.iArchivedLogs = archived;
    }
}

void LogModuleVersion(const void* module) {
    wexal::platform::Modules& modules = *State().platform.modules;
    std::wstring path;
    modules.ModulePath(module, &path);
    if (module != nullptr) TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"Module: %s", path);
    wexal::platform::FileVersion version;
    if (!modules.ReadFileVersion(path, &version)) version = wexal::platform::FileVersion{};
    const std::wstring text = wexal::text::Format(L"%u.%u.%u.%u", static_cast<uint32_t>(version.major),
                                                  static_cast<uint32_t>(version.minor),
                                                  static_cast<uint32_t>(version.build),
                                                  static_cast<uint32_t>(version.revision));
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"Version: %s", text);
}

namespace {

// Another user may have made the event's name first, to silence this run or
// to flood it with reloads. Such a name is refused and the next tick's name
// tried; with every one taken the logger runs without the event. False only
// when the event cannot be made at all.
bool CreateAlterEvent(uint64_t ticks) {
    constexpr int kAttempts = 16;
    TbdState& state = State();
    const std::wstring logger = Upper(state.szLoggerName);
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const std::wstring name =
            Bounded(wexal::text::Format(L"ToolBoxDebug_AlterEvent_%llu_", ticks + attempt) + logger);
        wexal::platform::EventFailure failure = wexal::platform::EventFailure::None;
        state.hAlterEvent = state.platform.events->Create(name, &failure);
        if (state.hAlterEvent) return true;
        if (failure != wexal::platform::EventFailure::NameTaken) return false;
    }
    ReportToDebugger(L"TBD : Every alter event name tried belongs to another process; the settings are not re-read "
                     L"during this run");
    return true;
}

// Sets up the state, the alter event and the log file; leaves the logger off
// when any of them fails.
void SetUpLogger(const std::wstring& logFilePath, const wchar_t* loggerName, bool overwrite,
                 const TbdSettings& record) {
    TbdState& state = State();
    wexal::platform::Clock& clock = *state.platform.clock;
    state.szLoggerName = loggerName && *loggerName ? Bounded(loggerName) : std::wstring(L"ToolBoxDebug");
    state.iMaxLogSize = record.iMaxLogSize > 0 ? record.iMaxLogSize : kTbdDefaultMaxLogSize;

    // Only the frequency decides: a counter that fails to read later costs a
    // line its seconds, not the whole log.
    const int64_t frequency = clock.PerformanceFrequency();
    if (frequency <= 0) return;
    state.llCounterFrequency = frequency;
    state.iStartGeneration.fetch_add(1);
    state.btbdInitialized = true;

    state.szGeneralKey = L"Software\\ToolBoxDebug";
    state.szLoggerKey = Bounded(state.szGeneralKey + L"\\" + state.szLoggerName);

    TbdAssert(!state.hAlterEvent, "0 == hAlterEvent", __LINE__);
    if (!CreateAlterEvent(clock.TickCount64())) {
        state.btbdInitialized = false;
        return;
    }
    for (auto& enabled : state.abClassEnabled) enabled = false;
    ReloadSettings();
    if (state.bOutputToFile) {
        TbdAssert(!state.hOutputFile, "INVALID_HANDLE_VALUE == hOutputFile", __LINE__);
        OpenLogFile(logFilePath.c_str(), overwrite);
    }
}

void LogBanner(const TbdSettings* settings, const void* module) {
    TbdState& state = State();
    wexal::platform::Modules& modules = *state.platform.modules;
    if (settings == nullptr || settings->bMainModuleOnly) {
        LogModuleVersion(nullptr);
        return;
    }
    if (module != nullptr) {
        LogModuleVersion(module);
        return;
    }
    const std::wstring name(settings->szModuleName, wcsnlen(settings->szModuleName, kTbdMaxPath - 1));
    if (const void* loaded = modules.Load(name)) {
        LogModuleVersion(loaded);
        modules.Unload(loaded);
        return;
    }
    TbdTrace(TBCT_INFO, TBDML_ERROR, L"Failed to load library: %s", name);
    std::wstring executable;
    if (!modules.ModulePath(nullptr, &executable)) return;
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"ProcessId = 0x%08x", state.platform.clock->CurrentProcessId());
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"%s", executable);
    const wchar_t separator = state.platform.storage->Separator();
    const std::wstring beside = JoinPath(tbd::FolderOf(executable, separator), name, separator);
    if (const void* loaded = modules.Load(beside)) {
        LogModuleVersion(loaded);
        modules.Unload(loaded);
    } else {
        TbdTrace(TBCT_INFO, TBDML_ERROR, L"Failed to load library: %s", beside);
    }
}

}  // namespace

int32_t TbdStart(const wchar_t* logFileName, const wchar_t* loggerName, bool overwrite, const TbdSettings* settings,
                 const void* module) {
    TbdState& state = State();
    if (!PlatformComplete(state.platform)) return 0;
    TbdSettings defaults{};
    defaults.iDefaultLevel = TBDOL_NONE;
    defaults.bTbdctAllFunctions = true;
    defaults.bTbdctAllMemory = false;
    defaults.bTbctInfo = true;
    defaults.bTbctRead = false;
    defaults.iMaxLogSize = 0x500000;
    defaults.dwRootKey = 0x80000001u;
    defaults.bMainModuleOnly = true;
    const TbdSettings& record = settings ? *settings : defaults;

    std::wstring folder;
    if (!GetLogFolder(&folder)) return 0;
    const wchar_t separator = state.platform.storage->Separator();
    // Without a name the log still goes to the log folder, under the logger's default name.
    const std::wstring logFilePath =
        JoinPath(folder, logFileName && *logFileName ? std::wstring(logFileName) : L"ToolBoxDebug.txt", separator);

    if (!state.btbdInitialized) SetUpLogger(logFilePath, loggerName, overwrite, record);
    TbdAssert(state.btbdInitialized, "btbdInitialized", __LINE__);

    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"Default logging level:");
    const struct {
        int32_t traceClass;
        bool on;
    } switches[] = {
        {TBDCT_ALL_FUNCTIONS, record.bTbdctAllFunctions},
        {TBDCT_ALL_MEMORY, record.bTbdctAllMemory},
        {TBCT_INFO, record.bTbctInfo},
        {TBCT_READ, record.bTbctRead},
    };
    for (const auto& entry : switches) {
        PollAlterEvent();
        state.abClassEnabled[entry.traceClass] = entry.on;
        TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"TBD : Class enable state change: %s = %s",
                 kClassNames[entry.traceClass], entry.on ? L"true" : L"false");
    }
    PollAlterEvent();
    state.iFileLevel = record.iDefaultLevel;
    state.iDebugLevel = record.iDefaultLevel;
    ReloadSettings();

    std::wstring executable;
    state.platform.modules->ModulePath(nullptr, &executable);
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"Process: %s", executable);
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"Process ID: %d", static_cast<int32_t>(state.platform.clock->CurrentProcessId()));
    LogBanner(settings, module);
    // What the settings store refused to read while the file was not open yet.
    state.bTakesNotices = state.btbdInitialized && state.hOutputFile != nullptr;
    if (state.bTakesNotices) WriteNotices();
    return 1;
}
