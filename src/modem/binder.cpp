#include "modem/binder.h"

#include <cstring>

#include "common/toolbox/toolboxdebug.h"
#include "abi/modem_api.h"
#include "platform/clock.h"

namespace wexal::modem {
namespace {
constexpr uint32_t kConnectAll = 0xFFFFFFFFu;
constexpr uint32_t kConnectedResultAlready = 892;
constexpr uint32_t kMaskBothClients = 0x3;
constexpr int kConnectAttempts = 3;
constexpr uint32_t kRetryPauseMs = 1000;

bool KeyCallAsksForRetry(uint32_t rc) { return rc == 8 || rc == 10; }
}  // namespace

CBinder::CBinder(ModemApi& modem, platform::Clock& clock)
    : modem_(modem), clock_(clock), state_(kStateNotConnected) {
    TBD_CALL_SCOPE(L"CBinder::CBinder()");
    std::memset(szInterfaceId_, 0, sizeof szInterfaceId_);
    std::memset(szDeviceKey_, 0, sizeof szDeviceKey_);
}

CBinder::~CBinder() {
    TBD_CALL_SCOPE(L"CBinder::~CBinder()");
    Unbind();
}

int32_t CBinder::Bind() {
    TBD_CALL_SCOPE(L"CBinder::Bind()");
    uint8_t entries[kDeviceListEntries * kDeviceEntrySize];
    std::memset(entries, 0, sizeof entries);
    uint8_t count = kDeviceListEntries;

    uint32_t rc = modem_.QCWWAN2kEnumerateDevices(&count, entries);
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"QCWWAN2kEnumerateDevices rCode = %i", rc);
    if (rc != 0) return kFailure;
    if (count == 0) return kNoDevice;

    // Only the first device is used. The library fills fixed-size fields;
    // a path without its terminator is cut at the field's end.
    char path[kDevicePathSize + 1] = {};
    char key[kDeviceKeySize + 1] = {};
    std::memcpy(path, entries, kDevicePathSize);
    std::memcpy(key, entries + kDevicePathSize, kDeviceKeySize);
    // The interface ID follows the path's last backslash. A Linux device
    // node (/dev/cdc-wdm0) has none, and there it is the node's name; on
    // Windows a slash is an ordinary character of a device path.
    const char* separator = std::strrchr(path, '\\');
#ifndef _WIN32
    if (!separator) separator = std::strrchr(path, '/');
#endif
    if (separator) {
        std::memset(szInterfaceId_, 0, sizeof szInterfaceId_);
        std::strncpy(szInterfaceId_, separator + 1, sizeof szInterfaceId_ - 1);
    }

    rc = modem_.QCWWAN2kConnect(path, key);
    TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"QCWWAN2kConnect (%S, %S) rCode: %i", path, key, rc);

    for (int attempt = 1; attempt <= kConnectAttempts; ++attempt) {
        if (attempt > 1) {
            rc = modem_.QCWWANDisconnect();
            TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"QCWWANDisconnect rCode: %i Retry: %i", rc, attempt);
        }
        TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"calling VelWWANConnect...");
        uint32_t mask = 0;
        rc = modem_.VelWWANConnect(kConnectAll, &mask);
        TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"CBinder::Connect() rCode= %i mask= 0x%08x idx= %i", rc, mask,
                 attempt);
        const bool reached = (rc == 0 || rc == kConnectedResultAlready) && (mask & kMaskBothClients) == kMaskBothClients;
        if (reached) {
            rc = modem_.QCWWANGetConnectedDeviceID(sizeof szDeviceKey_, szDeviceKey_);
            // The library may fill all 16 bytes; keep the key a terminated string.
            szDeviceKey_[sizeof szDeviceKey_ - 1] = '\0';
            TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"QCWWANGetConnectedDeviceID: szDeviceKey: %S rCode: %i",
                     szDeviceKey_, rc);
            if (!KeyCallAsksForRetry(rc)) {
                state_ = kStateConnected;
                TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"CBinder successfully Connected.");
                return kBound;
            }
        }
        clock_.Sleep(kRetryPauseMs);
    }
    return kFailure;
}

void CBinder::Unbind() {
    TBD_CALL_SCOPE(L"CBinder::Unbind()");
    if (state_ == kStateConnected) {
        const uint32_t rc = modem_.QCWWANDisconnect();
        TbdTrace(TBCT_INFO, TBDML_INFORMATION, L"QCWWANDisconnect rCode = %i", rc);
        if (rc != 0) return;
    }
    state_ = kStateNotConnected;
    std::memset(szInterfaceId_, 0, sizeof szInterfaceId_);
}

}  // namespace wexal::modem
