#include "run/timestamp.h"

#include "platform/clock.h"

namespace wexal::run {

void Timestamp::SetNow() { time_ = clock_.Now(); }

namespace {
template <class Field>
int32_t Convert(platform::Clock& clock, int64_t time, Field field, int32_t onFailure) {
    platform::LocalTime local;
    if (!clock.ToLocalTime(time, &local)) return onFailure;
    return field(local);
}
}  // namespace

int32_t Timestamp::Year() const { return Convert(clock_, time_, [](auto& t) { return t.year; }, 0); }
int32_t Timestamp::Month() const { return Convert(clock_, time_, [](auto& t) { return t.month; }, 0); }
int32_t Timestamp::Day() const { return Convert(clock_, time_, [](auto& t) { return t.day; }, 0); }
int32_t Timestamp::Hour() const { return Convert(clock_, time_, [](auto& t) { return t.hour; }, -1); }
int32_t Timestamp::Minute() const { return Convert(clock_, time_, [](auto& t) { return t.minute; }, -1); }
int32_t Timestamp::Second() const { return Convert(clock_, time_, [](auto& t) { return t.second; }, -1); }

}  // namespace wexal::run
