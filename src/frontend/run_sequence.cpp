#include "frontend/run_sequence.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "common/text/format.h"
#include "common/text/number.h"
#include "common/toolbox/toolboxdebug.h"
#include "frontend/exit_status.h"
#include "frontend/log_settings.h"
#include "run/report_sink.h"
#include "frontend/switch_file.h"
#include "frontend/tool_identity.h"
#include "frontend/usage.h"
#include "run/switch_table.h"
#include "run/timestamp.h"
#include "modem/binder.h"
#include "modem/modem_library.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/termination.h"
#include "smbios/smbios_report.h"
#include "reports/device_report_factory.h"
#include "reports/json_report.h"
#include "radio/antenna_selection.h"
#include "radio/ftm_sweep.h"
#include "radio/network_access.h"
#include "radio/radio_ports.h"
#include "radio/sar_backoff.h"
#include "radio/signal_sampling.h"
#include "maintenance/crash_dumps.h"
#include "maintenance/pin_change.h"
#include "maintenance/usb_composition.h"

namespace wexal::frontend {

using run::ReportSink;
using run::SwitchTable;
using run::Timestamp;

namespace {

using text::FormatLine;

bool HasAntennaOrSarSwitch(const SwitchTable& table) {
    return table.HasSwitch(L"-sarget") || table.HasSwitch(L"-sarset") || table.HasSwitch(L"-antget") ||
           table.HasSwitch(L"-antset");
}

bool HasFtmSweepSwitches(const SwitchTable& table) {
    return table.HasSwitch(L"-ant") && table.HasSwitch(L"-mod") && table.HasSwitch(L"-bnd") && table.HasSwitch(L"-cha");
}

// The sampling loop and the FTM sweep test keys; an input file may ask for them.
bool MayTestKeys(const SwitchTable& table) {
    return table.HasSwitch(L"-rs") || HasFtmSweepSwitches(table) || table.HasSwitch(L"-i:");
}

// The state one run owns from its start to its shut-down.
class Run {
public:
    explicit Run(RunPorts& ports) : ports_(ports), sink_(ports.console), binder_(ports.modem, ports.clock) {}

    void Execute(int32_t argc, const wchar_t* const* argv);
    // Stops the log, then releases the reports and the binder (which unbinds).
    void ShutDown();
    // The status the process ends with: 0 unless "-exitstatus" was on the
    // command line.
    int32_t ExitCode() const;

private:
    // True once the run has been asked to end: it stops at this safe point,
    // and its shut-down closes what is open. The first time says so in the log.
    bool Stopping();
    // False when the run ends here.
    bool ReadInputFile();
    void OpenOutputFile();
    void OpenJsonFile(const std::wstring& name);
    void WriteJsonFile();
    void WriteTimestampLine();
    void RunReports();

