// The thirteen values one signal-quality read fills, in the library's order.
// Every value starts at 0; an RSSI of 0 marks its technology as absent.
#pragma once

#include <cstdint>

namespace wexal::radio {

struct SignalStrengthInfo {
    int8_t cdmaRssi = 0;
    int32_t cdmaEcio = 0;
    int8_t hdrRssi = 0;
    int32_t hdrEcio = 0;
    int32_t hdrSinr = 0;
    int32_t hdrIo = 0;
    int8_t gsmRssi = 0;
    int8_t wcdmaRssi = 0;
    int32_t wcdmaEcio = 0;
    int8_t lteRssi = 0;
    int8_t lteRsrq = 0;
    int32_t lteRsrp = 0;  // only the low 16 bits carry the value
    int32_t lteSnr = 0;   // only the low 16 bits carry the value
};

}  // namespace wexal::radio
