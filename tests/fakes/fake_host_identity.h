// Host identity double: one scripted computer-system object, or a query
// that fails.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/host_identity.h"

namespace wexal::fakes {

class FakeHostObject : public platform::HostObject {
public:
    platform::HostProperty Get(const wchar_t* propertyName) override {
        asked.emplace_back(propertyName);
        const auto found = properties.find(propertyName);
        return found == properties.end() ? platform::HostProperty{} : found->second;
    }
    void SetText(const std::wstring& name, const std::wstring& value) {
        properties[name] = {platform::HostProperty::Kind::Text, value};
    }

    std::map<std::wstring, platform::HostProperty> properties;  // missing: Kind::Failed
    std::vector<std::wstring> asked;
};

class FakeHostIdentity : public platform::HostIdentity {
public:
    void VisitComputerSystem(const std::function<void(platform::HostObject&)>& visit) override {
        ++queries;
        if (hasObject) visit(object);
    }

    FakeHostObject object;
    bool hasObject = true;  // false: the query fails or returns no object
    int queries = 0;
};

}  // namespace wexal::fakes
