// Doubles of the diagnostic log's ports (platform/log_storage.h,
// known_folders.h, named_event.h, debug_channel.h and module_version.h), for
// the logger's tests: a captured debugger channel, chosen known folders,
// events signalled by the test, known modules, and the real storage with the
// creation times a test stamps on it. Its clock is fakes/fake_clock.h.
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/toolbox/tbd_platform.h"
#include "platform/registry_value.h"

namespace wexal::fakes {

using platform::LocalTime;

// These doubles let a test script what the system answers the logger and read back what the logger
// asked for. Most answer from public fields alone; the storage passes its calls on to a real one
// and changes only creation stamps and scripted failures. The captured lines are guarded by a
// mutex, and the signal count, `failMoves` and `moves` are atomic; the other fields are plain, so
// a test sets them while no other thread uses the double. Events and opened files point back into
// the double that made them, which must outlive them.
class CapturingDebugChannel : public wexal::platform::DebugChannel {
public:
    void Write(std::wstring_view line) override {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.emplace_back(line);
    }
    // Returns a copy made under the lock, so a test can walk it while other threads go on writing.
    std::vector<std::wstring> Lines() {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::vector<std::wstring> lines_;
};

class FolderChoice : public wexal::platform::KnownFolders {
public:
    bool HasKnownFolders() override { return known; }
    // An empty `common` stands for a folder that cannot be found; `folder` is overwritten even
    // then.
    bool CommonAppData(std::wstring* folder) override {
        *folder = common;
        return !common.empty();
    }
    bool UserAppData(std::wstring* folder) override {
        *folder = user;
        return !user.empty();
    }
    bool known = true;
    std::wstring common;
    std::wstring user;
};

class SignalledEvents : public wexal::platform::NamedEvents {
public:
    // Events from one SignalledEvents share its `signals` count whatever their names, so a signal
    // taken through one is gone for the others.
    class Event : public wexal::platform::NamedEvent {
    public:
        explicit Event(std::atomic<int>* signals) : signals_(signals) {}
        bool TryTake() override {
            int current = signals_->load();
            while (current > 0) {
                // A failed exchange reloads `current`, so the loop tries again with the fresh
                // count and never takes it below zero. With one signal and two threads, one gets
                // true and the other sees 0 and gets false.
                if (signals_->compare_exchange_weak(current, current - 1)) return true;
            }
            return false;
        }

    private:
        std::atomic<int>* signals_;
    };
    std::unique_ptr<wexal::platform::NamedEvent> Create(const std::wstring& name,
                                                        wexal::platform::EventFailure* failure) override {
        // Recorded before the failures below, so `names` also lists the attempts that were turned
        // down.
        names.push_back(name);
        *failure = wexal::platform::EventFailure::None;
        // Tested first, so a refused call uses up none of `takenNames`.
        if (refuse) {
            *failure = wexal::platform::EventFailure::Failed;
            return nullptr;
        }
        // With `takenNames` at 2, two calls report NameTaken and the third gets an event.
        if (takenNames > 0) {
            --takenNames;
            *failure = wexal::platform::EventFailure::NameTaken;
            return nullptr;
        }
        return std::make_unique<Event>(&signals);
    }
    std::vector<std::wstring> names;
    std::atomic<int> signals{0};
    bool refuse = false;
    // How many names in a row another process already holds.
    int takenNames = 0;
};

class KnownModules : public wexal::platform::Modules {
public:
    // A null module means the executable. Any other handle must point to a live std::wstring
    // holding the path, which is what Load returns.
    bool ModulePath(const void* module, std::wstring* path) override {
        if (module == nullptr) {
            *path = executable;
            return !executable.empty();
        }
        *path = *static_cast<const std::wstring*>(module);
        return true;
    }
    bool ReadFileVersion(const std::wstring& path, wexal::platform::FileVersion* version) override {
        auto found = versions.find(path);
        if (found == versions.end()) return false;
        *version = found->second;
        return true;
    }
    const void* Load(const std::wstring& name) override {
        loadAttempts.push_back(name);
        // Has to be a reference: the address returned is the handle, and that of a copy would
        // dangle. For the same reason `loadable` must not change while a handle is in use.
        for (const auto& module : loadable) {
            if (module == name) return &module;
        }
        return nullptr;
    }
    // Only counted; a handle still works in ModulePath afterwards.
    void Unload(const void*) override { ++unloads; }

