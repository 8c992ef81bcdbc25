#include "platform/posix/dmi_host_identity.h"

#include <sys/stat.h>

#include <cstring>

#include "platform/posix/posix_text.h"
#include "platform/posix/sysfs_read.h"
#include "platform/posix/sysfs_root.h"

namespace wexal::platform {
namespace {

// Firmware pads its strings with blanks, and a board that was never
// programmed may hold only blanks or NUL bytes: such a value is not set.
std::string IdentityValue(const std::string& bytes) {
    std::string value = SysfsAttributeText(bytes);
    const size_t last = value.find_last_not_of(" \t");
    value.resize(last == std::string::npos ? 0 : last + 1);
    return value;
}

class DmiObject : public HostObject {
public:
    explicit DmiObject(const std::string& dir) : dir_(dir) {}

    HostProperty Get(const wchar_t* propertyName) override {
        const char* file = std::wcscmp(propertyName, L"Manufacturer") == 0 ? "sys_vendor"
                           : std::wcscmp(propertyName, L"Model") == 0      ? "product_name"
                                                                           : nullptr;
        HostProperty property;
        std::string bytes;
        if (file == nullptr || !ReadSysfsFile(dir_ + "/" + file, kSysfsAttributeLimit, &bytes)) return property;
        const std::string value = IdentityValue(bytes);
        if (value.empty()) {
            property.kind = HostProperty::Kind::Empty;
            return property;
        }
        property.kind = HostProperty::Kind::Text;
        property.text = FromNativeBytes(value);
        return property;
    }

private:
    std::string dir_;
};

}  // namespace

DmiHostIdentity::DmiHostIdentity(std::string sysfsRoot) : dmiDir_(std::move(sysfsRoot) + "/class/dmi/id") {}

void DmiHostIdentity::VisitComputerSystem(const std::function<void(HostObject&)>& visit) {
    struct stat info {};
    if (stat(dmiDir_.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return;
    DmiObject object(dmiDir_);
    visit(object);
}

}  // namespace wexal::platform

namespace wexal::platform {

std::unique_ptr<HostIdentity> CreateHostIdentity() { return std::make_unique<DmiHostIdentity>(SysfsRoot()); }

}  // namespace wexal::platform
