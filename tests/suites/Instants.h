#pragma once

#include "model/Date.h"

#include <chrono>
#include <cstdint>
#include <optional>

// Instants as counts of seconds since 1970, as the clock tests write them.

// 1 January of the year 0, 00:00:00 UTC.
inline constexpr int64_t firstSecondOfYearZero = -62167219200;

inline CDate::TimePoint At(int64_t secondsSinceEpoch)
{
    return CDate::TimePoint(std::chrono::seconds(secondsSinceEpoch));
}

// The instant as seconds since 1970, which a failure message shows readably.
inline std::optional<int64_t> SecondsOf(const std::optional<CDate::TimePoint>& instant)
{
    if (!instant) {
        return std::nullopt;
    }
    return instant->time_since_epoch().count();
}
