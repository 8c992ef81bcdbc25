// Where the log lives, its name, the folders it trusts, the replacement at
// the size limit, header, footer and stop. The archive is tbd_archive.cpp.
#include <vector>

#include "common/toolbox/tbd_background_delete.h"
#include "common/toolbox/tbd_dates.h"
#include "common/toolbox/tbd_internal.h"
#include "common/toolbox/tbd_log_names.h"
#include "common/toolbox/tbd_paths.h"
#include "common/toolbox/tbd_registry_read.h"
#include "common/toolbox/toolboxdebug.h"

using tbd::Bounded;
using tbd::JoinPath;
using wexal::platform::FolderResult;
using wexal::platform::FolderTrust;
using wexal::platform::LocalTime;
using wexal::platform::LogFile;
using wexal::platform::OpenFailure;
using wexal::platform::OpenMode;
using wexal::platform::RegistryRoot;

namespace {

TbdState& State() { return TbdGetState(); }
wchar_t Separator() { return State().platform.storage->Separator(); }

std::wstring FreshStamp() {
    LocalTime now;
    if (!State().platform.clock->LocalNow(&now)) now = LocalTime{};
    return tbd::TimeStamp(now);
}

void WriteText(const std::wstring& text) { WriteLogText(text.data(), text.size()); }

std::wstring LongDateNow() {
    LocalTime now;
    if (!State().platform.clock->LocalNow(&now)) return std::wstring();
    return tbd::LongDate(now);
}

// Each is built whole and written at once: one write instead of one per piece.
void WriteHeader() {
    TbdState& state = State();
    std::wstring header = L"\r\n======= " + state.szLoggerName + L" -";
    if (state.bOutputDateTimeInHeader) header += L" " + LongDateNow();
    header += L" =======\r\n";
    WriteText(header);
}

void WriteFooter() {
    std::wstring footer = L"\r\n=======\r\nLog Ended";
    if (State().bOutputDateTimeInHeader) footer += L" " + LongDateNow();
    footer += L"\r\n\r\n";
    WriteText(footer);
}

// Opens the log under `base` or, while that name belongs to another running
// logger (or, for a new file, exists at all), under the next free counter
// name from `firstCounter` on. Records the name and counter actually used.
std::unique_ptr<LogFile> OpenDistinct(const std::wstring& base, int firstCounter, OpenMode mode) {
    TbdState& state = State();
    for (int counter = firstCounter; counter <= tbd::kMaxNameCounter; ++counter) {
        const std::wstring candidate = tbd::WithCounter(base, counter, Separator());
        OpenFailure failure = OpenFailure::None;
        auto file = state.platform.storage->Open(candidate, mode, &failure);
        if (file) {
            state.szLogFilePath = candidate;
            state.szLogBasePath = base;
            state.iLogNameCounter = counter;
            return file;
        }
        if (failure != OpenFailure::Exists && failure != OpenFailure::InUse) break;
    }
    state.szLogFilePath = tbd::WithCounter(base, firstCounter, Separator());
    return nullptr;
}

const wchar_t* Distrust(FolderTrust trust) {
    switch (trust) {
    case FolderTrust::Link:
        return L"it is a symbolic link";
    case FolderTrust::NotAFolder:
        return L"it is not a folder";
    case FolderTrust::ForeignOwner:
        return L"another user owns it";
    case FolderTrust::WritableByOthers:
        return L"other users can write to it";
    case FolderTrust::Trusted:
    case FolderTrust::Missing:
        break;
    }
    return nullptr;
}

// The folders the log would write in: from the known folder down to the log
// file's folder, and the archive beside the file. A folder still missing is
// made later by the log itself.
std::vector<std::wstring> FoldersOfTheLog(const std::wstring& logFilePath) {
    const TbdState& state = State();
    const wchar_t separator = Separator();
    const std::wstring folder = tbd::FolderOf(logFilePath, separator);
    std::vector<std::wstring> folders;
    const std::wstring& root = state.szLogRoot;
    if (!root.empty() && folder.size() > root.size() && folder.compare(0, root.size(), root) == 0 &&
        folder[root.size()] == separator) {
        for (size_t next = folder.find(separator, root.size() + 1); next != std::wstring::npos;
             next = folder.find(separator, next + 1)) {
            folders.push_back(folder.substr(0, next));
        }
    }
    folders.push_back(folder.empty() ? std::wstring(L".") : folder);
    folders.push_back(ArchiveFolderOf(logFilePath));
    return folders;
}

// The log holds the modem's IMEI, serial numbers and ICCID: it is kept only
// in folders no other user can reach into. False, after telling the
// debugger channel which folder and why, when one of them is refused.
bool FoldersTrusted(const std::wstring& logFilePath) {
    for (const std::wstring& folder : FoldersOfTheLog(logFilePath)) {
        const wchar_t* reason = Distrust(State().platform.storage->CheckFolder(folder));
        if (reason == nullptr) continue;
        ReportToDebugger(wexal::text::Format(L"TBD : The log folder \"%s\" is not used, %s; no log file is written",
                                             folder, reason));
        return false;
    }
    return true;
}

void ReadScrambleSwitch() {
    TbdState& state = State();
    auto key = tbd::OpenSettingsKey(state.platform.registry, RegistryRoot::CurrentUser, L"Software\\Velmaro Inc");
    int32_t value = 0;
    if (tbd::ReadNumber(key.get(), L"enable encrypt", &value)) state.iScramble = value == 1 ? 1 : 0;
}

}  // namespace

