#include "maintenance/pin_change.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "common/text/format.h"
#include "common/toolbox/toolboxdebug.h"
#include "run/switch_table.h"
#include "common/text/ansi_text.h"
#include "maintenance/pin_records.h"
#include "abi/modem_api.h"
#include "platform/console.h"

namespace wexal::maintenance {
namespace {

void PrintMessage(platform::Console& console, const std::wstring& message) {
    console.Write(message + L"\r\n");
}

std::wstring AttemptsMessage(uint8_t attemptsLeft, const wchar_t* noAttempts) {
    if (attemptsLeft == 0) return noAttempts;
    return text::FormatLine(L"Incorrect PIN, %u attempts remaining", static_cast<uint32_t>(attemptsLeft));
}

// A PIN in the 255-byte, zero-filled 8-bit buffer the library reads.
struct NarrowPin {
    char text[kMaxPinLength + 1] = {};
    uint8_t length = 0;
};

// False when the PIN's 8-bit text does not fit the buffer.
bool ToNarrowPin(const std::wstring& pin, platform::CodePage* codePage, NarrowPin* narrow) {
    std::string bytes;
    if (!text::ToAnsiBytes(pin, codePage, kMaxPinLength, &bytes)) return false;
    std::memcpy(narrow->text, bytes.data(), bytes.size());
    narrow->length = static_cast<uint8_t>(bytes.size());
    return true;
}

}  // namespace

int32_t ChangeSimPin(const run::SwitchTable& switches, modem::ModemApi& modem, platform::Console& console,
                     platform::CodePage* codePage) {
    const std::wstring currentPin = switches.GetSwitchValue(L"-chp", 0, L"ERRVAL");
    const std::wstring newPin = switches.GetSwitchValue(L"-chp", 1, L"ERRVAL");
    const std::wstring verifyPin = switches.GetSwitchValue(L"-chp", 2, L"ERRVAL");

    if (newPin != verifyPin) {
        PrintMessage(console, L"New PIN and Vefify PIN do not match, PIN not changed");
        return kPinInputRefused;
    }
    // A longer PIN would be cut by the fixed buffers and its length byte;
    // sending a cut PIN could use up one of the SIM's few attempts.
    NarrowPin current;
    NarrowPin next;
    if (currentPin.size() > kMaxPinLength || newPin.size() > kMaxPinLength ||
        !ToNarrowPin(currentPin, codePage, &current) || !ToNarrowPin(newPin, codePage, &next)) {
        PrintMessage(console, L"PIN longer than 254 characters, PIN not changed");
        return kPinInputRefused;
    }

    const uint8_t sessionBlock[8] = {1, 1, 1, 1, 0, 0, 0, 0};
    PinSessionRecord session;
    std::memset(&session, 0, sizeof session);
    session.blockLength = sizeof sessionBlock;
    session.block = sessionBlock;

    PinChangeRecord change;
    std::memset(&change, 0, sizeof change);
    change.pinId = 1;
    change.currentPinLength = current.length;
    change.currentPin = current.text;
    change.newPinLength = next.length;
    change.newPin = next.text;

    PinResultRecord result;
    std::memset(&result, 0, sizeof result);

    const uint32_t rCode = modem.VelUIMChangePin(reinterpret_cast<uint8_t*>(&session),
                                                 reinterpret_cast<uint8_t*>(&change),
                                                 reinterpret_cast<uint8_t*>(&result));
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"VelUIMChangePin: rCode %i", static_cast<int32_t>(rCode));

    bool changed = false;
    std::wstring message;
    if (rCode == 0) {
        changed = true;
    } else if (rCode == kPinChangeUseFallback) {
        uint32_t verifyLeft = 0;
        uint32_t unblockLeft = 0;
        const uint32_t fallbackCode = modem.UIMChangePin(1, current.text, next.text, &verifyLeft, &unblockLeft);
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"UIMChangePin: rCode %i", static_cast<int32_t>(fallbackCode));
        if (fallbackCode == 0) {
            changed = true;
        } else {
            message = AttemptsMessage(result.attemptsLeft, L"0 attempts remaining, SIM card Blocked");
        }
    } else {
        message = AttemptsMessage(result.attemptsLeft, L"Out of Attempts");
    }
    PrintMessage(console, changed ? std::wstring(L"PIN Successfuly Changed") : message);

    if (void* allocated = result.allocated) std::free(allocated);
    return changed ? kPinChanged : kPinNotChanged;
}

}  // namespace wexal::maintenance
