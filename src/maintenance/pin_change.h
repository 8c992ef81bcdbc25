// "-chp": changes the SIM's PIN1 through the modem library.
#pragma once

#include <cstdint>

namespace wexal::run {
class SwitchTable;
}
namespace wexal::modem {
class ModemApi;
}
namespace wexal::platform {
class CodePage;
class Console;
}  // namespace wexal::platform

namespace wexal::maintenance {

// Reads current, new and verify PIN (values 0, 1, 2 of "-chp"), sends the
// change when new and verify PIN match, and prints one message line on the
// console. Returns kPinChanged, kPinNotChanged when the modem did not change
// it, or kPinInputRefused when the PINs given were turned down before
// anything was sent; the run goes on either way. No PIN is ever traced or printed. The PINs go to the library in
// the ANSI code page (byte for byte up to 255 without one).
constexpr int32_t kPinChanged = 1;
constexpr int32_t kPinNotChanged = 2;
constexpr int32_t kPinInputRefused = 3;

int32_t ChangeSimPin(const run::SwitchTable& switches, modem::ModemApi& modem, platform::Console& console,
                     platform::CodePage* codePage = nullptr);

}  // namespace wexal::maintenance
