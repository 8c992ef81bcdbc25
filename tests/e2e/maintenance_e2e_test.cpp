// Crash dumps, USB composition and the PIN change through the real binary,
// the simulated modem and the file-backed registry.
#include <gtest/gtest.h>

#include <string>

#include "e2e_harness.h"
#include "log_lines.h"

namespace wexal::e2e {
namespace {

// The tests prepare an environment with a registry file or a scenario for the simulator, run the
// tool to its end and then compare what it left behind. That is the console output, the registry
// store read back, the simulator's journal of calls and the logs joined by AllLogs. The journal
// matters most where a step must not happen, as it shows what was asked of the modem whatever the
// console says. kBound is the text printed before a step's own messages, so whole outputs can be
// compared exactly.
const std::string kBound =
    "  Searching for device...\r\n\r\n  Device interface ID: QCQMI0008 \r\n\r\n";

size_t CountLinesStartingWith(const std::vector<std::string>& lines, const std::string& prefix) {
    size_t n = 0;
    // rfind with position 0 can match only at the start of the line, and the comparison adds 1 or
    // 0.
    for (const auto& line : lines) n += line.rfind(prefix, 0) == 0;
    return n;
}

TEST(MaintenanceE2e, CrashDumpsBecomeNumberedTextFilesWithCrLf) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    // The old text is longer on purpose: a file overwritten without being cut short would keep its
    // tail after the new dump.
    env.WriteFile("dumps/17.txt", "an older file of the same number, longer than the new one\n");
    ToolRun run = env.Run({"-gcd:", "dumps", "-usbcomp:", "8", "-ts"});
    EXPECT_EQ(run.out, kBound + "  Crash dump saved in \"dumps/3.txt\".\r\n  Crash dump saved in \"dumps/17.txt\".\r\n");
    EXPECT_EQ(env.ReadFile("dumps/3.txt"), "Crash dump 3\r\nassert at nas_main.c:412\r\n");
    EXPECT_EQ(env.ReadFile("dumps/17.txt"), "Crash dump 17\r\nwatchdog timeout\r\n");  // replaced whole
    // -gcd: ends the run: the composition is not touched.
    EXPECT_EQ(CountLinesStartingWith(env.JournalLines(), "VelSetUsbCompExt"), 0u);

    ToolRun missingFolder = env.Run({"-gcd:", "no-such-folder"});
    // Only dump 3 is reported: the first file that cannot be created ends the step, with no try
    // for 17.
    EXPECT_EQ(missingFolder.out, kBound + "  Could not create file \"no-such-folder/3.txt\".\r\n");
}

TEST(MaintenanceE2e, CompositionIsSetStoredAndTheModemsUsbFlagsAreCleared) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    // The subkey names begin with the device's vendor and product IDs. 1199 and 9091 are the
    // modem's, with two different endings, while 045E and 07A5 belong to something else.
    env.WriteFile("registry/HKEY_LOCAL_MACHINE.reg",
                  "Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\usbflags\\119990910006]\r\n"
                  "\"osvc\"=hex:00,00\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\usbflags\\119990910007]\r\n"
                  "\"osvc\"=hex:00,00\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\usbflags\\045E07A50100]\r\n"
                  "\"osvc\"=hex:00,00\r\n");
    ToolRun run = env.Run({"-usbcomp:", "8"});
    EXPECT_EQ(run.out, kBound + "  USB composition set to 8. Reseting device ...\r\n");
    const std::string store = env.ReadFile("registry/HKEY_LOCAL_MACHINE.reg");
    EXPECT_NE(store.find("\"USBCOMP_OVERRIDE\"=dword:00000008"), std::string::npos);
    // Both of the modem's subkeys go, the other device's stays.
    EXPECT_EQ(store.find("119990910006"), std::string::npos);
    EXPECT_EQ(store.find("119990910007"), std::string::npos);
    EXPECT_NE(store.find("045E07A50100"), std::string::npos);
    const auto lines = env.JournalLines();
    // A count of exactly one also rules out a repeated call, which a plain search of the journal
    // would miss.
    EXPECT_EQ(CountLinesStartingWith(lines, "VelSetUsbCompExt composition=8 -> 0"), 1u);
    EXPECT_EQ(CountLinesStartingWith(lines, "ResetDevice"), 1u);
}

TEST(MaintenanceE2e, CompositionValueWithoutANumberChangesNothing) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    // One value without digits, one too large for 32 bits (the limit is 4294967295) and one empty.
    // Each must be quoted back unchanged in the message.
    for (const char* value : {"abc", "99999999999", ""}) {
        ToolRun run = env.Run({"-usbcomp:", value});
        EXPECT_EQ(run.out, kBound + "  Invalid USB composition value \"" + value +
                               "\": expected a whole number. Nothing changed.\r\n");
    }
    // The journal covers all three runs together, so one check is enough. The registry file was
    // never written at the start, so its absence shows that no override was stored either.
    EXPECT_EQ(CountLinesStartingWith(env.JournalLines(), "VelSetUsbCompExt"), 0u);
    EXPECT_FALSE(env.Exists("registry/HKEY_LOCAL_MACHINE.reg"));
}

