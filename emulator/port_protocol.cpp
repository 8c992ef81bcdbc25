/*
 * Joins a stream cutter, a decoder and a dispatcher into one protocol object per port type.
 * Appended bytes wait in the cutter; each Next takes at most one chunk and turns it into a reply,
 * or into a journal line if it was skipped or does not decode. The scenario and modem state come
 * from the caller on each call, while the partial input belongs to the protocol object.
 */
#include "port_protocol.h"

#include <string>

#include "mbim_dispatcher.h"
#include "mbim_stream.h"
#include "qmux_stream.h"

namespace wexal::qmiemu {
namespace {

// The event keeps request at false, which marks it as having a journal line only.
PortEvent Noise(const StreamChunk& chunk) {
    PortEvent event;
    event.reply.journal = "noise " + std::to_string(chunk.bytes.size()) + " bytes";
    return event;
}

PortEvent Malformed(std::string_view reason, size_t size) {
    PortEvent event;
    event.reply.journal = "malformed frame (" + std::string(reason) + ") " + std::to_string(size) + " bytes";
    return event;
}

// A protocol whose stream cutter hands out whole requests or skipped runs;
// each kind decodes and answers its requests.
template <class Stream>
class CutStreamProtocol : public PortProtocol {
public:
    void Append(std::span<const uint8_t> bytes) override { stream_.Append(bytes); }
    std::optional<PortEvent> Next(const sim::Scenario& scenario, ModemState& modem) override {
        std::optional<StreamChunk> chunk = stream_.Next();
        // Empty means that more bytes are needed, while noise comes back as an event, so a caller
        // can drain the input by calling until it gets nothing.
        if (!chunk) return std::nullopt;
        if (chunk->kind == StreamChunk::Kind::kSkipped) return Noise(*chunk);
        return Answer(chunk->bytes, scenario, modem);
    }

protected:
    virtual PortEvent Answer(std::span<const uint8_t> bytes, const sim::Scenario& scenario, ModemState& modem) = 0;

private:
    Stream stream_;
};

class QmuxProtocol : public CutStreamProtocol<QmuxStream> {
    PortEvent Answer(std::span<const uint8_t> bytes, const sim::Scenario& scenario, ModemState& modem) override {
        DecodedFrame decoded = DecodeFrame(bytes);
        // A chunk can be cut correctly and still not decode; it then never reaches the dispatcher,
        // so the modem state stays as it was.
        if (!decoded.frame) return Malformed(DescribeFrameError(decoded.error), bytes.size());
        return PortEvent{true, Dispatch(*decoded.frame, scenario, modem)};
    }
};

class MbimProtocol : public CutStreamProtocol<MbimStream> {
    PortEvent Answer(std::span<const uint8_t> bytes, const sim::Scenario& scenario, ModemState& modem) override {
        DecodedMbim decoded = DecodeMbim(bytes);
        if (!decoded.message) return Malformed(DescribeMbimError(decoded.error), bytes.size());
        return PortEvent{true, DispatchMbim(*decoded.message, scenario, modem, opened_)};
    }
    // Handed to DispatchMbim with every decoded message. It is kept here and not in ModemState, so
    // a new protocol object starts at false even on the same modem.
    bool opened_ = false;
};

}  // namespace

std::unique_ptr<PortProtocol> MakeQmuxProtocol() { return std::make_unique<QmuxProtocol>(); }
std::unique_ptr<PortProtocol> MakeMbimProtocol() { return std::make_unique<MbimProtocol>(); }

std::unique_ptr<PortProtocol> MakePortProtocol(std::string_view name) {
    if (name == "qmi") return MakeQmuxProtocol();
    if (name == "mbim") return MakeMbimProtocol();
    return nullptr;
}

}  // namespace wexal::qmiemu
