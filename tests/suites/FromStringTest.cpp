// Reading texts back: every class's FromString accepts exactly the texts that
// its ToString writes, and gives the object whose text it is.
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include "TestObjects.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr uint32_t maximum = test_objects::lastUnsigned;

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

// The characters that edits put into a text: every character of a date's text
// and the numbers in the other texts, and a few that none of them has.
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

// Checks the law "a text accepted is the text of the object it gives" for one
// text, counting the outcomes.
template <typename Class> struct EditLaw {
    std::size_t accepted = 0;
    std::size_t refused = 0;

    void Check(const std::string& text)
    {
        const std::optional<Class> object = Class::FromString(text);
        if (object) {
            ++accepted;
            ASSERT_EQ(object->ToString(), text);
        } else {
            ++refused;
        }
    }

    // Every single edit of `text`, and every single edit of `sampled` of them
    // picked at random: a sample of the double edits, where all of them would
    // take too long.
    void CheckEditsOf(const std::string& text, std::size_t sampled)
    {
        const std::vector<std::string> once = SingleEdits(text);
        for (const std::string& edited : once) {
            ASSERT_NO_FATAL_FAILURE(Check(edited));
        }
        // A fixed seed, so that every run checks the same texts.
        std::mt19937 generator(20261223); // NOLINT(cert-msc32-c,cert-msc51-cpp)
        std::uniform_int_distribution<std::size_t> pick(0, once.size() - 1);
        for (std::size_t round = 0; round < sampled; ++round) {
            for (const std::string& twice : SingleEdits(once.at(pick(generator)))) {
                ASSERT_NO_FATAL_FAILURE(Check(twice));
            }
        }
    }
};

