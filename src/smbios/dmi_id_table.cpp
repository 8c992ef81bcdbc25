#include "smbios/dmi_id_table.h"

#include <array>
#include <optional>

namespace wexal::smbios {
namespace {

struct StructureShape {
    uint8_t type;
    uint8_t formattedLength;
};

// Structure lengths of SMBIOS 2.4: long enough for every field the report asks.
constexpr std::array<StructureShape, 4> kShapes{{{0, 0x18}, {1, 0x1B}, {2, 0x08}, {3, 0x09}}};

std::optional<uint8_t> ParseByte(const std::string& text, size_t* pos) {
    unsigned value = 0;
    size_t digits = 0;
    while (*pos < text.size() && text[*pos] >= '0' && text[*pos] <= '9') {
        value = value * 10 + static_cast<unsigned>(text[*pos] - '0');
        if (value > 255) return std::nullopt;
        ++*pos;
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return static_cast<uint8_t>(value);
}

std::optional<uint8_t> ParseWholeByte(const std::string& text) {
    size_t pos = 0;
    auto value = ParseByte(text, &pos);
    if (!value || pos != text.size()) return std::nullopt;
    return value;
}

// "5.13" -> {5, 13}; the kernel prints it that way only when both are known.
std::optional<std::array<uint8_t, 2>> ParseRelease(const std::string& text) {
    size_t pos = 0;
    auto major = ParseByte(text, &pos);
    if (!major || pos >= text.size() || text[pos] != '.') return std::nullopt;
    ++pos;
    auto minor = ParseByte(text, &pos);
    if (!minor || pos != text.size()) return std::nullopt;
    return std::array<uint8_t, 2>{*major, *minor};
}

std::vector<uint8_t> FormattedDefaults(const StructureShape& shape, uint16_t handle) {
    std::vector<uint8_t> area(shape.formattedLength, 0);
    area[0] = shape.type;
    area[1] = shape.formattedLength;
    area[2] = static_cast<uint8_t>(handle);
    area[3] = static_cast<uint8_t>(handle >> 8);
    switch (shape.type) {
        case 0:
            area[0x0A] = 0x08;  // BIOS characteristics are not supported
            area[0x14] = area[0x15] = 0xFF;  // release numbers unknown
            area[0x16] = area[0x17] = 0xFF;  // no embedded controller firmware
            break;
        case 1:
            area[0x18] = 0x02;  // wake-up type unknown
            break;
        case 3:
            area[0x05] = 0x02;  // enclosure type unknown
            break;
        default:
            break;
    }
    return area;
}

std::string WithoutEmbeddedNul(const std::string& text) { return text.substr(0, text.find('\0')); }

}  // namespace

const std::vector<DmiIdField>& DmiIdFields() {
    static const std::vector<DmiIdField> fields{
        {"bios_vendor", 0, 0x04, DmiIdKind::String},
        {"bios_version", 0, 0x05, DmiIdKind::String},
        {"bios_date", 0, 0x08, DmiIdKind::String},
        {"bios_release", 0, 0x14, DmiIdKind::Release},
        {"sys_vendor", 1, 0x04, DmiIdKind::String},
        {"product_name", 1, 0x05, DmiIdKind::String},
        {"product_version", 1, 0x06, DmiIdKind::String},
        {"product_sku", 1, 0x19, DmiIdKind::String},
        {"product_family", 1, 0x1A, DmiIdKind::String},
        {"board_vendor", 2, 0x04, DmiIdKind::String},
        {"board_name", 2, 0x05, DmiIdKind::String},
        {"board_version", 2, 0x06, DmiIdKind::String},
        {"chassis_vendor", 3, 0x04, DmiIdKind::String},
        {"chassis_type", 3, 0x05, DmiIdKind::Byte},
        {"chassis_version", 3, 0x06, DmiIdKind::String},
    };
    return fields;
}

std::vector<uint8_t> BuildTableFromDmiId(const std::map<std::string, std::string>& attributes) {
    std::vector<uint8_t> table;
    uint16_t handle = 0;
    for (const StructureShape& shape : kShapes) {
        std::vector<uint8_t> area = FormattedDefaults(shape, handle);
        std::vector<uint8_t> strings;
        uint8_t stringCount = 0;
        bool anyField = false;
        for (const DmiIdField& field : DmiIdFields()) {
            if (field.type != shape.type) continue;
            auto found = attributes.find(field.attribute);
            if (found == attributes.end()) continue;
            const std::string text = WithoutEmbeddedNul(found->second);
            if (text.empty()) continue;
            anyField = true;
            switch (field.kind) {
                case DmiIdKind::String:
                    area[field.offset] = ++stringCount;
                    strings.insert(strings.end(), text.begin(), text.end());
                    strings.push_back(0);
                    break;
                case DmiIdKind::Byte:
                    if (auto value = ParseWholeByte(text)) area[field.offset] = *value;
                    break;
                case DmiIdKind::Release:
                    if (auto release = ParseRelease(text)) {
                        area[field.offset] = (*release)[0];
                        area[field.offset + 1] = (*release)[1];
                    }
                    break;
            }
        }
        if (!anyField) continue;
        if (strings.empty()) strings.push_back(0);
        strings.push_back(0);
        table.insert(table.end(), area.begin(), area.end());
        table.insert(table.end(), strings.begin(), strings.end());
        ++handle;
    }
    const std::vector<uint8_t> endOfTable{127, 4, static_cast<uint8_t>(handle), static_cast<uint8_t>(handle >> 8), 0, 0};
    table.insert(table.end(), endOfTable.begin(), endOfTable.end());
    return table;
}

}  // namespace wexal::smbios
