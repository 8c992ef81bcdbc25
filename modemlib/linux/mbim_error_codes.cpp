#include "mbim_error_codes.h"

#include <libmbim-glib.h>

#include "result_codes.h"

namespace wexal::qmi {

uint32_t CodeFromMbimStatus(uint32_t status) {
    if (status == 0) return kSuccess;
    if (status == kMbimNoDeviceSupport) return kNoSuchCommand;
    return kMbimStatusBase + status;
}

uint32_t CodeFromMbimError(const GError* error) {
    if (error == nullptr) return kPortFailed;
    if (error->domain == MBIM_STATUS_ERROR) return CodeFromMbimStatus(static_cast<uint32_t>(error->code));
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return kTimedOut;
    if (error->domain == MBIM_CORE_ERROR) {
        switch (error->code) {
        case MBIM_CORE_ERROR_TIMEOUT:
            return kTimedOut;
        case MBIM_CORE_ERROR_UNSUPPORTED:
            return kNoSuchCommand;
        case MBIM_CORE_ERROR_INVALID_MESSAGE:
        case MBIM_CORE_ERROR_INCOMPLETE_MESSAGE:
            return kMalformedAnswer;
        case MBIM_CORE_ERROR_INVALID_ARGS:
            return kBadArgument;
        default:
            return kPortFailed;
        }
    }
    // A protocol error (the function not opened, a broken fragment) means
    // the port itself failed the request.
    return kPortFailed;
}

}  // namespace wexal::qmi
