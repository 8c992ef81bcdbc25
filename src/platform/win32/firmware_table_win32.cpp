#include <windows.h>

#include "platform/firmware_table.h"

namespace wexal::platform {
namespace {

class Win32FirmwareTable : public FirmwareTable {
public:
    uint32_t GetSystemFirmwareTable(uint32_t providerSignature, uint32_t tableId, void* buffer,
                                    uint32_t bufferSize) override {
        const UINT result = ::GetSystemFirmwareTable(providerSignature, tableId, buffer, bufferSize);
        lastError_ = ::GetLastError();
        return result;
    }

    uint32_t LastError() override { return lastError_; }

    int32_t AnsiToWide(const char* bytes, int32_t count, wchar_t* out, int32_t capacity) override {
        // A capacity of 0 would turn the call into a size query.
        if (bytes == nullptr || out == nullptr || count <= 0 || capacity <= 0) {
            lastError_ = ERROR_INVALID_PARAMETER;
            return 0;
        }
        const int result = ::MultiByteToWideChar(CP_ACP, 0, bytes, count, out, capacity);
        if (result <= 0) lastError_ = ::GetLastError();
        return result;
    }

private:
    uint32_t lastError_ = 0;
};

}  // namespace

std::unique_ptr<FirmwareTable> CreateFirmwareTable() { return std::make_unique<Win32FirmwareTable>(); }

}  // namespace wexal::platform