TEST(MaintenanceE2e, PinChangeMessagesAndThePinNeverShown) {
    WEXAL_REQUIRE_NATIVE();
    ToolEnvironment env;
    env.SetScenario("VelUIMChangePin.pin = \"4321\"\n");
    ToolRun changed = env.Run({"-chp", "4321", "8765", "8765"});
    // The message is 25 characters long, 23 of text and the CRLF. Whatever the tool prints after
    // it is not compared here.
    EXPECT_EQ(changed.out.substr(0, kBound.size() + 25), kBound + "PIN Successfuly Changed\r\n");
    ToolRun mismatch = env.Run({"-chp", "4321", "8765", "8766"});
    EXPECT_NE(mismatch.out.find("New PIN and Vefify PIN do not match, PIN not changed\r\n"), std::string::npos);
    for (const ToolRun* run : {&changed, &mismatch}) {
        EXPECT_EQ(run->out.find("4321"), std::string::npos);
        EXPECT_EQ(run->out.find("8765"), std::string::npos);
    }
    // Letters cannot turn up in the log's timestamps by chance; the fallback
    // path traces a second operation.
    env.SetScenario("VelUIMChangePin.pin = \"4321\"\nVelUIMChangePin.result = 1071\n");
    env.Run({"-chp", "Qzxw", "Vkjy", "Vkjy"});
    const std::string log = AllLogs(env);
    EXPECT_NE(log.find(" i :   UIMChangePin: rCode 12\r\n"), std::string::npos);
    for (const char* secret : {"Qzxw", "Vkjy"}) {
        EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    }
    // The simulator's journal shows the records' shape, not the PINs.
    const std::string journal = env.Journal();
    // 2a is the code of an asterisk, so a four-digit PIN shows as four of them.
    EXPECT_NE(journal.find("{2a2a2a2a}"), std::string::npos);
    // The PINs are looked for as text and as hexadecimal bytes: "4321" is 34 33 32 31 and "8765"
    // is 38 37 36 35.
    for (const char* secret : {"4321", "8765", "34333231", "38373635"}) {
        EXPECT_EQ(journal.find(secret), std::string::npos) << secret;
    }
}

TEST(MaintenanceE2e, EachStepLeavesItsTraceLinesInTheLog) {
    WEXAL_REQUIRE_NATIVE();
    // The two values differ, 9 from the installer and 11 (0b) as the override, so the trace line
    // naming 9 shows which one was read after the override's deletion.
    const std::string installerStore =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Velmaro Inc\\QDL]\r\n"
        "\"USBCOMP\"=dword:00000009\r\n"
        "\"USBCOMP_OVERRIDE\"=dword:0000000b\r\n\r\n"
        "[HKEY_LOCAL_MACHINE\\SYSTEM\\CurrentControlSet\\Control\\usbflags\\119990910006]\r\n";
    struct Case {
        const char* name;
        std::string scenario;
        std::string store;  // HKEY_LOCAL_MACHINE.reg before the run; empty for none
        std::vector<std::string> args;
        std::vector<std::string> lines;  // level prefix and text
    };
    const Case cases[] = {
        {"ReturnToTheInstallersComposition", "", installerStore, {"-usbcomp:", "0"},
         {" i :   Deleting QDL\\USBCOMP_OVERRIDE ...", " i :   The value of QDL\\USBCOMP is 9",
          " i :   Deleting registry key 119990910006",
          " i :   Registry key for USB\\VID_1199&PID_9091&MI_08\\6&2F3C1A5D&0&0008 deleted"}},
        {"NoInstallersComposition", "", "", {"-usbcomp:", "0"},
         {" i :   Could not read QDL\\USBCOMP / key does not exist", " E :   Invalid USB composition: 0"}},
        {"ExplicitCompositionWithoutUsbflags", "", "", {"-usbcomp:", "8"},
         {" i :   Successfully set QDL\\USBCOMP_OVERRIDE to 8", " E :   DeleteRegistryKeyUsbflags failed"}},
        {"CompositionRefused", "VelSetUsbCompExt.result = 1087\n", "", {"-usbcomp:", "9"},
         {" E :   VelSetUsbCompExt failed, rCode: 1087"}},
        {"NoConnectedDeviceId", "QCWWANGetConnectedDeviceID.id = \"\"\n", "", {"-usbcomp:", "9"},
         {" E :   Unable to get connected device ID from modem."}},
        {"CrashInfoRefused", "VelGetCrashInfo.result = 31\n", "", {"-gcd:", "."},
         {" E :   VelGetCrashInfo failed, rCode: 31"}},
        {"DumpFileNotCreated", "", "", {"-gcd:", "no-such-folder"},
         {" E :   Could not create file \"no-such-folder/3.txt\"."}},
        {"PinFallback", "VelUIMChangePin.result = 1071\nUIMChangePin.result = 12\n", "", {"-chp", "1", "2", "2"},
         {" i :   VelUIMChangePin: rCode 1071", " i :   UIMChangePin: rCode 12"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new environment for each case keeps one case's registry, scenario and logs out of the
        // next, where an old line could satisfy the search.
        ToolEnvironment env;
        if (!c.scenario.empty()) env.SetScenario(c.scenario);
        if (!c.store.empty()) env.WriteFile("registry/HKEY_LOCAL_MACHINE.reg", c.store);
        env.Run(c.args);
        const std::string log = AllLogs(env);
        // The CRLF ties the match to the end of the line, so an expected "rCode 12" is not met by
        // "rCode 120". The start is left open because time columns come before the text.
        for (const std::string& line : c.lines) EXPECT_NE(log.find(line + "\r\n"), std::string::npos) << line;
    }
}

}  // namespace
}  // namespace wexal::e2e
