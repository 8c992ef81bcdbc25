// What one FTM sweep measures, read from the switch values. Antennas, modes
// and bandwidths are recognised by the digits a value contains, so "0|1|3",
// "013" and "3,1,0" select the same modes; bands and channels are "|" lists.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace wexal::radio {

// A set slot holds its own index when selected and this when not.
constexpr uint8_t kNotSelected = 255;
// The first band entry equal to this ends the band list.
constexpr uint16_t kBandListEnd = 255;
// The first channel entry equal to this ends the channel list.
constexpr int32_t kChannelListEnd = 65535;
constexpr size_t kListCapacity = 20;
constexpr uint8_t kLteMode = 3;

using AntennaSet = std::array<uint8_t, 2>;    // 0 RX0, 1 RX1
using ModeSet = std::array<uint8_t, 5>;       // 0 CDMA, 1 WCDMA, 2 GSM, 3 LTE, 4 TD-SCDMA
using BandwidthSet = std::array<uint8_t, 7>;  // 0 1.4, 1 3, 2 5, 3 10, 4 15, 5 20, 6 40 MHz
using BandList = std::array<uint16_t, kListCapacity>;
using ChannelList = std::array<int32_t, kListCapacity>;

AntennaSet SelectAntennas(const std::wstring& value);
ModeSet SelectModes(const std::wstring& value);
// Only LTE has bandwidths: every other mode measures bandwidth 0 alone, and
// LTE without a "-bw" value measures nothing.
BandwidthSet SelectBandwidths(uint8_t mode, const std::wstring& value);
// Each piece between "|" converted like _wtoi (an empty piece gives 0), bands
// cut to 16 bits. Items beyond the list's 20 entries are ignored.
BandList ParseBandList(const std::wstring& value);
ChannelList ParseChannelList(const std::wstring& value);

}  // namespace wexal::radio
