#include "platform/posix/sysfs_usb_host.h"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/posix/posix_text.h"
#include "platform/posix/sysfs_read.h"
#include "platform/posix/sysfs_root.h"
#include "platform/usb_requests.h"

namespace wexal::platform {
namespace {

using namespace usbreq;

std::wstring Widen(const std::string& text) { return std::wstring(text.begin(), text.end()); }

std::string Narrow(const std::wstring& text) {
    std::string out;
    for (const wchar_t c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

bool IsBusName(const std::string& name) {
    return name.size() > 3 && name.compare(0, 3, "usb") == 0 &&
           std::all_of(name.begin() + 3, name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "2-1.10" sorts after "2-1.9": compare runs of digits as numbers.
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (isdigit(static_cast<unsigned char>(a[i])) && isdigit(static_cast<unsigned char>(b[j]))) {
            size_t ei = i, ej = j;
            while (ei < a.size() && isdigit(static_cast<unsigned char>(a[ei]))) ++ei;
            while (ej < b.size() && isdigit(static_cast<unsigned char>(b[ej]))) ++ej;
            const unsigned long long x = std::strtoull(a.substr(i, ei - i).c_str(), nullptr, 10);
            const unsigned long long y = std::strtoull(b.substr(j, ej - j).c_str(), nullptr, 10);
            if (x != y) return x < y;
            i = ei;
            j = ej;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

uint32_t ParseHex(const std::string& text) { return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 16)); }
uint32_t ParseDecimal(const std::string& text) {
    return static_cast<uint32_t>(std::strtoul(text.c_str(), nullptr, 10));
}

// "1.5", "12", "480", "5000", "10000", "20000" (Mbit/s).
double LinkMbits(const SysfsUsbHost& host, const std::string& device) {
    std::string speed;
    return host.ReadAttribute(device, "speed", &speed) ? std::strtod(speed.c_str(), nullptr) : 0.0;
}

uint8_t DeviceSpeed(double mbits) {
    if (mbits >= 5000) return kUsbSuperSpeed;
    if (mbits >= 480) return kUsbHighSpeed;
    if (mbits >= 12) return kUsbFullSpeed;
    return kUsbLowSpeed;
}

// " 3.20" -> 0x0320.
uint16_t ParseVersionBcd(const std::string& text) {
    unsigned major = 0, minor = 0;
    if (std::sscanf(text.c_str(), " %u.%2x", &major, &minor) < 1) return 0;
    return static_cast<uint16_t>((major & 0xFF) << 8 | (minor & 0xFF));
}

class SysfsNode : public UsbNodeHandle {
public:
    SysfsNode(const SysfsUsbHost& host, std::string name, bool controller, std::string controllerKey = {})
        : host_(host), name_(std::move(name)), controller_(controller), controllerKey_(std::move(controllerKey)) {}

    bool Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                 uint32_t* returned) override {
        auto* bytes = static_cast<uint8_t*>(out);
        *returned = 0;
        if (controller_) {
            if (outSize < kControllerNameFixedSize) return false;
            if (code == kGetHcdDriverKeyName) {
                *returned = WriteNameAnswer(bytes, outSize, false, Widen(controllerKey_));
                return true;
            }
            if (code == kGetRootHubName) {
                *returned = WriteNameAnswer(bytes, outSize, false, Widen(name_));
                return true;
            }
            return false;
        }
        if (code == kGetNodeInformation) return NodeInformation(bytes, outSize, returned);
        if (in == nullptr || inSize < 4 || outSize < 4) return false;
        const uint32_t port = Get32(static_cast<const uint8_t*>(in), 0);
        const std::string child = ChildName(port);
        const bool present = port != 0 && host_.IsDevice(child);
        switch (code) {
            case kGetNodeConnectionInformationExV2:
                return ConnectionFlags(present ? child : std::string(), bytes, outSize, returned);
            case kGetNodeConnectionInformationEx:
            case kGetNodeConnectionInformation:
                return Connection(code == kGetNodeConnectionInformationEx, port, present ? child : std::string(),
                                  bytes, outSize, returned);
            case kGetNodeConnectionDriverKeyName:
                if (!present || outSize < kPortNameFixedSize) return false;
                *returned = WriteNameAnswer(bytes, outSize, true, Widen(child));
                return true;
            case kGetNodeConnectionName:
                if (!present || !host_.IsHub(child) || outSize < kPortNameFixedSize) return false;
                *returned = WriteNameAnswer(bytes, outSize, true, Widen(child));
                return true;
            default:
                return false;
        }
    }

private:
    std::string ChildName(uint32_t port) const {
        const std::string number = std::to_string(port);
        return IsBusName(name_) ? name_.substr(3) + "-" + number : name_ + "." + number;
    }

    bool NodeInformation(uint8_t* out, uint32_t outSize, uint32_t* returned) {
        std::string maxchild;
        if (outSize < kNodeInformationSize || !host_.ReadAttribute(name_, "maxchild", &maxchild)) return false;
        std::memset(out, 0, kNodeInformationSize);
        out[4] = 7;     // bDescriptorLength of a hub descriptor
        out[5] = 0x29;  // hub descriptor type
        out[kNodeInformationPortCountOffset] = static_cast<uint8_t>(std::min<uint32_t>(ParseDecimal(maxchild), 255));
        *returned = kNodeInformationSize;
        return true;
    }

    bool ConnectionFlags(const std::string& child, uint8_t* out, uint32_t outSize, uint32_t* returned) {
        if (outSize < kConnectionFlagsSize) return false;
        uint32_t flags = 0;
        if (!child.empty()) {
            const double mbits = LinkMbits(host_, child);
            std::string version;
            const bool capable = host_.ReadAttribute(child, "version", &version) && ParseVersionBcd(version) >= 0x0300;
            if (mbits >= 5000) flags |= kFlagOperatingAtSuperSpeed;
            if (mbits >= 5000 || capable) flags |= kFlagSuperSpeedCapable;
            if (mbits >= 10000) flags |= kFlagOperatingAtSuperSpeedPlus;
        }
        Put32(out, kFlagsFlagsOffset, flags);
        *returned = kConnectionFlagsSize;
        return true;
    }

    bool Connection(bool extended, uint32_t port, const std::string& child, uint8_t* out, uint32_t outSize,
                    uint32_t* returned) {
        if (outSize < kConnectionInformationSize) return false;
        std::memset(out, 0, kConnectionInformationSize);
        Put32(out, kConnIndexOffset, port);
        *returned = kConnectionInformationSize;
        if (child.empty()) {
            Put32(out, kConnStatusOffset, kNoDeviceConnected);
            return true;
        }
        auto attribute = [&](const char* name) {
            std::string value;
            host_.ReadAttribute(child, name, &value);
            return value;
        };
        out[kConnDescriptorOffset] = 18;     // bLength
        out[kConnDescriptorOffset + 1] = 1;  // device descriptor
        Put16(out, kConnBcdUsbOffset, ParseVersionBcd(attribute("version")));
        out[kConnDeviceClassOffset] = static_cast<uint8_t>(ParseHex(attribute("bDeviceClass")));
        out[kConnDeviceClassOffset + 1] = static_cast<uint8_t>(ParseHex(attribute("bDeviceSubClass")));
        out[kConnDeviceClassOffset + 2] = static_cast<uint8_t>(ParseHex(attribute("bDeviceProtocol")));
        out[kConnMaxPacketSizeOffset] = static_cast<uint8_t>(ParseDecimal(attribute("bMaxPacketSize0")));
        Put16(out, kConnVendorOffset, static_cast<uint16_t>(ParseHex(attribute("idVendor"))));
        Put16(out, kConnProductOffset, static_cast<uint16_t>(ParseHex(attribute("idProduct"))));
        Put16(out, kConnBcdDeviceOffset, static_cast<uint16_t>(ParseHex(attribute("bcdDevice"))));
        out[kConnConfigurationCountOffset] = static_cast<uint8_t>(ParseDecimal(attribute("bNumConfigurations")));
        out[kConnCurrentConfigurationOffset] = static_cast<uint8_t>(ParseDecimal(attribute("bConfigurationValue")));
        const double mbits = LinkMbits(host_, child);
        out[kSpeedOffset] = extended ? DeviceSpeed(mbits) : (mbits < 12 ? 1 : 0);
        out[kConnIsHubOffset] = host_.IsHub(child) ? 1 : 0;
        Put16(out, kConnAddressOffset, static_cast<uint16_t>(ParseDecimal(attribute("devnum"))));
        Put32(out, kConnStatusOffset, kDeviceConnected);
        return true;
    }

    const SysfsUsbHost& host_;
    std::string name_;
    bool controller_;
    std::string controllerKey_;
};

}  // namespace

SysfsUsbHost::SysfsUsbHost(std::string sysfsRoot) : devicesDir_(std::move(sysfsRoot) + "/bus/usb/devices") {}

bool SysfsUsbHost::ReadAttribute(const std::string& device, const std::string& attribute, std::string* value) const {
    std::string bytes;
    if (!ReadSysfsFile(devicesDir_ + "/" + device + "/" + attribute, kSysfsAttributeLimit, &bytes)) return false;
    *value = SysfsAttributeText(bytes);
    return true;
}

bool SysfsUsbHost::IsDevice(const std::string& device) const {
    if (device.empty() || device.find('/') != std::string::npos || device.find(':') != std::string::npos ||
        device[0] == '.') {
        return false;
    }
    struct stat info {};
    return stat((devicesDir_ + "/" + device + "/idVendor").c_str(), &info) == 0;
}

bool SysfsUsbHost::IsHub(const std::string& device) const {
    std::string deviceClass;
    return IsDevice(device) && ReadAttribute(device, "bDeviceClass", &deviceClass) && ParseHex(deviceClass) == 0x09;
}

std::vector<std::string> SysfsUsbHost::ListDevices() const {
    std::vector<std::string> names;
    DIR* dir = opendir(devicesDir_.c_str());
    if (dir == nullptr) return names;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (IsDevice(name)) names.push_back(name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        if (IsBusName(a) != IsBusName(b)) return IsBusName(a);
        return NaturalLess(a, b);
    });
    return names;
}

bool SysfsUsbHost::ListInterfaces(UsbInterfaceClass interfaceClass, std::vector<UsbInterfaceNode>* nodes) {
    nodes->clear();
    if (interfaceClass == UsbInterfaceClass::Device) deviceNodes_.clear();
    for (const std::string& name : ListDevices()) {
        const bool bus = IsBusName(name);
        if (interfaceClass == UsbInterfaceClass::Device ? bus : !IsHub(name)) continue;
        UsbInterfaceNode node;
        std::string product;
        if (ReadAttribute(name, "product", &product)) node.description = FromNativeBytes(product);
        node.driverKeyName = Widen(name);
        if (interfaceClass == UsbInterfaceClass::Device) {
            node.platformIndex = deviceNodes_.size();
            deviceNodes_.push_back(name);
        }
        nodes->push_back(std::move(node));
    }
    return true;
}

void SysfsUsbHost::ReleaseInterfaces(UsbInterfaceClass interfaceClass) {
    if (interfaceClass == UsbInterfaceClass::Device) deviceNodes_.clear();
}

uint32_t SysfsUsbHost::ReadPowerState(const UsbInterfaceNode& node) {
    if (node.platformIndex >= deviceNodes_.size()) return kPowerDeviceUnspecified;
    std::string status;
    if (!ReadAttribute(deviceNodes_[node.platformIndex], "power/runtime_status", &status)) {
        return kPowerDeviceUnspecified;
    }
    // "unsupported" means runtime power management is off: the device stays on.
    if (status == "active" || status == "suspending" || status == "unsupported") return kPowerDeviceD0;
    if (status == "suspended" || status == "resuming") return kPowerDeviceD3;
    return kPowerDeviceUnspecified;
}

bool SysfsUsbHost::ReadDeviceIdentity(const std::wstring& driverKey, UsbDeviceIdentity* identity) {
    const std::string key = Narrow(driverKey);
    for (const std::string& name : ListDevices()) {
        if (!EqualsIgnoringCase(name, key)) continue;
        std::string product, vendorId, productId, revision, serial;
        if (!ReadAttribute(name, "product", &product)) return false;
        ReadAttribute(name, "idVendor", &vendorId);
        ReadAttribute(name, "idProduct", &productId);
        ReadAttribute(name, "bcdDevice", &revision);
        char base[32];
        std::snprintf(base, sizeof base, "USB\\VID_%04X&PID_%04X", ParseHex(vendorId) & 0xFFFF,
                      ParseHex(productId) & 0xFFFF);
        char withRevision[48];
        std::snprintf(withRevision, sizeof withRevision, "%s&REV_%04X", base, ParseHex(revision) & 0xFFFF);
        const bool hasSerial = ReadAttribute(name, "serial", &serial) && !serial.empty();
        identity->instanceId = Widen(std::string(base) + "\\" + (hasSerial ? serial : name));
        identity->description = FromNativeBytes(product);
        identity->hardwareIds = {Widen(withRevision), Widen(base)};
        return true;
    }
    return false;
}

bool SysfsUsbHost::ForEachHostController(const std::function<void(UsbNodeHandle&)>& visit) {
    for (const std::string& name : ListDevices()) {
        if (!IsBusName(name)) continue;
        // The controller's own device (its PCI address) when the bus entry
        // resolves into the device tree; the bus name otherwise.
        std::string controllerKey = name;
        char resolved[PATH_MAX];
        if (realpath((devicesDir_ + "/" + name + "/..").c_str(), resolved) != nullptr) {
            const std::string parent = resolved;
            const std::string base = parent.substr(parent.find_last_of('/') + 1);
            if (parent.find("/devices/") != std::string::npos && base != "devices") controllerKey = base;
        }
        SysfsNode controller(*this, name, true, controllerKey);
        visit(controller);
    }
    return true;
}

std::unique_ptr<UsbNodeHandle> SysfsUsbHost::OpenHub(const std::wstring& devicePath) {
    const std::wstring prefix = L"\\\\.\\";
    if (devicePath.compare(0, prefix.size(), prefix) != 0) return nullptr;
    const std::string name = Narrow(devicePath.substr(prefix.size()));
    if (!IsHub(name)) return nullptr;
    return std::make_unique<SysfsNode>(*this, name, false);
}

}  // namespace wexal::platform

namespace wexal::platform {

std::unique_ptr<UsbHost> CreateUsbHost() { return std::make_unique<SysfsUsbHost>(SysfsRoot()); }

}  // namespace wexal::platform
