#include "common/toolbox/tbd_state.h"
#include "common/toolbox/toolboxdebug.h"

namespace {

uint64_t TickNow() {
    wexal::platform::Clock* clock = TbdGetState().platform.clock;
    return clock ? clock->TickCount64() : 0;
}

}  // namespace

TbdCallScope::TbdCallScope(const wchar_t* methodName, std::atomic<uint64_t>* totalTime,
                           std::atomic<int32_t>* callCount)
    : methodName_(methodName), startTick_(0), totalTime_(totalTime), callCount_(callCount) {
    TbdTrace(TBDCT_ALL_FUNCTIONS, TBDML_CALL, L"+ %s", methodName_);
    // Timing starts after the entry line, so its cost is not the method's.
    startTick_ = TickNow();
}

TbdCallScope::~TbdCallScope() {
    const uint64_t duration = TickNow() - startTick_;
    callCount_->fetch_add(1);
    uint64_t total = totalTime_->load();
    while (!totalTime_->compare_exchange_weak(total, total + duration)) {
    }
    TbdTrace(TBDCT_ALL_FUNCTIONS, TBDML_CALL, L"- %s (Duration: %llums, Total time: %llums, Calls: %d)",
             methodName_ ? methodName_ : L"NULL", duration, totalTime_->load(), callCount_->load());
}
