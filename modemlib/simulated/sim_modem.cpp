#include "sim_modem.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "pin_records.h"

namespace wexal::sim {
namespace {

constexpr uint32_t kAllBands = 255;
constexpr size_t kAntennaEntryOffset = 5;
constexpr size_t kAntennaEntrySize = 10;
constexpr size_t kAntennaEntryCount = 70;
constexpr size_t kCrashTextOffset = 263;
constexpr size_t kCrashTextSize = 2048;
constexpr size_t kPinBlockSize = 16;
constexpr uint32_t kUnblockAttempts = 10;

const std::string kDeviceSuffixes[modem::kDeviceListEntries] = {"0008", "0009", "0010"};

std::string DefaultDevicePath(size_t entry) {
    const std::string& suffix = kDeviceSuffixes[entry];
    return R"(\\?\USB#VID_1199&PID_9091&MI_08#6&2f3c1a5d&0&)" + suffix + R"(\QCQMI)" + suffix;
}

std::string DefaultDeviceKey(size_t entry) { return "QMI" + kDeviceSuffixes[entry]; }

constexpr char kDefaultConnectedId[] = R"(USB\VID_1199&PID_9091&MI_08\6&2F3C1A5D&0&0008)";
constexpr char kDefaultFirmware[] = "QWF30C_02.33.03.00 r8209 QWGEN-EV-FRMWR2 2019/01/10";

struct SarDefault {
    int64_t key[5];
    uint32_t backoff;
};
// A few non-zero entries, so a full listing shows something on every technology.
constexpr SarDefault kSarDefaults[] = {
    {{0, 1, 1, 0, 1}, 8}, {{0, 2, 3, 0, 1}, 6},  {{1, 0, 2, 0, 1}, 3},
    {{2, 3, 1, 0, 1}, 12}, {{2, 66, 4, 0, 1}, 4}, {{3, 2, 1, 1, 3}, 5},
};

struct CrashDefault {
    uint32_t number;
    const char* text;
};
constexpr CrashDefault kCrashDefaults[] = {
    {3, "Crash dump 3\nassert at nas_main.c:412\n"},
    {17, "Crash dump 17\nwatchdog timeout\n"},
};

void PutU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void CopyText(char* buffer, size_t size, std::string_view text) {
    if (!buffer || size == 0) return;
    size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

int64_t DefaultFtmLevel(uint32_t antenna, uint32_t mode, uint32_t band) {
    return -(500 + 100 * static_cast<int64_t>(antenna) + 10 * static_cast<int64_t>(mode) + band % 10);
}

uint8_t DefaultGpioLevel(size_t band, size_t index) {
    return index < 3 ? static_cast<uint8_t>((band >> index) & 1) : 2;
}

}  // namespace

// The scenario's answers for one call: the call number picks the value of a
// sequence, `keep` leaves an out-value alone.
class SimModem::Call {
public:
    Call(const Scenario& scenario, std::string_view operation, uint64_t number)
        : scenario_(scenario), operation_(operation), number_(number) {}

    uint32_t Result(std::span<const int64_t> key = {}) const {
        const Value* value = scenario_.Find(operation_, "result", number_, key);
        return value ? static_cast<uint32_t>(value->number) : 0;
    }

    // Null for `keep`.
    std::optional<int64_t> Number(std::string_view field, int64_t fallback, std::span<const int64_t> key = {}) const {
        const Value* value = scenario_.Find(operation_, field, number_, key);
        if (!value) return fallback;
        if (value->kind == Value::Kind::kKeep) return std::nullopt;
        return value->number;
    }

    std::optional<std::string> Text(std::string_view field, std::string_view fallback,
                                    std::span<const int64_t> key = {}) const {
        const Value* value = scenario_.Find(operation_, field, number_, key);
        if (!value) return std::string(fallback);
        if (value->kind == Value::Kind::kKeep) return std::nullopt;
        return value->text;
    }

    bool Sets(std::string_view field) const { return scenario_.Find(operation_, field, number_) != nullptr; }

