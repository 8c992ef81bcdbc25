#include "radio/sar_backoff.h"

#include <string>

#include "common/text/format.h"
#include "run/switch_table.h"
#include "abi/modem_api.h"
#include "platform/console.h"
#include "radio/typed_numbers.h"

namespace wexal::radio {
namespace {

using text::Format;

constexpr uint32_t kUnreadBackoff = 0xFFFFFFFFu;

constexpr uint32_t kTechnologyCount = 4;  // 0 WCDMA, 1 CDMA, 2 LTE, 3 GSM
constexpr uint32_t kGsm = 3;
constexpr uint32_t kBandCount = 70;
constexpr uint32_t kStateCount = 9;
constexpr uint32_t kModulationCount = 2;  // 0 GMSK, 1 8PSK
constexpr uint32_t kFirstSlot = 1;
constexpr uint32_t kLastSlot = 5;

struct SarKey {
    uint32_t technology;
    uint32_t band;
    uint32_t state;
    uint32_t modulation;
    uint32_t slot;
};

// The keys' own values come first in both blocks.
enum { kTech, kBand, kState, kModulation, kSlot, kKeyCount };

// Frames one read or write block: SarAccessEnd runs however the block ends.
class SarAccess {
public:
    explicit SarAccess(modem::ModemApi& modem) : modem_(modem) { modem_.SarAccessBegin(); }
    ~SarAccess() { modem_.SarAccessEnd(); }
    SarAccess(const SarAccess&) = delete;
    SarAccess& operator=(const SarAccess&) = delete;

private:
    modem::ModemApi& modem_;
};

uint32_t ReadBackoff(modem::ModemApi& modem, const SarKey& key, uint32_t* backoff) {
    return modem.GetSarBackoff(key.technology, key.band, key.state, key.modulation, key.slot, backoff);
}

// True when the read succeeded.
bool ListEntry(RadioPorts& ports, const SarKey& key) {
    // Preset before every read, so that a read that succeeds without filling
    // the value cannot show another entry's backoff as this one's.
    uint32_t backoff = kUnreadBackoff;
    const uint32_t rc = ReadBackoff(ports.modem, key, &backoff);
    if (rc != 0) return false;
    if (backoff == 0) return true;
    ports.console.Write(
        Format(L"  Technology: %2u, Band: %2u, State: %2u, Modulation: %2u, Slot: %2u, Backoff: %2u\n",
               key.technology, key.band, key.state, key.modulation, key.slot, backoff));
    return true;
}

// A failed read lists nothing and the listing goes on; it fails as a whole
// only when no read succeeded.
run::Outcome ListTable(RadioPorts& ports) {
    bool anyRead = false;
    for (uint32_t technology = 0; technology < kTechnologyCount; ++technology) {
        for (uint32_t band = 0; band < kBandCount; ++band) {
            for (uint32_t state = 0; state < kStateCount; ++state) {
                if (technology != kGsm) {
                    anyRead = ListEntry(ports, {technology, band, state, 0, kFirstSlot}) || anyRead;
                    continue;
                }
                for (uint32_t modulation = 0; modulation < kModulationCount; ++modulation) {
                    for (uint32_t slot = kFirstSlot; slot <= kLastSlot; ++slot) {
                        anyRead = ListEntry(ports, {technology, band, state, modulation, slot}) || anyRead;
                    }
                }
            }
        }
    }
    return anyRead ? run::Outcome::kSucceeded : run::Outcome::kFailed;
}

// Digit-checks the first `checkedCount` values, converts the first
// `convertedCount` into `numbers` and range-checks the five keys among them;
// false once a rejection has been shown.
bool ReadKey(RadioPorts& ports, const std::wstring* values, size_t checkedCount, size_t convertedCount,
             const wchar_t* operation, uint32_t* numbers, SarKey* key) {
    if (!run::IsAllDigits(ports.console, values, static_cast<uint16_t>(checkedCount))) return false;
    if (!ConvertTypedNumbers(ports.console, values, convertedCount, numbers)) return false;
    // As typed, whatever the technology: a value of 65536 does not count as 0.
    const bool inRange = numbers[kTech] < kTechnologyCount && numbers[kBand] < kBandCount &&
                         numbers[kState] < kStateCount && numbers[kModulation] < kModulationCount &&
                         numbers[kSlot] >= kFirstSlot && numbers[kSlot] <= kLastSlot;
    if (!inRange) {
        RejectOutOfRange(ports.console, operation);
        return false;
    }
    *key = {numbers[kTech], numbers[kBand], numbers[kState], numbers[kModulation], numbers[kSlot]};
    return true;
}

run::Outcome ReadOneValue(const run::SwitchTable& switches, RadioPorts& ports, const std::wstring& value) {
    const std::wstring values[kKeyCount + 1] = {
        switches.GetSwitchValue(L"-TECH", 0),       switches.GetSwitchValue(L"-BAND", 0),
        switches.GetSwitchValue(L"-STATE", 0),      switches.GetSwitchValue(L"-MODULATION", 0),
        switches.GetSwitchValue(L"-SLOT", 0),       value,
    };
    // The "-sarget" value itself is digit-checked but holds no number.
    SarKey key{};
    uint32_t numbers[kKeyCount] = {};
    if (!ReadKey(ports, values, kKeyCount + 1, kKeyCount, L"sarget", numbers, &key)) return run::Outcome::kInvalidInput;

    uint32_t backoff = kUnreadBackoff;
    const uint32_t rc = ReadBackoff(ports.modem, key, &backoff);
    if (rc == 0) {
        ports.console.Write(Format(L"  SAR Backoff Value: %u", backoff));
        return run::Outcome::kSucceeded;
    }
    ports.console.Write(Format(L"  Error: SAR Backoff get value failed \n  Error Code: %u", rc));
    return run::Outcome::kFailed;
}

}  // namespace

run::Outcome RunSarBackoffRead(const run::SwitchTable& switches, RadioPorts& ports) {
    SarAccess access(ports.modem);
    const std::wstring value = switches.GetSwitchValue(L"-sarget", 0);
    return value == L"*" ? ListTable(ports) : ReadOneValue(switches, ports, value);
}

run::Outcome RunSarBackoffWrite(const run::SwitchTable& switches, RadioPorts& ports) {
    SarAccess access(ports.modem);
    enum { kBackoff = kKeyCount, kValueCount };
    const std::wstring values[kValueCount] = {
        switches.GetSwitchValue(L"-TECH", 0),       switches.GetSwitchValue(L"-BAND", 0),
        switches.GetSwitchValue(L"-STATE", 0),      switches.GetSwitchValue(L"-MODULATION", 0),
        switches.GetSwitchValue(L"-SLOT", 0),       switches.GetSwitchValue(L"-BACKOFF", 0),
    };
    SarKey key{};
    uint32_t numbers[kValueCount] = {};
    if (!ReadKey(ports, values, kValueCount, kValueCount, L"sarset", numbers, &key)) return run::Outcome::kInvalidInput;
    const uint32_t backoff = numbers[kBackoff];  // any 32-bit value

    const uint32_t rc =
        ports.modem.SetSarBackoff(key.technology, key.band, key.state, key.modulation, key.slot, backoff);
    if (rc == 0) {
        ports.console.Write(L"  Backoff value successfully set");
        return run::Outcome::kSucceeded;
    }
    ports.console.Write(Format(L"  Error: SAR Backoff set value failed \n  Error Code: %u", rc));
    return run::Outcome::kFailed;
}

}  // namespace wexal::radio
