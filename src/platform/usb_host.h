// USB host port: the host's device database and the hub requests the USB
// walk sends. The walk itself (which request, in which order, what the
// answers mean) is logic and lives in usbinspect/; the port only answers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace wexal::platform {

// An open host controller or hub. Control has DeviceIoControl's meaning:
// the request code, an input buffer, an output buffer (the two may be the
// same memory) and the bytes written to the output. False when the request
// failed. Codes and layouts: platform/usb_requests.h.
class UsbNodeHandle {
public:
    virtual ~UsbNodeHandle() = default;
    virtual bool Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                         uint32_t* returned) = 0;
};

// The two device-interface classes whose lists the walk keeps.
enum class UsbInterfaceClass { Device, Hub };

// One present device exposing an interface of a class.
struct UsbInterfaceNode {
    std::wstring description;
    std::wstring driverKeyName;
    uint32_t latestPowerState = 0;  // DEVICE_POWER_STATE, 0 until read
    size_t platformIndex = 0;       // the port's own reference to the device
};

// A device found by its driver key.
struct UsbDeviceIdentity {
    std::wstring instanceId;
    std::wstring description;
    std::vector<std::wstring> hardwareIds;  // empty when the device has none
};

class UsbHost {
public:
    virtual ~UsbHost() = default;

    // Every present device with an interface of the class, in the platform's
    // order. False when a present device could not be read completely; the
    // nodes read before it stay in *nodes. No device at all is success. The
    // port keeps what it needs for ReadPowerState until ReleaseInterfaces.
    virtual bool ListInterfaces(UsbInterfaceClass interfaceClass, std::vector<UsbInterfaceNode>* nodes) = 0;
    virtual void ReleaseInterfaces(UsbInterfaceClass interfaceClass) = 0;
    // The device's most recent DEVICE_POWER_STATE; 0 when it cannot be read.
    virtual uint32_t ReadPowerState(const UsbInterfaceNode& node) = 0;

    // The first present device, of any class, whose driver key equals the
    // given one ignoring letter case. False when there is none, or when its
    // instance ID or description cannot be read.
    virtual bool ReadDeviceIdentity(const std::wstring& driverKey, UsbDeviceIdentity* identity) = 0;

    // Calls visit with every host controller that opens, in the platform's
    // order. False when the enumeration broke off.
    virtual bool ForEachHostController(const std::function<void(UsbNodeHandle&)>& visit) = 0;
    // Opens a hub by its device path ("\\\\.\\" and the name a root hub or
    // connection name request gave); null when it does not open.
    virtual std::unique_ptr<UsbNodeHandle> OpenHub(const std::wstring& devicePath) = 0;
};

// The platform's own: SetupAPI and hub handles on Windows; on Linux the
// USB tree under $WEXAL_SYSFS_ROOT (when set and not empty) or /sys.
std::unique_ptr<UsbHost> CreateUsbHost();

}  // namespace wexal::platform
