#include "port_discovery.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include "sysfs_attribute.h"

// Paths are plain strings here, and the few steps on them are the POSIX
// calls: std::filesystem would be the largest part of the library a native
// MBIM run loads, for a handful of joins and one canonical name.
namespace wexal::qmi {
namespace {

std::string Join(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// The last component: "" for a path ending in a slash.
std::string FileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The folder of a canonical path; the root is its own parent.
std::string ParentOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return std::string();
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

// The resolved absolute name of an existing path, empty when there is none.
std::string Canonical(const std::string& path) {
    char* resolved = realpath(path.c_str(), nullptr);
    if (resolved == nullptr) return std::string();
    std::string name = resolved;
    std::free(resolved);
    return name;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

constexpr size_t kKeyCapacity = 15;  // 16 bytes with the terminator
constexpr char kUsbClass[] = "class/usbmisc";
constexpr char kWwanClass[] = "class/wwan";

struct DeviceIdentity {
    PortBus bus = PortBus::kUnknown;
    unsigned vendor = 0;
    unsigned product = 0;
    std::optional<unsigned> interfaceNumber;
    std::string serial;
    std::string manufacturer;
    std::string productName;
    std::string sysfsName;  // "1-2" for USB, "0000:03:00.0" for PCI
};

std::optional<unsigned> Hex(const std::optional<std::string>& text) {
    if (!text || text->empty() || text->size() > 10) return std::nullopt;
    char* end = nullptr;
    const unsigned long value = std::strtoul(text->c_str(), &end, 16);
    if (end == text->c_str() || *end != '\0' || value > 0xFFFF) return std::nullopt;
    return static_cast<unsigned>(value);
}

std::optional<std::string> Attribute(const std::string& dir, const char* name) {
    return ReadSysfsAttribute(Join(dir, name));
}

// Both canonical: `path` lies below `root`, component by component.
bool IsInside(const std::string& path, const std::string& root) {
    if (root.empty() || path.size() <= root.size() || path.compare(0, root.size(), root) != 0) return false;
    return root.back() == '/' || path[root.size()] == '/';
}

bool Printable(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c > ' ' && c < 0x7F; });
}

// Walks from the port's device up the tree to the USB device or the PCI
// function that carries it, never leaving the sysfs root.
DeviceIdentity IdentityFrom(std::string dir, const std::string& root) {
    DeviceIdentity identity;
    for (; IsInside(dir, root); dir = ParentOf(dir)) {
        if (!identity.interfaceNumber) identity.interfaceNumber = Hex(Attribute(dir, "bInterfaceNumber"));
        const auto usbVendor = Hex(Attribute(dir, "idVendor"));
        const auto usbProduct = Hex(Attribute(dir, "idProduct"));
        if (usbVendor && usbProduct) {
            identity.bus = PortBus::kUsb;
            identity.vendor = *usbVendor;
            identity.product = *usbProduct;
            identity.serial = Attribute(dir, "serial").value_or("");
            identity.manufacturer = Attribute(dir, "manufacturer").value_or("");
            identity.productName = Attribute(dir, "product").value_or("");
            identity.sysfsName = FileName(dir);
            return identity;
        }
        const auto pciVendor = Hex(Attribute(dir, "vendor"));
        const auto pciDevice = Hex(Attribute(dir, "device"));
        if (pciVendor && pciDevice && Attribute(dir, "class")) {
            identity.bus = PortBus::kPcie;
            identity.vendor = *pciVendor;
            identity.product = *pciDevice;
            identity.sysfsName = FileName(dir);
            return identity;
        }
    }
    return identity;
}

std::string Format(const char* format, unsigned a, unsigned b) {
    char text[32];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

QmiPort PortFrom(const std::string& name, const DeviceIdentity& identity) {
    QmiPort port;
    port.node = "/dev/" + name;
    port.bus = identity.bus;
    const std::string& instance = Printable(identity.serial) ? identity.serial : identity.sysfsName;
    switch (identity.bus) {
    case PortBus::kUsb:
        port.manufacturer = identity.manufacturer;
        port.model = identity.productName;
        port.deviceId = Format("USB\\VID_%04X&PID_%04X", identity.vendor, identity.product);
        if (identity.interfaceNumber) port.deviceId += Format("&MI_%02X", *identity.interfaceNumber, 0);
        port.deviceId += "\\" + instance;
        break;
    case PortBus::kPcie:
        port.manufacturer = Format("VEN_%04X", identity.vendor, 0);
        port.model = Format("DEV_%04X", identity.product, 0);
        port.deviceId = Format("PCI\\VEN_%04X&DEV_%04X", identity.vendor, identity.product) + "\\" + instance;
        break;
    case PortBus::kUnknown:
        port.deviceId = port.node;
        port.key = name.substr(0, kKeyCapacity);
        return port;
    }
    port.key = identity.serial.size() <= kKeyCapacity && Printable(identity.serial)
                   ? identity.serial
                   : Format("%04x:%04x", identity.vendor, identity.product);
    return port;
}

// The kind of a USB control port from the driver its interface is bound to.
std::optional<PortKind> UsbPortKind(const std::string& classEntry) {
    const std::string driver = Canonical(Join(classEntry, "device/driver"));
    if (driver.empty()) return std::nullopt;
    if (FileName(driver) == "qmi_wwan") return PortKind::kQmi;
    if (FileName(driver) == "cdc_mbim") return PortKind::kMbim;
    return std::nullopt;
}

std::optional<PortKind> WwanPortKind(const std::string& name) {
    if (name.find("qmi") != std::string::npos) return PortKind::kQmi;
    if (name.find("mbim") != std::string::npos) return PortKind::kMbim;
    return std::nullopt;
}

std::optional<QmiPort> PortInClass(const std::string& root, const char* className, const std::string& name) {
    const std::string entry = Join(Join(root, className), name);
    if (!Exists(entry)) return std::nullopt;
    const bool usb = std::string(className) == kUsbClass;
    const std::optional<PortKind> kind = usb ? UsbPortKind(entry) : WwanPortKind(name);
    if (!kind) return std::nullopt;
    // A class entry's "device" link leads to its parent device; a WWAN port
    // sits below its WWAN device, which the walk climbs through.
    std::string start = Canonical(Join(entry, "device"));
    if (start.empty()) start = Canonical(entry);
    QmiPort port = PortFrom(name, IdentityFrom(start, Canonical(root)));
    port.kind = *kind;
    return port;
}

// "cdc-wdm10" after "cdc-wdm2": runs of digits compare by value.
bool NaturalLess(const std::string& a, const std::string& b) {
    size_t i = 0, j = 0;
    while (i < a.size() && j < b.size()) {
        if (std::isdigit(static_cast<unsigned char>(a[i])) && std::isdigit(static_cast<unsigned char>(b[j]))) {
            size_t iEnd = i, jEnd = j;
            while (iEnd < a.size() && std::isdigit(static_cast<unsigned char>(a[iEnd]))) ++iEnd;
            while (jEnd < b.size() && std::isdigit(static_cast<unsigned char>(b[jEnd]))) ++jEnd;
            const std::string x = a.substr(i, iEnd - i), y = b.substr(j, jEnd - j);
            const size_t xs = x.find_first_not_of('0'), ys = y.find_first_not_of('0');
            const std::string xv = xs == std::string::npos ? "" : x.substr(xs);
            const std::string yv = ys == std::string::npos ? "" : y.substr(ys);
            if (xv.size() != yv.size()) return xv.size() < yv.size();
            if (xv != yv) return xv < yv;
            i = iEnd;
            j = jEnd;
        } else {
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    return a.size() - i < b.size() - j;
}

std::vector<std::string> Names(const std::string& dir, bool (*wanted)(const std::string&)) {
    std::vector<std::string> names;
    if (DIR* folder = opendir(dir.c_str())) {
        while (const dirent* entry = readdir(folder)) {
            std::string name = entry->d_name;
            if (name != "." && name != ".." && wanted(name)) names.push_back(std::move(name));
        }
        closedir(folder);
    }
    std::sort(names.begin(), names.end(), NaturalLess);
    return names;
}

bool IsCdcWdm(const std::string& name) { return name.rfind("cdc-wdm", 0) == 0; }
bool IsWwanControl(const std::string& name) { return WwanPortKind(name).has_value(); }

}  // namespace

std::vector<QmiPort> DiscoverPorts(const std::string& sysfsRoot) {
    const std::string& root = sysfsRoot;
    std::vector<QmiPort> found;
    for (const std::string& name : Names(Join(root, kUsbClass), IsCdcWdm)) {
        if (auto port = PortInClass(root, kUsbClass, name)) found.push_back(std::move(*port));
    }
    for (const std::string& name : Names(Join(root, kWwanClass), IsWwanControl)) {
        if (auto port = PortInClass(root, kWwanClass, name)) found.push_back(std::move(*port));
    }
    // QMI ports first: a modem that offers both is driven over QMI.
    std::stable_partition(found.begin(), found.end(), [](const QmiPort& port) { return port.kind == PortKind::kQmi; });
    return found;
}

QmiPort DescribePort(const std::string& sysfsRoot, const std::string& node, PortKind assumed) {
    const std::string name = FileName(node);
    const std::string& root = sysfsRoot;
    if (node == "/dev/" + name && !name.empty()) {
        for (const char* className : {kUsbClass, kWwanClass}) {
            if (auto port = PortInClass(root, className, name)) return *port;
        }
    }
    QmiPort port = PortFrom(name, DeviceIdentity{});
    port.kind = assumed;
    port.node = node;
    port.deviceId = node;
    return port;
}

}  // namespace wexal::qmi
