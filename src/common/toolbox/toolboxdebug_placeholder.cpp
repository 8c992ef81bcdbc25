// Placeholder until the logger lands: trace calls are dropped.
#include "common/toolbox/toolboxdebug.h"

void TbdTraceArgs(int32_t, int32_t, const wchar_t*, const wexal::text::FormatArg*, size_t) {}

TbdCallScope::TbdCallScope(const wchar_t* methodName, std::atomic<uint64_t>* totalTime,
                           std::atomic<int32_t>* callCount)
    : methodName_(methodName), startTick_(0), totalTime_(totalTime), callCount_(callCount) {}

TbdCallScope::~TbdCallScope() { callCount_->fetch_add(1); }