    std::wstring executable = L"/opt/wexal/wexal";
    // Keyed by full path, so a test that changes `executable` must add an entry here for its
    // version to be found.
    std::map<std::wstring, wexal::platform::FileVersion> versions{{L"/opt/wexal/wexal", {1, 2, 3, 4}}};
    std::vector<std::wstring> loadable;
    std::vector<std::wstring> loadAttempts;
    int unloads = 0;
};

// The real storage, with creation times a test may set by file name (the
// archive is trimmed by creation time, which a test cannot set on disk on
// Windows), and moves that can be made to fail.
class StampedStorage : public wexal::platform::LogStorage {
public:
    explicit StampedStorage(wexal::platform::LogStorage& real) : real_(real) {}
    wchar_t Separator() const override { return real_.Separator(); }
    bool IsAbsolute(const std::wstring& path) const override { return real_.IsAbsolute(path); }
    bool NamesIgnoreCase() const override { return real_.NamesIgnoreCase(); }
    wexal::platform::FolderResult CreateFolder(const std::wstring& path) override { return real_.CreateFolder(path); }
    wexal::platform::FolderTrust CheckFolder(const std::wstring& path) override { return real_.CheckFolder(path); }
    bool RemoveFolder(const std::wstring& path) override { return real_.RemoveFolder(path); }
    std::vector<wexal::platform::LogFolderEntry> List(const std::wstring& folder,
                                                      const std::wstring& prefix) override {
        auto entries = real_.List(folder, prefix);
        for (auto& entry : entries) {
            // Looked up by the entry's name alone, without the folder, so a stamp follows a file
            // that is moved under the same name. Entries keep the order the real storage listed
            // them in, whatever their stamps.
            auto found = created.find(entry.name);
            if (found == created.end()) continue;
            entry.creationOrder = found->second.first;
            entry.creationLocal = found->second.second;
        }
        return entries;
    }
    wexal::platform::MoveResult Move(const std::wstring& from, const std::wstring& to) override {
        // A scripted failure leaves the file in place and is not counted; `moves` counts the calls
        // passed on, even those the real storage then fails.
        if (failMoves) return wexal::platform::MoveResult::Failed;
        ++moves;
        return real_.Move(from, to);
    }
    bool Delete(const std::wstring& path) override { return real_.Delete(path); }
    bool InUse(const std::wstring& path) override { return real_.InUse(path); }
    void DeleteUnused(const std::vector<std::wstring>& paths, const std::atomic<bool>* stop) override {
        real_.DeleteUnused(paths, stop);
    }
    std::unique_ptr<wexal::platform::LogFile> Open(const std::wstring& path, wexal::platform::OpenMode mode,
                                                   wexal::platform::OpenFailure* failure) override {
        // Fails before the real storage is asked, so nothing is created or changed on disk.
        if (failOpen) {
            *failure = wexal::platform::OpenFailure::Failed;
            return nullptr;
        }
        auto file = real_.Open(path, mode, failure);
        if (!file) return nullptr;
        // Wrapped so that the size checks of an opened file can raise the signal below.
        return std::make_unique<WatchedFile>(std::move(file), this);
    }
    // Set to the alter event's signal count, the next size check of the log
    // (made under the print lock) signals it once: another process signalling
    // while a line is being written.
    std::atomic<int>* signalOnSizeCheck = nullptr;

    // By file name: the creation order first, then the local creation time.
    std::map<std::wstring, std::pair<int64_t, LocalTime>> created;
    std::atomic<bool> failMoves{false};
    std::atomic<int> moves{0};
    bool failOpen = false;

private:
    class WatchedFile : public wexal::platform::LogFile {
    public:
        WatchedFile(std::unique_ptr<wexal::platform::LogFile> real, StampedStorage* owner)
            : real_(std::move(real)), owner_(owner) {}
        void SeekToEnd() override { real_->SeekToEnd(); }
        bool Write(const void* bytes, uint32_t count, uint32_t* written) override {
            return real_->Write(bytes, count, written);
        }
        int64_t Size() override {
            // The exchange clears the pointer before the count goes up, so later size checks,
            // through this file or another, signal nothing until a test sets it again.
            if (owner_->signalOnSizeCheck != nullptr) std::exchange(owner_->signalOnSizeCheck, nullptr)->fetch_add(1);
            return real_->Size();
        }

    private:
        std::unique_ptr<wexal::platform::LogFile> real_;
        StampedStorage* owner_;
    };

    wexal::platform::LogStorage& real_;
};

}  // namespace wexal::fakes
