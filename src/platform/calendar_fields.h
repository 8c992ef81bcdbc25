// The C run time's broken-down time as the clock port's LocalTime, for the
// clock implementations of both targets.
#pragma once

#include <ctime>

#include "platform/clock.h"

namespace wexal::platform {

inline LocalTime LocalTimeFromTm(const std::tm& fields) {
    LocalTime local;
    local.year = fields.tm_year + 1900;
    local.month = fields.tm_mon + 1;
    local.day = fields.tm_mday;
    local.hour = fields.tm_hour;
    local.minute = fields.tm_min;
    local.second = fields.tm_sec;
    local.millisecond = 0;
    return local;
}

}  // namespace wexal::platform
