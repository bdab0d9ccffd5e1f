#include "model/Date.h"

#include "model/HashMixing.h"
#include "model/TextReader.h"

#include <array>
#include <ctime>
#include <iomanip>
#include <limits>
#include <sstream>
#include <tuple>

CDate::CDate()
{
    GetLocalDateTime(m_nDay, m_nMonth, m_nYear, m_nHour, m_nMinute, m_nSecond);
}

CDate::CDate(uint32_t day, uint32_t month, uint32_t year, uint32_t hour, uint32_t minute,
             uint32_t second)
    : m_nDay(day), m_nMonth(month), m_nYear(year), m_nHour(hour), m_nMinute(minute),
      m_nSecond(second)
{
}

bool CDate::operator==(const CDate& other) const
{
    return m_nDay == other.m_nDay && m_nMonth == other.m_nMonth && m_nYear == other.m_nYear &&
           m_nHour == other.m_nHour && m_nMinute == other.m_nMinute && m_nSecond == other.m_nSecond;
}

bool CDate::operator<(const CDate& other) const noexcept
{
    return std::tie(m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute, m_nSecond) <
           std::tie(other.m_nYear, other.m_nMonth, other.m_nDay, other.m_nHour, other.m_nMinute,
                    other.m_nSecond);
}

std::string CDate::ToString() const
{
    std::ostringstream text = NewTextStream();
    // The width lapses after each padded number; the zero fill stays, which is
    // harmless because the year and separators are never given a width.
    text << std::setfill('0') << std::setw(2) << m_nDay << '.' << std::setw(2) << m_nMonth << '.'
         << m_nYear << " - " << std::setw(2) << m_nHour << ':' << std::setw(2) << m_nMinute << ':'
         << std::setw(2) << m_nSecond;
    return TextOf(text);
}

std::string CDate::DebugInfo() const
{
    std::ostringstream text = NewTextStream();
    text << "DEBUG info for 'CDate'\n      m_nDay    = " << m_nDay;
    text << "\n      m_nMonth  = " << m_nMonth;
    text << "\n      m_nYear   = " << m_nYear;
    text << "\n      m_nHour   = " << m_nHour;
    text << "\n      m_nMinute = " << m_nMinute;
    text << "\n      m_nSecond = " << m_nSecond << '\n';
    return TextOf(text);
}

std::string CDate::ClassName() const
{
    return "CDate";
}

bool CDate::Assign(const CBasicClass* other)
{
    return AssignAs(*this, other);
}

bool CDate::IsEqual(const CBasicClass* other) const
{
    return IsEqualAs(*this, other);
}

bool CDate::IsValid() const
{
    if (m_nMonth < 1 || m_nMonth > 12) {
        return false;
    }
    constexpr std::array<uint32_t, 12> daysInMonth = {31, 28, 31, 30, 31, 30,
                                                      31, 31, 30, 31, 30, 31};
    const bool leapDay = m_nMonth == 2 && IsLeapYear(m_nYear);
    const uint32_t monthLength = daysInMonth.at(m_nMonth - 1) + (leapDay ? 1U : 0U);
    return m_nDay >= 1 && m_nDay <= monthLength && m_nHour <= 23 && m_nMinute <= 59 &&
           m_nSecond <= 59;
}

namespace {

constexpr int64_t secondsPerMinute = 60;
constexpr int64_t secondsPerHour = 60 * secondsPerMinute;
constexpr int64_t secondsPerDay = 24 * secondsPerHour;
constexpr int64_t tmYearBase = 1900;

// Days from 1 January 1970 to the given day of the proleptic Gregorian
// calendar, for any year a date can hold and far beyond (the days_from_civil
// algorithm of Howard Hinnant: 400-year eras, years counted from March).
constexpr int64_t DaysSinceEpoch(int64_t year, int64_t month, int64_t day) noexcept
{
    constexpr int64_t daysPerEra = 146097;
    constexpr int64_t yearsPerEra = 400;
    constexpr int64_t daysFromYearZeroToEpoch = 719468;
    year -= month <= 2 ? 1 : 0;
    const int64_t era = (year >= 0 ? year : year - (yearsPerEra - 1)) / yearsPerEra;
    const int64_t yearOfEra = year - era * yearsPerEra;
    const int64_t dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * daysPerEra + dayOfEra - daysFromYearZeroToEpoch;
}

// A local date and time as seconds since 1970, read as if it were UTC.
constexpr int64_t SecondsAsIfUtc(int64_t year, int64_t month, int64_t day, int64_t hour,
                                 int64_t minute, int64_t second) noexcept
{
    return DaysSinceEpoch(year, month, day) * secondsPerDay + hour * secondsPerHour +
           minute * secondsPerMinute + second;
}

// The broken-down local time of `seconds` since 1970, in the zone TZ selects
// now; empty when it does not fit time_t or the C library cannot convert it.
std::optional<std::tm> LocalCalendarTime(int64_t seconds) noexcept
{
    const auto calendarTime = static_cast<std::time_t>(seconds);
    if (static_cast<int64_t>(calendarTime) != seconds) {
        return std::nullopt;
    }
    // The reentrant conversion reads TZ only once per process unless asked
    // again, while the plain one re-reads it every time: ask, so that a zone
    // set with setenv takes effect as it does for localtime.
    tzset();
    std::tm local{};
    if (localtime_r(&calendarTime, &local) == nullptr) {
        return std::nullopt;
    }
    return local;
}

// How far the zone's clock is ahead of UTC at `seconds` since 1970.
std::optional<int64_t> UtcOffsetAt(int64_t seconds) noexcept
{
    const std::optional<std::tm> local = LocalCalendarTime(seconds);
    if (!local) {
        return std::nullopt;
    }
    return SecondsAsIfUtc(int64_t{local->tm_year} + tmYearBase, int64_t{local->tm_mon} + 1,
                          local->tm_mday, local->tm_hour, local->tm_min, local->tm_sec) -
           seconds;
}

} // namespace

