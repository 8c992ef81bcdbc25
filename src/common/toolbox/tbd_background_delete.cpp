#include "common/toolbox/tbd_background_delete.h"

#include <atomic>
#include <memory>
#include <thread>

#include "common/toolbox/tbd_state.h"

namespace {

struct Deleter {
    std::thread worker;
    // Set only when the process ends without a stop: the files left over
    // are deleted by the next run's sweep.
    std::atomic<bool> abandon{false};
    ~Deleter() {
        abandon = true;
        if (worker.joinable()) worker.join();
    }
};

constexpr size_t kDeletedAtOnce = 8;

Deleter& TheDeleter() {
    static Deleter deleter;
    return deleter;
}

}  // namespace

void DeleteInBackground(std::vector<std::wstring> paths) {
    if (paths.empty()) return;
    wexal::platform::LogStorage* storage = TbdGetState().platform.storage;
    auto deleteAll = [storage](const std::vector<std::wstring>& files, const std::atomic<bool>* abandon) {
        storage->DeleteUnused(files, abandon);
    };
    // Starting a thread costs about what a few deletions do.
    if (paths.size() <= kDeletedAtOnce) {
        deleteAll(paths, nullptr);
        return;
    }
    Deleter& deleter = TheDeleter();
    FinishBackgroundDeletes();
    auto files = std::make_shared<const std::vector<std::wstring>>(std::move(paths));
    try {
        deleter.worker = std::thread([deleteAll, &deleter, files] { deleteAll(*files, &deleter.abandon); });
    } catch (...) {
        // No thread to spare: the files go now.
        deleteAll(*files, nullptr);
    }
}

void FinishBackgroundDeletes() {
    Deleter& deleter = TheDeleter();
    if (deleter.worker.joinable()) deleter.worker.join();
}
