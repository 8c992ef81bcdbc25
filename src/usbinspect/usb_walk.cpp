// The USB walk: host controllers, their root hubs, every hub's ports in
// order and, depth first, every external hub where it hangs. Each connected
// device that is not a hub goes to the match step.
#include <functional>
#include <memory>
#include <stdexcept>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "platform/usb_requests.h"
#include "usbinspect/modem_ids.h"
#include "usbinspect/modem_usb_info.h"

namespace wexal::usbinspect {
namespace {

using namespace platform::usbreq;
using platform::UsbHost;
using platform::UsbInterfaceClass;
using platform::UsbInterfaceNode;
using platform::UsbNodeHandle;

// Names this long or longer are not trusted as hub or driver key names.
constexpr size_t kNameLimit = 128;
// USB allows five external hub tiers below the root hub; a deeper chain can
// only come from a port that reports a loop, and would never end.
constexpr int kMaxHubDepth = 16;

wchar_t FoldCase(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualsIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(a[i]) != FoldCase(b[i])) return false;
    }
    return true;
}

std::wstring CutIdentityText(const std::wstring& text) { return text.substr(0, kIdentityTextMax); }

class UsbWalk {
public:
    explicit UsbWalk(UsbHost& host) : host_(host) {}

    ModemUsbInfo Run() {
        devices_.clear();
        hubs_.clear();
        handler_ = [this](const PortDevice& device) { MatchModem(host_, device, &record_); };
        try {
            WalkHostControllers();
        } catch (...) {
            // A walk that breaks off still reports what it matched so far.
        }
        handler_ = nullptr;
        host_.ReleaseInterfaces(UsbInterfaceClass::Device);
        host_.ReleaseInterfaces(UsbInterfaceClass::Hub);
        devices_.clear();
        hubs_.clear();
        return record_;
    }

private:
    bool WalkHostControllers() {
        if (!host_.ListInterfaces(UsbInterfaceClass::Device, &devices_)) return false;
        if (!host_.ListInterfaces(UsbInterfaceClass::Hub, &hubs_)) return false;
        return host_.ForEachHostController([this](UsbNodeHandle& controller) { WalkHostController(controller); });
    }

    void WalkHostController(UsbNodeHandle& controller) {
        if (!QueryNodeName(controller, kGetHcdDriverKeyName, std::nullopt)) return;
        const std::optional<std::wstring> rootHub = QueryNodeName(controller, kGetRootHubName, std::nullopt);
        if (rootHub && rootHub->size() < kNameLimit) WalkHub(*rootHub, 0);
    }

    void WalkHub(const std::wstring& hubName, int depth) {
        if (depth > kMaxHubDepth) return;
        std::unique_ptr<UsbNodeHandle> hub = host_.OpenHub(L"\\\\.\\" + hubName);
        if (!hub) return;
        std::vector<uint8_t> information(kNodeInformationSize, 0);
        uint32_t returned = 0;
        if (!hub->Control(kGetNodeInformation, information.data(), kNodeInformationSize, information.data(),
                          kNodeInformationSize, &returned)) {
            return;
        }
        WalkHubPorts(*hub, information[kNodeInformationPortCountOffset], depth);
    }

    void WalkHubPorts(UsbNodeHandle& hub, uint8_t portCount, int depth) {
        for (uint32_t port = 1; port <= portCount; ++port) {
            std::vector<uint8_t> connection;
            std::vector<uint8_t> flagsBuffer;
            try {
                connection.assign(kConnectionInformationSize, 0);
                flagsBuffer.assign(kConnectionFlagsSize, 0);
            } catch (const std::bad_alloc&) {
                return;
            }

            std::optional<uint32_t> flags;
            Put32(flagsBuffer.data(), kFlagsIndexOffset, port);
            Put32(flagsBuffer.data(), kFlagsLengthOffset, kConnectionFlagsSize);
            Put32(flagsBuffer.data(), kFlagsProtocolsOffset, kProtocolUsb300);
            uint32_t returned = 0;
            if (hub.Control(kGetNodeConnectionInformationExV2, flagsBuffer.data(), kConnectionFlagsSize,
                            flagsBuffer.data(), kConnectionFlagsSize, &returned) &&
                returned >= kConnectionFlagsSize) {
                flags = Get32(flagsBuffer.data(), kFlagsFlagsOffset);
            }

            Put32(connection.data(), kConnIndexOffset, port);
            if (hub.Control(kGetNodeConnectionInformationEx, connection.data(), kConnectionInformationSize,
                            connection.data(), kConnectionInformationSize, &returned)) {
                // Hubs report a SuperSpeed link as high speed in this answer;
                // only the flags tell the truth.
                if (connection[kSpeedOffset] == kUsbHighSpeed && flags && (*flags & kFlagOperatingAtSuperSpeed)) {
                    connection[kSpeedOffset] = kUsbSuperSpeed;
                }
            } else {
                const PlainAnswer answer = ReadPlainConnection(hub, port, &connection);
                if (answer == PlainAnswer::OutOfMemory) return;
                if (answer == PlainAnswer::Failed) continue;
            }

            if (connection[kConnIsHubOffset] != 0) {
                const std::optional<std::wstring> name = QueryNodeName(hub, kGetNodeConnectionName, port);
                if (name && name->size() < kNameLimit) WalkHub(*name, depth + 1);
                continue;
            }
            if (Get32(connection.data(), kConnStatusOffset) != kDeviceConnected) continue;

            PortDevice device;
            device.connectionFlags = flags;
            const std::optional<std::wstring> driverKey = QueryNodeName(hub, kGetNodeConnectionDriverKeyName, port);
            if (driverKey && driverKey->size() < kNameLimit) {
                platform::UsbDeviceIdentity identity;
                if (host_.ReadDeviceIdentity(*driverKey, &identity)) device.identity = std::move(identity);
                device.interfaceNode = FindInterfaceNode(*driverKey);
            }
            device.connection = std::move(connection);
            if (handler_) handler_(device);
        }
    }