// A text accepted is always the text of the date it gives: checked over every
// single edit, and every double edit, of real texts.
TEST(DateFromStringTest, AcceptedTextsAreExactlyTheirDatesTexts)
{
    EditLaw<CDate> law;
    for (const char* real : {"27.12.1978 - 00:00:00", "05.03.0 - 99:100:4294967295"}) {
        for (const std::string& once : SingleEdits(real)) {
            for (const std::string& twice : SingleEdits(once)) {
                ASSERT_NO_FATAL_FAILURE(law.Check(twice));
            }
        }
    }
    // Both outcomes occur often, so the law was not checked vacuously.
    EXPECT_GT(law.accepted, 10000U);
    EXPECT_GT(law.refused, 100000U);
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

using test_objects::firstSigned;
using test_objects::lastSigned;

struct RoomCase {
    const char* text;
    int32_t number;
    int32_t area;
};

std::ostream& operator<<(std::ostream& out, const RoomCase& roomCase)
{
    return out << '"' << roomCase.text << '"';
}

class RoomFromStringTest : public testing::TestWithParam<RoomCase> {};

// A room's line reads back as its room, negative and out-of-range numbers too.
TEST_P(RoomFromStringTest, ReadsBackTheRoomOfItsText)
{
    const std::optional<CRoom> room = CRoom::FromString(GetParam().text);
    ASSERT_TRUE(room.has_value());
    EXPECT_EQ(room->GetNumberOfRoom(), GetParam().number);
    EXPECT_EQ(room->GetArea(), GetParam().area);
    EXPECT_EQ(room->ToString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, RoomFromStringTest,
    testing::Values(RoomCase{"Room no. 10 covers an area of 20 square feet.\n", 10, 20},
                    RoomCase{"Room no. -5 covers an area of 0 square feet.\n", -5, 0},
                    RoomCase{"Room no. 0 covers an area of -1 square feet.\n", 0, -1},
                    RoomCase{"Room no. -2147483648 covers an area of 2147483647 square feet.\n",
                             firstSigned, lastSigned},
                    RoomCase{"Room no. 2147483647 covers an area of -2147483648 square feet.\n",
                             lastSigned, firstSigned},
                    RoomCase{"Room no. 100 covers an area of 101 square feet.\n", 100, 101}));

// Texts that a room's ToString never writes, each a near miss of one it does.
TEST(RoomFromStringTest, RefusesEveryOtherText)
{
    using namespace std::string_view_literals;
    const std::vector<std::string_view> nearMisses = {
        // A leading zero, a plus sign, minus zero, a number past int32_t.
        "Room no. 010 covers an area of 20 square feet.\n",
        "Room no. 10 covers an area of 00 square feet.\n",
        "Room no. +10 covers an area of 20 square feet.\n",
        "Room no. -0 covers an area of 20 square feet.\n",
        "Room no. 10 covers an area of -020 square feet.\n",
        "Room no. 2147483648 covers an area of 20 square feet.\n",
        "Room no. 10 covers an area of -2147483649 square feet.\n",
        "Room no. 10 covers an area of 99999999999999999999 square feet.\n",
        "Room no. - covers an area of 20 square feet.\n",
        "Room no. --1 covers an area of 20 square feet.\n",
        "Room no.  covers an area of 20 square feet.\n",
        // A label missing: what follows must not be read as if it were there.
        "Room no. 10-5 square feet.\n",
        // The line feed missing, doubled, or a carriage return before it.
        "Room no. 10 covers an area of 20 square feet.",
        "Room no. 10 covers an area of 20 square feet.\n\n",
        "Room no. 10 covers an area of 20 square feet.\r\n",
        // A space too many or too few, another letter, anything around it.
        "Room no.  10 covers an area of 20 square feet.\n",
        "Room no.10 covers an area of 20 square feet.\n",
        "Room no. 10 covers an area of 20 square feet. \n",
        " Room no. 10 covers an area of 20 square feet.\n",
        "room no. 10 covers an area of 20 square feet.\n",
        "Room no. 10 covers an area of 20 square feet\n",
        "Room no. 10 covers an area of 20 sq. feet.\n",
        "   Room no. 10 covers an area of 20 square feet.\n",
        "Room no. 10 covers an area of 20 square feet.\0"sv,
        // A cash office's text, and nothing at all.
        "Room no. 10 covers an area of 20 square feet.\n Counter no. 1.\n", ""};
    for (const std::string_view text : nearMisses) {
        EXPECT_FALSE(CRoom::FromString(text).has_value()) << '"' << std::string(text) << '"';
    }
}

struct CashOfficeCase {
    const char* text;
    int32_t number;
    int32_t area;
    int32_t counter;
};

std::ostream& operator<<(std::ostream& out, const CashOfficeCase& cashOfficeCase)
{
    return out << '"' << cashOfficeCase.text << '"';
}

class CashOfficeFromStringTest : public testing::TestWithParam<CashOfficeCase> {};

// A cash office's two lines read back as the cash office.
TEST_P(CashOfficeFromStringTest, ReadsBackTheCashOfficeOfItsText)
{
    const std::optional<CCashOffice> cashOffice = CCashOffice::FromString(GetParam().text);
    ASSERT_TRUE(cashOffice.has_value());
    EXPECT_EQ(*cashOffice, CCashOffice(GetParam().number, GetParam().area, GetParam().counter));
    EXPECT_EQ(cashOffice->ToString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, CashOfficeFromStringTest,
    testing::Values(
        CashOfficeCase{"Room no. 10 covers an area of 20 square feet.\n Counter no. 1.\n", 10, 20,
                       1},
        CashOfficeCase{"Room no. -5 covers an area of 0 square feet.\n Counter no. -7.\n", -5, 0,
                       -7},
        CashOfficeCase{"Room no. 1 covers an area of 1 square feet.\n Counter no. -2147483648.\n",
                       1, 1, firstSigned},
        CashOfficeCase{"Room no. 1 covers an area of 1 square feet.\n Counter no. 2147483647.\n", 1,
                       1, lastSigned}));

// Texts that a cash office's ToString never writes.
TEST(CashOfficeFromStringTest, RefusesEveryOtherText)
{
    const std::vector<std::string_view> nearMisses = {
        "Room no. 10 covers an area of 20 square feet.\n",
        "Room no. 10 covers an area of 20 square feet.\n Counter no. 01.\n",
        "Room no. 10 covers an area of 20 square feet.\n Counter no. -0.\n",
        "Room no. 10 covers an area of 20 square feet.\n Counter no. +1.\n",
        "Room no. 10 covers an area of 20 square feet.\n Counter no. 2147483648.\n",
        "Room no. 10 covers an area of 20 square feet.\n Counter no. 1\n",
        "Room no. 10 covers an area of 20 square feet.\n Counter no. 1.",
        "Room no. 10 covers an area of 20 square feet.\n Counter no. 1.\n\n",
        "Room no. 10 covers an area of 20 square feet.\nCounter no. 1.\n",
        "Room no. 10 covers an area of 20 square feet.\n  Counter no. 1.\n",
        "Room no. 10 covers an area of 20 square feet. Counter no. 1.\n",
        "Room no. 010 covers an area of 20 square feet.\n Counter no. 1.\n",
        " Counter no. 1.\n",
        "Room no. 10 covers an area of 20 square feet.\n-1.\n",
        ""};
    for (const std::string_view text : nearMisses) {
        EXPECT_FALSE(CCashOffice::FromString(text).has_value()) << '"' << std::string(text) << '"';
    }
}

// A room's and a cash office's texts accepted after any single edit, or after
// many double edits, are exactly the texts of what they give.
TEST(RoomFromStringTest, AcceptedTextsAreExactlyTheirObjectsTexts)
{
    EditLaw<CRoom> roomLaw;
    roomLaw.CheckEditsOf("Room no. -5 covers an area of 20 square feet.\n", 300);
    EditLaw<CCashOffice> cashOfficeLaw;
    cashOfficeLaw.CheckEditsOf("Room no. 10 covers an area of 0 square feet.\n Counter no. -1.\n",
                               300);
    // Both outcomes occur often, so the law was not checked vacuously.
    EXPECT_GT(roomLaw.accepted, 1000U);
    EXPECT_GT(roomLaw.refused, 100000U);
    EXPECT_GT(cashOfficeLaw.accepted, 1000U);
    EXPECT_GT(cashOfficeLaw.refused, 100000U);
}

const char* const twoRoomHouse = "The house was founded on 27.12.1978 - 00:00:00 and consists of "
                                 "2 rooms: \n"
                                 "   Room no. 10 covers an area of 20 square feet.\n"
                                 "\n"
                                 "   Room no. 11 covers an area of 21 square feet.\n"
                                 "\n";

struct HouseCase {
    const char* name;
    const char* text;
    CDate dateOfFoundation;
    std::vector<CRoom> rooms;
};

std::ostream& operator<<(std::ostream& out, const HouseCase& houseCase)
{
    return out << houseCase.name;
}

class HouseFromStringTest : public testing::TestWithParam<HouseCase> {};

// A house's text reads back as the house: its date, and its rooms in order.
TEST_P(HouseFromStringTest, ReadsBackTheHouseOfItsText)
{
    const std::optional<CHouse> house = CHouse::FromString(GetParam().text);
    ASSERT_TRUE(house.has_value());
    EXPECT_EQ(house->GetDateOfFoundation(), GetParam().dateOfFoundation);
    EXPECT_TRUE(std::equal(house->GetRooms().begin(), house->GetRooms().end(),
                           GetParam().rooms.begin(), GetParam().rooms.end()));
    EXPECT_EQ(house->ToString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, HouseFromStringTest,
    testing::Values(
        HouseCase{"TwoRooms", twoRoomHouse, {27, 12, 1978, 0, 0, 0}, {{10, 20}, {11, 21}}},
        HouseCase{"NoRoom",
                  "The house was founded on 03.04.2024 - 09:05:07 and consists of 0 rooms: \n",
                  {3, 4, 2024, 9, 5, 7},
                  {}},
        HouseCase{"OneRoomOutOfRange",
                  "The house was founded on 00.13.0 - 24:60:4294967295 and consists of 1 rooms: \n"
                  "   Room no. -2147483648 covers an area of 0 square feet.\n\n",
                  {0, 13, 0, 24, 60, 4294967295U},
                  {{firstSigned, 0}}},
        HouseCase{"SameNumberOtherArea",
                  "The house was founded on 01.01.2000 - 00:00:00 and consists of 3 rooms: \n"
                  "   Room no. 1 covers an area of 2 square feet.\n\n"
                  "   Room no. 1 covers an area of 1 square feet.\n\n"
                  "   Room no. 2 covers an area of 1 square feet.\n\n",
                  {1, 1, 2000, 0, 0, 0},
                  {{1, 2}, {1, 1}, {2, 1}}}),
    CaseName());

// Texts that a house's ToString never writes, or that no house can have.
TEST(HouseFromStringTest, RefusesEveryOtherText)
{
    const std::string founding = "The house was founded on 27.12.1978 - 00:00:00 and consists of ";
    const std::string room10 = "   Room no. 10 covers an area of 20 square feet.\n\n";
    const std::string room11 = "   Room no. 11 covers an area of 21 square feet.\n\n";
    const std::vector<std::string> nearMisses = {
        // The count is not the number of rooms.
        founding + "1 rooms: \n" + room10 + room11, founding + "3 rooms: \n" + room10 + room11,
        founding + "1 rooms: \n", founding + "0 rooms: \n" + room10,
        founding + "18446744073709551615 rooms: \n" + room10,
        // Two equal rooms, which no house holds.
        founding + "2 rooms: \n" + room10 + room10,
        // A count written otherwise: a leading zero, a sign, past size_t.
        founding + "02 rooms: \n" + room10 + room11, founding + "+2 rooms: \n" + room10 + room11,
        founding + "-2 rooms: \n" + room10 + room11,
        founding + "18446744073709551618 rooms: \n" + room10 + room11, founding + " rooms: \n",
        // A date or room that its own reader refuses.
        "The house was founded on 27.12.01978 - 00:00:00 and consists of 0 rooms: \n",
        "The house was founded on  and consists of 0 rooms: \n",
        founding + "1 rooms: \n   Room no. 010 covers an area of 20 square feet.\n\n",
        // A cash office's counter line among the rooms.
        founding +
            "1 rooms: \n   Room no. 10 covers an area of 20 square feet.\n Counter no. 1.\n\n",
        // The indent, the empty line after a room, the labels, the line ends.
        founding + "1 rooms: \n  Room no. 10 covers an area of 20 square feet.\n\n",
        founding + "1 rooms: \n    Room no. 10 covers an area of 20 square feet.\n\n",
        founding + "1 rooms: \n   Room no. 10 covers an area of 20 square feet.\n",
        founding + "1 rooms: \n   Room no. 10 covers an area of 20 square feet.\n\n\n",
        founding + "1 rooms:\n" + room10, founding + "1 room: \n" + room10,
        founding + "1 rooms: " + room10, founding + "0 rooms: ", founding + "0 rooms: \n\n",
        std::string(twoRoomHouse) + " ", " " + std::string(twoRoomHouse),
        "The house was founded on 27.12.1978 - 00:00:00 and consists of  2 rooms: \n" + room10 +
            room11,
        // A room's text alone, and nothing at all.
        "Room no. 10 covers an area of 20 square feet.\n", ""};
    for (const std::string& text : nearMisses) {
        EXPECT_FALSE(CHouse::FromString(text).has_value()) << '"' << text << '"';
    }
}

// A house's text accepted after any single edit, or after many double edits,
// is exactly the text of the house it gives.
TEST(HouseFromStringTest, AcceptedTextsAreExactlyTheirHousesTexts)
{
    EditLaw<CHouse> law;
    law.CheckEditsOf(twoRoomHouse, 0);
    law.CheckEditsOf("The house was founded on 05.03.0 - 10:59:00 and consists of 1 rooms: \n"
                     "   Room no. -1 covers an area of 20 square feet.\n\n",
                     60);
    EXPECT_GT(law.accepted, 1000U);
    EXPECT_GT(law.refused, 100000U);
}

// Rooms, cash offices and houses of any stored values survive a trip through
// their texts; houses of none to thousands of rooms keep their room order.
TEST(HouseFromStringTest, EveryObjectSurvivesItsText)
{
    std::mt19937 generator(20261224); // NOLINT(cert-msc32-c,cert-msc51-cpp)
    const std::vector<int32_t> edges = {firstSigned, -101, -1, 0, 1, 9, 10, 100, lastSigned};
    std::uniform_int_distribution<std::size_t> pickEdge(0, edges.size() - 1);
    std::uniform_int_distribution<int32_t> anyValue(firstSigned, lastSigned);
    const auto value = [&] {
        return generator() % 2 == 0 ? edges.at(pickEdge(generator)) : anyValue(generator);
    };
    for (int round = 0; round < 2000; ++round) {
        const CCashOffice cashOffice(value(), value(), value());
        const CRoom& room = cashOffice;
        EXPECT_EQ(CCashOffice::FromString(cashOffice.ToString()), cashOffice);
        EXPECT_EQ(CRoom::FromString(room.CRoom::ToString()), room);
    }
    for (const int32_t rooms : {0, 1, 24, 25, 3000}) {
        CHouse house(CDate(31, 12, 1999, 23, 59, 59));
        while (house.GetRoomCount() < static_cast<std::size_t>(rooms)) {
            house.AddRoom(CRoom(value(), value()));
        }
        const std::optional<CHouse> back = CHouse::FromString(house.ToString());
        ASSERT_TRUE(back.has_value()) << rooms << " rooms";
        EXPECT_EQ(back->ToString(), house.ToString());
    }
}

} // namespace
