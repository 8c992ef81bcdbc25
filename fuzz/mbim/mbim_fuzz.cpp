// Feeds arbitrary bytes to the emulated modem as if a host wrote them to an
// MBIM port: the stream cutter in pieces of fuzzer-chosen sizes, the message
// decoder, and the answers of every message that decodes (QMI carried over
// MBIM included). Each answer must be a well-formed message of the modem
// for its request; the first byte picks the scenario so the PIN, the QMI
// service and scripted statuses are reached with state set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "emulator_schema.h"
#include "mbim_catalog.h"
#include "mbim_dispatcher.h"
#include "mbim_message.h"
#include "mbim_stream.h"
#include "qmux_frame.h"

namespace {

using namespace wexal::qmiemu;

const char* const kScenarios[] = {
    "",
    "MbimDeviceServices.qmi = 1\nSim.pin = \"1234\"\nSim.attempts = 1\n",
    "MbimDeviceCaps.result = 0, 14\nMbimPin.silent = 0, 1\nMbimDeviceServices.atds = 0\nPort.silentAfter = 40\n",
};

void Check(bool holds) {
    if (!holds) std::abort();
}

void CheckAnswer(const MbimMessage& request, const Reply& reply) {
    const std::span<const uint8_t> bytes(reply.frame);
    if (bytes.empty()) return;  // silence, or a host error, which has no answer
    Check(bytes.size() >= 16 && ReadU32(bytes, 4) == bytes.size() && ReadU32(bytes, 8) == request.transaction);
    const uint32_t type = ReadU32(bytes, 0);
    if (type == mbim_type::kFunctionError) return;
    Check(type == (request.type | 0x80000000u));
    if (type != mbim_type::kCommandDone) return;
    Check(bytes.size() >= kMbimCommandHeaderSize && ReadU32(bytes, 44) == bytes.size() - kMbimCommandHeaderSize);
    // A carried QMI answer is one whole QMUX frame.
    if (request.service == mbim_service::kQmi && ReadU32(bytes, 40) == 0) {
        Check(DecodeFrame(bytes.subspan(kMbimCommandHeaderSize)).frame.has_value());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    std::vector<std::string> errors;
    static const std::vector<wexal::sim::Scenario> scenarios = [&] {
        std::vector<wexal::sim::Scenario> parsed;
        for (const char* text : kScenarios) parsed.push_back(wexal::sim::Scenario::Parse(text, wexal::sim::EmulatorSchema(), &errors));
        return parsed;
    }();
    const wexal::sim::Scenario& scenario = scenarios[data[0] % std::size(kScenarios)];
    const size_t piece = 1 + data[1] % 64;
    const std::span<const uint8_t> input(data + 2, size - 2);

    DecodeMbim(input);  // the whole input as one message

    ModemState modem = InitialModemState(scenario);
    bool opened = false;
    MbimStream stream;
    for (size_t at = 0; at < input.size(); at += piece) {
        stream.Append(input.subspan(at, std::min(piece, input.size() - at)));
        while (std::optional<StreamChunk> chunk = stream.Next()) {
            if (chunk->kind != StreamChunk::Kind::kFrame) continue;
            DecodedMbim decoded = DecodeMbim(chunk->bytes);
            if (!decoded.message) continue;
            CheckAnswer(*decoded.message, DispatchMbim(*decoded.message, scenario, modem, opened));
        }
    }
    return 0;
}
