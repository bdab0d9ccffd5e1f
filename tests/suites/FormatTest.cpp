// Formatting with {fmt}: every class writes its ToString text, and width, fill,
// alignment and precision apply to that text as to a string.
#include "model/Format.h"

#include "model/BasicClass.h"
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include "TestObjects.h"

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <string>

namespace {

// "{}" writes the text of the object's run-time class, through any reference.
TEST(FormatTest, WritesTheObjectsText)
{
    const CHouse house = test_objects::RowHouse(1, 10);
    const CCashOffice cashOffice(11, 21, 2);
    const CBasicClass& asBase = cashOffice;
    const CRoom& asRoom = cashOffice;

    EXPECT_EQ(fmt::format("{}", CDate(5, 3, 987, 7, 8, 9)), "05.03.987 - 07:08:09");
    EXPECT_EQ(fmt::format("{}", CRoom(-5, 0)), "Room no. -5 covers an area of 0 square feet.\n");
    EXPECT_EQ(fmt::format("{}|{}", asBase, asRoom),
              "Room no. 11 covers an area of 21 square feet.\n Counter no. 2.\n|"
              "Room no. 11 covers an area of 21 square feet.\n Counter no. 2.\n");
    EXPECT_EQ(fmt::format("{}", house),
              "The house was founded on 27.12.1978 - 00:00:00 and consists of 1 rooms: \n"
              "   Room no. 10 covers an area of 20 square feet.\n\n");
}

// Width, fill, alignment and precision act on the whole text.
TEST(FormatTest, WidthFillAndAlignmentApplyToTheWholeText)
{
    const CDate date(27, 12, 1978, 0, 0, 0);
    EXPECT_EQ(fmt::format("[{:>25}]", date), "[    27.12.1978 - 00:00:00]");
    EXPECT_EQ(fmt::format("[{:*^25}]", date), "[**27.12.1978 - 00:00:00**]");
    EXPECT_EQ(fmt::format("[{:<23}]", date), "[27.12.1978 - 00:00:00  ]");
    EXPECT_EQ(fmt::format("[{:.10}]", date), "[27.12.1978]");
    EXPECT_EQ(fmt::format("[{:5}]", date), "[27.12.1978 - 00:00:00]");
    EXPECT_EQ(fmt::format(fmt::runtime("[{:>{}}]"), CRoom(1, 2), 48),
              "[    Room no. 1 covers an area of 2 square feet.\n]");
}

} // namespace
