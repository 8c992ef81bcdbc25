// The operations native MBIM carries no command for, as over QMI
// (unanswered_operations.cpp): the FTM receive level, the antenna-selection
// tables, the SAR backoff tables and the crash dumps answer "no such
// command".
#include "mbim_modem.h"
#include "result_codes.h"

namespace wexal::qmi {

uint32_t MbimModem::VelNasGetRssiFtm(uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t*) {
    return kNoSuchCommand;
}
uint32_t MbimModem::VelNasGetAntennaSelection(uint8_t*, uint32_t) { return kNoSuchCommand; }
uint32_t MbimModem::VelNasSetAntennaSelection(uint8_t*, uint8_t*, uint8_t*) { return kNoSuchCommand; }
uint32_t MbimModem::SarAccessBegin() { return kNoSuchCommand; }
uint32_t MbimModem::SarAccessEnd() { return kNoSuchCommand; }
uint32_t MbimModem::GetSarBackoff(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*) {
    return kNoSuchCommand;
}
uint32_t MbimModem::SetSarBackoff(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    return kNoSuchCommand;
}
uint32_t MbimModem::VelGetCrashInfo(uint8_t*, uint32_t*, uint8_t*, uint8_t*) { return kNoSuchCommand; }

// The router finds and opens the ports (modem_router.cpp); an MBIM modem is
// handed a port already found.
uint32_t MbimModem::QCWWAN2kEnumerateDevices(uint8_t*, uint8_t*) { return kNoSuchCommand; }
uint32_t MbimModem::QCWWAN2kConnect(const char*, const char*) { return kNoSuchCommand; }

}  // namespace wexal::qmi
