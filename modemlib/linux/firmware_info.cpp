#include "firmware_info.h"

#include <algorithm>
#include <string>

namespace wexal::qmi {
namespace {

// QMI DMS radio interface numbers.
constexpr int kCdma1x = 1, kEvdo = 2, kGsm = 4, kUmts = 5, kLte = 8, kTdScdma = 9, kNr5g = 12;
// QMI service numbers of the location services.
constexpr int kServicePds = 6, kServiceLoc = 16;

constexpr uint32_t kTechnologyCdma = 1, kTechnologyUmts = 2, kTechnologyLte = 3, kTechnologyUnknown = 4;

bool Has(std::span<const int> values, std::initializer_list<int> wanted) {
    return std::any_of(values.begin(), values.end(),
                       [&](int v) { return std::find(wanted.begin(), wanted.end(), v) != wanted.end(); });
}

struct CarrierRow {
    const char* name;  // upper case letters and digits only
    uint32_t id;       // the tool's carrier numbers
};
// UMTS carriers take the tool's 200 range and CDMA carriers its 100 range,
// as the firmware images of these modems number them.
constexpr CarrierRow kCarriers[] = {
    {"GENERIC", 1},     {"VERIZON", 101},       {"SPRINT", 102},     {"ALLTEL", 103},    {"BELL", 104},
    {"TELUS", 105},     {"USCELLULAR", 106},    {"CHINAUNICOM", 108}, {"KDDI", 115},     {"ROGERS", 176},
    {"ATT", 201},       {"VODAFONE", 202},      {"TMOBILE", 203},    {"ORANGE", 204},    {"TELEFONICA", 205},
    {"TELECOMITALIA", 206}, {"THREE", 207},     {"O2", 208},         {"SFR", 209},       {"SWISSCOM", 210},
    {"CHINAMOBILE", 211}, {"TELSTRA", 212},     {"SINGTEL", 213},    {"DOCOMO", 216},    {"SOFTBANK", 218},
    {"KT", 219},        {"SKT", 220},           {"TELENOR", 221},    {"TELIA", 223},     {"TELCEL", 224},
    {"VIVO", 225},
};

std::string Normalized(std::string_view name) {
    std::string key;
    for (char c : name) {
        if (c >= 'a' && c <= 'z') key.push_back(static_cast<char>(c - 'a' + 'A'));
        else if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) key.push_back(c);
    }
    return key;
}

}  // namespace

uint32_t TechnologyFromRadioInterfaces(std::span<const int> interfaces) {
    if (Has(interfaces, {kLte, kNr5g})) return kTechnologyLte;
    if (Has(interfaces, {kGsm, kUmts, kTdScdma})) return kTechnologyUmts;
    if (Has(interfaces, {kCdma1x, kEvdo})) return kTechnologyCdma;
    return kTechnologyUnknown;
}

uint32_t CarrierIdFromName(std::string_view name) {
    const std::string key = Normalized(name);
    for (const CarrierRow& row : kCarriers) {
        if (key == row.name) return row.id;
    }
    return 0;
}

uint32_t FirmwareIdFromSku(std::string_view sku) {
    if (sku.empty() || sku.size() > 10) return 0;
    uint64_t value = 0;
    for (char c : sku) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + static_cast<uint64_t>(c - '0');
    }
    return value > UINT32_MAX ? 0 : static_cast<uint32_t>(value);
}

uint32_t GpsCapabilityFromServices(std::span<const int> services) {
    return Has(services, {kServicePds, kServiceLoc}) ? 1 : 0;
}

}  // namespace wexal::qmi
