// Dates in named time zones: FromTimePointIn and ToTimePointIn, which must
// agree with the TZ-based conversions of CDate wherever both reach, and give
// the same answers from any number of threads at once.
#include "model/Date.h"
#include "model/TimeZone.h"

#include "CaseName.h"
#include "Instants.h"
#include "TzFixture.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using std::chrono::seconds;
using TimePoint = CDate::TimePoint;

constexpr int64_t firstSecondOf1900 = -2208988800;
constexpr int64_t firstSecondOf2200 = 7258118400;

cctz::time_zone Zone(const std::string& name)
{
    cctz::time_zone zone;
    EXPECT_TRUE(cctz::load_time_zone(name, &zone)) << name;
    return zone;
}

// The date of a civil second of cctz, where its year fits a date.
std::optional<CDate> DateOf(const cctz::civil_second& local)
{
    if (local.year() < 0 || local.year() > std::numeric_limits<uint32_t>::max()) {
        return std::nullopt;
    }
    return CDate(static_cast<uint32_t>(local.day()), static_cast<uint32_t>(local.month()),
                 static_cast<uint32_t>(local.year()), static_cast<uint32_t>(local.hour()),
                 static_cast<uint32_t>(local.minute()), static_cast<uint32_t>(local.second()));
}

// The instants and the local dates at which the two worlds are compared in a
// zone: a second and an hour either side of every offset change from 1900 to
// 2200, the local times just before, at and after each change (skipped or
// repeated ones among them), noon of 1 July in every year from 2038 to 2200,
// and instants at random from the year 0 to 2200.
struct Probes {
    std::vector<int64_t> instants;
    std::vector<CDate> dates;
};

// The probes around every change of the zone's offset from the instant
// `first` until before `last`.
void AddChangesBetween(const cctz::time_zone& zone, int64_t first, int64_t last, Probes& probes)
{
    cctz::time_point<cctz::seconds> from{cctz::seconds(first)};
    cctz::time_zone::civil_transition change;
    while (zone.next_transition(from, &change) && from.time_since_epoch().count() < last) {
        from = zone.lookup(change.to).trans;
        const int64_t at = from.time_since_epoch().count();
        for (const int64_t offset : {-3601, -3600, -1, 0, 1, 3599, 3600}) {
            probes.instants.push_back(at + offset);
        }
        for (const int64_t offset : {-1, 0, 1, 1800}) {
            for (const cctz::civil_second& local : {change.from + offset, change.to + offset}) {
                if (const std::optional<CDate> date = DateOf(local)) {
                    probes.dates.push_back(*date);
                }
            }
        }
    }
}

// The first second of the local year in the zone.
int64_t StartOf(int64_t year, const cctz::time_zone& zone)
{
    return cctz::convert(cctz::civil_second(year, 1, 1, 0, 0, 0), zone).time_since_epoch().count();
}

Probes ProbesIn(const cctz::time_zone& zone)
{
    Probes probes;
    AddChangesBetween(zone, firstSecondOf1900, firstSecondOf2200, probes);
    for (int64_t year = 2038; year <= 2200; ++year) {
        probes.instants.push_back(cctz::convert(cctz::civil_second(year, 7, 1, 12, 0, 0), zone)
                                      .time_since_epoch()
                                      .count());
    }
    // A fixed seed, so that every run checks the same instants.
    std::mt19937_64 generator(20261224); // NOLINT(cert-msc32-c,cert-msc51-cpp)
    std::uniform_int_distribution<int64_t> anyInstant(firstSecondOfYearZero, firstSecondOf2200);
    for (int count = 0; count < 2000; ++count) {
        probes.instants.push_back(anyInstant(generator));
    }
    return probes;
}

struct LawCase {
    const char* name;
    const char* zone;
    // Whether the zone's offset still changes in the far future (summer time).
    bool changesOffset;
};

std::ostream& operator<<(std::ostream& out, const LawCase& lawCase)
{
    return out << lawCase.name;
}

class ZoneLawTest : public TzFixture, public testing::WithParamInterface<LawCase> {};

// The first probe at which the named zone's conversions and the TZ-based
// ones differ, with TZ naming the zone, as a message; empty where none does.
std::optional<std::string> FirstDisagreement(const cctz::time_zone& zone, const Probes& probes)
{
    for (const int64_t instant : probes.instants) {
        const CDate local = CDate::FromTimePoint(At(instant));
        if (!(FromTimePointIn(zone, At(instant)) == local)) {
            return "the local time of " + std::to_string(instant) + ", " + local.ToString();
        }
        if (SecondsOf(ToTimePointIn(zone, local)) != SecondsOf(local.ToTimePoint())) {
            return "the instant of " + local.ToString();
        }
    }
    for (const CDate& date : probes.dates) {
        if (SecondsOf(ToTimePointIn(zone, date)) != SecondsOf(date.ToTimePoint())) {
            return "the instant of " + date.ToString();
        }
    }
    return std::nullopt;
}

