#include "model/CashOffice.h"
#include "model/Room.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

namespace {

// The room's line, then the counter line beginning with one space.
TEST(CashOfficeTest, ToStringAppendsTheCounterLine)
{
    EXPECT_EQ(CCashOffice(10, 20, 1).ToString(), "Room no. 10 covers an area of 20 square feet.\n"
                                                 " Counter no. 1.\n");
    EXPECT_EQ(CCashOffice(-1, 0, -3).ToString(), "Room no. -1 covers an area of 0 square feet.\n"
                                                 " Counter no. -3.\n");
}

// The room's whole dump comes first, under its own header.
TEST(CashOfficeTest, DebugInfoStartsWithTheRoomDump)
{
    EXPECT_EQ(CCashOffice(11, 21, 2).DebugInfo(), "DEBUG info for 'CRoom'\n"
                                                  "      m_nArea         = 21\n"
                                                  "      m_nNumberOfRoom = 11\n"
                                                  "DEBUG info for 'CCashOffice'\n"
                                                  "      m_nNumberOfCounter = 2\n");
}

struct CashOfficeValidityCase {
    int32_t number;
    int32_t area;
    int32_t counter;
    bool valid;
};

std::ostream& operator<<(std::ostream& out, const CashOfficeValidityCase& validityCase)
{
    return out << validityCase.number << ", " << validityCase.area << ", " << validityCase.counter;
}

class CashOfficeValidityTest : public testing::TestWithParam<CashOfficeValidityCase> {};

// The room's ranges hold first; then the counter is legal from 1 to 100.
TEST_P(CashOfficeValidityTest, ChecksRoomPartThenCounter)
{
    const auto& param = GetParam();
    EXPECT_EQ(CCashOffice(param.number, param.area, param.counter).IsValid(), param.valid);
}

INSTANTIATE_TEST_SUITE_P(Bounds, CashOfficeValidityTest,
                         testing::Values(CashOfficeValidityCase{10, 20, 1, true},
                                         CashOfficeValidityCase{10, 20, 100, true},
                                         CashOfficeValidityCase{10, 20, 0, false},
                                         CashOfficeValidityCase{10, 20, 101, false},
                                         CashOfficeValidityCase{10, 20, -1, false},
                                         CashOfficeValidityCase{10, 0, 50, false},
                                         CashOfficeValidityCase{101, 20, 50, false},
                                         CashOfficeValidityCase{1, 1, 1, true},
                                         CashOfficeValidityCase{100, 100, 100, true}));

// The counter reads back as stored, and the room part through the room's accessors.
TEST(CashOfficeTest, AccessorsGiveCounterAndRoomPart)
{
    const CCashOffice cashOffice(11, 21, 2);
    EXPECT_EQ(cashOffice.GetNumberOfRoom(), 11);
    EXPECT_EQ(cashOffice.GetArea(), 21);
    EXPECT_EQ(cashOffice.GetNumberOfCounter(), 2);
    const CCashOffice extremes(0, 2147483647, -2147483647 - 1);
    EXPECT_EQ(extremes.GetNumberOfRoom(), 0);
    EXPECT_EQ(extremes.GetArea(), 2147483647);
    EXPECT_EQ(extremes.GetNumberOfCounter(), -2147483647 - 1);
}

// Cash offices are equal when number, area and counter all are.
TEST(CashOfficeTest, EqualityIncludesTheCounter)
{
    const CCashOffice first(10, 20, 1);
    const CCashOffice second(10, 20, 2);
    EXPECT_FALSE(first == second);
    EXPECT_FALSE(first.IsEqual(&second));
    EXPECT_TRUE(first == CCashOffice(10, 20, 1));
    EXPECT_FALSE(first == CCashOffice(11, 20, 1));
    // Seen as rooms, only number and area count.
    EXPECT_TRUE(static_cast<const CRoom&>(first) == static_cast<const CRoom&>(second));
}

// Assign copies number, area and counter from another cash office.
TEST(CashOfficeTest, AssignCopiesTheCounter)
{
    CCashOffice target(1, 2, 3);
    const CCashOffice source(11, 21, 2);
    EXPECT_TRUE(target.Assign(&source));
    EXPECT_EQ(target.DebugInfo(), source.DebugInfo());
    EXPECT_TRUE(target == source);
}

// A room accepts a cash office as a room; a cash office refuses a plain room.
TEST(CashOfficeTest, RoomAndCashOfficeMixOneWayOnly)
{
    CCashOffice cashOffice(10, 20, 7);
    CRoom sameRoom(10, 20);
    CRoom otherRoom(30, 40);

    EXPECT_TRUE(sameRoom.IsEqual(&cashOffice));
    EXPECT_FALSE(cashOffice.IsEqual(&sameRoom));

    EXPECT_FALSE(cashOffice.Assign(&otherRoom));
    EXPECT_EQ(cashOffice.ToString(), "Room no. 10 covers an area of 20 square feet.\n"
                                     " Counter no. 7.\n");

    EXPECT_TRUE(otherRoom.Assign(&cashOffice));
    EXPECT_EQ(otherRoom.ClassName(), "CRoom");
    EXPECT_EQ(otherRoom.ToString(), "Room no. 10 covers an area of 20 square feet.\n");
}

// The name is the run-time class's, whatever the pointer's static type.
TEST(CashOfficeTest, ClassNameThroughBasePointers)
{
    const CCashOffice cashOffice(10, 20, 1);
    const CRoom* asRoom = &cashOffice;
    const CBasicClass* asBase = &cashOffice;
    EXPECT_EQ(cashOffice.ClassName(), "CCashOffice");
    EXPECT_EQ(asRoom->ClassName(), "CCashOffice");
    EXPECT_EQ(asBase->ClassName(), "CCashOffice");
    EXPECT_EQ(asRoom->ToString(), "Room no. 10 covers an area of 20 square feet.\n"
                                  " Counter no. 1.\n");
}

} // namespace
