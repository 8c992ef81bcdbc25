// The simulated modem: answers every library operation from a scenario and
// keeps the state a real modem would (power mode, composition, antenna and
// SAR tables, the SIM's PIN) for the life of the process. Every call is
// journalled with the arguments the tool passed.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "abi/modem_api.h"
#include "journal.h"
#include "scenario.h"

namespace wexal::sim {

class SimModem : public modem::ModemApi {
public:
    // The journal may be null; it must outlive the modem.
    SimModem(Scenario scenario, Journal* journal);

#define WEXAL_MODEM_OPERATION(name, ordinal, parameters, arguments) uint32_t name parameters override;
#include "abi/modem_operations.def"

    // Result code of a PIN request whose records are malformed.
    static constexpr uint32_t kBadRecord = 87;
    // Result code of a wrong or blocked PIN.
    static constexpr uint32_t kIncorrectPin = 12;

private:
    struct AntennaBand {
        bool present = false;
        uint8_t gpioCount = 0;
        std::array<uint8_t, 4> levels{};
    };
    using SarKey = std::array<int64_t, 5>;

    // One call in progress: its call number and the scenario lookups for it.
    class Call;
    // One string out-value of an operation: its size and buffer arguments.
    struct TextOut {
        std::string_view sizeName;
        std::string_view bufferName;
        std::string_view field;
        std::string_view fallback;
        uint32_t size;
        char* buffer;
    };

    // Every operation whose only answer is its result code.
    uint32_t AnswerResultOnly(std::string_view operation, JournalLine line);
    // Every operation that only fills string buffers.
    uint32_t AnswerTexts(std::string_view operation, std::initializer_list<TextOut> outs);
    uint64_t NextCall(std::string_view operation);
    void Record(JournalLine& line, uint32_t result);
    void ReportBadRecord(const std::string& problem);
    uint32_t ChangeSimPin(const std::string& oldPin, const std::string& newPin);
    void StoreAntennaEntries(const uint8_t* table);

    Scenario scenario_;
    Journal* journal_;
    std::map<std::string, uint64_t, std::less<>> calls_;

    uint32_t powerMode_ = 0;
    uint8_t composition_ = 6;
    std::array<AntennaBand, 70> antenna_{};
    std::map<SarKey, uint32_t> sarWritten_;
    std::optional<std::string> simPin_;  // none: any current PIN is accepted
    uint8_t attemptsLeft_ = 3;
};

}  // namespace wexal::sim
