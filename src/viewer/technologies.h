// The quantities a signal sample carries for each radio access technology,
// with the attribute names of the XML report and the units the page shows.
// The report passes the modem library's values on as they are: RSSI, RSRP
// and Io are dBm and RSRQ dB by every library's convention, while SNR,
// Ec/Io and SINR come in steps that differ between libraries (tenths of a
// dB, halves), so the page does not name a unit it cannot know.
#pragma once

#include <array>
#include <string_view>

#include "viewer/report.h"

namespace wexal::viewer {

inline constexpr std::string_view kLibraryUnits = "library units";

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
    {Technology::kLte,
     "LTE",
     4,
     {{{"RSSI", "LTERssi", "dBm"},
       {"RSRP", "LteRsrp", "dBm"},
       {"RSRQ", "LteRsrq", "dB"},
       {"SNR", "LteSnr", kLibraryUnits}}}},
    {Technology::kGsm, "GSM", 1, {{{"RSSI", "GsmRssi", "dBm"}}}},
    {Technology::kWcdma, "WCDMA", 2, {{{"RSSI", "WcdmaRssi", "dBm"}, {"Ec/Io", "WcdmaEcio", kLibraryUnits}}}},
    {Technology::kCdma, "CDMA", 2, {{{"RSSI", "CdmaRssi", "dBm"}, {"Ec/Io", "CdmaEcio", kLibraryUnits}}}},
    {Technology::kHdr,
     "HDR",
     4,
     {{{"RSSI", "HdrRssi", "dBm"},
       {"Ec/Io", "HdrEcio", kLibraryUnits},
       {"SINR", "HdrSinr", kLibraryUnits},
       {"Io", "HdrIo", "dBm"}}}},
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
    constexpr std::array<std::string_view, 7> kNames = {"1.4 MHz", "3 MHz",  "5 MHz", "10 MHz",
                                                        "15 MHz",  "20 MHz", "40 MHz"};
    return bandwidth >= 0 && bandwidth < 7 ? kNames[static_cast<size_t>(bandwidth)] : "";
}

}  // namespace wexal::viewer
