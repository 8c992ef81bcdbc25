// A structure table rebuilt from the identity strings Linux publishes to
// every user under /sys/class/dmi/id, for hosts where the raw table is
// readable by root only. It holds BIOS (type 0), system (1), baseboard (2)
// and enclosure (3) structures, each only when one of its attributes was
// found, and the end-of-table structure.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "smbios/raw_smbios.h"

namespace wexal::smbios {

enum class DmiIdKind : uint8_t {
    String,   // the text becomes a string of the structure's set
    Byte,     // decimal text of one byte ("10" for a notebook)
    Release,  // "major.minor", two bytes at the offset and the one after
};

struct DmiIdField {
    const char* attribute;  // file name under /sys/class/dmi/id
    uint8_t type;
    uint8_t offset;
    DmiIdKind kind;
};

// Every attribute the rebuilt table uses and the field it fills.
const std::vector<DmiIdField>& DmiIdFields();

// The structure lengths used are those of SMBIOS 2.4, so the rebuilt data says 2.4.
constexpr SmbiosVersion kDmiIdTableVersion{2, 4, 0};

// Attribute name -> text without the trailing newline. Empty texts and
// unknown names are ignored; a malformed number leaves the field at the
// value SMBIOS uses for "unknown".
std::vector<uint8_t> BuildTableFromDmiId(const std::map<std::string, std::string>& attributes);

}  // namespace wexal::smbios
