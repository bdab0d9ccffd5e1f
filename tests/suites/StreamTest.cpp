#include "model/BasicClass.h"
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include "TestObjects.h"

#include <gtest/gtest.h>

#include <iomanip>
#include <sstream>

namespace {

// Streaming writes the ToString text of the run-time class and nothing else.
TEST(StreamTest, InsertsTheObjectsText)
{
    const CHouse house = test_objects::RowHouse(1, 10);
    const CCashOffice cashOffice(11, 21, 2);
    const CBasicClass& asBase = cashOffice;

    std::ostringstream out;
    out << CDate(5, 3, 987, 7, 8, 9) << '|' << CRoom(-5, 0) << '|' << asBase << '|' << house;

    EXPECT_EQ(out.str(),
              "05.03.987 - 07:08:09|"
              "Room no. -5 covers an area of 0 square feet.\n|"
              "Room no. 11 covers an area of 21 square feet.\n Counter no. 2.\n|"
              "The house was founded on 27.12.1978 - 00:00:00 and consists of 1 rooms: \n"
              "   Room no. 10 covers an area of 20 square feet.\n\n");
}

// The text is built in the object's own stream, so the target stream's number
// format never reaches it; a field width pads the whole text, as for a string.
TEST(StreamTest, TargetFormatStateActsOnTheWholeTextOnly)
{
    std::ostringstream out;
    out << std::hex << std::setfill('*') << std::setw(25) << CDate(5, 3, 2024, 10, 11, 12) << '|'
        << CRoom(10, 20) << 255;
    EXPECT_EQ(out.str(),
              "****05.03.2024 - 10:11:12|Room no. 10 covers an area of 20 square feet.\nff");
}

} // namespace
