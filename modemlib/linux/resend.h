// Whether a request may be sent again after the port failed under it and
// was reopened: a question may, a change may not (the modem may have made
// it already, and a PIN change sent twice would cost a second attempt).
// QMI's requests and native MBIM's commands follow the same rule.
#pragma once

namespace wexal::qmi {

enum class Resend { kAllowed, kNever };

}  // namespace wexal::qmi
