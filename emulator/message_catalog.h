// Every message the emulated modem knows: its scenario name, service and ID,
// the scenario fields that shape its answer, the function that answers it and
// the one that writes its request into the journal.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "qmux_frame.h"
#include "scenario_schema.h"

namespace wexal::qmiemu {

class Answer;

struct FieldEntry {
    std::string_view name;
    sim::FieldKind kind;
    int keys = 0;
};

struct MessageEntry {
    std::string_view name;  // scenario operation and journal name, e.g. "DmsGetIds"
    uint8_t service;
    uint16_t id;
    std::span<const FieldEntry> fields;  // besides result, delay, silent and garbage
    void (*answer)(Answer&);
    // Appends " name=value" pairs for the journal; null journals the TLV types
    // and lengths only, never their bytes, since they might hold a secret.
    void (*describe)(const QmiFrame& request, std::string& out) = nullptr;
    // The key of a keyed `result` (e.g. the service a client is asked for).
    std::vector<int64_t> (*resultKey)(const QmiFrame& request) = nullptr;
    int resultKeys = 0;
};

std::span<const MessageEntry> CtlMessages();
std::span<const MessageEntry> DmsMessages();
std::span<const MessageEntry> NasMessages();
std::span<const MessageEntry> UimMessages();

const MessageEntry* FindMessage(uint8_t service, uint16_t id);
const MessageEntry* FindMessageNamed(std::string_view name);

// Journal helpers shared by the describe functions.
void DescribeTlvShapes(const QmiFrame& request, std::string& out);
std::string MaskedSecret(std::string_view secret);

}  // namespace wexal::qmiemu
