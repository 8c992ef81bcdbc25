#include "qmi_error_codes.h"

#include <libqmi-glib.h>

#include "result_codes.h"

namespace wexal::qmi {

uint32_t CodeFromError(const GError* error) {
    if (error == nullptr) return kPortFailed;
    if (error->domain == QMI_PROTOCOL_ERROR) return ProtocolError(static_cast<uint32_t>(error->code));
    if (g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED)) return kTimedOut;
    if (error->domain == QMI_CORE_ERROR) {
        switch (error->code) {
        case QMI_CORE_ERROR_TIMEOUT:
            return kTimedOut;
        case QMI_CORE_ERROR_UNSUPPORTED:
            return kNoSuchCommand;
        case QMI_CORE_ERROR_INVALID_MESSAGE:
        case QMI_CORE_ERROR_TLV_NOT_FOUND:
        case QMI_CORE_ERROR_TLV_TOO_LONG:
        case QMI_CORE_ERROR_TLV_EMPTY:
        case QMI_CORE_ERROR_UNEXPECTED_MESSAGE:
        case QMI_CORE_ERROR_INVALID_DATA:
            return kMalformedAnswer;
        case QMI_CORE_ERROR_INVALID_ARGS:
            return kBadArgument;
        default:
            return kPortFailed;
        }
    }
    return kPortFailed;
}

}  // namespace wexal::qmi
