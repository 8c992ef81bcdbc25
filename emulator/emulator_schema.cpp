// The scenario schema of the emulated modem: the same scenario format as the
// simulated modem library's, naming the modem's QMI messages and MBIM
// commands and its state at power-on instead of the library's operations.
#include <vector>

#include "mbim_catalog.h"
#include "mbim_dispatcher.h"
#include "message_catalog.h"
#include "emulator_schema.h"

namespace wexal::sim {
namespace {

using qmiemu::FieldEntry;
using qmiemu::MessageEntry;

constexpr FieldKind N8 = FieldKind::kNumber8;
constexpr FieldKind N32 = FieldKind::kNumber32;
constexpr FieldKind Text = FieldKind::kText;

// Settings that belong to no message: the SIM and modem at power-on, the port.
constexpr FieldSchema kStateFields[] = {
    {"Sim", "iccid", Text, 0},       {"Sim", "pin", Text, 0},
    {"Sim", "attempts", N8, 0},      {"Sim", "unblockAttempts", N8, 0},
    {"Modem", "operatingMode", N8, 0}, {"Modem", "composition", N8, 0},
    {"Port", "closeAfter", N32, 0},  {"Port", "silentAfter", N32, 0},
};

// Every message takes these besides its own fields. "Unknown" stands for any
// message the modem does not know.
void AddCommonFields(std::vector<FieldSchema>& rows, std::string_view operation, int resultKeys) {
    rows.push_back({operation, "result", N32, resultKeys});
    rows.push_back({operation, "delay", N32, 0});
    rows.push_back({operation, "silent", N8, 0});
    rows.push_back({operation, "garbage", Text, 0});
}

std::vector<FieldSchema> BuildRows() {
    std::vector<FieldSchema> built(std::begin(kStateFields), std::end(kStateFields));
    AddCommonFields(built, "Unknown", 0);
    for (auto table : {qmiemu::CtlMessages(), qmiemu::DmsMessages(), qmiemu::NasMessages(), qmiemu::UimMessages()}) {
        for (const MessageEntry& entry : table) {
            AddCommonFields(built, entry.name, entry.resultKeys);
            for (const FieldEntry& field : entry.fields) built.push_back({entry.name, field.name, field.kind, field.keys});
        }
    }
    for (const char* name : {qmiemu::kMbimOpenName, qmiemu::kMbimCloseName, qmiemu::kMbimUnknownName}) {
        AddCommonFields(built, name, 0);
    }
    for (const qmiemu::MbimEntry& entry : qmiemu::MbimCommands()) {
        AddCommonFields(built, entry.name, 0);
        for (const FieldEntry& field : entry.fields) built.push_back({entry.name, field.name, field.kind, field.keys});
    }
    return built;
}

}  // namespace

const ScenarioSchema& EmulatorSchema() {
    // The rows live as long as the process: the schema only views them.
    static const std::vector<FieldSchema> rows = BuildRows();
    static const ScenarioSchema schema{std::span<const FieldSchema>(rows)};
    return schema;
}

}  // namespace wexal::sim
