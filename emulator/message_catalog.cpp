/*
 * Finds messages by service and ID or by name, and renders requests for the journal without their
 * contents. Both lookups scan the service tables in order and return the first match as a pointer
 * into the table, or null.
 */
#include "message_catalog.h"

#include <array>

namespace wexal::qmiemu {
namespace {

// The array is filled on the first call, so it does not depend on static initialisation order. A
// table missing here is invisible to both lookups.
const std::array<std::span<const MessageEntry>, 4>& ServiceTables() {
    static const std::array<std::span<const MessageEntry>, 4> tables = {CtlMessages(), DmsMessages(), NasMessages(),
                                                                       UimMessages()};
    return tables;
}

}  // namespace

const MessageEntry* FindMessage(uint8_t service, uint16_t id) {
    for (std::span<const MessageEntry> table : ServiceTables()) {
        for (const MessageEntry& entry : table) {
            if (entry.service == service && entry.id == id) return &entry;
        }
    }
    return nullptr;
}

const MessageEntry* FindMessageNamed(std::string_view name) {
    for (std::span<const MessageEntry> table : ServiceTables()) {
        for (const MessageEntry& entry : table) {
            if (entry.name == name) return &entry;
        }
    }
    return nullptr;
}

void DescribeTlvShapes(const QmiFrame& request, std::string& out) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const Tlv& tlv : request.tlvs) {
        out += " tlv=0x";
        // Two digits are written even for small types: type 2 with four bytes becomes "
        // tlv=0x02[4]".
        out += kDigits[tlv.type >> 4];
        out += kDigits[tlv.type & 0x0F];
        out += "[" + std::to_string(tlv.value.size()) + "]";
    }
}

std::string MaskedSecret(std::string_view secret) { return "\"" + std::string(secret.size(), '*') + "\""; }

}  // namespace wexal::qmiemu
