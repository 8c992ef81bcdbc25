// Host identity port: the computer system's own description of itself
// (manufacturer and model), as the platform's management service gives it.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace wexal::platform {

// One property of a management object, typed the way the service reports it.
struct HostProperty {
    enum class Kind {
        Failed,  // the property could not be read
        Empty,   // read, but holds no value (empty or null)
        Array,   // read, but holds a list
        Text,
    };
    Kind kind = Kind::Failed;
    std::wstring text;  // the value, for Kind::Text
};

// One object a query returned.
class HostObject {
public:
    virtual ~HostObject() = default;
    virtual HostProperty Get(const wchar_t* propertyName) = 0;
};

class HostIdentity {
public:
    virtual ~HostIdentity() = default;
    // Queries the computer-system objects and calls visit with the first one,
    // when one came back. Every failure of the query only means that visit
    // is not called.
    virtual void VisitComputerSystem(const std::function<void(HostObject&)>& visit) = 0;
};

// The platform's own: WMI on Windows; on Linux the DMI strings under
// $WEXAL_SYSFS_ROOT (when set and not empty) or /sys.
std::unique_ptr<HostIdentity> CreateHostIdentity();

}  // namespace wexal::platform