    RunPorts& ports_;
    SwitchTable switches_;
    int32_t switchCount_ = 0;
    ReportSink sink_;
    modem::CBinder binder_;
    bool xml_ = false;
    bool timestamp_ = false;
    std::unique_ptr<platform::OutputFile> jsonFile_;  // "-json" with "-o:"
    std::wstring jsonPath_;
    bool exitStatusAsked_ = false;
    ExitStatusTally status_;
    std::unique_ptr<reports::CDeviceConfig> deviceReport_;
    radio::RadioPorts radioPorts_{ports_.modem, ports_.console, ports_.clock, ports_.termination};
    bool stopNoted_ = false;
    std::unique_ptr<radio::CNetworkAccess> signalStrength_;     // made by the "-rs" sampling
    std::unique_ptr<radio::CNetworkAccess> ftmSignalStrength_;  // made by the FTM sweep
};

void Run::Execute(int32_t argc, const wchar_t* const* argv) {
    switchCount_ = switches_.ParseCommandLine(argc, argv);
    // The caller's choice, read before an input file replaces the switches:
    // the status also covers the steps before the file is read.
    exitStatusAsked_ = switches_.HasSwitch(L"-exitstatus");

    if (switches_.HasSwitch(L"?") || switches_.HasSwitch(L"--help")) {
        PrintUsage(ports_.console);
        return;
    }
    if (switches_.HasSwitch(L"-smbios")) {
        if (smbios::PrintSmbiosReport(ports_.console, *ports_.firmware) != 1) {
            status_.Note(ExitStatus::kOperationFailed);
        }
        return;
    }

    // Keys typed while the device is searched for must not show either.
    if (MayTestKeys(switches_)) ports_.console.PrepareKeyTests();

    const bool quiet = HasAntennaOrSarSwitch(switches_);
    if (!quiet) sink_.WriteConsoleLine(L"  Searching for device...\r\n\r\n");
    switch (binder_.Bind()) {
        case modem::CBinder::kBound:
            break;
        case modem::CBinder::kNoDevice:
            sink_.WriteConsoleLine(L"  Unable to find a device. \r\n\r\n");
            status_.Note(ExitStatus::kNoDevice);
            return;
        default:
            sink_.WriteConsoleLine(L"  Unable to enumerate devices. \r\n\r\n");
            status_.Note(ExitStatus::kNoDevice);
            return;
    }
    if (Stopping()) return;
    if (!quiet) sink_.WriteConsoleLine(FormatLine(L"  Device interface ID: %S \r\n\r\n", binder_.szInterfaceId()));

    if (switchCount_ == 0) {
        PrintUsage(ports_.console);
        return;
    }

    if (switches_.HasSwitch(L"-chp")) {
        const int32_t changed = maintenance::ChangeSimPin(switches_, ports_.modem, ports_.console, ports_.codePage);
        if (changed == maintenance::kPinNotChanged) status_.Note(ExitStatus::kOperationFailed);
        if (changed == maintenance::kPinInputRefused) status_.Note(ExitStatus::kInvalidInput);
    }

    if (Stopping()) return;
    if (switches_.HasSwitch(L"-i:") && !ReadInputFile()) {
        status_.Note(ExitStatus::kInvalidInput);
        return;
    }
    if (Stopping()) return;

    if (switches_.HasSwitch(L"-gcd:")) {
        const std::wstring folder = switches_.GetSwitchValue(L"-gcd:", 0);
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"Crash dumps output folder name: %s", folder);
        if (maintenance::SaveCrashDumps(folder, ports_.modem, ports_.console, *ports_.dumpFiles) != 1) {
            status_.Note(ExitStatus::kOperationFailed);
        }
        return;
    }
    if (switches_.HasSwitch(L"-usbcomp:")) {
        const std::wstring value = switches_.GetSwitchValue(L"-usbcomp:", 0);
        int32_t composition = 0;
        if (!maintenance::ParseCompositionNumber(value, &composition)) {
            sink_.WriteConsoleLine(maintenance::UsbCompositionValueError(value));
            status_.Note(ExitStatus::kInvalidInput);
            return;
        }
        maintenance::MaintenancePorts maintenancePorts{ports_.modem, ports_.console, *ports_.registry, ports_.codePage};
        const int32_t set = maintenance::SetUsbComposition(composition, maintenancePorts);
        if (set == maintenance::kUsbCompositionRefused) status_.Note(ExitStatus::kInvalidInput);
        if (set == 2) status_.Note(ExitStatus::kOperationFailed);
        return;
    }

    if (Stopping()) return;
    timestamp_ = switches_.HasSwitch(L"-ts");
    xml_ = switches_.HasSwitch(L"-xml");
    if (switches_.HasSwitch(L"-o:")) {
        OpenOutputFile();
    } else if (switches_.HasSwitch(L"-json")) {
        sink_.WriteConsoleLine(L"  -json needs -o: [Output filename]; no JSON report is written.\r\n\r\n");
        status_.Note(ExitStatus::kInvalidInput);
    }
    if (timestamp_) WriteTimestampLine();
    RunReports();

    // Also after a request to end the run: the report is closed as it stands.
    if (xml_) {
        sink_.WriteConsoleLine(L"</WWANDevice>");
        sink_.WriteFileLine(L"</WWANDevice>");
    }
    WriteJsonFile();
    sink_.CloseFile();  // a failed close is not reported; the run goes on
    sink_.WriteConsoleLine(L"\r\n");
    status_.Note(sink_.record());
    if (sink_.IsFileIncomplete()) status_.Note(ExitStatus::kOperationFailed);
}

int32_t Run::ExitCode() const { return exitStatusAsked_ ? static_cast<int32_t>(status_.highest()) : 0; }

bool Run::Stopping() {
    if (ports_.termination == nullptr || !ports_.termination->Requested()) return false;
    if (!stopNoted_) {
        stopNoted_ = true;
        TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"The run was asked to end: it stops here and closes what it opened");
    }
    return true;
}

bool Run::ReadInputFile() {
    const std::wstring name = switches_.GetSwitchValue(L"-i:", 0);
    std::unique_ptr<platform::InputFile> file = ports_.files.OpenInputFile(name);
    std::vector<std::wstring> tokens;
    if (!file || !ReadSwitchTokens(*file, &tokens)) {
        sink_.WriteConsoleLine(FormatLine(L"Unable to open %s\r\n\r\n", name));
        return false;
    }
    switches_.ParseSwitchTokens(tokens);
    return true;
}

void Run::OpenOutputFile() {
    std::wstring name = switches_.GetSwitchValue(L"-o:", 0);
    TbdTrace(TBDCT_ALWAYS, TBDML_INFORMATION, L"Output file name: %s", name);
    name += xml_ ? L".xml" : L".txt";
    const bool opened = sink_.OpenFile(ports_.files, name);
    const wchar_t* opening = xml_ ? L"<?xml version=\"1.0\"?>\r\n<WWANDevice>\r\n" : L"\r\n";
    sink_.WriteConsoleLine(opening);
    if (opened) {
        sink_.WriteFileLine(opening);
    } else {
        sink_.WriteConsoleLine(FormatLine(L"Unable to open %s\r\n\r\n", name));
        status_.Note(ExitStatus::kOperationFailed);
    }
    if (switches_.HasSwitch(L"-json")) OpenJsonFile(switches_.GetSwitchValue(L"-o:", 0) + L".json");
}

