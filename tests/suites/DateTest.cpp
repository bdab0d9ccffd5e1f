/*
 * Exercises CDate on its own: its text and debug dump, its validity judgement, the leap year rule,
 * equality, the accessors and default construction. Text and validity run from tables, where each
 * row holds six raw fields and an expected result, and the test body turns the fields into a CDate
 * before checking it. Rows are printed through stream operators, so a failing case shows its
 * input. The remaining tests build their dates directly, and the last one brackets the
 * construction with two clock readings because the current time can't be fixed in advance.
 */
#include "model/Date.h"

#include "LocalTimeTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <ctime>
#include <ostream>
#include <string>
#include <vector>

namespace {

// What a negative constructor argument becomes in an unsigned field.
constexpr uint32_t AsUnsigned(int32_t value)
{
    // The conversion wraps modulo 2^32 and is well defined: -1 becomes 4294967295 and -6 becomes
    // 4294967290. The explicit cast is needed because a negative constant in a braced uint32_t
    // field is a narrowing error.
    return static_cast<uint32_t>(value);
}

// An aggregate, so table rows can be written as plain braces. The members stand in the order of
// CDate's constructor arguments, and reordering them would silently change the meaning of every
// row.
struct DateFields {
    uint32_t day;
    uint32_t month;
    uint32_t year;
    uint32_t hour;
    uint32_t minute;
    uint32_t second;

