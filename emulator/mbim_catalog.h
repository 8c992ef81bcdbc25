// Every MBIM command the emulated modem knows: its scenario name, device
// service and CID, the scenario fields that shape its answer, and the
// functions that answer it and write it into the journal.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "mbim_message.h"
#include "message_catalog.h"
#include "scenario.h"

namespace wexal::qmiemu {

class MbimAnswer;

namespace mbim_service {
// a289cc33-bcbb-8b4f-b6b0-133ec2aae6df
constexpr MbimUuid kBasicConnect = {0xa2, 0x89, 0xcc, 0x33, 0xbc, 0xbb, 0x8b, 0x4f,
                                    0xb6, 0xb0, 0x13, 0x3e, 0xc2, 0xaa, 0xe6, 0xdf};
// d1a30bc2-f97a-6e43-bf65-c7e24fb0f0d3: QMI messages carried over MBIM
constexpr MbimUuid kQmi = {0xd1, 0xa3, 0x0b, 0xc2, 0xf9, 0x7a, 0x6e, 0x43,
                           0xbf, 0x65, 0xc7, 0xe2, 0x4f, 0xb0, 0xf0, 0xd3};
// 5967bdcc-7fd2-49a2-9f5c-b2e70e527db3: the extended signal state
constexpr MbimUuid kAtds = {0x59, 0x67, 0xbd, 0xcc, 0x7f, 0xd2, 0x49, 0xa2,
                            0x9f, 0x5c, 0xb2, 0xe7, 0x0e, 0x52, 0x7d, 0xb3};
}  // namespace mbim_service

namespace mbim_cid {
constexpr uint32_t kDeviceCaps = 1;
constexpr uint32_t kSubscriberReadyStatus = 2;
constexpr uint32_t kRadioState = 3;
constexpr uint32_t kPin = 4;
constexpr uint32_t kRegisterState = 9;
constexpr uint32_t kPacketService = 10;
constexpr uint32_t kSignalState = 11;
constexpr uint32_t kDeviceServices = 16;
constexpr uint32_t kSubscribeList = 19;
constexpr uint32_t kQmiMessage = 1;
constexpr uint32_t kAtdsSignal = 1;
}  // namespace mbim_cid

struct MbimEntry {
    std::string_view name;  // scenario operation and journal name, e.g. "MbimDeviceCaps"
    const MbimUuid* service;
    uint32_t cid;
    std::span<const FieldEntry> fields;  // besides result, delay, silent and garbage
    void (*answer)(MbimAnswer&);
    // Appends " name=value" pairs for the journal; null journals the
    // information buffer's length only, never its bytes.
    void (*describe)(const MbimMessage& request, std::string& out) = nullptr;
};

std::span<const MbimEntry> MbimCommands();
const MbimEntry* FindMbimCommand(const MbimUuid& service, uint32_t cid);

// The device services the modem lists: basic connect always, the extended
// signal state and QMI as the scenario says.
bool ListsQmiService(const sim::Scenario& scenario);

std::string UuidText(const MbimUuid& uuid);

}  // namespace wexal::qmiemu
