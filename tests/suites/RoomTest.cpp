#include "model/Room.h"
#include "model/CashOffice.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace {

struct RoomTextCase {
    int32_t number;
    int32_t area;
    const char* text;
};

std::ostream& operator<<(std::ostream& out, const RoomTextCase& textCase)
{
    return out << textCase.number << ", " << textCase.area;
}

class RoomTextTest : public testing::TestWithParam<RoomTextCase> {};

// One line with signed, unpadded numbers, ended by a line feed.
TEST_P(RoomTextTest, RendersOneLine)
{
    EXPECT_EQ(CRoom(GetParam().number, GetParam().area).ToString(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Examples, RoomTextTest,
    testing::Values(RoomTextCase{10, 20, "Room no. 10 covers an area of 20 square feet.\n"},
                    RoomTextCase{-5, 0, "Room no. -5 covers an area of 0 square feet.\n"},
                    RoomTextCase{
                        2147483647, -2147483647 - 1,
                        "Room no. 2147483647 covers an area of -2147483648 square feet.\n"}));

// The area line comes before the number line; both "=" stand in one column.
TEST(RoomTest, DebugInfoListsAreaThenNumber)
{
    EXPECT_EQ(CRoom(10, 20).DebugInfo(), "DEBUG info for 'CRoom'\n"
                                         "      m_nArea         = 20\n"
                                         "      m_nNumberOfRoom = 10\n");
    EXPECT_EQ(CRoom(-7, 0).DebugInfo(), "DEBUG info for 'CRoom'\n"
                                        "      m_nArea         = 0\n"
                                        "      m_nNumberOfRoom = -7\n");
}

struct RoomValidityCase {
    int32_t number;
    int32_t area;
    bool valid;
};

std::ostream& operator<<(std::ostream& out, const RoomValidityCase& validityCase)
{
    return out << validityCase.number << ", " << validityCase.area;
}

class RoomValidityTest : public testing::TestWithParam<RoomValidityCase> {};

// Number and area are each legal from 1 to 100.
TEST_P(RoomValidityTest, ChecksNumberAndAreaRanges)
{
    const CRoom room(GetParam().number, GetParam().area);
    EXPECT_EQ(room.IsValid(), GetParam().valid) << room.ToString();
}

INSTANTIATE_TEST_SUITE_P(
    Bounds, RoomValidityTest,
    testing::Values(RoomValidityCase{10, 20, true}, RoomValidityCase{1, 1, true},
                    RoomValidityCase{100, 100, true}, RoomValidityCase{0, 50, false},
                    RoomValidityCase{101, 50, false}, RoomValidityCase{50, 0, false},
                    RoomValidityCase{50, 101, false}, RoomValidityCase{-5, 0, false},
                    RoomValidityCase{-1, 50, false}, RoomValidityCase{50, -1, false},
                    RoomValidityCase{-2147483647 - 1, 50, false}));

// Equal exactly when both number and area are equal.
TEST(RoomTest, EqualityComparesNumberAndArea)
{
    const CRoom room(10, 20);
    EXPECT_TRUE(room == CRoom(10, 20));
    EXPECT_FALSE(room == CRoom(11, 20));
    EXPECT_FALSE(room == CRoom(10, 21));
    EXPECT_FALSE(room == CRoom(20, 10));
}

// The accessors give number and area as stored, the extremes included.
TEST(RoomTest, AccessorsGiveNumberAndArea)
{
    const CRoom room(10, 20);
    EXPECT_EQ(room.GetNumberOfRoom(), 10);
    EXPECT_EQ(room.GetArea(), 20);
    const CRoom extremes(-2147483647 - 1, 2147483647);
    EXPECT_EQ(extremes.GetNumberOfRoom(), -2147483647 - 1);
    EXPECT_EQ(extremes.GetArea(), 2147483647);
}

// A room made or overwritten from a cash office is a plain room.
TEST(RoomTest, CopyFromCashOfficeKeepsOnlyTheRoomPart)
{
    const CCashOffice cashOffice(11, 21, 2);

    // Slicing is the behaviour under test here.
    const CRoom constructed(cashOffice); // NOLINT(cppcoreguidelines-slicing)
    CRoom assigned(1, 1);
    assigned = cashOffice; // NOLINT(cppcoreguidelines-slicing)

    for (const CRoom* room : {&constructed, static_cast<const CRoom*>(&assigned)}) {
        EXPECT_EQ(room->ClassName(), "CRoom");
        EXPECT_EQ(room->ToString(), "Room no. 11 covers an area of 21 square feet.\n");
        EXPECT_EQ(room->DebugInfo(), "DEBUG info for 'CRoom'\n"
                                     "      m_nArea         = 21\n"
                                     "      m_nNumberOfRoom = 11\n");
    }
}

} // namespace
