// The archive of earlier logs: the sweep of the log folder at start, the
// move of a full log, and the trim to the newest ArchivedLogs files.
//
// Logs move by rename, keeping their times, and a name already taken in the
// archive gets a counter suffix ("..._2.txt"), so no log replaces another.
// The trim orders by those kept times; a swept log that the trim would
// delete right after its move is deleted where it is instead. Many
// deletions run on a thread of their own, and the stop waits for them.
#include <algorithm>
#include <vector>

#include "common/toolbox/tbd_background_delete.h"
#include "common/toolbox/tbd_internal.h"
#include "common/toolbox/tbd_log_names.h"
#include "common/toolbox/tbd_paths.h"

using tbd::JoinPath;
using wexal::platform::LogFolderEntry;
using wexal::platform::MoveResult;

namespace {

TbdState& State() { return TbdGetState(); }
wexal::platform::LogStorage& Storage() { return *State().platform.storage; }
wchar_t Separator() { return Storage().Separator(); }

bool MoveIntoArchive(const std::wstring& from, const std::wstring& archive, const std::wstring& name) {
    const std::wstring target = JoinPath(archive, name, Separator());
    for (int counter = 1; counter <= tbd::kMaxNameCounter; ++counter) {
        switch (Storage().Move(from, tbd::WithCounter(target, counter, Separator()))) {
        case MoveResult::Moved:
            return true;
        case MoveResult::TargetExists:
            continue;
        case MoveResult::Failed:
            return false;
        }
    }
    return false;
}

// Cuts the name just before the marker, whatever follows it.
bool CutAtMarker(const std::wstring& name, const wchar_t* marker, std::wstring* cut) {
    const size_t at = tbd::FindInName(name, marker, Storage().NamesIgnoreCase());
    if (at == std::wstring::npos) return false;
    *cut = name.substr(0, at);
    return true;
}

// The name a swept log takes in the archive: a name without a blank gets
// the stamp of its creation time, then the name is cut at "_Saved" and at
// "_BACKUP".
std::wstring ArchivedName(const LogFolderEntry& entry) {
    std::wstring name = entry.name;
    if (name.find(L' ') == std::wstring::npos) {
        name = tbd::WithStamp(name, tbd::TimeStamp(entry.creationLocal), Separator());
    }
    for (const wchar_t* marker : {L"_Saved", L"_BACKUP"}) {
        std::wstring cut;
        if (CutAtMarker(name, marker, &cut)) name = cut;
    }
    return name;
}

std::vector<LogFolderEntry> ArchiveEntries(const std::wstring& archive) {
    std::vector<LogFolderEntry> entries = Storage().List(archive, L"");
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const auto& entry) { return entry.name.empty() || entry.name[0] == L'.'; }),
                  entries.end());
    return entries;
}

// The earlier logs of this logger in the folder: files only, no link.
std::vector<LogFolderEntry> EarlierLogs(const std::wstring& folder) {
    TbdState& state = State();
    const std::wstring extension = tbd::ExtensionOf(state.szLogFilePath, Separator());
    const bool ignoreCase = Storage().NamesIgnoreCase();
    std::vector<LogFolderEntry> logs = Storage().List(folder, state.szLoggerName);
    logs.erase(std::remove_if(logs.begin(), logs.end(),
                              [&](const LogFolderEntry& entry) {
                                  return entry.isFolder || entry.isLink ||
                                         !tbd::IsLogName(entry.name, state.szLoggerName, extension, ignoreCase);
                              }),
               logs.end());
    return logs;
}

}  // namespace

std::wstring ArchiveFolderOf(const std::wstring& logFilePath) {
    return tbd::Bounded(JoinPath(tbd::FolderOf(logFilePath, Separator()), State().szLoggerName, Separator()) +
                        L" Archived Logs");
}

void SweepEarlierLogs(const std::wstring& folder) {
    TbdState& state = State();
    const std::vector<LogFolderEntry> logs = EarlierLogs(folder);
    const std::wstring archive = ArchiveFolderOf(state.szLogFilePath);
    const size_t keep = static_cast<size_t>(std::max(0, state.iArchivedLogs.load()));
    if (logs.empty() || keep == 0) {
        // Logs here mean no archive is kept: they are deleted, not moved.
        if (!logs.empty()) {
            Storage().RemoveFolder(archive);
            std::vector<std::wstring> all;
            for (const auto& log : logs) all.push_back(JoinPath(folder, log.name, Separator()));
            DeleteInBackground(std::move(all));
        }
        TrimArchive();
        return;
    }
    Storage().CreateFolder(archive);

    // The archive's present files and the swept logs share one order, newest
    // first: only the newest `keep` of all of them stay, and the archive is
    // listed once for both the move and the trim.
    struct Ranked {
        int64_t order;
        const LogFolderEntry* swept;  // null for a file already in the archive
        std::wstring archived;        // that file's name
    };
    std::vector<LogFolderEntry> inArchive = ArchiveEntries(archive);
    std::vector<Ranked> ranked;
    ranked.reserve(inArchive.size() + logs.size());
    for (auto& entry : inArchive) ranked.push_back({entry.creationOrder, nullptr, std::move(entry.name)});
    for (const auto& log : logs) ranked.push_back({log.creationOrder, &log, std::wstring()});
    std::stable_sort(ranked.begin(), ranked.end(), [](const Ranked& a, const Ranked& b) { return a.order > b.order; });
    std::vector<std::wstring> trimmed;
    trimmed.reserve(ranked.size() > keep ? ranked.size() - keep : 0);
    size_t kept = 0;
    for (const Ranked& entry : ranked) {
        if (entry.swept == nullptr) {
            if (kept < keep) {
                ++kept;
            } else {
                trimmed.push_back(JoinPath(archive, entry.archived, Separator()));
            }
            continue;
        }
        std::wstring full = JoinPath(folder, entry.swept->name, Separator());
        if (kept >= keep) {
            trimmed.push_back(std::move(full));
            continue;
        }
        // Another run's open log stays, and takes no place in the archive.
        if (Storage().InUse(full)) continue;
        if (MoveIntoArchive(full, archive, ArchivedName(*entry.swept))) ++kept;
    }
    DeleteInBackground(std::move(trimmed));
}

bool ArchiveLogFile(const std::wstring& logFilePath) {
    TbdState& state = State();
    const std::wstring archive = ArchiveFolderOf(logFilePath);
    if (state.iArchivedLogs.load() == 0) {
        Storage().RemoveFolder(archive);
        return Storage().Delete(logFilePath);
    }
    Storage().CreateFolder(archive);
    return MoveIntoArchive(logFilePath, archive, tbd::NameOf(logFilePath, Separator()));
}

void TrimArchive() {
    TbdState& state = State();
    const std::wstring archive = ArchiveFolderOf(state.szLogFilePath);
    // A deletion still under way would be counted as a file the archive holds.
    FinishBackgroundDeletes();
    std::vector<LogFolderEntry> entries = ArchiveEntries(archive);
    const size_t keep = static_cast<size_t>(std::max(0, state.iArchivedLogs.load()));
    if (entries.size() <= keep) return;
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.creationOrder > b.creationOrder; });
    std::vector<std::wstring> oldest;
    for (size_t index = keep; index < entries.size(); ++index) {
        oldest.push_back(JoinPath(archive, entries[index].name, Separator()));
    }
    DeleteInBackground(std::move(oldest));
}
