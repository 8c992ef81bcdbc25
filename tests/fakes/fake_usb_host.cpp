/*
 * Answers USB host queries from the public tables a test fills in, and logs requests, opened paths
 * and identity look-ups in the same object. A walk starts in ForEachHostController, whose nodes
 * give a root hub's name; OpenHub takes that name behind its device prefix and returns a node for
 * the hub, and a port's external hub name leads one level further in the same way. Nodes keep a
 * reference to the host and pointers into its tables, so the host must outlive them and the
 * entries they point to must stay in place.
 */
#include "fake_usb_host.h"

#include <cstring>
#include <stdexcept>

namespace wexal::fakes {
namespace {

using namespace platform::usbreq;

// Folds only A to Z, so accented letters must match exactly. The size check comes first because
// the loop indexes both strings by the length of a.
bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        wchar_t x = a[i], y = b[i];
        if (x >= L'A' && x <= L'Z') x += L'a' - L'A';
        if (y >= L'A' && y <= L'Z') y += L'a' - L'A';
        if (x != y) return false;
    }
    return true;
}

class FakeNode : public platform::UsbNodeHandle {
public:
    FakeNode(FakeUsbHost& host, std::wstring name, const FakeHostController* controller, const FakeUsbHub* hub)
        : host_(host), name_(std::move(name)), controller_(controller), hub_(hub) {}

    bool Control(uint32_t code, const void* in, uint32_t inSize, void* out, uint32_t outSize,
                 uint32_t* returned) override {
        auto* bytes = static_cast<uint8_t*>(out);
        const auto* input = static_cast<const uint8_t*>(in);
        // The port is the first four input bytes, or 0 when there is no input or it is shorter. It
        // is read before the answer is written, so one buffer may serve as both input and output.
        const uint32_t port = input != nullptr && inSize >= 4 ? Get32(input, 0) : 0;
        // Logged before the answer is worked out, so refused requests are counted too. A
        // controller node logs port 0 whatever its input holds.
        host_.requests.push_back({name_, code, hub_ != nullptr ? port : 0});
        *returned = 0;
        return controller_ != nullptr ? ControllerAnswer(code, bytes, outSize, returned)
                                      : HubAnswer(code, port, bytes, outSize, returned);
    }

private:
    bool ControllerAnswer(uint32_t code, uint8_t* out, uint32_t outSize, uint32_t* returned) {
        const std::wstring* name = code == kGetHcdDriverKeyName ? &controller_->driverKey
                                   : code == kGetRootHubName    ? &controller_->rootHub
                                                                : nullptr;
        // An unknown code and a name left empty fail alike, with the returned size still 0 from
        // Control.
        if (name == nullptr || name->empty() || outSize < kControllerNameFixedSize) return false;
        *returned = WriteNameAnswer(out, outSize, false, *name);
        return true;
    }

    bool HubAnswer(uint32_t code, uint32_t port, uint8_t* out, uint32_t outSize, uint32_t* returned) {
        if (code == kGetNodeInformation) {
            if (hub_->nodeInformationFails || outSize < kNodeInformationSize) return false;
            // Only the port count byte is written; the rest of the caller's buffer keeps what it
            // held.
            out[kNodeInformationPortCountOffset] = hub_->portCount;
            *returned = kNodeInformationSize;
            return true;
        }
        const auto found = hub_->ports.find(port);
        FakeUsbPort empty;
        empty.status = kNoDeviceConnected;
        const FakeUsbPort& entry = found == hub_->ports.end() ? empty : found->second;
        switch (code) {
            case kGetNodeConnectionInformationExV2:
                // Flags set to 0 are a valid answer; only an unset optional makes the request
                // fail.
                if (!entry.flags || outSize < kConnectionFlagsSize) return false;
                Put32(out, kFlagsFlagsOffset, *entry.flags);
                *returned = kConnectionFlagsSize;
                return true;
            case kGetNodeConnectionInformationEx:
            case kGetNodeConnectionInformation: {
                const bool extended = code == kGetNodeConnectionInformationEx;
                // Each form has its own fault switch, so a test can fail the extended request and
                // let the plain one succeed.
                if ((extended ? entry.extendedFails : entry.plainFails) || outSize < kConnectionInformationSize) {
                    return false;
                }
                // The first four bytes, where the request carries its port, stay as they came. The
                // rest is cleared so that fields not set below read as 0.
                std::memset(out + 4, 0, kConnectionInformationSize - 4);
                Put16(out, kConnVendorOffset, entry.vendorId);
                Put16(out, kConnProductOffset, entry.productId);
                out[kSpeedOffset] = extended ? entry.speed : (entry.lowSpeed ? 1 : 0);
                out[kConnIsHubOffset] = entry.externalHub.empty() ? 0 : 1;
                Put32(out, kConnStatusOffset, entry.status);
                *returned = kConnectionInformationSize;
                return true;
            }
            case kGetNodeConnectionDriverKeyName:
                if (entry.driverKey.empty() || outSize < kPortNameFixedSize) return false;
                *returned = WriteNameAnswer(out, outSize, true, entry.driverKey);
                return true;
            case kGetNodeConnectionName:
                if (entry.externalHub.empty() || outSize < kPortNameFixedSize) return false;
                *returned = WriteNameAnswer(out, outSize, true, entry.externalHub);
                return true;
            default:
                return false;
        }
    }