// The file is made now, so that a run that ends early leaves no earlier
// run's report under its name; the document follows at the run's end.
void Run::OpenJsonFile(const std::wstring& name) {
    jsonPath_ = name;
    jsonFile_ = ports_.files.CreateOutputFile(name);
    if (!jsonFile_) {
        sink_.WriteConsoleLine(FormatLine(L"Unable to open %s\r\n\r\n", name));
        status_.Note(ExitStatus::kOperationFailed);
    }
}

void Run::WriteJsonFile() {
    if (!jsonFile_) return;
    reports::JsonReportSource source{ToolVersion(), BuildTarget(), std::nullopt};
    if (ports_.modemLibrary != nullptr && ports_.modemLibrary->IsLoaded()) source.modemLibrary = ports_.modemLibrary->file();
    const std::string document = reports::JsonReport(sink_.record(), source);
    const bool written = jsonFile_->Write(document.data(), document.size());
    const bool closed = jsonFile_->Close();
    jsonFile_.reset();
    if (!written || !closed) {
        TbdTrace(TBDCT_ALWAYS, TBDML_ERROR, L"Output file write failed: %s", jsonPath_);
        sink_.WriteConsoleLine(FormatLine(L"Unable to write %s; the file is incomplete.\r\n\r\n", jsonPath_));
        status_.Note(ExitStatus::kOperationFailed);
    }
}

void Run::WriteTimestampLine() {
    Timestamp now(ports_.clock);
    now.SetNow();
    sink_.record().dateTime = run::ReportTime::From(now);
    const wchar_t* format = xml_ ? L"\t<DataTime>%d/%d/%d %d:%d:%d</DataTime>\r\n" : L"  %d/%d/%d %d:%d:%d\r\n";
    sink_.WriteLine(FormatLine(format, now.Year(), now.Month(), now.Day(), now.Hour(), now.Minute(), now.Second()));
}

void Run::RunReports() {
    deviceReport_ = reports::CreateDeviceReport(xml_, ports_.modem, ports_.clock, ports_.host, ports_.usb);
    const struct {
        bool wanted;
        std::function<void()> run;
    } steps[] = {
        {!HasAntennaOrSarSwitch(switches_), [&] { deviceReport_->GetComputerManufacturerAndModel(sink_); }},
        {switches_.HasSwitch(L"-conf"), [&] { deviceReport_->GetDeviceConfig(sink_); }},
        {switches_.HasSwitch(L"-im"), [&] { deviceReport_->GetImei(sink_); }},
        {switches_.HasSwitch(L"-ic"), [&] { deviceReport_->GetIccid(sink_); }},
        {switches_.HasSwitch(L"-rs"),
         [&] { radio::RunSignalStrengthSampling(switches_, sink_, xml_, timestamp_, signalStrength_, radioPorts_); }},
        {HasFtmSweepSwitches(switches_),
         [&] {
             radio::RunFtmSweep(switches_, sink_, xml_, timestamp_, *deviceReport_, ftmSignalStrength_, radioPorts_);
         }},
        {switches_.HasSwitch(L"-antget"), [&] { status_.Note(radio::RunAntennaSelectionRead(switches_, radioPorts_)); }},
        {switches_.HasSwitch(L"-antset"), [&] { status_.Note(radio::RunAntennaSelectionWrite(switches_, radioPorts_)); }},
        {switches_.HasSwitch(L"-sarget"), [&] { status_.Note(radio::RunSarBackoffRead(switches_, radioPorts_)); }},
        {switches_.HasSwitch(L"-sarset"), [&] { status_.Note(radio::RunSarBackoffWrite(switches_, radioPorts_)); }},
    };
    // In their fixed order; a request to end the run stops between two.
    for (const auto& step : steps) {
        if (Stopping()) return;
        if (step.wanted) step.run();
    }
}

void Run::ShutDown() {
    TbdStop();
    deviceReport_.reset();
    signalStrength_.reset();
    ftmSignalStrength_.reset();
}

}  // namespace

int32_t RunWexal(int32_t argc, const wchar_t* const* argv, RunPorts& ports) {
    // Answered before the log starts: a question about the tool binds no
    // modem and touches neither the log nor the settings.
    for (int32_t i = 1; i < argc; ++i) {
        if (std::wstring_view(argv[i]) == L"--version") {
            ports.console.Write(VersionLine());
            return 0;
        }
    }
    const TbdSettings settings = WexalLogSettings();
    TbdStart(L"WEXAL.txt", L"WEXAL", true, &settings, nullptr);
    int32_t status = 0;
    {
        Run run(ports);
        run.Execute(argc, argv);
        run.ShutDown();
        status = run.ExitCode();
    }  // the binder goes last: it unbinds here, after the log has stopped
    return status;
}

}  // namespace wexal::frontend
