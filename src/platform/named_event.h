// Named event port: another process signals the event by its name; the owner
// polls it without waiting.
#pragma once

#include <memory>
#include <string>

namespace wexal::platform {

class NamedEvent {
public:
    // Removes the name, so a later owner starts fresh.
    virtual ~NamedEvent() = default;
    // True when the event was signalled since the last call, however many
    // times: every pending signal is taken at once (auto-reset). Never waits.
    // Called on every trace call, so it must stay cheap.
    virtual bool TryTake() = 0;
};

enum class EventFailure { None, NameTaken, Failed };

class NamedEvents {
public:
    virtual ~NamedEvents() = default;
    // A new, unsignalled event of that name; null when it cannot be made,
    // with NameTaken when another user (or another live process) already
    // holds the name. A name this user's crashed run left behind is reused.
    virtual std::unique_ptr<NamedEvent> Create(const std::wstring& name, EventFailure* failure) = 0;
};

// Async-signal-safe. Removes the names of every event this process still
// holds, so that a run ended by a signal leaves none behind (Linux: the
// semaphore files in /dev/shm; Windows: nothing to do, the system removes a
// name with its last handle).
//
// The Linux port puts it on the terminating signals' clean-up list
// (posix/termination_posix.h) when it creates the first event.
void RemoveHeldEventNames() noexcept;

}  // namespace wexal::platform
