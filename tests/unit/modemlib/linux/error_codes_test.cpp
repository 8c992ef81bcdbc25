// How a failed libqmi call becomes the library's result code.
#include <gtest/gtest.h>
#include <libqmi-glib.h>

#include "qmi_error_codes.h"
#include "result_codes.h"

namespace wexal::qmi {
namespace {

TEST(ErrorCodes, EachKindOfFailureHasItsCode) {
    struct Case {
        const char* name;
        GQuark domain;
        gint code;
        uint32_t result;
    };
    const Case cases[] = {
        {"incorrect PIN", QMI_PROTOCOL_ERROR, QMI_PROTOCOL_ERROR_INCORRECT_PIN, 1012},
        {"unknown message", QMI_PROTOCOL_ERROR, QMI_PROTOCOL_ERROR_INVALID_QMI_COMMAND, 1071},
        {"not provisioned", QMI_PROTOCOL_ERROR, QMI_PROTOCOL_ERROR_NOT_PROVISIONED, 1016},
        {"service version too old", QMI_CORE_ERROR, QMI_CORE_ERROR_UNSUPPORTED, kNoSuchCommand},
        {"libqmi's own timeout", QMI_CORE_ERROR, QMI_CORE_ERROR_TIMEOUT, kTimedOut},
        {"cancelled at the deadline", G_IO_ERROR, G_IO_ERROR_CANCELLED, kTimedOut},
        {"answer without a TLV", QMI_CORE_ERROR, QMI_CORE_ERROR_TLV_NOT_FOUND, kMalformedAnswer},
        {"broken answer", QMI_CORE_ERROR, QMI_CORE_ERROR_INVALID_MESSAGE, kMalformedAnswer},
        {"port closed", QMI_CORE_ERROR, QMI_CORE_ERROR_WRONG_STATE, kPortFailed},
        {"endpoint hang-up", G_IO_ERROR, G_IO_ERROR_BROKEN_PIPE, kPortFailed},
    };
    for (const Case& c : cases) {
        GError* error = g_error_new_literal(c.domain, c.code, c.name);
        EXPECT_EQ(CodeFromError(error), c.result) << c.name;
        g_error_free(error);
    }
    EXPECT_EQ(CodeFromError(nullptr), kPortFailed);
}

}  // namespace
}  // namespace wexal::qmi