// With TZ naming the zone, the named zone's conversions give what the
// TZ-based ones give, both ways, for every probe.
TEST_P(ZoneLawTest, AgreesWithTheConversionsOfTz)
{
    const cctz::time_zone zone = Zone(GetParam().zone);
    UseZone(GetParam().zone);
    const Probes probes = ProbesIn(zone);
    ASSERT_GT(probes.instants.size(), 2000U);
    EXPECT_EQ(FirstDisagreement(zone, probes), std::nullopt);
}

// The law holds to the end of the year 5881580. The C library counts days in
// an int, and from 5881581 on it no longer changes a zone's offset where the
// zone's rules say (15.07.5881581 12:00 in Berlin is UTC+1 through TZ, UTC+2
// through cctz), while the zones without summer time go on agreeing.
TEST_P(ZoneLawTest, HoldsUpToTheYear5881580)
{
    const cctz::time_zone zone = Zone(GetParam().zone);
    UseZone(GetParam().zone);
    const auto probesOfYear = [&zone](int64_t year) {
        Probes probes;
        AddChangesBetween(zone, StartOf(year, zone), StartOf(year + 1, zone), probes);
        for (uint32_t month = 1; month <= 12; ++month) {
            probes.dates.emplace_back(15, month, static_cast<uint32_t>(year), 12, 0, 0);
        }
        return probes;
    };
    EXPECT_EQ(FirstDisagreement(zone, probesOfYear(5881580)), std::nullopt);
    EXPECT_EQ(FirstDisagreement(zone, probesOfYear(5881581)).has_value(), GetParam().changesOffset);
}

INSTANTIATE_TEST_SUITE_P(Zones, ZoneLawTest,
                         testing::Values(LawCase{"Utc", "UTC", false},
                                         LawCase{"Berlin", "Europe/Berlin", true},
                                         LawCase{"NewYork", "America/New_York", true},
                                         LawCase{"Kathmandu", "Asia/Kathmandu", false},
                                         LawCase{"LordHowe", "Australia/Lord_Howe", true},
                                         LawCase{"Apia", "Pacific/Apia", false}),
                         CaseName());

struct ConversionCase {
    const char* name;
    const char* zone;
    CDate local;
    // The instant, or empty where the local time has none.
    std::optional<int64_t> instant;
};

std::ostream& operator<<(std::ostream& out, const ConversionCase& conversion)
{
    return out << conversion.name;
}

class ZoneConversionTest : public testing::TestWithParam<ConversionCase> {};

