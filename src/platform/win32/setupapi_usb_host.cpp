#include "platform/win32/setupapi_usb_host.h"

#include <windows.h>
#include <winioctl.h>
#include <cfgmgr32.h>
#include <setupapi.h>
#include <usbioctl.h>

#include <cstddef>
#include <cstring>
#include <cwchar>
#include <vector>

#include "platform/usb_requests.h"

namespace wexal::platform {
namespace {

// The walk builds its request buffers from byte offsets of its own and this
// port hands them to DeviceIoControl unchanged, so those offsets must be the
// packed layout the USB stack expects. (The connection flags request of
// Windows 8 and later is four ULONGs; the headers declare it only for that
// target, and on Windows 7 the request simply fails.)
static_assert(usbreq::kGetHcdDriverKeyName == IOCTL_GET_HCD_DRIVERKEY_NAME);
static_assert(usbreq::kGetRootHubName == IOCTL_USB_GET_ROOT_HUB_NAME);
static_assert(usbreq::kGetNodeInformation == IOCTL_USB_GET_NODE_INFORMATION);
static_assert(usbreq::kGetNodeConnectionInformationEx == IOCTL_USB_GET_NODE_CONNECTION_INFORMATION_EX);
static_assert(usbreq::kGetNodeConnectionInformation == IOCTL_USB_GET_NODE_CONNECTION_INFORMATION);
static_assert(usbreq::kGetNodeConnectionDriverKeyName == IOCTL_USB_GET_NODE_CONNECTION_DRIVERKEY_NAME);
static_assert(usbreq::kGetNodeConnectionName == IOCTL_USB_GET_NODE_CONNECTION_NAME);
static_assert(usbreq::kControllerNameFixedSize == sizeof(USB_HCD_DRIVERKEY_NAME));
static_assert(usbreq::kControllerNameFixedSize == sizeof(USB_ROOT_HUB_NAME));
static_assert(usbreq::kControllerNameTextOffset == offsetof(USB_HCD_DRIVERKEY_NAME, DriverKeyName));
static_assert(usbreq::kPortNameFixedSize == sizeof(USB_NODE_CONNECTION_DRIVERKEY_NAME));
static_assert(usbreq::kPortNameFixedSize == sizeof(USB_NODE_CONNECTION_NAME));
static_assert(usbreq::kPortNameLengthOffset == offsetof(USB_NODE_CONNECTION_NAME, ActualLength));
static_assert(usbreq::kPortNameTextOffset == offsetof(USB_NODE_CONNECTION_NAME, NodeName));
static_assert(usbreq::kNodeInformationSize == sizeof(USB_NODE_INFORMATION));
static_assert(usbreq::kNodeInformationPortCountOffset ==
              offsetof(USB_NODE_INFORMATION, u.HubInformation.HubDescriptor.bNumberOfPorts));
static_assert(usbreq::kConnDescriptorOffset == offsetof(USB_NODE_CONNECTION_INFORMATION_EX, DeviceDescriptor));
static_assert(usbreq::kConnVendorOffset ==
              offsetof(USB_NODE_CONNECTION_INFORMATION_EX, DeviceDescriptor) + offsetof(USB_DEVICE_DESCRIPTOR, idVendor));
static_assert(usbreq::kConnProductOffset == offsetof(USB_NODE_CONNECTION_INFORMATION_EX, DeviceDescriptor) +
                                                offsetof(USB_DEVICE_DESCRIPTOR, idProduct));
static_assert(usbreq::kConnCurrentConfigurationOffset ==
              offsetof(USB_NODE_CONNECTION_INFORMATION_EX, CurrentConfigurationValue));
static_assert(usbreq::kSpeedOffset == offsetof(USB_NODE_CONNECTION_INFORMATION_EX, Speed));
static_assert(usbreq::kSpeedOffset == offsetof(USB_NODE_CONNECTION_INFORMATION, LowSpeed));
static_assert(usbreq::kConnIsHubOffset == offsetof(USB_NODE_CONNECTION_INFORMATION_EX, DeviceIsHub));
static_assert(usbreq::kConnAddressOffset == offsetof(USB_NODE_CONNECTION_INFORMATION_EX, DeviceAddress));
static_assert(usbreq::kConnOpenPipesOffset == offsetof(USB_NODE_CONNECTION_INFORMATION_EX, NumberOfOpenPipes));
static_assert(usbreq::kConnStatusOffset == offsetof(USB_NODE_CONNECTION_INFORMATION_EX, ConnectionStatus));
static_assert(usbreq::kConnPipesOffset == offsetof(USB_NODE_CONNECTION_INFORMATION_EX, PipeList));
static_assert(usbreq::kConnPipesOffset == offsetof(USB_NODE_CONNECTION_INFORMATION, PipeList));
static_assert(usbreq::kConnectionInformationSize ==
              sizeof(USB_NODE_CONNECTION_INFORMATION_EX) + usbreq::kPipeEntryCount * sizeof(USB_PIPE_INFO));
static_assert(usbreq::kDeviceConnected == DeviceConnected);
static_assert(usbreq::kUsbHighSpeed == UsbHighSpeed && usbreq::kUsbSuperSpeed == UsbSuperSpeed);
// SetupAPI structures are byte-packed on 32-bit Windows: the detail's size
// field must say 6 there, or the detail call refuses the buffer.
static_assert(sizeof(void*) != 4 || sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W) == 6);

const GUID kUsbDeviceInterface = {0xA5DCBF10, 0x6530, 0x11D2, {0x90, 0x1F, 0x00, 0xC0, 0x4F, 0xB9, 0x51, 0xED}};
const GUID kUsbHubInterface = {0xF18A0E88, 0xC30C, 0x11D0, {0x88, 0x15, 0x00, 0xA0, 0xC9, 0x06, 0xBE, 0xD8}};
const GUID kUsbHostControllerInterface = {0x3ABF6F2D, 0x71C4, 0x462A, {0x8A, 0x92, 0x1E, 0x68, 0x61, 0xE6, 0xAF, 0x27}};

constexpr DWORD kDevicePowerDataProperty = 0x1E;  // SPDRP_DEVICE_POWER_DATA
constexpr DWORD kPowerDataSize = 56;              // CM_POWER_DATA
constexpr size_t kMostRecentPowerStateOffset = 4;
static_assert(kDevicePowerDataProperty == SPDRP_DEVICE_POWER_DATA);
static_assert(kPowerDataSize == sizeof(CM_POWER_DATA));
static_assert(kMostRecentPowerStateOffset == offsetof(CM_POWER_DATA, PD_MostRecentPowerState));

// One registry property of one device, of any size; empty when missing.
std::vector<BYTE> ReadDeviceProperty(HDEVINFO set, SP_DEVINFO_DATA* device, DWORD property) {
    DWORD required = 0;
    const BOOL sized = SetupDiGetDeviceRegistryPropertyW(set, device, property, nullptr, nullptr, 0, &required);
    const DWORD error = GetLastError();
    if (required == 0 || (sized && error != ERROR_INSUFFICIENT_BUFFER)) return {};
    std::vector<BYTE> buffer(required + sizeof(wchar_t), 0);  // room for a terminator the value may lack
    if (!SetupDiGetDeviceRegistryPropertyW(set, device, property, nullptr, buffer.data(), required, nullptr)) return {};
    return buffer;
}

std::wstring AsText(const std::vector<BYTE>& buffer) { return reinterpret_cast<const wchar_t*>(buffer.data()); }

// The device path of the set's interface at the index; empty on failure.
std::wstring InterfacePath(HDEVINFO set, const GUID& interfaceClass, DWORD index) {
    SP_DEVICE_INTERFACE_DATA data = {};
    data.cbSize = sizeof data;
    if (!SetupDiEnumDeviceInterfaces(set, nullptr, &interfaceClass, index, &data)) return {};
    DWORD required = 0;
    if (!SetupDiGetDeviceInterfaceDetailW(set, &data, nullptr, 0, &required, nullptr) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER) {
        return {};
    }
    if (required < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) return {};
    std::vector<BYTE> buffer(required + sizeof(wchar_t), 0);
    auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(buffer.data());
    detail->cbSize = sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W);
    if (!SetupDiGetDeviceInterfaceDetailW(set, &data, detail, required, nullptr, nullptr)) return {};
    return detail->DevicePath;
}