    enum class PlainAnswer { Read, Failed, OutOfMemory };

    // The older request, for hubs that do not answer the extended one: it
    // knows only low or full speed. Its layout is the extended one's, with
    // a LowSpeed flag where the speed stands.
    PlainAnswer ReadPlainConnection(UsbNodeHandle& hub, uint32_t port, std::vector<uint8_t>* connection) {
        std::vector<uint8_t> plain;
        try {
            plain.assign(kConnectionInformationSize, 0);
        } catch (const std::bad_alloc&) {
            return PlainAnswer::OutOfMemory;
        }
        Put32(plain.data(), kConnIndexOffset, port);
        uint32_t returned = 0;
        if (!hub.Control(kGetNodeConnectionInformation, plain.data(), kConnectionInformationSize, plain.data(),
                         kConnectionInformationSize, &returned)) {
            return PlainAnswer::Failed;
        }
        *connection = plain;
        (*connection)[kSpeedOffset] = plain[kSpeedOffset] != 0 ? kUsbLowSpeed : kUsbFullSpeed;
        return PlainAnswer::Read;
    }

    // Two steps: the fixed part tells the length, the second request
    // brings the name.
    std::optional<std::wstring> QueryNodeName(UsbNodeHandle& node, uint32_t request, std::optional<uint32_t> port) {
        const bool portRequest = port.has_value();
        const bool sendsInput = request != kGetRootHubName;
        const uint32_t fixedSize = portRequest ? kPortNameFixedSize : kControllerNameFixedSize;
        const uint32_t lengthOffset = portRequest ? kPortNameLengthOffset : kControllerNameLengthOffset;
        const uint32_t textOffset = portRequest ? kPortNameTextOffset : kControllerNameTextOffset;

        std::vector<uint8_t> head(fixedSize, 0);
        if (portRequest) Put32(head.data(), kPortNameIndexOffset, *port);
        uint32_t returned = 0;
        if (!node.Control(request, sendsInput ? head.data() : nullptr, sendsInput ? fixedSize : 0, head.data(),
                          fixedSize, &returned)) {
            return std::nullopt;
        }
        const uint32_t actualLength = Get32(head.data(), lengthOffset);
        if (actualLength <= fixedSize) return std::nullopt;

        std::vector<uint8_t> full;
        try {
            full.assign(static_cast<size_t>(actualLength) + 2, 0);
        } catch (const std::bad_alloc&) {
            return std::nullopt;
        } catch (const std::length_error&) {
            return std::nullopt;
        }
        if (portRequest) Put32(full.data(), kPortNameIndexOffset, *port);
        const uint32_t fullSize = static_cast<uint32_t>(full.size());
        if (!node.Control(request, sendsInput ? full.data() : nullptr, sendsInput ? fullSize : 0, full.data(), fullSize,
                          &returned)) {
            return std::nullopt;
        }
        std::wstring name;
        for (size_t at = textOffset; at + 2 <= full.size(); at += 2) {
            const uint16_t unit = Get16(full.data(), at);
            if (unit == 0) break;
            name.push_back(static_cast<wchar_t>(unit));
        }
        return name;
    }

    UsbInterfaceNode* FindInterfaceNode(const std::wstring& driverKey) {
        for (UsbInterfaceNode& node : devices_) {
            if (EqualsIgnoringCase(node.driverKeyName, driverKey)) return &node;
        }
        return nullptr;
    }

    UsbHost& host_;
    ModemUsbInfo record_;
    std::function<void(const PortDevice&)> handler_;
    std::vector<UsbInterfaceNode> devices_;
    std::vector<UsbInterfaceNode> hubs_;
};

}  // namespace

ModemUsbInfo GetModemUsbInfo(UsbHost& host) { return UsbWalk(host).Run(); }

void MatchModem(UsbHost& host, const PortDevice& device, ModemUsbInfo* record) {
    if (device.connection.size() < kConnectionInformationSize) return;
    const uint16_t vendorId = Get16(device.connection.data(), kConnVendorOffset);
    const uint16_t productId = Get16(device.connection.data(), kConnProductOffset);
    if (!IsModemDevice(vendorId, productId)) return;

    *record = ModemUsbInfo{};
    record->UsbSpeed = device.connection[kSpeedOffset];
    const bool capable = device.connectionFlags && (*device.connectionFlags & kFlagSuperSpeedCapable);
    record->IsSuperSpeed = record->UsbSpeed == kUsbSuperSpeed || capable ? 1 : 0;
    if (device.identity) {
        if (!device.identity->hardwareIds.empty()) record->HardwareId = CutIdentityText(device.identity->hardwareIds[0]);
        record->InstanceId = CutIdentityText(device.identity->instanceId);
        record->DeviceDescription = CutIdentityText(device.identity->description);
    }
    if (device.interfaceNode != nullptr) {
        device.interfaceNode->latestPowerState = host.ReadPowerState(*device.interfaceNode);
        record->PowerState = device.interfaceNode->latestPowerState;
    }
}

}  // namespace wexal::usbinspect