    // Passes the fields on without checking them, so impossible dates such as 30 February reach
    // the class under test.
    [[nodiscard]] CDate ToDate() const { return {day, month, year, hour, minute, second}; }
};

// GoogleTest finds this operator by argument-dependent lookup, so it has to stay in the namespace
// of the type. Without it a failing parameter would be printed as raw bytes.
std::ostream& operator<<(std::ostream& out, const DateFields& fields)
{
    return out << fields.day << ", " << fields.month << ", " << fields.year << ", " << fields.hour
               << ", " << fields.minute << ", " << fields.second;
}

struct TextCase {
    DateFields fields;
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const TextCase& textCase)
{
    // The expected text is left out because the failed EXPECT_EQ prints it anyway.
    return out << textCase.fields;
}

class DateTextTest : public testing::TestWithParam<TextCase> {};

// The text pads every field but the year to two digits and never cuts a wider one.
TEST_P(DateTextTest, RendersPaddedUnpaddedAndOverWideFields)
{
    // ToString gives a std::string, so the comparison with the const char* is by content, not by
    // address.
    EXPECT_EQ(GetParam().fields.ToDate().ToString(), GetParam().text);
}

// In 5, 3, 987 the day and month gain a zero while the year stays at three digits; 123 and 100
// keep their third digit. The row of negative arguments uses six different values, so two swapped
// fields would show in the text.
INSTANTIATE_TEST_SUITE_P(
    Examples, DateTextTest,
    testing::Values(TextCase{{27, 12, 1978, 0, 0, 0}, "27.12.1978 - 00:00:00"},
                    TextCase{{5, 3, 987, 7, 8, 9}, "05.03.987 - 07:08:09"},
                    TextCase{{1, 1, 0, 23, 59, 59}, "01.01.0 - 23:59:59"},
                    TextCase{{123, 45, 1978, 100, 7, 4294967295U},
                             "123.45.1978 - 100:07:4294967295"},
                    TextCase{{AsUnsigned(-1), AsUnsigned(-2), AsUnsigned(-3), AsUnsigned(-4),
                              AsUnsigned(-5), AsUnsigned(-6)},
                             "4294967295.4294967294.4294967293 - 4294967292:4294967291:4294967290"},
                    TextCase{{0, 0, 5, 0, 0, 0}, "00.00.5 - 00:00:00"}));

// The dump labels are 18 characters wide and the values are never padded.
TEST(DateTest, DebugInfoListsEveryFieldUnpadded)
{
    EXPECT_EQ(CDate(27, 12, 1978, 0, 0, 0).DebugInfo(), "DEBUG info for 'CDate'\n"
                                                        "      m_nDay    = 27\n"
                                                        "      m_nMonth  = 12\n"
                                                        "      m_nYear   = 1978\n"
                                                        "      m_nHour   = 0\n"
                                                        "      m_nMinute = 0\n"
                                                        "      m_nSecond = 0\n");
    // The single-digit day, month, hour and minute would reveal padding here, since 5 must not
    // turn into 05.
    EXPECT_EQ(CDate(5, 3, 987, 7, 8, 4294967295U).DebugInfo(), "DEBUG info for 'CDate'\n"
                                                               "      m_nDay    = 5\n"
                                                               "      m_nMonth  = 3\n"
                                                               "      m_nYear   = 987\n"
                                                               "      m_nHour   = 7\n"
                                                               "      m_nMinute = 8\n"
                                                               "      m_nSecond = 4294967295\n");
}

// The zero fill of one date's text must not leak into the next text written.
TEST(DateTest, TextFormattingDoesNotLeakBetweenTexts)
{
    // Single digits throughout, so a fill or width left over from another text would be visible in
    // every field.
    const CDate date(1, 2, 3, 4, 5, 6);
    EXPECT_EQ(date.ToString(), "01.02.3 - 04:05:06");
    EXPECT_EQ(date.DebugInfo(), "DEBUG info for 'CDate'\n"
                                "      m_nDay    = 1\n"
                                "      m_nMonth  = 2\n"
                                "      m_nYear   = 3\n"
                                "      m_nHour   = 4\n"
                                "      m_nMinute = 5\n"
                                "      m_nSecond = 6\n");
    // Repeated after the dump to check the opposite direction: the unpadded dump must not switch
    // off the padding of a later text.
    EXPECT_EQ(date.ToString(), "01.02.3 - 04:05:06");
}

struct ValidityCase {
    DateFields fields;
    bool valid;
};

std::ostream& operator<<(std::ostream& out, const ValidityCase& validityCase)
{
    return out << validityCase.fields;
}

class DateValidityTest : public testing::TestWithParam<ValidityCase> {};

// Months, month lengths, leap Februaries and the clock's ranges at their bounds.
TEST_P(DateValidityTest, JudgesTheGregorianCalendarAndTheClock)
{
    const CDate date = GetParam().fields.ToDate();
    // Taken before IsValid is called, so the last check can show that judging a date leaves its
    // fields alone. It also labels a failure.
    const std::string before = date.DebugInfo();
    EXPECT_EQ(date.IsValid(), GetParam().valid) << before;
    EXPECT_EQ(date.DebugInfo(), before);
}

// Century years separate the leap rules: 29 February holds in 2000 and 2400 but not in 1800 or
// 1900, and it holds in year 0 because 0 is divisible by 400. The year has no upper bound, so
// 4294967295 and the wrapped -1978, which is 4294965318, are accepted. Second 60 is rejected,
// which rules out leap seconds.
INSTANTIATE_TEST_SUITE_P(
    Bounds, DateValidityTest,
    testing::Values(
        ValidityCase{{27, 12, 1978, 0, 0, 0}, true}, ValidityCase{{29, 2, 1996, 0, 0, 0}, true},
        ValidityCase{{29, 2, 2000, 0, 0, 0}, true}, ValidityCase{{29, 2, 0, 0, 0, 0}, true},
        ValidityCase{{29, 2, 1900, 0, 0, 0}, false}, ValidityCase{{29, 2, 1999, 0, 0, 0}, false},
        ValidityCase{{29, 2, 2022, 0, 0, 0}, false}, ValidityCase{{29, 2, 1800, 0, 0, 0}, false},
        ValidityCase{{29, 2, 2400, 0, 0, 0}, true}, ValidityCase{{28, 2, 1999, 0, 0, 0}, true},
        ValidityCase{{30, 2, 2000, 0, 0, 0}, false}, ValidityCase{{31, 1, 2001, 0, 0, 0}, true},
        ValidityCase{{30, 4, 2001, 0, 0, 0}, true}, ValidityCase{{31, 4, 2001, 0, 0, 0}, false},
        ValidityCase{{31, 6, 2001, 0, 0, 0}, false}, ValidityCase{{31, 7, 2001, 0, 0, 0}, true},
        ValidityCase{{31, 8, 2001, 0, 0, 0}, true}, ValidityCase{{31, 9, 2001, 0, 0, 0}, false},
        ValidityCase{{31, 11, 2001, 0, 0, 0}, false}, ValidityCase{{31, 12, 2001, 0, 0, 0}, true},
        ValidityCase{{32, 1, 2001, 0, 0, 0}, false}, ValidityCase{{0, 1, 2001, 0, 0, 0}, false},
        ValidityCase{{1, 0, 2001, 0, 0, 0}, false}, ValidityCase{{1, 13, 2001, 0, 0, 0}, false},
        ValidityCase{{1, 1, 2001, 23, 59, 59}, true}, ValidityCase{{1, 1, 2001, 24, 0, 0}, false},
        ValidityCase{{1, 1, 2001, 0, 60, 0}, false}, ValidityCase{{1, 1, 2001, 0, 0, 60}, false},
        ValidityCase{{1, 1, 4294967295U, 0, 0, 0}, true},
        ValidityCase{{1, 1, AsUnsigned(-1978), 0, 0, 0}, true},
        ValidityCase{{AsUnsigned(-1), 1, 2001, 0, 0, 0}, false},
        ValidityCase{{1, AsUnsigned(-1), 2001, 0, 0, 0}, false},
        ValidityCase{{1, 1, 2001, AsUnsigned(-1), 0, 0}, false},
        ValidityCase{{1, 1, 2001, 0, AsUnsigned(-1), 0}, false},
        ValidityCase{{1, 1, 2001, 0, 0, AsUnsigned(-1)}, false}));

// Divisible by 4, and by 400 or not by 100: even years that 4 does not divide,
// and centuries that 200 divides but 400 does not, are common years.
TEST(DateTest, IsLeapYearFollowsTheGregorianRule)
{
    // 4294967292 is the largest leap year that fits 32 bits: it is divisible by 4 and leaves 92
    // when divided by 100.
    for (const uint32_t year : {0U, 4U, 1996U, 2000U, 2024U, 2400U, 4294967292U}) {
        EXPECT_TRUE(IsLeapYear(year)) << year;
    }
    for (const uint32_t year : {1U, 2U, 100U, 200U, 1800U, 1900U, 1998U, 1999U, 2022U, 2100U, 2023U,
                                2200U, 4294967294U, 4294967295U}) {
        EXPECT_FALSE(IsLeapYear(year)) << year;
    }
}

// Dates differing in any single field are unequal; copies are equal.
TEST(DateTest, EqualityComparesAllSixFields)
{
    const CDate date(27, 12, 1978, 10, 20, 30);
    EXPECT_TRUE(date == CDate(27, 12, 1978, 10, 20, 30));
    // Each entry changes one field of the date above, in the order day, month, year, hour, minute,
    // second. A comparison that skipped a field would find its entry equal.
    const std::vector<CDate> differingInOneField = {
        {28, 12, 1978, 10, 20, 30}, {27, 11, 1978, 10, 20, 30}, {27, 12, 1979, 10, 20, 30},
        {27, 12, 1978, 11, 20, 30}, {27, 12, 1978, 10, 21, 30}, {27, 12, 1978, 10, 20, 31}};
    for (const CDate& other : differingInOneField) {
        EXPECT_FALSE(date == other) << other.ToString();
        // The pointer form must give the same answer as the operator.
        EXPECT_FALSE(date.IsEqual(&other)) << other.ToString();
    }

    // Starts out different from the source in all six fields, so an assignment that missed one
    // would be noticed.
    CDate copy(1, 1, 1, 1, 1, 1);
    copy = date;
    EXPECT_TRUE(copy == date);
    EXPECT_EQ(copy.ToString(), "27.12.1978 - 10:20:30");
}

// Each accessor gives its own field as stored, the extremes included.
TEST(DateTest, AccessorsGiveTheStoredFields)
{
    const auto fieldsOf = [](const CDate& date) {
        return std::array<uint32_t, 6>{date.GetDay(),  date.GetMonth(),  date.GetYear(),
                                       date.GetHour(), date.GetMinute(), date.GetSecond()};
    };
    // The parentheses around the array keep the preprocessor from splitting its commas into extra
    // macro arguments.
    EXPECT_EQ(fieldsOf(CDate(27, 12, 1978, 1, 2, 3)),
              (std::array<uint32_t, 6>{27, 12, 1978, 1, 2, 3}));
    // Zeros and maximum values alternate, so an accessor returning its neighbour's field would
    // fail.
    EXPECT_EQ(fieldsOf(CDate(0, 4294967295U, 0, 4294967295U, 0, AsUnsigned(-1))),
              (std::array<uint32_t, 6>{0, 4294967295U, 0, 4294967295U, 0, 4294967295U}));
}

// A default-constructed date holds the local time of its construction.
TEST(DateTest, DefaultConstructionReadsTheLocalClock)
{
    // The two readings must enclose the construction. If the second ticks over in between, the
    // date may hold either time, so its text is looked up among the acceptable ones instead of
    // being compared with one.
    const std::time_t before = std::time(nullptr);
    const CDate now;
    const std::time_t after = std::time(nullptr);

    const std::vector<std::string> acceptable = LocalTimeTextsBetween(before, after);
    EXPECT_NE(std::find(acceptable.begin(), acceptable.end(), now.ToString()), acceptable.end())
        << now.ToString();
    EXPECT_TRUE(now.IsValid());
}

} // namespace
