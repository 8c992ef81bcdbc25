#include "message_catalog.h"

#include <array>

namespace wexal::qmiemu {
namespace {

const std::array<std::span<const MessageSpec>, 4>& ServiceTables() {
    static const std::array<std::span<const MessageSpec>, 4> tables = {CtlMessages(), DmsMessages(), NasMessages(),
                                                                       UimMessages()};
    return tables;
}

}  // namespace

const MessageSpec* FindMessage(uint8_t service, uint16_t id) {
    for (std::span<const MessageSpec> table : ServiceTables()) {
        for (const MessageSpec& spec : table) {
            if (spec.service == service && spec.id == id) return &spec;
        }
    }
    return nullptr;
}

const MessageSpec* FindMessageNamed(std::string_view name) {
    for (std::span<const MessageSpec> table : ServiceTables()) {
        for (const MessageSpec& spec : table) {
            if (spec.name == name) return &spec;
        }
    }
    return nullptr;
}

void DescribeTlvShapes(const QmiFrame& request, std::string& out) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const Tlv& tlv : request.tlvs) {
        out += " tlv=0x";
        out += kDigits[tlv.type >> 4];
        out += kDigits[tlv.type & 0x0F];
        out += "[" + std::to_string(tlv.value.size()) + "]";
    }
}

std::string MaskedSecret(std::string_view secret) { return "\"" + std::string(secret.size(), '*') + "\""; }

}  // namespace wexal::qmiemu
