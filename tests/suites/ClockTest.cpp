// Dates and the system clock: instants to local fields and back, under chosen
// time zones.
#include "model/Date.h"
#include "model/House.h"

#include "CaseName.h"
#include "Instants.h"
#include "LocalTimeTexts.h"
#include "TzFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using std::chrono::seconds;
using TimePoint = CDate::TimePoint;

// 3 April 2024, 09:05:07 UTC.
constexpr int64_t aprilMorning = 1712135107;

// Converts in the zone that the test sets.
class ClockTest : public TzFixture {
protected:
    static CDate LocalDateOf(int64_t secondsSinceEpoch)
    {
        return CDate::FromTimePoint(At(secondsSinceEpoch));
    }
};

// In UTC the reading gives the house's founding line exactly.
TEST_F(ClockTest, UtcReadingGivesTheFoundingLine)
{
    UseZone("UTC");
    const CDate date = LocalDateOf(aprilMorning);
    EXPECT_TRUE(date == CDate(3, 4, 2024, 9, 5, 7)) << date.DebugInfo();
    EXPECT_EQ(CHouse(date).ToString(),
              "The house was founded on 03.04.2024 - 09:05:07 and consists of 0 rooms: \n");
}

// The fields are local time: a zone half an hour off the hour shifts them.
TEST_F(ClockTest, ZoneOffsetsShiftTheFields)
{
    UseZone("Asia/Kolkata");
    EXPECT_EQ(LocalDateOf(aprilMorning).ToString(), "03.04.2024 - 14:35:07");
    UseZone("America/Los_Angeles");
    EXPECT_EQ(LocalDateOf(aprilMorning).ToString(), "03.04.2024 - 02:05:07");
    UseZone("Pacific/Kiritimati");
    EXPECT_EQ(LocalDateOf(aprilMorning).ToString(), "03.04.2024 - 23:05:07");
}

// A zone set with setenv alone, without tzset, is the one the next call uses.
TEST_F(ClockTest, ConversionsFollowAChangedZone)
{
    const CDate tokyoMorning(3, 4, 2024, 18, 5, 7);
    UseZone("UTC");
    EXPECT_EQ(LocalDateOf(aprilMorning).ToString(), "03.04.2024 - 09:05:07");
    UseZone("Asia/Tokyo");
    EXPECT_EQ(LocalDateOf(aprilMorning).ToString(), "03.04.2024 - 18:05:07");
    EXPECT_EQ(SecondsOf(tokyoMorning.ToTimePoint()), aprilMorning);
    UseZone("UTC");
    EXPECT_EQ(SecondsOf(tokyoMorning.ToTimePoint()), aprilMorning + 32400); // 9 hours later
}

// The default construction reads the clock in the zone TZ names now, set with
// setenv alone.
TEST_F(ClockTest, DefaultConstructionFollowsAChangedZone)
{
    UseZone("UTC");
    const CDate inUtc;
    UseZone("Asia/Tokyo");
    const std::time_t before = std::time(nullptr);
    const CDate inTokyo;
    const std::time_t after = std::time(nullptr);

    tzset(); // for the C library's own conversion of the window
    const std::vector<std::string> acceptable = LocalTimeTextsBetween(before, after);
    EXPECT_NE(std::find(acceptable.begin(), acceptable.end(), inTokyo.ToString()), acceptable.end())
        << inTokyo.ToString() << " after " << inUtc.ToString() << " in UTC";
}

// Month and year boundaries, and instants before 1970.
TEST_F(ClockTest, ConvertsAroundBoundaries)
{
    UseZone("UTC");
    EXPECT_EQ(LocalDateOf(0).ToString(), "01.01.1970 - 00:00:00");
    EXPECT_EQ(LocalDateOf(-1).ToString(), "31.12.1969 - 23:59:59");
    EXPECT_EQ(LocalDateOf(951782400).ToString(), "29.02.2000 - 00:00:00");
    EXPECT_EQ(LocalDateOf(2145916799).ToString(), "31.12.2037 - 23:59:59");
}

