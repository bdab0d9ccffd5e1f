// Reading a date's text back: CDate::FromString accepts exactly the texts that
// ToString writes.
#include "model/Date.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr uint32_t maximum = 4294967295U;

struct ReadBackCase {
    const char* text;
    CDate date;
};

std::ostream& operator<<(std::ostream& out, const ReadBackCase& readBack)
{
    return out << '"' << readBack.text << '"';
}

class DateFromStringTest : public testing::TestWithParam<ReadBackCase> {};

// Every text ToString writes reads back as its date, whose text it is again.
TEST_P(DateFromStringTest, ReadsBackTheDateOfItsText)
{
    const std::optional<CDate> date = CDate::FromString(GetParam().text);
    ASSERT_TRUE(date.has_value());
    EXPECT_TRUE(*date == GetParam().date) << date->DebugInfo();
    EXPECT_EQ(date->ToString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, DateFromStringTest,
    testing::Values(ReadBackCase{"27.12.1978 - 00:00:00", {27, 12, 1978, 0, 0, 0}},
                    ReadBackCase{"05.03.987 - 07:08:09", {5, 3, 987, 7, 8, 9}},
                    ReadBackCase{"01.01.0 - 23:59:59", {1, 1, 0, 23, 59, 59}},
                    ReadBackCase{"00.00.0 - 00:00:00", {0, 0, 0, 0, 0, 0}},
                    ReadBackCase{"09.10.99 - 10:09:99", {9, 10, 99, 10, 9, 99}},
                    ReadBackCase{"100.45.1978 - 100:07:123", {100, 45, 1978, 100, 7, 123}},
                    ReadBackCase{"31.04.2024 - 24:60:60", {31, 4, 2024, 24, 60, 60}},
                    ReadBackCase{
                        "4294967295.4294967295.4294967295 - 4294967295:4294967295:4294967295",
                        {maximum, maximum, maximum, maximum, maximum, maximum}},
                    ReadBackCase{"1000000000.10.1000000000 - 00:01:02",
                                 {1000000000, 10, 1000000000, 0, 1, 2}}));

// Texts that ToString never writes, each a near miss of one that it does.
TEST(DateFromStringTest, RefusesEveryOtherText)
{
    using namespace std::string_view_literals;
    const std::vector<std::string_view> nearMisses = {
        // A field of one digit, or a zero that is not padding.
        "7.12.1978 - 00:00:00", "27.1.1978 - 00:00:00", "27.12.1978 - 0:00:00",
        "27.12.1978 - 00:0:00", "27.12.1978 - 00:00:0", "027.12.1978 - 00:00:00",
        "27.012.1978 - 00:00:00", "27.12.1978 - 000:00:00", "27.12.1978 - 00:00:007",
        "0100.12.1978 - 00:00:00",
        // A padded year.
        "27.12.01978 - 00:00:00", "27.12.00 - 00:00:00", "27.12.0001 - 00:00:00",
        // A number past 4294967295.
        "4294967296.12.1978 - 00:00:00", "27.12.4294967296 - 00:00:00",
        "27.12.1978 - 00:00:99999999999", "27.12.18446744073709551617 - 00:00:00",
        // A sign.
        "+27.12.1978 - 00:00:00", "27.12.-1978 - 00:00:00", "27.12.1978 - 00:00:+1",
        "27.-1.1978 - 00:00:00",
        // A space or end of line anywhere but around the hyphen.
        " 27.12.1978 - 00:00:00", "27.12.1978 - 00:00:00 ", "27. 12.1978 - 00:00:00",
        "27.12.1978  - 00:00:00", "27.12.1978 -  00:00:00", "27.12.1978 - 00 :00:00",
        "27.12.1978 - 00:00:00\n", "27.12.1978\n- 00:00:00", "\n27.12.1978 - 00:00:00",
        "27.12.1978 -\t00:00:00",
        // Any other separator, or none.
        "27/12/1978 - 00:00:00", "27.12.1978 - 00.00.00", "27:12:1978 - 00:00:00",
        "27.12.1978-00:00:00", "27.12.1978 _ 00:00:00", "27.12.1978 \xE2\x80\x93 00:00:00",
        "27.12.1978 - 00:0000", "2712.1978 - 00:00:00", "27..1978 - 00:00:00",
        // A NUL inside the view, or cut short.
        "27.12.1978 - 00:00:00\0"sv,
        "27.12.19\0"
        "78 - 00:00:00"sv,
        "\0"
        "27.12.1978 - 00:00:00"sv,
        "", "27.12.1978", "27.12.1978 - ", "27.12.1978 - 00:00",
        "27.12.1978 - 00:00:", "27.12.1978 - 00:00:0x", "27.12.1978 - 00:00:00:00",
        "27.12.1978 - 00:00:00.5"};
    for (const std::string_view text : nearMisses) {
        EXPECT_FALSE(CDate::FromString(text).has_value()) << '"' << std::string(text) << '"';
    }
}

// The characters that edits put into a text: every character a date text has,
// and a few it never has.
constexpr std::string_view editCharacters("0123456789.:- +\n\tx\0", 19);

// Every text one deletion, insertion or replacement away from `text`.
std::vector<std::string> SingleEdits(const std::string& text)
{
    std::vector<std::string> edits;
    for (std::size_t position = 0; position <= text.size(); ++position) {
        if (position < text.size()) {
            edits.push_back(std::string(text).erase(position, 1));
        }
        for (const char character : editCharacters) {
            edits.push_back(std::string(text).insert(position, 1, character));
            if (position < text.size()) {
                std::string replaced = text;
                replaced[position] = character;
                edits.push_back(replaced);
            }
        }
    }
    return edits;
}

// A text accepted is always the text of the date it gives: checked over every
// single edit, and every double edit, of real texts.
TEST(DateFromStringTest, AcceptedTextsAreExactlyTheirDatesTexts)
{
    std::size_t accepted = 0;
    std::size_t refused = 0;
    for (const char* real : {"27.12.1978 - 00:00:00", "05.03.0 - 99:100:4294967295"}) {
        for (const std::string& once : SingleEdits(real)) {
            for (const std::string& twice : SingleEdits(once)) {
                const std::optional<CDate> date = CDate::FromString(twice);
                if (date) {
                    ++accepted;
                    ASSERT_EQ(date->ToString(), twice);
                } else {
                    ++refused;
                }
            }
        }
    }
    // Both outcomes occur often, so the law was not checked vacuously.
    EXPECT_GT(accepted, 10000U);
    EXPECT_GT(refused, 100000U);
}

// Any stored values, valid or not, survive a trip through their text.
TEST(DateFromStringTest, EveryDateSurvivesItsText)
{
    // A fixed seed, so that every run checks the same dates.
    std::mt19937 generator(20241222); // NOLINT(cert-msc32-c,cert-msc51-cpp)
    const std::vector<uint32_t> edges = {0,   1,   9,   10,   11,          99,
                                         100, 101, 999, 1000, maximum - 1, maximum};
    std::uniform_int_distribution<std::size_t> pickEdge(0, edges.size() - 1);
    std::uniform_int_distribution<uint32_t> anyValue;
    const auto field = [&] {
        return generator() % 2 == 0 ? edges.at(pickEdge(generator)) : anyValue(generator);
    };
    for (int round = 0; round < 20000; ++round) {
        const CDate date(field(), field(), field(), field(), field(), field());
        const std::optional<CDate> back = CDate::FromString(date.ToString());
        ASSERT_TRUE(back.has_value()) << date.ToString();
        ASSERT_TRUE(*back == date) << date.ToString();
    }
}

} // namespace