bool GetLogFolder(std::wstring* folder) {
    TbdState& state = State();
    wexal::platform::KnownFolders& folders = *state.platform.folders;
    folder->clear();
    if (!folders.HasKnownFolders()) return true;
    std::wstring base;
    if (!folders.CommonAppData(&base) || base.empty()) {
        if (!folders.UserAppData(&base) || base.empty()) return false;
    }
    state.szLogRoot = Bounded(base);
    const std::wstring velmaro = JoinPath(state.szLogRoot, L"Velmaro", Separator());
    state.platform.storage->CreateFolder(velmaro);
    const std::wstring logs = JoinPath(velmaro, L"Logs", Separator());
    if (state.platform.storage->CreateFolder(logs) == FolderResult::Failed) return false;
    *folder = logs;
    return true;
}

void OpenLogFile(const wchar_t* logFilePath, bool overwrite) {
    TbdState& state = State();
    const TbdPlatform& platform = state.platform;
    std::wstring path = logFilePath && *logFilePath ? Bounded(logFilePath) : std::wstring(L"ToolBoxDebug.txt");

    for (RegistryRoot root : {RegistryRoot::CurrentUser, RegistryRoot::LocalMachine}) {
        auto key = tbd::OpenSettingsKey(platform.registry, root, state.szLoggerKey);
        std::wstring name;
        // An empty name would make a file called only by its stamp.
        if (tbd::ReadText(key.get(), L"OutputFileName", 520, &name) && !name.empty()) path = name;
    }

    path = tbd::WithStamp(path, FreshStamp(), Separator());
    // A relative path is resolved once, against the executable's folder, so
    // the sweep, the archive and the replacements all act where the file is.
    if (!platform.storage->IsAbsolute(path)) {
        std::wstring executable;
        platform.modules->ModulePath(nullptr, &executable);
        path = JoinPath(tbd::FolderOf(executable, Separator()), path, Separator());
    }
    if (!FoldersTrusted(path)) return;
    state.szLogFilePath = path;
    state.bLogFileEverOpened = true;

    SweepEarlierLogs(tbd::FolderOf(path, Separator()));

    // A new log only under a free name: two runs started within one
    // millisecond share the stamp, and the one that opens after the other
    // has closed must not empty that finished log. The stamped name is new
    // for every start, so overwriting has nothing else to replace.
    auto file = OpenDistinct(path, 1, overwrite ? OpenMode::CreateNew : OpenMode::Append);
    ReadScrambleSwitch();
    if (!file) {
        state.btbdInitialized = false;
        // The stop will not run for a logger that is off: release the event now.
        state.hAlterEvent.reset();
        return;
    }
    state.hOutputFile = std::move(file);
    state.hOutputFile->SeekToEnd();
    WriteHeader();
}

void CheckLogFile() {
    TbdState& state = State();
    if (!state.btbdInitialized) {
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"CheckLogFile(): TBD NOT initialized (btbdInitialized = %i)", 0);
        return;
    }
    std::unique_lock<std::mutex> sizeLock(state.sizeLock);
    if (!state.hOutputFile) return;
    const int64_t size = state.hOutputFile->Size();
    if (size < 0 || size < state.iMaxLogSize.load()) return;

    const std::wstring full = state.szLogFilePath;
    // Closed first: the file is moved whole, and its lock goes with the handle.
    state.hOutputFile.reset();
    // A full log that cannot be moved stays where it is rather than being lost.
    ArchiveLogFile(full);

    const wchar_t separator = Separator();
    const std::wstring next = Bounded(JoinPath(tbd::FolderOf(full, separator), state.szLoggerName, separator) + L" " +
                                      FreshStamp() + tbd::ExtensionOf(full, separator));
    // Never onto an existing file, and within one millisecond the counter
    // goes on from the full file's: the names keep the order of the lines.
    const int firstCounter = next == state.szLogBasePath ? state.iLogNameCounter + 1 : 1;
    state.hOutputFile = OpenDistinct(next, firstCounter, OpenMode::CreateNew);
    sizeLock.unlock();
    TrimArchive();
}

void ReportToDebugger(const std::wstring& text) {
    TbdState& state = State();
    if (state.bOutputToDebug) {
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"%s", text);
    } else {
        state.platform.debug->Write(text + L"\r\n");
    }
}

void TbdStop() {
    TbdState& state = State();
    // Even a logger that never got its file may have earlier logs to delete.
    FinishBackgroundDeletes();
    if (!state.btbdInitialized) return;
    state.hAlterEvent.reset();
    if (wexal::platform::NoticesWaiting() && state.bTakesNotices) WriteNotices();
    state.bTakesNotices = false;
    WriteFooter();
    state.hOutputFile.reset();
    state.btbdInitialized = false;
}
