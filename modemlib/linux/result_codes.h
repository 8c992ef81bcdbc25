// Result codes of libwexal-qmi.so. 0 is success; a QMI protocol error N from
// the modem is 1000 + N, so an unknown message (QMI error 71) reads 1071, the
// code the tool takes as "this library has no such command". Failures of the
// port itself use the 2000 range, which no QMI error reaches.
#pragma once

#include <cstdint>

namespace wexal::qmi {

constexpr uint32_t kSuccess = 0;
constexpr uint32_t kProtocolErrorBase = 1000;
constexpr uint32_t kQmiInvalidCommand = 71;
constexpr uint32_t kQmiInvalidArgument = 48;
constexpr uint32_t kQmiNotSupported = 94;
constexpr uint32_t kNoSuchCommand = kProtocolErrorBase + kQmiInvalidCommand;  // 1071

constexpr uint32_t kNotConnected = 2001;      // no port open, or the client the request needs is missing
constexpr uint32_t kPortOpenFailed = 2002;    // the control port could not be opened as a QMI port
constexpr uint32_t kTimedOut = 2003;          // no answer within WEXAL_QMI_TIMEOUT_MS
constexpr uint32_t kPortFailed = 2004;        // the port closed or failed while the request was under way
constexpr uint32_t kMalformedAnswer = 2005;   // the answer lacks a field the operation must return
constexpr uint32_t kBadArgument = 2006;       // a null pointer or an empty buffer from the caller

constexpr uint32_t ProtocolError(uint32_t qmiError) { return kProtocolErrorBase + qmiError; }

}  // namespace wexal::qmi
