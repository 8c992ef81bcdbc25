// Finds the modem through the library, connects to it, and releases the
// connection at the end of the run.
#pragma once

#include <cstdint>

namespace wexal::platform {
class Clock;
}

namespace wexal::modem {

class ModemApi;

class CBinder {
public:
    static constexpr int32_t kNoDevice = 1;
    static constexpr int32_t kBound = 2;
    static constexpr int32_t kFailure = 6;

    CBinder(ModemApi& modem, platform::Clock& clock);
    ~CBinder();
    CBinder(const CBinder&) = delete;
    CBinder& operator=(const CBinder&) = delete;

    // kNoDevice, kBound or kFailure.
    int32_t Bind();
    void Unbind();

    bool IsConnected() const { return state_ == kStateConnected; }
    // The device path's last part after a backslash; empty until Bind finds a device.
    const char* szInterfaceId() const { return szInterfaceId_; }
    const char* szDeviceKey() const { return szDeviceKey_; }

private:
    static constexpr int32_t kStateNotConnected = 1;
    static constexpr int32_t kStateConnected = 3;

    ModemApi& modem_;
    platform::Clock& clock_;
    int32_t state_;
    char szInterfaceId_[256];
    char szDeviceKey_[16];
};

}  // namespace wexal::modem
