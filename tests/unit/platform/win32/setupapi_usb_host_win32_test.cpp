// The SetupAPI port against the real device database. Under wine there is no
// USB device, hub or host controller: the port must say so plainly (empty
// lists that count as success, no controller visited), close every handle
// it opened, and treat a request that fails as a failure, not a crash.
#include <windows.h>

#include <gtest/gtest.h>

#include "platform/win32/setupapi_usb_host.h"

namespace wexal::platform {
namespace {

// The slot the next handle takes. Both Windows and wine hand out the lowest
// free slot, so a handle left open by the port moves it up; the count of
// open handles would say the same, but wine does not keep that count.
HANDLE NextHandleSlot() {
    HANDLE probe = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    CloseHandle(probe);
    return probe;
}

TEST(SetupApiUsbHost, ADatabaseWithoutUsbDevicesGivesEmptyListsAndNoController) {
    SetupApiUsbHost host;
    for (UsbInterfaceClass kind : {UsbInterfaceClass::Device, UsbInterfaceClass::Hub}) {
        std::vector<UsbInterfaceNode> nodes = {UsbInterfaceNode{L"stale", L"stale", 0, 0}};
        EXPECT_TRUE(host.ListInterfaces(kind, &nodes)) << "no device at all is success";
        EXPECT_TRUE(nodes.empty()) << "the list is cleared before it is filled";
        host.ReleaseInterfaces(kind);
    }
    int visited = 0;
    EXPECT_TRUE(host.ForEachHostController([&](UsbNodeHandle&) { ++visited; }));
    EXPECT_EQ(visited, 0);
}

TEST(SetupApiUsbHost, FailingLookupsAndRequestsAreAnsweredAsFailures) {
    SetupApiUsbHost host;
    UsbDeviceIdentity identity;
    EXPECT_FALSE(host.ReadDeviceIdentity(L"{36fc9e60-c465-11cf-8056-444553540000}\\9999", &identity));
    EXPECT_FALSE(host.OpenHub(L"\\\\.\\NoSuchHub#0000")) << "a hub that does not open is null";
    // A node the port never listed has no power state to read.
    EXPECT_EQ(host.ReadPowerState(UsbInterfaceNode{L"none", L"none", 0, 42}), 0u);
}

TEST(SetupApiUsbHost, EveryHandleItOpensIsClosed) {
    {
        // The first round loads SetupAPI's own state, which stays.
        SetupApiUsbHost warmUp;
        std::vector<UsbInterfaceNode> nodes;
        warmUp.ListInterfaces(UsbInterfaceClass::Device, &nodes);
        warmUp.ForEachHostController([](UsbNodeHandle&) {});
    }
    const HANDLE before = NextHandleSlot();
    for (int round = 0; round < 50; ++round) {
        SetupApiUsbHost host;
        std::vector<UsbInterfaceNode> nodes;
        host.ListInterfaces(UsbInterfaceClass::Device, &nodes);
        host.ListInterfaces(UsbInterfaceClass::Hub, &nodes);
        host.ForEachHostController([](UsbNodeHandle&) {});
        UsbDeviceIdentity identity;
        host.ReadDeviceIdentity(L"none", &identity);
        host.OpenHub(L"\\\\.\\NoSuchHub#0000");
    }
    EXPECT_EQ(NextHandleSlot(), before);
}

}  // namespace
}  // namespace wexal::platform
