// Where the log lives, its name, the sweep of earlier logs into the archive,
// the replacement at the size limit, header, footer and stop.
#include <algorithm>
#include <vector>

#include "common/toolbox/tbd_dates.h"
#include "common/toolbox/tbd_internal.h"
#include "common/toolbox/tbd_paths.h"
#include "common/toolbox/tbd_registry_read.h"
#include "common/toolbox/toolboxdebug.h"

using tbd::Bounded;
using tbd::JoinPath;
using wexal::platform::FolderResult;
using wexal::platform::LocalTime;
using wexal::platform::RegistryRoot;

namespace {

TbdState& State() { return TbdGetState(); }
wchar_t Separator() { return State().platform.storage->Separator(); }

std::wstring FreshStamp() {
    LocalTime now;
    if (!State().platform.clock->LocalNow(&now)) now = LocalTime{};
    return tbd::TimeStamp(now);
}

std::wstring ArchiveFolderOf(const std::wstring& logFilePath) {
    const TbdState& state = State();
    return Bounded(JoinPath(tbd::FolderOf(logFilePath, Separator()), state.szLoggerName, Separator()) +
                   L" Archived Logs");
}

void WriteText(const std::wstring& text) { WriteLogText(text.data(), text.size()); }

std::wstring LongDateNow() {
    LocalTime now;
    if (!State().platform.clock->LocalNow(&now)) return std::wstring();
    return tbd::LongDate(now);
}

void WriteHeader() {
    TbdState& state = State();
    WriteText(L"\r\n=======");
    WriteText(L" ");
    WriteText(state.szLoggerName);
    WriteText(L" -");
    if (state.bOutputDateTimeInHeader) WriteText(L" " + LongDateNow());
    WriteText(L" =======\r\n");
}

void WriteFooter() {
    WriteText(L"\r\n=======\r\nLog Ended");
    if (State().bOutputDateTimeInHeader) WriteText(L" " + LongDateNow());
    WriteText(L"\r\n\r\n");
}

// Cuts the file's name just before the marker, whatever follows it. Only the
// name is searched: a folder that happens to carry the word must not send the
// file somewhere else.
bool CutAtMarker(const std::wstring& path, const wchar_t* marker, std::wstring* cut) {
    const size_t nameStart = path.size() - tbd::NameOf(path, Separator()).size();
    const size_t found = path.find(marker, nameStart);
    if (found == std::wstring::npos) return false;
    *cut = path.substr(0, found);
    return true;
}

void SweepEarlierLogs(const std::wstring& folder) {
    TbdState& state = State();
    wexal::platform::LogStorage& storage = *state.platform.storage;
    for (const auto& entry : storage.List(folder, state.szLoggerName)) {
        if (entry.isFolder) continue;
        std::wstring full = JoinPath(folder, entry.name, Separator());
        if (entry.name.find(L' ') == std::wstring::npos) {
            const std::wstring stamped = tbd::WithStamp(full, tbd::TimeStamp(entry.creationLocal), Separator());
            if (storage.Rename(full, stamped)) full = stamped;
        }
        for (const wchar_t* marker : {L"_Saved", L"_BACKUP"}) {
            std::wstring cut;
            if (CutAtMarker(full, marker, &cut) && storage.Rename(full, cut)) full = cut;
        }
        if (ArchiveLogFile(full)) storage.Delete(full);
    }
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
    const std::wstring velmaro = JoinPath(Bounded(base), L"Velmaro", Separator());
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
    state.szLogFilePath = path;
    state.bLogFileEverOpened = true;

    SweepEarlierLogs(tbd::FolderOf(path, Separator()));
    TrimArchive();

    auto file = platform.storage->Open(path, overwrite);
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
    const bool archived = ArchiveLogFile(full);
    state.hOutputFile.reset();
    // A full log whose copy failed stays where it is rather than being lost.
    if (archived) state.platform.storage->Delete(full);

    const wchar_t separator = Separator();
    state.szLogFilePath = Bounded(JoinPath(tbd::FolderOf(full, separator), state.szLoggerName, separator) + L" " +
                                  FreshStamp() + tbd::ExtensionOf(full, separator));
    state.hOutputFile = state.platform.storage->Open(state.szLogFilePath, true);
    sizeLock.unlock();
    TrimArchive();
}

bool ArchiveLogFile(const std::wstring& logFilePath) {
    TbdState& state = State();
    wexal::platform::LogStorage& storage = *state.platform.storage;
    const std::wstring archive = ArchiveFolderOf(logFilePath);
    if (state.iArchivedLogs.load() == 0) {
        storage.RemoveFolder(archive);
        return true;
    }
    storage.CreateFolder(archive);
    return storage.Copy(logFilePath, JoinPath(archive, tbd::NameOf(logFilePath, Separator()), Separator()));
}

void TrimArchive() {
    TbdState& state = State();
    wexal::platform::LogStorage& storage = *state.platform.storage;
    const std::wstring archive = ArchiveFolderOf(state.szLogFilePath);
    std::vector<wexal::platform::LogFolderEntry> entries = storage.List(archive, L"");
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const auto& entry) { return entry.name.empty() || entry.name[0] == L'.'; }),
                  entries.end());
    const size_t keep = static_cast<size_t>(std::max(0, state.iArchivedLogs.load()));
    if (entries.size() <= keep) return;
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.creationOrder > b.creationOrder; });
    // One pass from the oldest: an entry that cannot be deleted is not retried forever.
    for (size_t index = entries.size(); index > keep; --index) {
        storage.Delete(JoinPath(archive, entries[index - 1].name, Separator()));
    }
}

void TbdStop() {
    TbdState& state = State();
    if (!state.btbdInitialized) return;
    state.hAlterEvent.reset();
    WriteFooter();
    state.hOutputFile.reset();
    state.btbdInitialized = false;
}
