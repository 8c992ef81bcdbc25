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

Deleter& TheDeleter() {
    static Deleter deleter;
    return deleter;
}

}  // namespace

void DeleteInBackground(std::vector<std::wstring> paths) {
    if (paths.empty()) return;
    wexal::platform::LogStorage* storage = TbdGetState().platform.storage;
    Deleter& deleter = TheDeleter();
    FinishBackgroundDeletes();
    auto files = std::make_shared<const std::vector<std::wstring>>(std::move(paths));
    try {
        deleter.worker = std::thread([storage, &deleter, files] {
            for (const std::wstring& file : *files) {
                if (deleter.abandon) return;
                if (!storage->InUse(file)) storage->Delete(file);
            }
        });
    } catch (...) {
        // No thread to spare: the files go now.
        for (const std::wstring& file : *files) {
            if (!storage->InUse(file)) storage->Delete(file);
        }
    }
}

void FinishBackgroundDeletes() {
    Deleter& deleter = TheDeleter();
    if (deleter.worker.joinable()) deleter.worker.join();
}