class Win32Node : public UsbNodeHandle {
public:
    explicit Win32Node(HANDLE handle, bool owned) : handle_(handle), owned_(owned) {}
    ~Win32Node() override {
        if (owned_) CloseHandle(handle_);
    }
    bool Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                 uint32_t* returned) override {
        DWORD bytes = 0;
        const BOOL ok = DeviceIoControl(handle_, code, const_cast<void*>(in), inSize, out, outSize, &bytes, nullptr);
        *returned = bytes;
        return ok != FALSE;
    }

private:
    HANDLE handle_;
    bool owned_;
};

HANDLE OpenForRequests(const std::wstring& path) {
    return CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
}

}  // namespace

struct SetupApiUsbHost::Lists {
    struct List {
        HDEVINFO set = INVALID_HANDLE_VALUE;
        std::vector<SP_DEVINFO_DATA> devices;  // by UsbInterfaceNode::platformIndex
    };
    List lists[2];
    List& For(UsbInterfaceClass interfaceClass) { return lists[interfaceClass == UsbInterfaceClass::Device ? 0 : 1]; }
};

SetupApiUsbHost::SetupApiUsbHost() : lists_(std::make_unique<Lists>()) {}

SetupApiUsbHost::~SetupApiUsbHost() {
    ReleaseInterfaces(UsbInterfaceClass::Device);
    ReleaseInterfaces(UsbInterfaceClass::Hub);
}

