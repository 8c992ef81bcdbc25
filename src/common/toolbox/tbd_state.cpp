#include "common/toolbox/tbd_state.h"

void TbdState::Reset() {
    btbdInitialized = false;
    bTakesNotices = false;
    szLoggerName = L"ToolBoxDebug";
    iFileLevel = 3;
    iDebugLevel = 3;
    for (auto& enabled : abClassEnabled) enabled = false;
    bOutputToFile = true;
    bOutputToDebug = false;
    bOutputDateTimeInHeader = true;
    bOutputThreadID = true;
    bOutputTickCount = false;
    bUseAssertUI = false;
    bAssertsBreakIntoDebugger = true;
    iMaxLogSize = kTbdDefaultMaxLogSize;
    iArchivedLogs = kTbdDefaultArchivedLogs;
    hOutputFile.reset();
    szLogFilePath.clear();
    szLogRoot.clear();
    szLogBasePath.clear();
    iLogNameCounter = 1;
    bLogFileEverOpened = false;
    iScramble = 0;
    hAlterEvent.reset();
    llCounterFrequency = 0;
    szGeneralKey.clear();
    szLoggerKey.clear();
}

void TbdSetPlatform(const TbdPlatform& platform) {
    TbdState& state = TbdGetState();
    if (state.btbdInitialized) return;
    state.platform = platform;
}
