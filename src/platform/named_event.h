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
    // True once per signal (auto-reset); never waits. Called on every trace
    // call, so it must stay cheap.
    virtual bool TryTake() = 0;
};

class NamedEvents {
public:
    virtual ~NamedEvents() = default;
    // A new, unsignalled event of that name; null when it cannot be made.
    virtual std::unique_ptr<NamedEvent> Create(const std::wstring& name) = 0;
};

}  // namespace wexal::platform
