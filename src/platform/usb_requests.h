// The hub requests of the USB walk and the byte layout of their buffers.
//
// The walk speaks the Windows hub I/O control protocol on every target: the
// Windows port hands the buffers to DeviceIoControl unchanged, other ports
// fill the same structures from their own USB stack. Offsets are those of the
// packed Windows structures (little-endian, no padding).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace wexal::platform::usbreq {

// Request codes.
constexpr uint32_t kGetHcdDriverKeyName = 0x220424;
constexpr uint32_t kGetRootHubName = 0x220408;  // sent to a host controller
constexpr uint32_t kGetNodeInformation = 0x220408;  // the same code, sent to a hub
constexpr uint32_t kGetNodeConnectionInformationExV2 = 0x22045C;
constexpr uint32_t kGetNodeConnectionInformationEx = 0x220448;
constexpr uint32_t kGetNodeConnectionInformation = 0x22040C;
constexpr uint32_t kGetNodeConnectionDriverKeyName = 0x220420;
constexpr uint32_t kGetNodeConnectionName = 0x220414;

// Name answers: {ULONG ActualLength; WCHAR Name[]} for the controller
// requests, {ULONG ConnectionIndex; ULONG ActualLength; WCHAR Name[]} for the
// port requests. ActualLength counts the whole structure with the name and
// its terminator.
constexpr uint32_t kControllerNameFixedSize = 6;
constexpr uint32_t kControllerNameLengthOffset = 0;
constexpr uint32_t kControllerNameTextOffset = 4;
constexpr uint32_t kPortNameFixedSize = 10;
constexpr uint32_t kPortNameIndexOffset = 0;
constexpr uint32_t kPortNameLengthOffset = 4;
constexpr uint32_t kPortNameTextOffset = 8;

// USB_NODE_INFORMATION: NodeType, then the hub descriptor.
constexpr uint32_t kNodeInformationSize = 76;
constexpr uint32_t kNodeInformationPortCountOffset = 6;  // bNumberOfPorts

// USB_NODE_CONNECTION_INFORMATION_EX_V2.
constexpr uint32_t kConnectionFlagsSize = 16;
constexpr uint32_t kFlagsIndexOffset = 0;
constexpr uint32_t kFlagsLengthOffset = 4;
constexpr uint32_t kFlagsProtocolsOffset = 8;
constexpr uint32_t kFlagsFlagsOffset = 12;
constexpr uint32_t kProtocolUsb110 = 1;
constexpr uint32_t kProtocolUsb200 = 2;
constexpr uint32_t kProtocolUsb300 = 4;
constexpr uint32_t kFlagOperatingAtSuperSpeed = 1;
constexpr uint32_t kFlagSuperSpeedCapable = 2;
constexpr uint32_t kFlagOperatingAtSuperSpeedPlus = 4;

// USB_NODE_CONNECTION_INFORMATION_EX and USB_NODE_CONNECTION_INFORMATION
// share one layout; the byte at kSpeedOffset is Speed in the first and
// LowSpeed in the second.
constexpr uint32_t kPipeEntryCount = 30;
constexpr uint32_t kConnectionInformationSize = 365;
constexpr uint32_t kConnIndexOffset = 0;
constexpr uint32_t kConnDescriptorOffset = 4;  // USB_DEVICE_DESCRIPTOR, 18 bytes
constexpr uint32_t kConnBcdUsbOffset = kConnDescriptorOffset + 2;
constexpr uint32_t kConnDeviceClassOffset = kConnDescriptorOffset + 4;
constexpr uint32_t kConnMaxPacketSizeOffset = kConnDescriptorOffset + 7;
constexpr uint32_t kConnVendorOffset = kConnDescriptorOffset + 8;
constexpr uint32_t kConnProductOffset = kConnDescriptorOffset + 10;
constexpr uint32_t kConnBcdDeviceOffset = kConnDescriptorOffset + 12;
constexpr uint32_t kConnConfigurationCountOffset = kConnDescriptorOffset + 17;
constexpr uint32_t kConnCurrentConfigurationOffset = 22;
constexpr uint32_t kSpeedOffset = 23;
constexpr uint32_t kConnIsHubOffset = 24;
constexpr uint32_t kConnAddressOffset = 25;
constexpr uint32_t kConnOpenPipesOffset = 27;
constexpr uint32_t kConnStatusOffset = 31;
constexpr uint32_t kConnPipesOffset = 35;

// USB_DEVICE_SPEED.
constexpr uint8_t kUsbLowSpeed = 0;
constexpr uint8_t kUsbFullSpeed = 1;
constexpr uint8_t kUsbHighSpeed = 2;
constexpr uint8_t kUsbSuperSpeed = 3;

// USB_CONNECTION_STATUS.
constexpr uint32_t kNoDeviceConnected = 0;
constexpr uint32_t kDeviceConnected = 1;

// DEVICE_POWER_STATE.
constexpr uint32_t kPowerDeviceUnspecified = 0;
constexpr uint32_t kPowerDeviceD0 = 1;
constexpr uint32_t kPowerDeviceD3 = 4;

inline uint32_t Get32(const uint8_t* bytes, size_t offset) {
    return static_cast<uint32_t>(bytes[offset]) | static_cast<uint32_t>(bytes[offset + 1]) << 8 |
           static_cast<uint32_t>(bytes[offset + 2]) << 16 | static_cast<uint32_t>(bytes[offset + 3]) << 24;
}
inline uint16_t Get16(const uint8_t* bytes, size_t offset) {
    return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}
inline void Put32(uint8_t* bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}
inline void Put16(uint8_t* bytes, size_t offset, uint16_t value) {
    bytes[offset] = static_cast<uint8_t>(value);
    bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Answers a name request into out (outSize bytes): the fixed part with
// ActualLength always, the name as far as it fits. Returns the bytes written.
// A port answer keeps the ConnectionIndex the caller set.
inline uint32_t WriteNameAnswer(uint8_t* out, uint32_t outSize, bool portRequest, const std::wstring& name) {
    const uint32_t lengthOffset = portRequest ? kPortNameLengthOffset : kControllerNameLengthOffset;
    const uint32_t textOffset = portRequest ? kPortNameTextOffset : kControllerNameTextOffset;
    const uint32_t actual = textOffset + static_cast<uint32_t>(name.size() + 1) * 2;
    Put32(out, lengthOffset, actual);
    uint32_t written = textOffset;
    for (size_t i = 0; i <= name.size() && written + 2 <= outSize; ++i) {
        Put16(out, written, i < name.size() ? static_cast<uint16_t>(name[i]) : 0);
        written += 2;
    }
    return written;
}

}  // namespace wexal::platform::usbreq
