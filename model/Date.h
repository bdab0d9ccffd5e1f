#pragma once

#include "model/BasicClass.h"

#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace house_time {

// The time since 1970 rounded down to whole seconds (toward the past); empty
// where a count of seconds cannot hold it (a coarse or floating-point
// duration can hold more), and for a NaN. The rounding of every conversion
// from an instant: CDate::FromTimePoint, and those of model/TimeZone.h.
template <typename Rep, typename Period>
[[nodiscard]] std::optional<std::chrono::seconds>
WholeSeconds(std::chrono::duration<Rep, Period> sinceEpoch) noexcept
{
    // 2^62 seconds: far past any year a date holds, and safe to convert.
    constexpr long double limit = 4611686018427387904.0L;
    const long double seconds = static_cast<long double>(sinceEpoch.count()) *
                                static_cast<long double>(Period::num) /
                                static_cast<long double>(Period::den);
    if (!(seconds >= -limit && seconds <= limit)) {
        return std::nullopt;
    }
    if constexpr (std::chrono::treat_as_floating_point_v<Rep>) {
        return std::chrono::seconds(static_cast<int64_t>(std::floor(seconds)));
    } else {
        return std::chrono::floor<std::chrono::seconds>(sinceEpoch);
    }
}

} // namespace house_time

// A calendar date with a time of day to the second, in local time. Any six
// values can be stored, rendered, copied and compared; only IsValid judges
// whether they form a real moment of the Gregorian calendar.
class HOUSE_MODEL_EXPORT CDate : public CBasicClass {
public:
    // A whole-second instant of the system clock. Its 64-bit count of seconds
    // reaches far beyond the nanosecond clock's 292 years either side of 1970.
    using TimePoint = std::chrono::time_point<std::chrono::system_clock, std::chrono::seconds>;

    // The current local date and time, read once from the clock through
    // GetLocalDateTime. All six fields are 0 when the clock cannot be read.
    CDate();

    // Stores the six values unchanged and unchecked.
    CDate(uint32_t day, uint32_t month, uint32_t year, uint32_t hour, uint32_t minute,
          uint32_t second);

    CDate(const CDate&) = default;
    CDate(CDate&&) = default;
    CDate& operator=(const CDate&) = default;
    CDate& operator=(CDate&&) = default;
    ~CDate() override = default;

    // The local date and time of `instant`, in the zone that TZ selects at the
    // time of the call, rounded down to the second (toward the past). All six
    // fields are 0 when the instant cannot be converted or its local year lies
    // outside 0 to 4294967295; a year never wraps.
    //   const CDate now = CDate::FromTimePoint(std::chrono::system_clock::now());
    template <typename Duration>
    [[nodiscard]] static CDate
    FromTimePoint(std::chrono::time_point<std::chrono::system_clock, Duration> instant) noexcept
    {
        const std::optional<std::chrono::seconds> whole =
            house_time::WholeSeconds(instant.time_since_epoch());
        return whole ? FromWholeSeconds(TimePoint(*whole)) : CDate(0, 0, 0, 0, 0, 0);
    }

    // The instant whose local date and time, in the zone that TZ selects now,
    // are these six fields. Where a local time occurs twice, the earlier
    // instant. Empty when the date is not valid, when the local time does not
    // exist (skipped by a change of the zone's offset), or when the instant
    // lies beyond what the C library's clock conversion reaches.
    //   if (const auto instant = date.ToTimePoint()) { ... *instant ... }
    [[nodiscard]] std::optional<TimePoint> ToTimePoint() const noexcept;

    // Reads back a text that ToString wrote: exactly "DD.MM.YYYY - hh:mm:ss"
    // with the padding rules of ToString, each number at most 4294967295.
    // Gives the date whose ToString is `text`, for any stored values, valid or
    // not; empty for every other text.
    //   CDate::FromString("27.12.1978 - 00:00:00")  // 27 December 1978
    [[nodiscard]] static std::optional<CDate> FromString(std::string_view text) noexcept;

    // The six stored values, as given.
    [[nodiscard]] uint32_t GetDay() const noexcept { return m_nDay; }
    [[nodiscard]] uint32_t GetMonth() const noexcept { return m_nMonth; }
    [[nodiscard]] uint32_t GetYear() const noexcept { return m_nYear; }
    [[nodiscard]] uint32_t GetHour() const noexcept { return m_nHour; }
    [[nodiscard]] uint32_t GetMinute() const noexcept { return m_nMinute; }
    [[nodiscard]] uint32_t GetSecond() const noexcept { return m_nSecond; }

    // True when all six fields are equal.
    bool operator==(const CDate& other) const;
    bool operator!=(const CDate& other) const { return !(*this == other); }

    // Chronological order: year, month, day, hour, minute, second, compared
    // in that order. A strict total order on any stored values, valid or not,
    // in which neither of two dates comes first exactly when they are equal.
    bool operator<(const CDate& other) const noexcept;
    bool operator>(const CDate& other) const noexcept { return other < *this; }
    bool operator<=(const CDate& other) const noexcept { return !(other < *this); }
    bool operator>=(const CDate& other) const noexcept { return !(*this < other); }

    // "DD.MM.YYYY - hh:mm:ss": every field but the year at least two digits,
    // zero padded; the year unpadded; wider values in full. No line feed.
    [[nodiscard]] std::string ToString() const override;

    // "DEBUG info for 'CDate'" and one "      m_nDay    = 27" line per field,
    // values unpadded.
    [[nodiscard]] std::string DebugInfo() const override;

    // "CDate".
    [[nodiscard]] std::string ClassName() const override;

    // Copies another date; false for null, a non-date, or this very date.
    bool Assign(const CBasicClass* other) override;

    // Compares with another date; false for null or a non-date.
    [[nodiscard]] bool IsEqual(const CBasicClass* other) const override;

    // Month 1 to 12, day 1 to the month's length (leap Februaries have 29),
    // hour up to 23, minute and second up to 59. Every year is valid.
    [[nodiscard]] bool IsValid() const override;

private:
    // FromTimePoint once the instant is whole seconds.
    [[nodiscard]] static CDate FromWholeSeconds(TimePoint instant) noexcept;

    uint32_t m_nDay = 0;
    uint32_t m_nMonth = 0;
    uint32_t m_nYear = 0;
    uint32_t m_nHour = 0;
    uint32_t m_nMinute = 0;
    uint32_t m_nSecond = 0;
};

// Hashes all six fields, so that equal dates hash equal:
//   std::unordered_set<CDate> seen;
namespace std {
template <> struct HOUSE_MODEL_EXPORT hash<CDate> {
    [[nodiscard]] std::size_t operator()(const CDate& date) const noexcept;
};
} // namespace std

// Reads the clock once and fills the six fields with that instant's local date
// and time, in the zone that TZ selects at the time of the call. When the
// clock cannot be read or converted, all six are 0.
HOUSE_MODEL_EXPORT void GetLocalDateTime(uint32_t& day, uint32_t& month, uint32_t& year,
                                         uint32_t& hour, uint32_t& minute, uint32_t& second);

// The Gregorian rule: divisible by 4, and by 400 or not by 100. The year 0 is
// a leap year.
[[nodiscard]] HOUSE_MODEL_EXPORT bool IsLeapYear(uint32_t year);