    template <class T>
    void Put(T* slot, std::string_view field, int64_t fallback, std::span<const int64_t> key = {}) const {
        if (!slot) return;
        if (std::optional<int64_t> value = Number(field, fallback, key)) {
            *slot = static_cast<T>(static_cast<uint64_t>(*value));
        }
    }

    // Only when the scenario gives a value: the slot's preset stays otherwise.
    template <class T>
    void PutIfSet(T* slot, std::string_view field) const {
        if (slot && Sets(field)) Put(slot, field, 0);
    }

    void PutText(char* buffer, size_t size, std::string_view field, std::string_view fallback,
                 std::span<const int64_t> key = {}) const {
        if (std::optional<std::string> text = Text(field, fallback, key)) CopyText(buffer, size, *text);
    }

private:
    const Scenario& scenario_;
    std::string_view operation_;
    uint64_t number_;
};

SimModem::SimModem(Scenario scenario, Journal* journal) : scenario_(std::move(scenario)), journal_(journal) {
    // The tables start from the scenario's first values; later calls change
    // them as a modem's memory would.
    Call setup(scenario_, "VelNasGetAntennaSelection", 1);
    for (size_t band = 0; band < antenna_.size(); ++band) {
        const int64_t key[] = {static_cast<int64_t>(band)};
        AntennaBand& entry = antenna_[band];
        entry.present = setup.Number("present", 1, key).value_or(1) != 0;
        entry.gpioCount = static_cast<uint8_t>(setup.Number("gpiocount", 4, key).value_or(4));
        for (size_t i = 0; i < entry.levels.size(); ++i) {
            const int64_t levelKey[] = {static_cast<int64_t>(band), static_cast<int64_t>(i)};
            int64_t fallback = DefaultGpioLevel(band, i);
            entry.levels[i] = static_cast<uint8_t>(setup.Number("gpio", fallback, levelKey).value_or(fallback));
        }
    }
    Call pin(scenario_, "VelUIMChangePin", 1);
    if (std::optional<std::string> text = pin.Text("pin", ""); text && pin.Sets("pin")) simPin_ = *text;
    attemptsLeft_ = static_cast<uint8_t>(pin.Number("attempts", 3).value_or(3));
}

uint64_t SimModem::NextCall(std::string_view operation) {
    auto found = calls_.find(operation);
    if (found == calls_.end()) found = calls_.emplace(std::string(operation), 0).first;
    return ++found->second;
}

void SimModem::Record(JournalLine& line, uint32_t result) {
    if (journal_) journal_->Write(line.Finish(result));
}

void SimModem::ReportBadRecord(const std::string& problem) {
    std::fprintf(stderr, "wexal-simmodem: VelUIMChangePin: %s\n", problem.c_str());
}

uint32_t SimModem::AnswerResultOnly(std::string_view operation, JournalLine line) {
    uint32_t result = Call(scenario_, operation, NextCall(operation)).Result();
    Record(line, result);
    return result;
}

uint32_t SimModem::AnswerTexts(std::string_view operation, std::initializer_list<TextOut> outs) {
    JournalLine line(operation);
    for (const TextOut& out : outs) line.Unsigned(out.sizeName, out.size).Buffer(out.bufferName, out.buffer, out.size);
    Call call(scenario_, operation, NextCall(operation));
    uint32_t result = call.Result();
    for (const TextOut& out : outs) call.PutText(out.buffer, out.size, out.field, out.fallback);
    Record(line, result);
    return result;
}

uint32_t SimModem::QCWWAN2kEnumerateDevices(uint8_t* count, uint8_t* entries) {
    uint32_t capacity = count ? std::min<uint32_t>(*count, modem::kDeviceListEntries) : 0;
    JournalLine line("QCWWAN2kEnumerateDevices");
    line.Preset("count", count).Buffer("entries", entries, capacity * modem::kDeviceEntrySize);
    Call call(scenario_, "QCWWAN2kEnumerateDevices", NextCall("QCWWAN2kEnumerateDevices"));
    uint32_t result = call.Result();
    std::optional<int64_t> found = call.Number("count", 1);
    if (found && entries) {
        size_t written = std::min<size_t>(static_cast<uint8_t>(*found), capacity);
        for (size_t i = 0; i < written; ++i) {
            const int64_t key[] = {static_cast<int64_t>(i)};
            char* entry = reinterpret_cast<char*>(entries) + i * modem::kDeviceEntrySize;
            call.PutText(entry, modem::kDevicePathSize, "path", DefaultDevicePath(i), key);
            call.PutText(entry + modem::kDevicePathSize, modem::kDeviceKeySize, "key", DefaultDeviceKey(i), key);
        }
    }
    call.Put(count, "count", 1);
    Record(line, result);
    return result;
}

uint32_t SimModem::QCWWAN2kConnect(const char* path, const char* key) {
    return AnswerResultOnly("QCWWAN2kConnect", JournalLine("QCWWAN2kConnect").Text("path", path).Text("key", key));
}

uint32_t SimModem::QCWWANDisconnect() {
    return AnswerResultOnly("QCWWANDisconnect", JournalLine("QCWWANDisconnect"));
}

uint32_t SimModem::VelWWANConnect(uint32_t param, uint32_t* mask) {
    JournalLine line("VelWWANConnect");
    line.Unsigned("param", param).Preset("mask", mask);
    Call call(scenario_, "VelWWANConnect", NextCall("VelWWANConnect"));
    uint32_t result = call.Result();
    call.Put(mask, "mask", 3);
    Record(line, result);
    return result;
}

uint32_t SimModem::QCWWANGetConnectedDeviceID(uint32_t size, char* buffer) {
    return AnswerTexts("QCWWANGetConnectedDeviceID", {{"size", "buffer", "id", kDefaultConnectedId, size, buffer}});
}

uint32_t SimModem::GetSerialNumbers(uint32_t serialSize, char* serial, uint32_t imeiSize, char* imei,
                                    uint32_t meidSize, char* meid) {
    return AnswerTexts("GetSerialNumbers", {{"serialSize", "serial", "serial", "LF93917211031016", serialSize, serial},
                                            {"imeiSize", "imei", "imei", "359072061234567", imeiSize, imei},
                                            {"meidSize", "meid", "meid", "35907206123456", meidSize, meid}});
}

uint32_t SimModem::UIMGetICCID(uint32_t size, char* buffer) {
    return AnswerTexts("UIMGetICCID", {{"size", "buffer", "iccid", "89014103211118510720", size, buffer}});
}

uint32_t SimModem::GetManufacturer(uint32_t size, char* buffer) {
    return AnswerTexts("GetManufacturer",
                       {{"size", "buffer", "manufacturer", "Quillmoor Wireless, Incorporated", size, buffer}});
}

uint32_t SimModem::GetHardwareRevision(uint32_t size, char* buffer) {
    return AnswerTexts("GetHardwareRevision", {{"size", "buffer", "revision", "1.0", size, buffer}});
}

uint32_t SimModem::GetModelID(uint32_t size, char* buffer) {
    return AnswerTexts("GetModelID", {{"size", "buffer", "model", "QW7411", size, buffer}});
}

uint32_t SimModem::GetVoiceNumber(uint32_t voiceSize, char* voice, uint32_t minSize, char* min) {
    return AnswerTexts("GetVoiceNumber", {{"voiceSize", "voice", "voice", "+15555550123", voiceSize, voice},
                                          {"minSize", "min", "min", "5555550123", minSize, min}});
}

uint32_t SimModem::GetFirmwareRevisions(uint32_t firmwareSize, char* firmware, uint32_t bootSize, char* boot,
                                        uint32_t priSize, char* pri) {
    return AnswerTexts("GetFirmwareRevisions",
                       {{"firmwareSize", "firmware", "firmware", kDefaultFirmware, firmwareSize, firmware},
                        {"bootSize", "boot", "boot", kDefaultFirmware, bootSize, boot},
                        {"priSize", "pri", "pri", "9907344 002.045_000 ATT", priSize, pri}});
}

uint32_t SimModem::GetCompositionInfo(uint8_t* record) {
    JournalLine line("GetCompositionInfo");
    line.Buffer("record", record, modem::kCompositionRecordSize);
    Call call(scenario_, "GetCompositionInfo", NextCall("GetCompositionInfo"));
    uint32_t result = call.Result();
    if (record) {
        if (auto kind = call.Number("kind", 2)) PutU32(record, static_cast<uint32_t>(*kind));
        if (auto composition = call.Number("composition", composition_)) record[8] = static_cast<uint8_t>(*composition);
        if (auto interface = call.Number("interface", 0)) PutU32(record + 12, static_cast<uint32_t>(*interface));
        if (auto config = call.Number("config", 0)) PutU32(record + 16, static_cast<uint32_t>(*config));
    }
    Record(line, result);
    return result;
}

uint32_t SimModem::GetFirmwareInfo(uint32_t* firmwareId, uint32_t* technology, uint32_t* carrier, uint32_t* region,
                                   uint32_t* gps) {
    JournalLine line("GetFirmwareInfo");
    line.Preset("firmwareId", firmwareId).Preset("technology", technology).Preset("carrier", carrier);
    line.Preset("region", region).Preset("gps", gps);
    Call call(scenario_, "GetFirmwareInfo", NextCall("GetFirmwareInfo"));
    uint32_t result = call.Result();
    call.Put(firmwareId, "firmwareId", 1);
    call.Put(technology, "technology", 3);
    call.Put(carrier, "carrier", 4);
    call.Put(region, "region", 1);
    call.Put(gps, "gps", 1);
    Record(line, result);
    return result;
}

uint32_t SimModem::GetPower(uint32_t* mode) {
    JournalLine line("GetPower");
    line.Preset("mode", mode);
    Call call(scenario_, "GetPower", NextCall("GetPower"));
    uint32_t result = call.Result();
    call.Put(mode, "mode", powerMode_);
    Record(line, result);
    return result;
}

uint32_t SimModem::SetPower(uint32_t mode) {
    uint32_t result = AnswerResultOnly("SetPower", JournalLine("SetPower").Unsigned("mode", mode));
    if (result == 0) powerMode_ = mode;
    return result;
}

uint32_t SimModem::VelGetSignalStrengthInfo(int8_t* cdmaRssi, int32_t* cdmaEcio, int8_t* hdrRssi, int32_t* hdrEcio,
                                            int32_t* hdrSinr, int32_t* hdrIo, int8_t* gsmRssi, int8_t* wcdmaRssi,
                                            int32_t* wcdmaEcio, int8_t* lteRssi, int8_t* lteRsrq, int32_t* lteRsrp,
                                            int32_t* lteSnr) {
    JournalLine line("VelGetSignalStrengthInfo");
    line.Preset("cdmaRssi", cdmaRssi).Preset("cdmaEcio", cdmaEcio).Preset("hdrRssi", hdrRssi);
    line.Preset("hdrEcio", hdrEcio).Preset("hdrSinr", hdrSinr).Preset("hdrIo", hdrIo).Preset("gsmRssi", gsmRssi);
    line.Preset("wcdmaRssi", wcdmaRssi).Preset("wcdmaEcio", wcdmaEcio).Preset("lteRssi", lteRssi);
    line.Preset("lteRsrq", lteRsrq).Preset("lteRsrp", lteRsrp).Preset("lteSnr", lteSnr);
    Call call(scenario_, "VelGetSignalStrengthInfo", NextCall("VelGetSignalStrengthInfo"));
    uint32_t result = call.Result();
    call.Put(cdmaRssi, "cdmaRssi", 0);
    call.Put(cdmaEcio, "cdmaEcio", 0);
    call.Put(hdrRssi, "hdrRssi", 0);
    call.Put(hdrEcio, "hdrEcio", 0);
    call.Put(hdrSinr, "hdrSinr", 0);
    call.Put(hdrIo, "hdrIo", 0);
    call.Put(gsmRssi, "gsmRssi", 0);
    call.Put(wcdmaRssi, "wcdmaRssi", 0);
    call.Put(wcdmaEcio, "wcdmaEcio", 0);
    call.Put(lteRssi, "lteRssi", -62);
    call.Put(lteRsrq, "lteRsrq", -9);
    call.Put(lteRsrp, "lteRsrp", -93);
    call.Put(lteSnr, "lteSnr", 120);
    Record(line, result);
    return result;
}

uint32_t SimModem::VelNasGetRssiFtm(uint32_t antenna, uint32_t mode, uint32_t band, int32_t channel,
                                    uint32_t bandwidth, uint32_t* rssi) {
    JournalLine line("VelNasGetRssiFtm");
    line.Unsigned("antenna", antenna).Unsigned("mode", mode).Unsigned("band", band).Signed("channel", channel);
    line.Unsigned("bandwidth", bandwidth).Preset("rssi", rssi);
    Call call(scenario_, "VelNasGetRssiFtm", NextCall("VelNasGetRssiFtm"));
    const int64_t key[] = {antenna, mode, band, channel, bandwidth};
    uint32_t result = call.Result(key);
    call.Put(rssi, "rssi", DefaultFtmLevel(antenna, mode, band), key);
    Record(line, result);
    return result;
}

uint32_t SimModem::VelNasGetAntennaSelection(uint8_t* table, uint32_t band) {
    JournalLine line("VelNasGetAntennaSelection");
    line.Hex("table", table, modem::kAntennaSelectionTableSize).Unsigned("band", band);
    Call call(scenario_, "VelNasGetAntennaSelection", NextCall("VelNasGetAntennaSelection"));
    const int64_t key[] = {band};
    uint32_t result = call.Result(key);
    auto fill = [table](size_t slot, size_t bandNumber, const AntennaBand& entry) {
        uint8_t* at = table + kAntennaEntryOffset + slot * kAntennaEntrySize;
        PutU32(at, 1);
        at[4] = static_cast<uint8_t>(bandNumber);
        at[5] = entry.gpioCount;
        std::copy(entry.levels.begin(), entry.levels.end(), at + 6);
    };
    if (table && band == kAllBands) {
        size_t filled = 0;
        for (size_t b = 0; b < antenna_.size(); ++b) {
            if (antenna_[b].present) fill(filled++, b, antenna_[b]);
        }
        table[4] = static_cast<uint8_t>(filled);
    } else if (table && band < antenna_.size() && antenna_[band].present) {
        fill(0, band, antenna_[band]);
        table[4] = 1;
    }
    Record(line, result);
    return result;
}

void SimModem::StoreAntennaEntries(const uint8_t* table) {
    size_t count = std::min<size_t>(table[4], kAntennaEntryCount);
    for (size_t k = 0; k < count; ++k) {
        const uint8_t* at = table + kAntennaEntryOffset + k * kAntennaEntrySize;
        if (at[4] >= antenna_.size()) continue;
        AntennaBand& entry = antenna_[at[4]];
        entry.present = true;
        entry.gpioCount = at[5];
        std::copy(at + 6, at + 10, entry.levels.begin());
    }
}

uint32_t SimModem::VelNasSetAntennaSelection(uint8_t* table, uint8_t* result1, uint8_t* result2) {
    JournalLine line("VelNasSetAntennaSelection");
    line.Hex("table", table, modem::kAntennaSelectionTableSize).Preset("result1", result1).Preset("result2", result2);
    Call call(scenario_, "VelNasSetAntennaSelection", NextCall("VelNasSetAntennaSelection"));
    uint32_t result = call.Result();
    if (result == 0 && table) StoreAntennaEntries(table);
    call.PutIfSet(result1, "result1");
    call.PutIfSet(result2, "result2");
    Record(line, result);
    return result;
}

uint32_t SimModem::SarAccessBegin() { return AnswerResultOnly("SarAccessBegin", JournalLine("SarAccessBegin")); }

uint32_t SimModem::SarAccessEnd() { return AnswerResultOnly("SarAccessEnd", JournalLine("SarAccessEnd")); }

uint32_t SimModem::GetSarBackoff(uint32_t tech, uint32_t band, uint32_t state, uint32_t modulation, uint32_t slot,
                                 uint32_t* backoff) {
    JournalLine line("GetSarBackoff");
    line.Unsigned("tech", tech).Unsigned("band", band).Unsigned("state", state).Unsigned("modulation", modulation);
    line.Unsigned("slot", slot).Preset("backoff", backoff);
    Call call(scenario_, "GetSarBackoff", NextCall("GetSarBackoff"));
    const SarKey key = {tech, band, state, modulation, slot};
    uint32_t result = call.Result(key);
    if (backoff) {
        if (auto written = sarWritten_.find(key); written != sarWritten_.end()) {
            *backoff = written->second;
        } else {
            int64_t fallback = 0;
            for (const SarDefault& entry : kSarDefaults) {
                if (std::equal(key.begin(), key.end(), entry.key)) fallback = entry.backoff;
            }
            call.Put(backoff, "backoff", fallback, key);
        }
    }
    Record(line, result);
    return result;
}

uint32_t SimModem::SetSarBackoff(uint32_t tech, uint32_t band, uint32_t state, uint32_t modulation, uint32_t slot,
                                 uint32_t backoff) {
    JournalLine line("SetSarBackoff");
    line.Unsigned("tech", tech).Unsigned("band", band).Unsigned("state", state).Unsigned("modulation", modulation);
    line.Unsigned("slot", slot).Unsigned("backoff", backoff);
    Call call(scenario_, "SetSarBackoff", NextCall("SetSarBackoff"));
    const SarKey key = {tech, band, state, modulation, slot};
    uint32_t result = call.Result(key);
    if (result == 0) sarWritten_[key] = backoff;
    Record(line, result);
    return result;
}

uint32_t SimModem::ChangeSimPin(const std::string& oldPin, const std::string& newPin) {
    if (attemptsLeft_ == 0) return kIncorrectPin;
    if (simPin_ && *simPin_ != oldPin) {
        --attemptsLeft_;
        return kIncorrectPin;
    }
    simPin_ = newPin;
    return 0;
}

uint32_t SimModem::VelUIMChangePin(uint8_t* session, uint8_t* change, uint8_t* result) {
    JournalLine line("VelUIMChangePin");
    line.Raw("session", DescribePinSession(session)).Raw("change", DescribePinChange(change));
    line.Hex("result", result, kPinResultSize);
    Call call(scenario_, "VelUIMChangePin", NextCall("VelUIMChangePin"));
    PinChangeRequest request;
    std::string problem = ReadPinRequest(session, change, &request);
    uint32_t code;
    uint8_t attempts = attemptsLeft_;
    if (!problem.empty()) {
        ReportBadRecord(problem);
        code = kBadRecord;
    } else if (call.Sets("result")) {
        code = call.Result();
        attempts = static_cast<uint8_t>(call.Number("attempts", 3).value_or(attemptsLeft_));
        if (code == 0) simPin_ = request.newPin;
    } else {
        code = ChangeSimPin(request.oldPin, request.newPin);
        if (code == 0) attemptsLeft_ = static_cast<uint8_t>(call.Number("attempts", 3).value_or(3));
        attempts = attemptsLeft_;
    }
    if (result) {
        void* block = nullptr;
        if (call.Number("block", 1).value_or(1) != 0) block = std::calloc(1, kPinBlockSize);
        WritePinResult(result, attempts, block);
    }
    Record(line, code);
    return code;
}

uint32_t SimModem::UIMChangePin(uint32_t pinId, const char* oldPin, const char* newPin, uint32_t* verifyLeft,
                                uint32_t* unblockLeft) {
    JournalLine line("UIMChangePin");
    // PINs are secrets: the journal shows how many characters came, not which.
    const std::string oldMasked(oldPin ? std::strlen(oldPin) : 0, '*');
    const std::string newMasked(newPin ? std::strlen(newPin) : 0, '*');
    line.Unsigned("pinId", pinId)
        .Text("oldPin", oldPin ? oldMasked.c_str() : nullptr)
        .Text("newPin", newPin ? newMasked.c_str() : nullptr);
    line.Preset("verifyLeft", verifyLeft).Preset("unblockLeft", unblockLeft);
    Call call(scenario_, "UIMChangePin", NextCall("UIMChangePin"));
    uint32_t code;
    if (pinId != 1 || !oldPin || !newPin) {
        code = kBadRecord;
    } else if (call.Sets("result")) {
        code = call.Result();
        if (code == 0) simPin_ = newPin;
    } else {
        code = ChangeSimPin(oldPin, newPin);
        if (code == 0) {
            Call setup(scenario_, "VelUIMChangePin", 1);
            attemptsLeft_ = static_cast<uint8_t>(setup.Number("attempts", 3).value_or(3));
        }
    }
    call.Put(verifyLeft, "verifyLeft", attemptsLeft_);
    call.Put(unblockLeft, "unblockLeft", kUnblockAttempts);
    Record(line, code);
    return code;
}

uint32_t SimModem::VelSetUsbCompExt(uint32_t composition) {
    uint32_t result =
        AnswerResultOnly("VelSetUsbCompExt", JournalLine("VelSetUsbCompExt").Unsigned("composition", composition));
    if (result == 0) composition_ = static_cast<uint8_t>(composition);
    return result;
}

uint32_t SimModem::ResetDevice() {
    uint32_t result = AnswerResultOnly("ResetDevice", JournalLine("ResetDevice"));
    if (result == 0) powerMode_ = 0;
    return result;
}

uint32_t SimModem::VelGetCrashInfo(uint8_t* present, uint32_t* count, uint8_t* records, uint8_t* unused) {
    uint32_t capacity = count ? std::min<uint32_t>(*count, modem::kCrashRecordCount) : 0;
    JournalLine line("VelGetCrashInfo");
    line.Preset("present", present).Preset("count", count);
    line.Buffer("records", records, capacity * modem::kCrashRecordSize).Preset("unused", unused);
    Call call(scenario_, "VelGetCrashInfo", NextCall("VelGetCrashInfo"));
    uint32_t result = call.Result();

    bool builtIn = !scenario_.HasKeyed("VelGetCrashInfo", "number") && !scenario_.HasKeyed("VelGetCrashInfo", "text");
    uint32_t defined = builtIn ? static_cast<uint32_t>(std::size(kCrashDefaults)) : 0;
    for (uint32_t i = 0; !builtIn && i < modem::kCrashRecordCount; ++i) {
        const int64_t key[] = {i};
        if (scenario_.HasKeyedMatch("VelGetCrashInfo", "number", key) ||
            scenario_.HasKeyedMatch("VelGetCrashInfo", "text", key)) {
            defined = i + 1;
        }
    }
    if (records) {
        uint32_t written = std::min(defined, capacity);
        for (uint32_t i = 0; i < written; ++i) {
            const int64_t key[] = {i};
            uint8_t* record = records + i * modem::kCrashRecordSize;
            int64_t number = builtIn ? kCrashDefaults[i].number : i + 1;
            if (auto value = call.Number("number", number, key)) PutU32(record, static_cast<uint32_t>(*value));
            if (auto text = call.Text("text", builtIn ? kCrashDefaults[i].text : "", key)) {
                size_t length = std::min(text->size(), kCrashTextSize);
                std::memcpy(record + kCrashTextOffset, text->data(), length);
                if (length < kCrashTextSize) record[kCrashTextOffset + length] = 0;
            }
        }
    }
    call.Put(present, "present", defined > 0 ? 1 : 0);
    call.Put(count, "count", defined);
    Record(line, result);
    return result;
}

}  // namespace wexal::sim