    FakeUsbHost& host_;
    std::wstring name_;
    // Exactly one of controller_ and hub_ is set, and Control chooses the kind of answer by this
    // one.
    const FakeHostController* controller_;
    const FakeUsbHub* hub_;
};

}  // namespace

bool FakeUsbHost::ListInterfaces(platform::UsbInterfaceClass interfaceClass,
                                 std::vector<platform::UsbInterfaceNode>* nodes) {
    // Any class other than Device gets the hub list. The list is filled in even when the call is
    // set to fail.
    const bool device = interfaceClass == platform::UsbInterfaceClass::Device;
    *nodes = device ? deviceInterfaces : hubInterfaces;
    return !(device ? deviceListFails : hubListFails);
}

void FakeUsbHost::ReleaseInterfaces(platform::UsbInterfaceClass) { ++releases; }

uint32_t FakeUsbHost::ReadPowerState(const platform::UsbInterfaceNode& node) {
    ++powerReads;
    const auto found = powerStates.find(node.platformIndex);
    return found == powerStates.end() ? 0 : found->second;
}

bool FakeUsbHost::ReadDeviceIdentity(const std::wstring& driverKey, platform::UsbDeviceIdentity* identity) {
    identityLookUps.push_back(driverKey);
    // The map is ordered by exact case, so find would miss a key in other case. If two keys differ
    // only in case, the first in map order wins.
    for (const auto& [key, value] : identities) {
        if (SameIgnoringCase(key, driverKey)) {
            *identity = value;
            return true;
        }
    }
    return false;
}

bool FakeUsbHost::ForEachHostController(const std::function<void(platform::UsbNodeHandle&)>& visit) {
    for (size_t i = 0; i < controllers.size(); ++i) {
        // The node lives only for this visit, so the visitor must not keep its address. The first
        // controller is logged as HCD0.
        FakeNode node(*this, L"HCD" + std::to_wstring(i), &controllers[i], nullptr);
        visit(node);
    }
    return true;
}

std::unique_ptr<platform::UsbNodeHandle> FakeUsbHost::OpenHub(const std::wstring& devicePath) {
    // Logged before the throw and before any refusal, so failed attempts show up as well.
    opened.push_back(devicePath);
    if (throwOnOpen) throw std::runtime_error("hub open failed");
    const std::wstring prefix = L"\\\\.\\";
    if (devicePath.compare(0, prefix.size(), prefix) != 0) return nullptr;
    // With the four-character prefix removed, \\.\HUB1 becomes HUB1, which must match a key of
    // hubs in exact case.
    const std::wstring name = devicePath.substr(prefix.size());
    const auto found = hubs.find(name);
    if (found == hubs.end() || !found->second.opens) return nullptr;
    return std::make_unique<FakeNode>(*this, name, nullptr, &found->second);
}

void FakeUsbHost::AddDeviceInterface(const std::wstring& driverKey, uint32_t powerState) {
    platform::UsbInterfaceNode node;
    node.driverKeyName = driverKey;
    node.description = L"USB Composite Device";
    // The size before the push is the new node's position: 0 for the first, 1 for the second. Hub
    // nodes read the same powerStates map, so one with an equal index shares the state.
    node.platformIndex = deviceInterfaces.size();
    powerStates[node.platformIndex] = powerState;
    deviceInterfaces.push_back(node);
}

size_t FakeUsbHost::CountRequests(const std::wstring& node, uint32_t code) const {
    size_t count = 0;
    for (const FakeUsbRequest& request : requests) count += request.node == node && request.code == code ? 1 : 0;
    return count;
}

}  // namespace wexal::fakes
