// Notices the platform's backends leave for the log: what they refused to
// read and why (a settings file that is no plain file, a key nested too
// deep). The log writes them once its file is open; until then they wait,
// the first few only, so a flood costs no memory.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace wexal::platform {

namespace notices_detail {
struct Pending {
    std::mutex mutex;
    std::vector<std::wstring> texts;
    std::atomic<bool> waiting{false};
};
inline Pending& pending() {
    static Pending instance;
    return instance;
}
constexpr size_t kMaxWaiting = 16;
}  // namespace notices_detail

inline void LeaveNotice(std::wstring text) {
    notices_detail::Pending& pending = notices_detail::pending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    if (pending.texts.size() < notices_detail::kMaxWaiting) pending.texts.push_back(std::move(text));
    pending.waiting = true;
}

// Cheap enough for every trace call.
inline bool NoticesWaiting() { return notices_detail::pending().waiting.load(std::memory_order_relaxed); }

// The waiting notices, oldest first; the list is empty afterwards.
inline std::vector<std::wstring> TakeNotices() {
    notices_detail::Pending& pending = notices_detail::pending();
    std::lock_guard<std::mutex> lock(pending.mutex);
    pending.waiting = false;
    std::vector<std::wstring> taken;
    taken.swap(pending.texts);
    return taken;
}

}  // namespace wexal::platform