bool SetupApiUsbHost::ListInterfaces(UsbInterfaceClass interfaceClass, std::vector<UsbInterfaceNode>* nodes) {
    ReleaseInterfaces(interfaceClass);
    nodes->clear();
    Lists::List& list = lists_->For(interfaceClass);
    const GUID& guid = interfaceClass == UsbInterfaceClass::Device ? kUsbDeviceInterface : kUsbHubInterface;
    list.set = SetupDiGetClassDevsW(&guid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (list.set == INVALID_HANDLE_VALUE) return true;

    bool result = true;
    for (DWORD index = 0;; ++index) {
        SP_DEVINFO_DATA device = {};
        device.cbSize = sizeof device;
        if (!SetupDiEnumDeviceInfo(list.set, index, &device)) {
            const DWORD error = GetLastError();
            if (error == ERROR_NO_MORE_ITEMS) return result;
            result = false;
            continue;
        }
        const std::vector<BYTE> description = ReadDeviceProperty(list.set, &device, SPDRP_DEVICEDESC);
        const std::vector<BYTE> driver = ReadDeviceProperty(list.set, &device, SPDRP_DRIVER);
        if (description.empty() || driver.empty()) return false;
        if (InterfacePath(list.set, guid, index).empty()) return false;
        UsbInterfaceNode node;
        node.description = AsText(description);
        node.driverKeyName = AsText(driver);
        node.platformIndex = list.devices.size();
        list.devices.push_back(device);
        nodes->push_back(std::move(node));
    }
}

void SetupApiUsbHost::ReleaseInterfaces(UsbInterfaceClass interfaceClass) {
    Lists::List& list = lists_->For(interfaceClass);
    if (list.set != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(list.set);
    list.set = INVALID_HANDLE_VALUE;
    list.devices.clear();
}

uint32_t SetupApiUsbHost::ReadPowerState(const UsbInterfaceNode& node) {
    Lists::List& list = lists_->For(UsbInterfaceClass::Device);
    if (list.set == INVALID_HANDLE_VALUE || node.platformIndex >= list.devices.size()) return 0;
    BYTE powerData[kPowerDataSize] = {};
    if (!SetupDiGetDeviceRegistryPropertyW(list.set, &list.devices[node.platformIndex], kDevicePowerDataProperty,
                                           nullptr, powerData, kPowerDataSize, nullptr)) {
        return 0;
    }
    DWORD state = 0;
    std::memcpy(&state, powerData + kMostRecentPowerStateOffset, sizeof state);
    return state;
}

bool SetupApiUsbHost::ReadDeviceIdentity(const std::wstring& driverKey, UsbDeviceIdentity* identity) {
    HDEVINFO all = SetupDiGetClassDevsW(nullptr, nullptr, nullptr, DIGCF_ALLCLASSES | DIGCF_PRESENT);
    if (all == INVALID_HANDLE_VALUE) return false;
    bool found = false;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(all, index, &device); ++index) {
        const std::vector<BYTE> driver = ReadDeviceProperty(all, &device, SPDRP_DRIVER);
        if (!driver.empty() && _wcsicmp(AsText(driver).c_str(), driverKey.c_str()) == 0) {
            found = true;
            break;
        }
    }
    bool read = false;
    if (found) {
        DWORD required = 0;
        if (SetupDiGetDeviceInstanceIdW(all, &device, nullptr, 0, &required) ||
            GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
            std::vector<wchar_t> instance(required + 1, 0);
            const std::vector<BYTE> description = ReadDeviceProperty(all, &device, SPDRP_DEVICEDESC);
            if (SetupDiGetDeviceInstanceIdW(all, &device, instance.data(), required + 1, nullptr) &&
                !description.empty()) {
                identity->instanceId = instance.data();
                identity->description = AsText(description);
                identity->hardwareIds.clear();
                std::vector<BYTE> ids = ReadDeviceProperty(all, &device, SPDRP_HARDWAREID);
                if (!ids.empty()) {
                    ids.push_back(0);
                    ids.push_back(0);  // the list ends in an empty string even when the value does not
                    for (const wchar_t* id = reinterpret_cast<const wchar_t*>(ids.data()); *id != 0;
                         id += std::wcslen(id) + 1) {
                        identity->hardwareIds.emplace_back(id);
                    }
                }
                read = true;
            }
        }
    }
    SetupDiDestroyDeviceInfoList(all);
    return read;
}

bool SetupApiUsbHost::ForEachHostController(const std::function<void(UsbNodeHandle&)>& visit) {
    HDEVINFO set =
        SetupDiGetClassDevsW(&kUsbHostControllerInterface, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE);
    if (set == INVALID_HANDLE_VALUE) return true;
    bool result = true;
    SP_DEVINFO_DATA device = {};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(set, index, &device); ++index) {
        const std::wstring path = InterfacePath(set, kUsbHostControllerInterface, index);
        if (path.empty()) {
            result = false;
            break;
        }
        const HANDLE handle = OpenForRequests(path);
        if (handle == INVALID_HANDLE_VALUE) continue;
        Win32Node controller(handle, true);
        visit(controller);
    }
    SetupDiDestroyDeviceInfoList(set);
    return result;
}

std::unique_ptr<UsbNodeHandle> SetupApiUsbHost::OpenHub(const std::wstring& devicePath) {
    const HANDLE handle = OpenForRequests(devicePath);
    if (handle == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32Node>(handle, true);
}

}  // namespace wexal::platform

namespace wexal::platform {

std::unique_ptr<UsbHost> CreateUsbHost() { return std::make_unique<SetupApiUsbHost>(); }

}  // namespace wexal::platform