CDate CDate::FromWholeSeconds(TimePoint instant) noexcept
{
    const std::optional<std::tm> local = LocalCalendarTime(instant.time_since_epoch().count());
    if (!local) {
        return {0, 0, 0, 0, 0, 0};
    }
    const int64_t year = int64_t{local->tm_year} + tmYearBase;
    if (year < 0 || year > std::numeric_limits<uint32_t>::max()) {
        return {0, 0, 0, 0, 0, 0};
    }
    return {static_cast<uint32_t>(local->tm_mday), static_cast<uint32_t>(local->tm_mon + 1),
            static_cast<uint32_t>(year),           static_cast<uint32_t>(local->tm_hour),
            static_cast<uint32_t>(local->tm_min),  static_cast<uint32_t>(local->tm_sec)};
}

std::optional<CDate::TimePoint> CDate::ToTimePoint() const noexcept
{
    if (!IsValid()) {
        return std::nullopt;
    }
    const int64_t asIfUtc =
        SecondsAsIfUtc(m_nYear, m_nMonth, m_nDay, m_nHour, m_nMinute, m_nSecond);
    // No zone is a day or more off UTC, so every instant with this local time
    // lies within a day of `asIfUtc`, and the offsets in force a day either
    // side give the candidates. With at most one change of offset in between,
    // that finds both instants of a repeated hour, and none for a skipped one.
    std::optional<TimePoint> earliest;
    for (const int64_t probe : {asIfUtc - secondsPerDay, asIfUtc + secondsPerDay}) {
        const std::optional<int64_t> offset = UtcOffsetAt(probe);
        if (!offset) {
            continue;
        }
        const TimePoint candidate{std::chrono::seconds(asIfUtc - *offset)};
        if (FromWholeSeconds(candidate) == *this && (!earliest || candidate < *earliest)) {
            earliest = candidate;
        }
    }
    return earliest;
}

std::optional<CDate> CDate::FromString(std::string_view text) noexcept
{
    // The year is never padded; the other fields are, to two digits.
    constexpr std::size_t padded = 2;
    house_text::TextReader reader(text);
    const auto day = reader.Number<uint32_t>(padded);
    reader.Literal(".");
    const auto month = reader.Number<uint32_t>(padded);
    reader.Literal(".");
    const auto year = reader.Number<uint32_t>();
    reader.Literal(" - ");
    const auto hour = reader.Number<uint32_t>(padded);
    reader.Literal(":");
    const auto minute = reader.Number<uint32_t>(padded);
    reader.Literal(":");
    const auto second = reader.Number<uint32_t>(padded);
    if (!reader.Complete()) {
        return std::nullopt;
    }
    return CDate(day, month, year, hour, minute, second);
}

std::size_t std::hash<CDate>::operator()(const CDate& date) const noexcept
{
    using house_hashing::Pack;
    uint64_t mixed = house_hashing::Mix(Pack(date.GetDay(), date.GetMonth()));
    mixed = house_hashing::Combine(mixed, Pack(date.GetYear(), date.GetHour()));
    mixed = house_hashing::Combine(mixed, Pack(date.GetMinute(), date.GetSecond()));
    return house_hashing::ToSize(mixed);
}

void GetLocalDateTime(uint32_t& day, uint32_t& month, uint32_t& year, uint32_t& hour,
                      uint32_t& minute, uint32_t& second)
{
    const std::time_t now = std::time(nullptr);
    const CDate local = now == static_cast<std::time_t>(-1)
                            ? CDate(0, 0, 0, 0, 0, 0)
                            : CDate::FromTimePoint(CDate::TimePoint(std::chrono::seconds(now)));
    day = local.GetDay();
    month = local.GetMonth();
    year = local.GetYear();
    hour = local.GetHour();
    minute = local.GetMinute();
    second = local.GetSecond();
}

bool IsLeapYear(uint32_t year)
{
    return year % 4 == 0 && (year % 400 == 0 || year % 100 != 0);
}
