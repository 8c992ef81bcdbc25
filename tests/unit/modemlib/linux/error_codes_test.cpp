// How a failed libqmi or libmbim call becomes the library's result code.
#include <gtest/gtest.h>
#include <libmbim-glib.h>
#include <libqmi-glib.h>

#include "mbim_error_codes.h"
#include "qmi_error_codes.h"
#include "result_codes.h"

namespace wexal::qmi {
namespace {

struct Case {
    const char* name;
    GQuark domain;
    gint code;
    uint32_t result;
};

void ExpectCodes(std::initializer_list<Case> cases, uint32_t (*codeFrom)(const GError*)) {
    for (const Case& c : cases) {
        GError* error = g_error_new_literal(c.domain, c.code, c.name);
        EXPECT_EQ(codeFrom(error), c.result) << c.name;
        g_error_free(error);
    }
    EXPECT_EQ(codeFrom(nullptr), kPortFailed);
}

TEST(ErrorCodes, EachKindOfFailureHasItsCode) {
    ExpectCodes({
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
    }, CodeFromError);
}

// An MBIM status N is 3000 + N, except "no device support": 1071.
TEST(ErrorCodes, EachKindOfMbimFailureHasItsCode) {
    ExpectCodes({
        {"wrong PIN", MBIM_STATUS_ERROR, MBIM_STATUS_ERROR_FAILURE, 3002},
        {"SIM not inserted", MBIM_STATUS_ERROR, MBIM_STATUS_ERROR_SIM_NOT_INSERTED, 3003},
        {"not initialized", MBIM_STATUS_ERROR, MBIM_STATUS_ERROR_NOT_INITIALIZED, 3014},
        {"no such command", MBIM_STATUS_ERROR, MBIM_STATUS_ERROR_NO_DEVICE_SUPPORT, kNoSuchCommand},
        {"libmbim's own timeout", MBIM_CORE_ERROR, MBIM_CORE_ERROR_TIMEOUT, kTimedOut},
        {"cancelled at the deadline", G_IO_ERROR, G_IO_ERROR_CANCELLED, kTimedOut},
        {"broken answer", MBIM_CORE_ERROR, MBIM_CORE_ERROR_INVALID_MESSAGE, kMalformedAnswer},
        {"short answer", MBIM_CORE_ERROR, MBIM_CORE_ERROR_INCOMPLETE_MESSAGE, kMalformedAnswer},
        {"port closed", MBIM_CORE_ERROR, MBIM_CORE_ERROR_WRONG_STATE, kPortFailed},
        {"function not opened", MBIM_PROTOCOL_ERROR, MBIM_PROTOCOL_ERROR_NOT_OPENED, kPortFailed},
    }, CodeFromMbimError);
    EXPECT_EQ(CodeFromMbimStatus(0), kSuccess);
}

}  // namespace
}  // namespace wexal::qmi
