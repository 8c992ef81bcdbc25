#include "radio/antenna_selection.h"

#include <algorithm>
#include <string>

#include "common/text/format.h"
#include "common/toolbox/toolboxdebug.h"
#include "run/switch_table.h"
#include "abi/modem_api.h"
#include "platform/console.h"
#include "radio/antenna_selection_table.h"
#include "radio/typed_numbers.h"

namespace wexal::radio {
namespace {

using text::Format;

uint8_t* Bytes(AntennaSelectionTable& table) { return reinterpret_cast<uint8_t*>(&table); }

// An entry holds four levels whatever count the library reports.
size_t ListedLevels(uint32_t gpioCount) { return std::min<size_t>(gpioCount, kGpioLevelCount); }

// The lines do not look at the result: the record keeps its initial values
// when the read fails, which they show as they stand. Only the run's exit
// status counts a failed read.
run::Outcome ReadTable(modem::ModemApi& modem, AntennaSelectionTable& table, uint8_t band) {
    const uint32_t rc = modem.VelNasGetAntennaSelection(Bytes(table), band);
    return rc == 0 ? run::Outcome::kSucceeded : run::Outcome::kFailed;
}

void ListAllBands(platform::Console& console, const AntennaSelectionTable& table) {
    for (const AntennaSelectionEntry& entry : table.entries) {
        if (entry.bBand == kEmptyBand) continue;
        std::wstring line = Format(L"  Band Value: %2u, GPIO: ", entry.bBand);
        for (size_t i = 0; i < ListedLevels(entry.bGpioCount); ++i) line += Format(L"%u ", entry.abGpioLevels[i]);
        line += L"\n";
        console.Write(line);
    }
}

// Shows entry 0 as the library returned it, not the band that was asked for.
void ShowFirstEntry(platform::Console& console, const AntennaSelectionEntry& entry) {
    std::wstring line = Format(L"  Band Value: %u, GPIO Length: %u, GPIO Instances: ", entry.bBand, entry.bGpioCount);
    for (size_t i = 0; i < ListedLevels(entry.bGpioCount); ++i) line += Format(L"%u ", entry.abGpioLevels[i]);
    console.Write(line);
}

}  // namespace

run::Outcome RunAntennaSelectionRead(const run::SwitchTable& switches, RadioPorts& ports) {
    AntennaSelectionTable table;
    InitializeAntennaSelectionTable(&table);
    const std::wstring value = switches.GetSwitchValue(L"-antget", 0);

    if (value == L"*") {
        const run::Outcome read = ReadTable(ports.modem, table, kEmptyBand);
        ListAllBands(ports.console, table);
        return read;
    }

    uint32_t band = 0;
    if (!run::IsAllDigits(ports.console, &value, 1)) return run::Outcome::kInvalidInput;
    if (!ConvertTypedNumbers(ports.console, &value, 1, &band)) return run::Outcome::kInvalidInput;
    if (band > kHighestBand) {
        ports.console.Write(L"  Error: Input value in range [0, 69]");
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"User input value out of range, exiting antget");
        return run::Outcome::kInvalidInput;
    }
    const run::Outcome read = ReadTable(ports.modem, table, static_cast<uint8_t>(band));
    ShowFirstEntry(ports.console, table.entries[0]);
    return read;
}

run::Outcome RunAntennaSelectionWrite(const run::SwitchTable& switches, RadioPorts& ports) {
    AntennaSelectionTable table;
    InitializeAntennaSelectionTable(&table);

    enum { kBand, kGpioLength, kFirstGpio, kValueCount = kFirstGpio + kGpioLevelCount };
    std::wstring values[kValueCount] = {switches.GetSwitchValue(L"-BAND", 0),
                                        switches.GetSwitchValue(L"-GPIOLENGTH", 0),
                                        switches.GetSwitchValue(L"-GPIO", 0),
                                        switches.GetSwitchValue(L"-GPIO", 1),
                                        switches.GetSwitchValue(L"-GPIO", 2),
                                        switches.GetSwitchValue(L"-GPIO", 3)};
    if (!run::IsAllDigits(ports.console, values, kValueCount)) return run::Outcome::kInvalidInput;

    // Only the levels the count asks for are converted: with a count of 3 the
    // fourth "-GPIO" value may be left out. A count out of range writes
    // nothing, so its levels are not needed: like any other value checked as
    // entered, it is turned down after the read.
    uint32_t numbers[kValueCount] = {};
    if (!ConvertTypedNumbers(ports.console, values, kFirstGpio, numbers)) return run::Outcome::kInvalidInput;
    const bool countInRange = numbers[kGpioLength] == 3 || numbers[kGpioLength] == 4;
    const size_t enteredLevels = countInRange ? numbers[kGpioLength] : 0;
    if (!ConvertTypedNumbers(ports.console, values + kFirstGpio, enteredLevels, numbers + kFirstGpio)) {
        return run::Outcome::kInvalidInput;
    }

    const uint8_t band = static_cast<uint8_t>(numbers[kBand]);
    ReadTable(ports.modem, table, band);  // entry 0 now holds the band's present levels

    AntennaSelectionEntry& entry = table.entries[0];
    entry.bBand = band;
    table.bEntryCount = 1;
    entry.bGpioCount = static_cast<uint8_t>(numbers[kGpioLength]);
    for (size_t i = 0; i < enteredLevels; ++i) entry.abGpioLevels[i] = static_cast<uint8_t>(numbers[kFirstGpio + i]);

    // Checked as typed, so that a value of 256 or more is not written as the
    // band or level it wraps to. Levels beyond the count are checked as the
    // read left them.
    bool inRange = numbers[kBand] <= kHighestBand && countInRange;
    for (size_t i = 0; i < kGpioLevelCount; ++i) {
        const uint32_t level = i < enteredLevels ? numbers[kFirstGpio + i] : entry.abGpioLevels[i];
        inRange = inRange && level <= 2;
    }
    if (!inRange) {
        RejectOutOfRange(ports.console, L"antset");
        return run::Outcome::kInvalidInput;
    }

    uint8_t result1 = 255;
    uint8_t result2 = 255;
    const uint32_t rc = ports.modem.VelNasSetAntennaSelection(Bytes(table), &result1, &result2);
    if (rc == 0 && result1 == 255 && result2 == 255) {
        ports.console.Write(L"  Antenna values set successfully");
        return run::Outcome::kSucceeded;
    }
    ports.console.Write(Format(L"  Error: Antenna set failed \n  Error code: %u", rc));
    return run::Outcome::kFailed;
}

}  // namespace wexal::radio
