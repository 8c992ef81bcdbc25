// Feeds arbitrary bytes to the emulated modem as if a host wrote them to the
// port: the stream cutter in pieces of fuzzer-chosen sizes, the frame
// decoder, and the answers of every frame that decodes. Each answer must
// decode again as a response to its request; the first byte picks the
// scenario so PIN, file and signal paths are reached with state set.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

#include "dispatcher.h"
#include "emulator_schema.h"
#include "qmux_frame.h"
#include "qmux_stream.h"

namespace {

using namespace wexal::qmiemu;

const char* const kScenarios[] = {
    "",
    ("Sim.pin = \"1234\"\nSim.attempts = 1\nNasGetSignalInfo.cdma = 1\nNasGetSignalInfo.hdr = 1\n"
     "NasGetSignalInfo.gsm = 1\nNasGetSignalInfo.wcdma = 1\n"),
    "DmsGetIds.meid = keep\nDmsGetIds.result = 0, 74\nUnknown.silent = 1\nCtlAllocateCid.result[2] = 5\n",
};

void CheckAnswer(const QmiFrame& request, const Reply& reply) {
    if (reply.frame.empty()) return;
    const DecodedFrame answer = DecodeFrame(reply.frame);
    if (!answer.frame || answer.frame->service != request.service || answer.frame->messageId != request.messageId ||
        answer.frame->transaction != request.transaction || !answer.frame->Find(0x02)) {
        std::abort();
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

    DecodeFrame(input);  // the whole input as one frame

    ModemState modem = InitialModemState(scenario);
    QmuxStream stream;
    for (size_t at = 0; at < input.size(); at += piece) {
        stream.Append(input.subspan(at, std::min(piece, input.size() - at)));
        while (std::optional<StreamChunk> chunk = stream.Next()) {
            if (chunk->kind != StreamChunk::Kind::kFrame) continue;
            DecodedFrame decoded = DecodeFrame(chunk->bytes);
            if (!decoded.frame) continue;
            // Let the host's client IDs exist, so service requests reach their answers.
            if (!decoded.frame->IsControl()) modem.clients[decoded.frame->service].insert(decoded.frame->client);
            CheckAnswer(*decoded.frame, Dispatch(*decoded.frame, scenario, modem));
        }
    }
    return 0;
}