// Local times and their instants, with no TZ involved: the skipped ones have
// none, the repeated ones the earlier, and every year a date holds converts.
TEST_P(ZoneConversionTest, ConvertsInTheNamedZone)
{
    const cctz::time_zone zone = Zone(GetParam().zone);
    EXPECT_EQ(SecondsOf(ToTimePointIn(zone, GetParam().local)), GetParam().instant);
    if (GetParam().instant) {
        EXPECT_EQ(FromTimePointIn(zone, At(*GetParam().instant)).ToString(),
                  GetParam().local.ToString());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ZoneConversionTest,
    testing::Values(
        ConversionCase{"Utc", "UTC", {3, 4, 2024, 9, 5, 7}, 1712135107},
        ConversionCase{"BerlinSummer2100", "Europe/Berlin", {1, 7, 2100, 12, 0, 0}, 4118119200},
        ConversionCase{
            "NewYorkAfterTheGap", "America/New_York", {10, 3, 2024, 3, 0, 0}, 1710054000},
        ConversionCase{
            "NewYorkSkippedHour", "America/New_York", {10, 3, 2024, 2, 30, 0}, std::nullopt},
        ConversionCase{"BerlinRepeatedHour", "Europe/Berlin", {27, 10, 2024, 2, 30, 0}, 1729989000},
        ConversionCase{"QuarterHourZone", "Asia/Kathmandu", {3, 4, 2024, 14, 50, 7}, 1712135107},
        ConversionCase{"SamoaSkippedDay", "Pacific/Apia", {30, 12, 2011, 12, 0, 0}, std::nullopt},
        ConversionCase{"InvalidDate", "UTC", {31, 4, 2024, 12, 0, 0}, std::nullopt},
        ConversionCase{"ZeroDate", "UTC", {0, 0, 0, 0, 0, 0}, std::nullopt},
        ConversionCase{"YearZero", "UTC", {1, 1, 0, 0, 0, 0}, firstSecondOfYearZero},
        // Past the C library's reach: its tm_year is an int.
        ConversionCase{
            "FirstYearBeyondTheCLibrary", "UTC", {1, 1, 2147485548, 0, 0, 0}, 67768036191676800},
        ConversionCase{"LastYear", "UTC", {31, 12, 4294967295U, 23, 59, 59}, 135536014634284799}),
    CaseName());

// The rules of FromTimePoint: rounded down to the second, toward the past,
// for any duration, and all six fields 0 for instants no date can hold.
TEST(ZoneTest, FromTimePointInRoundsAndRefusesAsFromTimePoint)
{
    using namespace std::chrono_literals;
    using std::chrono::system_clock;
    using FloatingSeconds = std::chrono::duration<double>;
    const cctz::time_zone utc = Zone("UTC");
    const system_clock::time_point epoch;
    EXPECT_EQ(FromTimePointIn(utc, epoch - 1ns).ToString(), "31.12.1969 - 23:59:59");
    EXPECT_EQ(FromTimePointIn(utc, epoch + 999'999us).ToString(), "01.01.1970 - 00:00:00");
    EXPECT_EQ(FromTimePointIn(utc, std::chrono::time_point<system_clock, FloatingSeconds>(
                                       FloatingSeconds(-0.5)))
                  .ToString(),
              "31.12.1969 - 23:59:59");
    const CDate zero(0, 0, 0, 0, 0, 0);
    for (const int64_t beyond :
         {firstSecondOfYearZero - 1, int64_t{1} << 60, std::numeric_limits<int64_t>::min(),
          std::numeric_limits<int64_t>::max()}) {
        EXPECT_EQ(FromTimePointIn(utc, At(beyond)), zero) << beyond;
    }
    EXPECT_EQ(FromTimePointIn(utc, std::chrono::time_point<system_clock, FloatingSeconds>(
                                       FloatingSeconds(std::numeric_limits<double>::quiet_NaN()))),
              zero);
    // One year past what the C library reaches, which gives the zero date.
    EXPECT_EQ(FromTimePointIn(utc, At(67768036191676800)).ToString(),
              "01.01.2147485548 - 00:00:00");
}

// An unknown name loads no zone.
TEST(ZoneTest, UnknownZoneNamesAreRefused)
{
    cctz::time_zone zone;
    EXPECT_FALSE(cctz::load_time_zone("Nowhere/No_Such_Zone", &zone));
}

// Eight threads convert in eight zones at once, both ways, and every answer
// is the one a single thread gets.
TEST(ZoneConcurrencyTest, EightThreadsConvertInTheirOwnZones)
{
    const std::vector<std::string> names = {"UTC",
                                            "Europe/Berlin",
                                            "America/New_York",
                                            "Asia/Kathmandu",
                                            "Australia/Lord_Howe",
                                            "Pacific/Apia",
                                            "Asia/Kolkata",
                                            "America/Los_Angeles"};
    struct Work {
        cctz::time_zone zone;
        std::vector<int64_t> instants;
        std::vector<std::pair<CDate, std::optional<int64_t>>> expected;
    };
    std::vector<Work> works;
    for (const std::string& name : names) {
        Work work{Zone(name), ProbesIn(Zone(name)).instants, {}};
        for (const int64_t instant : work.instants) {
            const CDate local = FromTimePointIn(work.zone, At(instant));
            work.expected.emplace_back(local, SecondsOf(ToTimePointIn(work.zone, local)));
        }
        works.push_back(std::move(work));
    }
    std::vector<std::size_t> wrong(works.size(), 0);
    std::vector<std::thread> threads;
    for (std::size_t index = 0; index < works.size(); ++index) {
        threads.emplace_back([&work = works.at(index), &wrongAnswers = wrong.at(index)] {
            for (int round = 0; round < 20; ++round) {
                for (std::size_t probe = 0; probe < work.instants.size(); ++probe) {
                    const CDate local = FromTimePointIn(work.zone, At(work.instants.at(probe)));
                    const std::optional<int64_t> back = SecondsOf(ToTimePointIn(work.zone, local));
                    if (!(local == work.expected.at(probe).first) ||
                        back != work.expected.at(probe).second) {
                        ++wrongAnswers;
                    }
                }
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrong, std::vector<std::size_t>(works.size(), 0));
}

} // namespace