// Any duration of the system clock rounds down to the second, toward the past.
TEST_F(ClockTest, FromTimePointRoundsTowardThePast)
{
    using namespace std::chrono_literals;
    using std::chrono::system_clock;
    UseZone("UTC");
    const system_clock::time_point epoch;
    EXPECT_EQ(CDate::FromTimePoint(epoch - 500ms).ToString(), "31.12.1969 - 23:59:59");
    EXPECT_EQ(CDate::FromTimePoint(epoch - 1ns).ToString(), "31.12.1969 - 23:59:59");
    EXPECT_EQ(CDate::FromTimePoint(epoch + 999'999us).ToString(), "01.01.1970 - 00:00:00");
    EXPECT_EQ(CDate::FromTimePoint(At(aprilMorning) + 1500ms).ToString(), "03.04.2024 - 09:05:08");
    const std::chrono::time_point<system_clock, std::chrono::minutes> minute(
        std::chrono::minutes(aprilMorning / 60));
    EXPECT_EQ(CDate::FromTimePoint(minute).ToString(), "03.04.2024 - 09:05:00");
    using FloatingSeconds = std::chrono::duration<double>;
    EXPECT_EQ(CDate::FromTimePoint(
                  std::chrono::time_point<system_clock, FloatingSeconds>(FloatingSeconds(-0.5)))
                  .ToString(),
              "31.12.1969 - 23:59:59");
}

// A time point whose count of seconds would not fit 64 bits (in hours, or in
// floating-point seconds, or NaN) gives the zero date, like any instant beyond
// the calendar.
TEST_F(ClockTest, TimePointsBeyondAnyCountOfSecondsGiveTheZeroDate)
{
    using std::chrono::system_clock;
    using FloatingSeconds = std::chrono::duration<double>;
    UseZone("UTC");
    const CDate zero(0, 0, 0, 0, 0, 0);
    const std::chrono::hours manyHours(std::chrono::hours::max().count() / 2);
    using Hours = std::chrono::time_point<system_clock, std::chrono::hours>;
    EXPECT_TRUE(CDate::FromTimePoint(Hours(manyHours)) == zero);
    EXPECT_TRUE(CDate::FromTimePoint(Hours(-manyHours)) == zero);
    for (const double count : {1e300, -1e300, std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity()}) {
        EXPECT_TRUE(CDate::FromTimePoint(std::chrono::time_point<system_clock, FloatingSeconds>(
                        FloatingSeconds(count))) == zero)
            << count;
    }
}

// Year 0 is the first a date holds; the second before it, or an instant beyond
// any calendar, gives all six fields 0, never a wrapped year.
TEST_F(ClockTest, YearsThatDoNotFitGiveTheZeroDate)
{
    const CDate zero(0, 0, 0, 0, 0, 0);
    UseZone("UTC");
    EXPECT_EQ(LocalDateOf(firstSecondOfYearZero).ToString(), "01.01.0 - 00:00:00");
    EXPECT_EQ(SecondsOf(CDate(1, 1, 0, 0, 0, 0).ToTimePoint()), firstSecondOfYearZero);
    for (const int64_t beyond : {firstSecondOfYearZero - 1, std::numeric_limits<int64_t>::min()}) {
        const CDate date = LocalDateOf(beyond);
        EXPECT_TRUE(date == zero) << beyond << " gave " << date.ToString();
        EXPECT_FALSE(date.IsValid());
    }
    // Local time one hour ahead reaches year 0 an hour earlier.
    UseZone("XYZ-1");
    EXPECT_EQ(LocalDateOf(firstSecondOfYearZero - 3600).ToString(), "01.01.0 - 00:00:00");
    EXPECT_TRUE(LocalDateOf(firstSecondOfYearZero - 3601) == zero);
}

struct RoundTripCase {
    const char* name;
    const char* zone;
    CDate local;
    int64_t instant;
};

std::ostream& operator<<(std::ostream& out, const RoundTripCase& roundTrip)
{
    return out << roundTrip.name;
}

class ClockRoundTripTest : public ClockTest, public testing::WithParamInterface<RoundTripCase> {};

// Local fields and the instant they name convert into each other exactly.
TEST_P(ClockRoundTripTest, ConvertsBothWays)
{
    UseZone(GetParam().zone);
    EXPECT_EQ(LocalDateOf(GetParam().instant).ToString(), GetParam().local.ToString());
    EXPECT_EQ(SecondsOf(GetParam().local.ToTimePoint()), GetParam().instant);
}

INSTANTIATE_TEST_SUITE_P(
    Zones, ClockRoundTripTest,
    testing::Values(
        RoundTripCase{"Utc", "UTC", {3, 4, 2024, 9, 5, 7}, aprilMorning},
        RoundTripCase{"UtcLeapDay", "UTC", {29, 2, 2000, 23, 59, 59}, 951868799},
        RoundTripCase{"UtcBefore1970", "UTC", {27, 12, 1978, 0, 0, 0}, 283564800},
        RoundTripCase{"UtcPast2038", "UTC", {19, 1, 2038, 3, 14, 8}, 2147483648},
        RoundTripCase{"Utc2100", "UTC", {1, 1, 2100, 0, 0, 0}, 4102444800},
        RoundTripCase{"UtcBefore1901", "UTC", {13, 12, 1901, 20, 45, 51}, -2147483649},
        RoundTripCase{"BerlinWinter", "Europe/Berlin", {3, 1, 2024, 12, 0, 0}, 1704279600},
        RoundTripCase{"BerlinSummer", "Europe/Berlin", {3, 7, 2024, 12, 0, 0}, 1720000800},
        RoundTripCase{"BerlinBeforeTheGap", "Europe/Berlin", {31, 3, 2024, 1, 59, 59}, 1711846799},
        RoundTripCase{"BerlinAfterTheGap", "Europe/Berlin", {31, 3, 2024, 3, 0, 0}, 1711846800},
        RoundTripCase{"HalfHourZone", "Asia/Kolkata", {3, 4, 2024, 14, 35, 7}, aprilMorning},
        RoundTripCase{"QuarterHourZone", "Asia/Kathmandu", {3, 4, 2024, 14, 50, 7}, aprilMorning},
        RoundTripCase{
            "HalfHourShiftRepeated", "Australia/Lord_Howe", {7, 4, 2024, 1, 59, 59}, 1712415599},
        // West of UTC the instant lies after the local time read as UTC, so the
        // hours after a change need the offset in force after it.
        RoundTripCase{
            "NewYorkBeforeTheGap", "America/New_York", {10, 3, 2024, 1, 59, 59}, 1710053999},
        RoundTripCase{"NewYorkAfterTheGap", "America/New_York", {10, 3, 2024, 3, 0, 0}, 1710054000},
        RoundTripCase{
            "NewYorkHourAfterTheGap", "America/New_York", {10, 3, 2024, 4, 30, 0}, 1710059400},
        RoundTripCase{
            "NewYorkAfterFallingBack", "America/New_York", {3, 11, 2024, 2, 0, 0}, 1730617200},
        // A zone east of UTC moves the leap day of the year 0, and the first days
        // of March in 2100, a century year that is no leap year, across midnight.
        RoundTripCase{"YearZeroLeapDayEast", "XYZ-1", {29, 2, 0, 23, 30, 0}, -62162040600},
        RoundTripCase{"YearZeroMarchEast", "XYZ-1", {1, 3, 0, 0, 30, 0}, -62162037000},
        RoundTripCase{"BerlinMarch2100", "Europe/Berlin", {1, 3, 2100, 0, 30, 0}, 4107540600},
        RoundTripCase{"BerlinSummer2100", "Europe/Berlin", {1, 7, 2100, 12, 0, 0}, 4118119200},
        RoundTripCase{"BerlinSummer2200", "Europe/Berlin", {1, 7, 2200, 12, 0, 0}, 7273792800}),
    CaseName());

struct MissingLocalTimeCase {
    const char* name;
    const char* zone;
    CDate local;
};

std::ostream& operator<<(std::ostream& out, const MissingLocalTimeCase& missing)
{
    return out << missing.name;
}

class ClockMissingLocalTimeTest : public ClockTest,
                                  public testing::WithParamInterface<MissingLocalTimeCase> {};

// No instant: the date is not valid, a change of offset skipped the local
// time, or the instant lies beyond what the clock conversion reaches.
TEST_P(ClockMissingLocalTimeTest, ToTimePointIsEmpty)
{
    UseZone(GetParam().zone);
    EXPECT_EQ(SecondsOf(GetParam().local.ToTimePoint()), std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ClockMissingLocalTimeTest,
    testing::Values(
        MissingLocalTimeCase{"InvalidDay", "UTC", {31, 4, 2024, 12, 0, 0}},
        MissingLocalTimeCase{"InvalidSecond", "UTC", {1, 4, 2024, 12, 0, 60}},
        MissingLocalTimeCase{"ZeroDate", "UTC", {0, 0, 0, 0, 0, 0}},
        MissingLocalTimeCase{"BerlinSkippedHour", "Europe/Berlin", {31, 3, 2024, 2, 30, 0}},
        MissingLocalTimeCase{"BerlinSkippedHourStart", "Europe/Berlin", {31, 3, 2024, 2, 0, 0}},
        MissingLocalTimeCase{"NewYorkSkippedHour", "America/New_York", {10, 3, 2024, 2, 30, 0}},
        MissingLocalTimeCase{
            "LordHoweSkippedHalfHour", "Australia/Lord_Howe", {6, 10, 2024, 2, 15, 0}},
        MissingLocalTimeCase{"SamoaSkippedDay", "Pacific/Apia", {30, 12, 2011, 12, 0, 0}},
        MissingLocalTimeCase{"LastYear", "UTC", {31, 12, 4294967295U, 23, 59, 59}}),
    CaseName());

// Where the clock goes back, a local time names the earlier of its two instants.
TEST_F(ClockTest, RepeatedLocalTimeGivesTheEarlierInstant)
{
    UseZone("Europe/Berlin");
    // 27 October 2024: 02:30 local is 00:30 UTC in summer time, 01:30 UTC after.
    const int64_t summerTime = 1729989000;
    const int64_t winterTime = summerTime + 3600;
    EXPECT_EQ(LocalDateOf(summerTime).ToString(), "27.10.2024 - 02:30:00");
    EXPECT_EQ(LocalDateOf(winterTime).ToString(), "27.10.2024 - 02:30:00");
    EXPECT_EQ(SecondsOf(CDate(27, 10, 2024, 2, 30, 0).ToTimePoint()), summerTime);
}

struct YearInZoneCase {
    const char* name;
    const char* zone;
    // The first instant of the year there, and of the year after.
    int64_t yearStart;
    int64_t yearEnd;
    // The first instant of the two hours in which the clock goes back and
    // shows the same local times twice.
    int64_t fallBack;
};

std::ostream& operator<<(std::ostream& out, const YearInZoneCase& yearCase)
{
    return out << yearCase.name;
}

class ClockYearTest : public ClockTest, public testing::WithParamInterface<YearInZoneCase> {};

// FromTimePoint(t).ToTimePoint() is t for every second, but for the later of
// two instants with one local time, which gives the earlier.
TEST_P(ClockYearTest, ConversionsAreInverseEverywhereButTheRepeatedHour)
{
    const YearInZoneCase& year = GetParam();
    constexpr int64_t twoHours = 7200;
    UseZone(year.zone);
    // Every hour of the year, then every second around its fall back.
    for (int64_t instant = year.yearStart; instant < year.yearEnd; instant += 3600) {
        if (instant < year.fallBack || instant >= year.fallBack + twoHours) {
            ASSERT_EQ(SecondsOf(LocalDateOf(instant).ToTimePoint()), instant);
        }
    }
    int64_t repeated = 0;
    for (int64_t instant = year.fallBack - 600; instant < year.fallBack + twoHours + 600;
         ++instant) {
        const std::optional<int64_t> back = SecondsOf(LocalDateOf(instant).ToTimePoint());
        ASSERT_TRUE(back.has_value()) << instant;
        if (*back != instant) {
            ++repeated;
            EXPECT_EQ(*back, instant - 3600);
        }
    }
    EXPECT_EQ(repeated, 3600);
}

INSTANTIATE_TEST_SUITE_P(Zones, ClockYearTest,
                         testing::Values(YearInZoneCase{"Berlin2024", "Europe/Berlin", 1704063600,
                                                        1735686000, 1729987200},
                                         YearInZoneCase{"NewYork2024", "America/New_York",
                                                        1704085200, 1735707600, 1730610000}),
                         CaseName());

// The last second the C library converts, in the year 2147485547, whose
// tm_year is INT_MAX.
constexpr int64_t lastConvertibleSecond = 67768036191676799;

// 27 December of the year 4294969274, whose tm_year (4294967374) wraps to 78,
// which the C library leaves behind when it reports the overflow.
constexpr int64_t yearWrappingTo1978 = 135536077085068800;

// Past it, the C library's conversion fails, and an instant far beyond any
// calendar gives all six fields 0, which is invalid.
TEST_F(ClockTest, UnconvertibleTimeGivesAnInvalidZeroDate)
{
    UseZone("UTC");
    EXPECT_EQ(LocalDateOf(lastConvertibleSecond).ToString(), "31.12.2147485547 - 23:59:59");
    for (const int64_t beyond :
         {lastConvertibleSecond + 1, int64_t{100000000000000000}, yearWrappingTo1978,
          int64_t{1} << 60, std::numeric_limits<int64_t>::max()}) {
        const CDate date = LocalDateOf(beyond);
        EXPECT_TRUE(date == CDate(0, 0, 0, 0, 0, 0)) << beyond << " gave " << date.DebugInfo();
        EXPECT_FALSE(date.IsValid());
    }
}

} // namespace
