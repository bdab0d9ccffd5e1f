#pragma once

// Converting dates in any named time zone, from any thread, through cctz:
//   cctz::time_zone berlin;
//   if (cctz::load_time_zone("Europe/Berlin", &berlin)) {   // false for a name it does not know
//       const CDate local = FromTimePointIn(berlin, std::chrono::system_clock::now());
//       const std::optional<CDate::TimePoint> instant = ToTimePointIn(berlin, local);
//   }
// The conversions follow every rule of CDate::FromTimePoint and
// CDate::ToTimePoint, but in the zone given rather than the one TZ selects:
// they read no environment, call no tzset and take no lock of the library's,
// so that any number of threads may convert in any zones at once. A zone is
// loaded once, from the system's zoneinfo, and may then be shared.
//
// With TZ naming a zone Z, FromTimePointIn(Z, t) equals CDate::FromTimePoint(t)
// and ToTimePointIn(Z, d) equals d.ToTimePoint() up to the end of the local
// year 5881580. From 5881581 on, the C library (it counts days in an int)
// no longer changes a zone's offset where the zone's rules say: 15.07.5881581
// 12:00 in Berlin is UTC+1 through TZ and UTC+2 here. Beyond 2147485547 the C
// library converts nothing (its tm_year is an int), while these reach every
// year a date holds, up to 4294967295.
//
// The header stands alone beside the library: a program that includes it
// links cctz (CMake: house::zones; pkg-config: house-zones).

#include "model/Date.h"

#include <cctz/civil_time.h>
#include <cctz/time_zone.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <optional>

namespace house_zones {

// FromTimePointIn once the instant is whole seconds.
inline CDate LocalDateIn(const cctz::time_zone& zone, std::chrono::seconds sinceEpoch) noexcept
{
    const cctz::civil_second local =
        cctz::convert(cctz::time_point<cctz::seconds>(cctz::seconds(sinceEpoch.count())), zone);
    if (local.year() < 0 || local.year() > std::numeric_limits<uint32_t>::max()) {
        return {0, 0, 0, 0, 0, 0};
    }
    return {static_cast<uint32_t>(local.day()),    static_cast<uint32_t>(local.month()),
            static_cast<uint32_t>(local.year()),   static_cast<uint32_t>(local.hour()),
            static_cast<uint32_t>(local.minute()), static_cast<uint32_t>(local.second())};
}

} // namespace house_zones

// The local date and time of `instant` in `zone`, rounded down to the second
// (toward the past). All six fields are 0 when the instant cannot be converted
// or its local year lies outside 0 to 4294967295; a year never wraps.
template <typename Duration>
[[nodiscard]] CDate
FromTimePointIn(const cctz::time_zone& zone,
                std::chrono::time_point<std::chrono::system_clock, Duration> instant) noexcept
{
    const std::optional<std::chrono::seconds> whole =
        house_time::WholeSeconds(instant.time_since_epoch());
    return whole ? house_zones::LocalDateIn(zone, *whole) : CDate(0, 0, 0, 0, 0, 0);
}

// The instant whose local date and time in `zone` are the date's six fields.
// Where a local time occurs twice, the earlier instant. Empty when the date is
// not valid, or the local time does not exist (skipped by a change of the
// zone's offset).
[[nodiscard]] inline std::optional<CDate::TimePoint> ToTimePointIn(const cctz::time_zone& zone,
                                                                   const CDate& date) noexcept
{
    if (!date.IsValid()) {
        return std::nullopt;
    }
    const cctz::civil_second local(date.GetYear(), date.GetMonth(), date.GetDay(), date.GetHour(),
                                   date.GetMinute(), date.GetSecond());
    const cctz::time_zone::civil_lookup found = zone.lookup(local);
    if (found.kind == cctz::time_zone::civil_lookup::SKIPPED) {
        return std::nullopt;
    }
    // Of a repeated local time, `pre` (with the offset before the change) is
    // the earlier instant; of a unique one, all three are the same.
    return CDate::TimePoint(std::chrono::seconds(found.pre.time_since_epoch().count()));
}
