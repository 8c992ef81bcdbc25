// The FTM receive level, the antenna-selection GPIO tables, the SAR backoff
// tables and the crash dumps live in vendor diagnostics no public QMI form
// reaches. The modem "has no such command" for each of them. (The vendor's
// PIN operation runs the standard PIN change, over QMI in uim_operations.cpp,
// over MBIM in mbim_operations.cpp; native MBIM's share of these is in
// mbim_unanswered_operations.cpp.)
#include "qmi_modem.h"
#include "result_codes.h"

namespace wexal::qmi {

uint32_t QmiModem::VelNasGetRssiFtm(uint32_t, uint32_t, uint32_t, int32_t, uint32_t, uint32_t*) {
    return kNoSuchCommand;
}
uint32_t QmiModem::VelNasGetAntennaSelection(uint8_t*, uint32_t) { return kNoSuchCommand; }
uint32_t QmiModem::VelNasSetAntennaSelection(uint8_t*, uint8_t*, uint8_t*) { return kNoSuchCommand; }
uint32_t QmiModem::SarAccessBegin() { return kNoSuchCommand; }
uint32_t QmiModem::SarAccessEnd() { return kNoSuchCommand; }
uint32_t QmiModem::GetSarBackoff(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t*) {
    return kNoSuchCommand;
}
uint32_t QmiModem::SetSarBackoff(uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t) {
    return kNoSuchCommand;
}
uint32_t QmiModem::VelGetCrashInfo(uint8_t*, uint32_t*, uint8_t*, uint8_t*) { return kNoSuchCommand; }

// The router finds and describes the ports (modem_router.cpp), so the QMI
// half carries no discovery; a QMI modem is handed a port already found.
uint32_t QmiModem::QCWWAN2kEnumerateDevices(uint8_t*, uint8_t*) { return kNoSuchCommand; }
uint32_t QmiModem::QCWWAN2kConnect(const char*, const char*) { return kNoSuchCommand; }

}  // namespace wexal::qmi
