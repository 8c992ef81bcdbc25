// The quantities a signal sample carries for each radio access technology,
// with the attribute names of the XML report and the units the page shows.
#pragma once

#include <array>
#include <string_view>

#include "viewer/report.h"

namespace wexal::viewer {

struct Quantity {
    std::string_view name;          // as the page labels it
    std::string_view xmlAttribute;  // in the report's <SS/> element
    std::string_view unit;
};

struct TechnologyInfo {
    Technology technology;
    std::string_view name;
    size_t quantityCount;
    std::array<Quantity, kMaxQuantities> quantities;  // RSSI first in each
};

inline constexpr std::array<TechnologyInfo, kTechnologyCount> kTechnologies = {{
    {Technology::kLte, "LTE", 4,
     {{{"RSSI", "LTERssi", "dBm"}, {"RSRP", "LteRsrp", "dBm"}, {"RSRQ", "LteRsrq", "dB"}, {"SNR", "LteSnr", "dB"}}}},
    {Technology::kGsm, "GSM", 1, {{{"RSSI", "GsmRssi", "dBm"}}}},
    {Technology::kWcdma, "WCDMA", 2, {{{"RSSI", "WcdmaRssi", "dBm"}, {"Ec/Io", "WcdmaEcio", "dB"}}}},
    {Technology::kCdma, "CDMA", 2, {{{"RSSI", "CdmaRssi", "dBm"}, {"Ec/Io", "CdmaEcio", "dB"}}}},
    {Technology::kHdr, "HDR", 4,
     {{{"RSSI", "HdrRssi", "dBm"}, {"Ec/Io", "HdrEcio", "dB"}, {"SINR", "HdrSinr", "dB"}, {"Io", "HdrIo", "dBm"}}}},
}};

inline const TechnologyInfo& InfoOf(Technology technology) { return kTechnologies[static_cast<size_t>(technology)]; }

// The FTM sweep's mode numbers.
inline std::string_view FtmModeName(int mode) {
    switch (mode) {
        case 0: return "CDMA";
        case 1: return "WCDMA";
        case 2: return "GSM";
        case 3: return "LTE";
        case 4: return "TD-SCDMA";
        default: return "";
    }
}

// The FTM sweep's LTE bandwidth numbers.
inline std::string_view FtmBandwidthName(int bandwidth) {
    constexpr std::array<std::string_view, 7> kNames = {"1.4 MHz", "3 MHz", "5 MHz", "10 MHz",
                                                        "15 MHz", "20 MHz", "40 MHz"};
    return bandwidth >= 0 && bandwidth < 7 ? kNames[static_cast<size_t>(bandwidth)] : "";
}

}  // namespace wexal::viewer
