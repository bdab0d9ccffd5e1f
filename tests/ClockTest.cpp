// Turning a calendar time into the six local fields, under a chosen time zone.
#include "model/Date.h"
#include "model/House.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace {

// 3 April 2024, 09:05:07 UTC.
constexpr std::time_t aprilMorning = 1712135107;

// Sets TZ for one test and puts the previous value back afterwards.
class ClockTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (const char* current = std::getenv("TZ")) {
            m_savedZone = current;
        }
    }

    void TearDown() override
    {
        if (m_savedZone) {
            setenv("TZ", m_savedZone->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    static void UseZone(const char* zone)
    {
        setenv("TZ", zone, 1);
        tzset();
    }

    static CDate LocalDateOf(std::time_t calendarTime)
    {
        uint32_t day = 99;
        uint32_t month = 99;
        uint32_t year = 99;
        uint32_t hour = 99;
        uint32_t minute = 99;
        uint32_t second = 99;
        GetLocalDateTime(calendarTime, day, month, year, hour, minute, second);
        return {day, month, year, hour, minute, second};
    }

private:
    std::optional<std::string> m_savedZone;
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

// Month and year boundaries, and instants before 1970.
TEST_F(ClockTest, ConvertsAroundBoundaries)
{
    UseZone("UTC");
    EXPECT_EQ(LocalDateOf(0).ToString(), "01.01.1970 - 00:00:00");
    EXPECT_EQ(LocalDateOf(-1).ToString(), "31.12.1969 - 23:59:59");
    EXPECT_EQ(LocalDateOf(951782400).ToString(), "29.02.2000 - 00:00:00");
    EXPECT_EQ(LocalDateOf(2145916799).ToString(), "31.12.2037 - 23:59:59");
}

// A time that local time cannot express gives all six fields 0, which is invalid.
TEST_F(ClockTest, UnconvertibleTimeGivesAnInvalidZeroDate)
{
    if constexpr (sizeof(std::time_t) < sizeof(int64_t)) {
        GTEST_SKIP() << "every 32-bit time_t is a year that local time can express";
    }
    UseZone("UTC");
    const CDate date = LocalDateOf(std::numeric_limits<std::time_t>::max());
    EXPECT_TRUE(date == CDate(0, 0, 0, 0, 0, 0)) << date.DebugInfo();
    EXPECT_FALSE(date.IsValid());
}

} // namespace
