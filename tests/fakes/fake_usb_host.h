// USB host double: a scripted tree of host controllers, hubs and ports that
// answers the hub requests byte for byte, with faults to inject, and a log of
// every request sent.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/usb_host.h"
#include "platform/usb_requests.h"

namespace wexal::fakes {

struct FakeUsbPort {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    uint8_t speed = platform::usbreq::kUsbHighSpeed;  // the extended answer's Speed
    bool lowSpeed = false;                             // the plain answer's LowSpeed
    uint32_t status = platform::usbreq::kDeviceConnected;
    std::optional<uint32_t> flags;  // the _EX_V2 Flags; none: that request fails
    bool extendedFails = false;
    bool plainFails = false;
    std::wstring driverKey;    // empty: the driver key request fails
    std::wstring externalHub;  // not empty: the port holds this hub (by name)
};

struct FakeUsbHub {
    uint8_t portCount = 0;
    std::map<uint32_t, FakeUsbPort> ports;  // a port not listed is empty
    bool opens = true;
    bool nodeInformationFails = false;
};

struct FakeHostController {
    std::wstring driverKey = L"{36fc9e60-c465-11cf-8056-444553540000}\\0000";  // empty: the request fails
    std::wstring rootHub;                                                       // empty: the request fails
};

// One request as the fake saw it.
struct FakeUsbRequest {
    std::wstring node;  // the hub's name, or "HCD<n>" for a host controller
    uint32_t code;
    uint32_t port;  // ConnectionIndex, 0 for requests without one
};

class FakeUsbHost : public platform::UsbHost {
public:
    bool ListInterfaces(platform::UsbInterfaceClass interfaceClass,
                        std::vector<platform::UsbInterfaceNode>* nodes) override;
    void ReleaseInterfaces(platform::UsbInterfaceClass interfaceClass) override;
    uint32_t ReadPowerState(const platform::UsbInterfaceNode& node) override;
    bool ReadDeviceIdentity(const std::wstring& driverKey, platform::UsbDeviceIdentity* identity) override;
    bool ForEachHostController(const std::function<void(platform::UsbNodeHandle&)>& visit) override;
    std::unique_ptr<platform::UsbNodeHandle> OpenHub(const std::wstring& devicePath) override;

    // Adds a device to the USB-device list; its power state as given.
    void AddDeviceInterface(const std::wstring& driverKey, uint32_t powerState);
    // Requests of one code sent to one node.
    size_t CountRequests(const std::wstring& node, uint32_t code) const;

    std::vector<FakeHostController> controllers;
    std::map<std::wstring, FakeUsbHub> hubs;  // by the name the requests give
    std::map<std::wstring, platform::UsbDeviceIdentity> identities;  // by driver key, exact case
    std::vector<platform::UsbInterfaceNode> deviceInterfaces;
    std::vector<platform::UsbInterfaceNode> hubInterfaces;
    std::map<size_t, uint32_t> powerStates;  // by platformIndex; missing reads as 0
    bool deviceListFails = false;
    bool hubListFails = false;
    bool throwOnOpen = false;  // OpenHub raises, as a broken platform call might

    std::vector<FakeUsbRequest> requests;
    std::vector<std::wstring> opened;  // device paths asked for
    std::vector<std::wstring> identityLookUps;
    int releases = 0;
    int powerReads = 0;
};

}  // namespace wexal::fakes
