/*
 * Checks houses through the texts they render, through tables of cases and through a second,
 * slower reckoning of the same answers. Most tests build their houses with MakeHouse, which
 * reports a refused room at once, and then compare texts or ask for equality, membership or
 * validity. Equality ignores the order of rooms, so wherever order matters a test compares the
 * rendered text or the list of rooms instead. Larger houses come from Series and Joined, and
 * EqualByWalk and ValidByWalk work out from the public accessors what the house should answer. The
 * dates, rooms and texts shared by the tests are constants, so no test depends on another having
 * run.
 */
#include "model/House.h"
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/Room.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

// MakeHouse falls back on this date, and both expected texts below spell it out, so changing it
// means changing them too.
const CDate foundingDate(27, 12, 1978, 0, 0, 0);

// Adds the rooms in the given order and expects each one to be accepted, so a list with two equal
// rooms fails the calling test. The check is an EXPECT because an ASSERT returns without a value
// and cannot stand in a function that returns a house.
CHouse MakeHouse(const std::vector<CRoom>& rooms, const CDate& date = foundingDate)
{
    CHouse house(date);
    for (const CRoom& room : rooms) {
        EXPECT_TRUE(house.AddRoom(room)) << room.ToString();
    }
    return house;
}

// The text for rooms 10/20 and 11/21 in that order. The space after the colon and the empty line
// after each room, the last one included, belong to the format.
const char* const twoRoomText = "The house was founded on 27.12.1978 - 00:00:00 and consists of "
                                "2 rooms: \n"
                                "   Room no. 10 covers an area of 20 square feet.\n"
                                "\n"
                                "   Room no. 11 covers an area of 21 square feet.\n"
                                "\n";

// The same house as in twoRoomText. The count line is indented by one space more than its
// neighbours, and the rooms stand deeper than in ToString, so the two texts cannot be built from
// one another by adding a header alone.
const char* const twoRoomDump = "DEBUG info for 'CHouse'\n"
                                "  m_dtDateOfFoundation=27.12.1978 - 00:00:00\n"
                                "   m_nCount=2\n"
                                "  m_vecSet=\n"
                                "        Room no. 10 covers an area of 20 square feet.\n"
                                "\n"
                                "        Room no. 11 covers an area of 21 square feet.\n"
                                "\n";

// Two cash offices enter a house as plain rooms, in the order they were added.
TEST(HouseTest, TextsOfAHouseWithTwoCashOffices)
{
    CHouse house(foundingDate);
    // The counters 1 and 2 appear in neither expected text, and the searches below use plain
    // rooms: only number and area count once an office is in the house.
    EXPECT_TRUE(house.AddRoom(CCashOffice(10, 20, 1)));
    EXPECT_TRUE(house.AddRoom(CCashOffice(11, 21, 2)));

    EXPECT_EQ(house.ToString(), twoRoomText);
    EXPECT_EQ(house.DebugInfo(), twoRoomDump);
    EXPECT_TRUE(house.FindRoom(CRoom(10, 20)));
    EXPECT_TRUE(house.FindRoom(CRoom(11, 21)));
}

// Without rooms each text ends right after its last label; the plural stays for 1.
TEST(HouseTest, TextsOfHousesWithNoneAndOneRoom)
{
    EXPECT_EQ(MakeHouse({}).ToString(),
              "The house was founded on 27.12.1978 - 00:00:00 and consists of 0 rooms: \n");
    EXPECT_EQ(MakeHouse({}).DebugInfo(), "DEBUG info for 'CHouse'\n"
                                         "  m_dtDateOfFoundation=27.12.1978 - 00:00:00\n"
                                         "   m_nCount=0\n"
                                         "  m_vecSet=\n");
    EXPECT_EQ(MakeHouse({CRoom(-5, 0)}).ToString(),
              "The house was founded on 27.12.1978 - 00:00:00 and consists of 1 rooms: \n"
              "   Room no. -5 covers an area of 0 square feet.\n"
              "\n");
}

// A default house is founded at the current local time and has no rooms.
TEST(HouseTest, DefaultHouseIsFoundedNowWithoutRooms)
{
    const CHouse house;
    // The founding moment is not known beforehand, so the pattern fixes only the number of digits.
    // regex_match must cover the whole text, which also rules out any room lines after the header.
    EXPECT_TRUE(std::regex_match(house.ToString(),
                                 std::regex("The house was founded on \\d\\d\\.\\d\\d\\.\\d{4} - "
                                            "\\d\\d:\\d\\d:\\d\\d and consists of 0 rooms: \n")))
        << house.ToString();
    EXPECT_FALSE(house.FindRoom(CRoom(10, 20)));
    EXPECT_TRUE(house.IsValid());
}

// A room equal to a stored one is refused, whatever class it comes as.
TEST(HouseTest, AddRoomRefusesDuplicates)
{
    CHouse house = MakeHouse({CRoom(10, 20), CRoom(11, 21)});

    EXPECT_FALSE(house.AddRoom(CRoom(10, 20)));
    // The counter 99 plays no part: the office's room part, 11/21, equals a stored room, and that
    // is enough for a refusal.
    EXPECT_FALSE(house.AddRoom(CCashOffice(11, 21, 99)));
    // The refused calls must leave no trace, neither in the list nor in the count that the text
    // shows.
    EXPECT_EQ(house.ToString(), twoRoomText);

    // Same number or same area alone is a different room.
    EXPECT_TRUE(house.AddRoom(CRoom(10, 21)));
    EXPECT_TRUE(house.AddRoom(CRoom(12, 20)));
    // Two rooms at the start plus the two accepted ones make 4; the two refusals are not counted.
    EXPECT_NE(house.DebugInfo().find("   m_nCount=4\n"), std::string::npos);
}

// FindRoom compares number and area only.
TEST(HouseTest, FindRoomMatchesNumberAndArea)
{
    const CHouse house = MakeHouse({CRoom(10, 20), CRoom(11, 21)});
    EXPECT_TRUE(house.FindRoom(CCashOffice(11, 21, 5)));
    EXPECT_FALSE(house.FindRoom(CRoom(10, 21)));
    // Number and area swapped must not match, though both values occur together in the stored room
    // 10/20.
    EXPECT_FALSE(house.FindRoom(CRoom(20, 10)));
    EXPECT_FALSE(MakeHouse({}).FindRoom(CRoom(10, 20)));
}

// One row of the copy table: the rooms to copy and the rooms the target holds beforehand. Each
// list must be free of equal rooms, since MakeHouse expects every room to be accepted.
struct CopyCase {
    const char* name;
    std::vector<CRoom> sourceRooms;
    std::vector<CRoom> targetRooms;
};

// GoogleTest finds this operator through the type's namespace and prints the case's name in
// failure messages instead of the object's raw bytes.
std::ostream& operator<<(std::ostream& out, const CopyCase& copyCase)
{
    return out << copyCase.name;
}

// The fixture holds nothing; it ties the TEST_P body to the table instantiated under the same
// fixture name.
class HouseCopyTest : public testing::TestWithParam<CopyCase> {};

// After a copy the target renders exactly like the source, whatever it held before.
TEST_P(HouseCopyTest, CopyTakesOverDateAndRoomsInOrder)
{
    const CHouse source = MakeHouse(GetParam().sourceRooms);
    // The target starts with another date, so even the case with no source rooms shows whether the
    // date was copied.
    CHouse target = MakeHouse(GetParam().targetRooms, CDate(1, 1, 2000, 12, 0, 0));
    // Taken before the assignment, so that the later comparison can show that copying left the
    // source unchanged.
    const std::string sourceText = source.ToString();

    target = source;

    EXPECT_EQ(target.ToString(), sourceText);
    EXPECT_EQ(target.DebugInfo(), source.DebugInfo());
    EXPECT_EQ(source.ToString(), sourceText);
    EXPECT_TRUE(target == source);
    EXPECT_TRUE(source == target);
}

// The cases make the target grow, shrink, empty itself and keep its size. In EqualSizes the target
// already holds the same rooms in reverse, so there only the text comparison can tell whether the
// order was taken over.
INSTANTIATE_TEST_SUITE_P(
    Sizes, HouseCopyTest,
    testing::Values(
        CopyCase{"IntoEmpty", {CRoom(10, 20), CRoom(11, 21)}, {}},
        CopyCase{"OneIntoThree", {CRoom(10, 20)}, {CRoom(1, 1), CRoom(2, 2), CRoom(3, 3)}},
        CopyCase{"ThreeIntoOne", {CRoom(10, 20), CRoom(11, 21), CRoom(12, 22)}, {CRoom(1, 1)}},
        CopyCase{"EmptyIntoTwo", {}, {CRoom(1, 1), CRoom(2, 2)}},
        CopyCase{"EqualSizes", {CRoom(10, 20), CRoom(11, 21)}, {CRoom(11, 21), CRoom(10, 20)}}),
    CaseName());

// The three-into-one copy keeps the source's order, not the target's.
TEST(HouseTest, CopyKeepsTheSourceOrder)
{
    // The target's one room is the middle room of the source. Were it kept in place and the others
    // appended, it would be printed first and the text would differ.
    CHouse target = MakeHouse({CRoom(11, 21)});
    target = MakeHouse({CRoom(10, 20), CRoom(11, 21), CRoom(12, 22)});
    EXPECT_EQ(target.ToString(),
              "The house was founded on 27.12.1978 - 00:00:00 and consists of 3 rooms: \n"
              "   Room no. 10 covers an area of 20 square feet.\n\n"
              "   Room no. 11 covers an area of 21 square feet.\n\n"
              "   Room no. 12 covers an area of 22 square feet.\n\n");
}

// Copying into itself changes nothing; Assign refuses it; both equality tests accept it.
TEST(HouseTest, SelfCopyAndSelfComparison)
{
    CHouse house = MakeHouse({CRoom(10, 20), CRoom(11, 21)});
    CHouse& alias = house;
    house = alias;
    EXPECT_EQ(house.ToString(), twoRoomText);
    // Assign reports the refusal by returning false, and the text afterwards must still be the
    // full two-room text, not that of a house cleared before the check.
    EXPECT_FALSE(house.Assign(&house));
    EXPECT_EQ(house.ToString(), twoRoomText);
    EXPECT_TRUE(house == alias);
    EXPECT_TRUE(house.IsEqual(&house));
}

// One row of the equality table. `sameDate` picks the right house's date, while the left house is
// founded on foundingDate throughout.
struct EqualityCase {
    const char* name;
    std::vector<CRoom> leftRooms;
    std::vector<CRoom> rightRooms;
    bool sameDate;
    bool equal;
};

std::ostream& operator<<(std::ostream& out, const EqualityCase& equalityCase)
{
    return out << equalityCase.name;
}

class HouseEqualityTest : public testing::TestWithParam<EqualityCase> {};

// Equal houses have equal dates and the same set of rooms, in any order.
TEST_P(HouseEqualityTest, ComparesDateAndRoomSets)
{
    const auto& param = GetParam();
    const CHouse left = MakeHouse(param.leftRooms);
    // The differing date is a single second later, 00:00:01 against 00:00:00, so a comparison that
    // stopped at the day or the minute would be caught.
    const CHouse right =
        MakeHouse(param.rightRooms, param.sameDate ? foundingDate : CDate(27, 12, 1978, 0, 0, 1));
    // Both directions are asked because a one-sided search could pass: for SubsetIsNotEqual, each
    // room of the smaller house is found in the larger one, but not the other way round.
    EXPECT_EQ(left == right, param.equal);
    EXPECT_EQ(right == left, param.equal);
    EXPECT_EQ(left.IsEqual(&right), param.equal);
    EXPECT_EQ(right.IsEqual(&left), param.equal);
}

const CRoom r1(10, 20);
const CRoom r2(11, 21);

// Unequal rows differ in one respect at a time: the count, a room, only a room's area (10/20
// against 10/21), or only the date, with and without rooms.
INSTANTIATE_TEST_SUITE_P(
    Cases, HouseEqualityTest,
    testing::Values(EqualityCase{"BothEmpty", {}, {}, true, true},
                    EqualityCase{"SameRooms", {r1, r2}, {r1, r2}, true, true},
                    EqualityCase{"OrderPlaysNoPart", {r1, r2}, {r2, r1}, true, true},
                    EqualityCase{"SubsetIsNotEqual", {r1, r2}, {r1}, true, false},
                    EqualityCase{"RoomsVersusNone", {r1}, {}, true, false},
                    EqualityCase{"SameCountOtherRoom", {r1}, {r2}, true, false},
                    EqualityCase{"CloseButOtherRoom", {r1}, {CRoom(10, 21)}, true, false},
                    EqualityCase{"DatesDifferWithoutRooms", {}, {}, false, false},
                    EqualityCase{"DatesDifferSameRooms", {r1, r2}, {r1, r2}, false, false}),
    CaseName());

// Validity depends on the date and distinct rooms, not on the rooms' own ranges.
TEST(HouseTest, IsValidJudgesTheDateNotTheRoomRanges)
{
    // 1900 is divisible by 100 but not by 400, so it is no leap year and has no 29 February.
    EXPECT_FALSE(MakeHouse({}, CDate(29, 2, 1900, 0, 0, 0)).IsValid());
    // Hours end at 23, so 24:00:00 makes the date invalid even though the day exists.
    EXPECT_FALSE(MakeHouse({r1}, CDate(1, 1, 2000, 24, 0, 0)).IsValid());
    EXPECT_TRUE(MakeHouse({}).IsValid());
    EXPECT_TRUE(MakeHouse({CRoom(0, 0), CRoom(-5, 500), r1}).IsValid());
}

// The accessors show the founding date and the rooms, as plain rooms in the
// order they were added.
TEST(HouseTest, AccessorsShowDateAndRoomsInOrder)
{
    CHouse house(CDate(1, 2, 2003, 4, 5, 6));
    EXPECT_EQ(house.GetRoomCount(), 0U);
    EXPECT_TRUE(house.GetRooms().empty());

    house.AddRoom(CCashOffice(11, 21, 2));
    house.AddRoom(CRoom(10, 20));
    // The smallest int32_t is written as a subtraction because 2147483648 does not fit a 32-bit
    // int and the minus sign is applied only after the literal is read.
    house.AddRoom(CRoom(-2147483647 - 1, 2147483647));
    // Repeats the room added two lines earlier and is refused, which is why the count below is 3
    // after four calls.
    house.AddRoom(CRoom(10, 20));

    EXPECT_EQ(house.GetDateOfFoundation().ToString(), "01.02.2003 - 04:05:06");
    EXPECT_EQ(house.GetRoomCount(), 3U);
    std::vector<std::string> rooms;
    for (const CRoom& room : house.GetRooms()) {
        // ClassName shows what the house really stores: the cash office added first must answer as
        // "CRoom".
        rooms.push_back(room.ClassName() + " " + std::to_string(room.GetNumberOfRoom()) + "/" +
                        std::to_string(room.GetArea()));
    }
    EXPECT_EQ(rooms, (std::vector<std::string>{"CRoom 11/21", "CRoom 10/20",
                                               "CRoom -2147483648/2147483647"}));
}

// The rooms numbered `first` to `first + count - 1`, in that order or reversed,
// with areas that repeat, negative numbers among them where `first` is.
std::vector<CRoom> Series(int32_t count, int32_t first, bool reversed = false)
{
    std::vector<CRoom> rooms;
    rooms.reserve(static_cast<std::size_t>(count));
    for (int32_t index = 0; index < count; ++index) {
        // Numbers run on without repeating, so no two rooms are equal and MakeHouse accepts them
        // all. Areas cycle through -3 to 3: index 0 gives -3, index 6 gives 3 and index 7 gives -3
        // again.
        rooms.emplace_back(first + index, index % 7 - 3);
    }
    if (reversed) {
        std::reverse(rooms.begin(), rooms.end());
    }
    return rooms;
}

// Takes the first list by value, so the caller's list stays as it was. The two lists must not
// share a room if the result goes to MakeHouse.
std::vector<CRoom> Joined(std::vector<CRoom> rooms, const std::vector<CRoom>& more)
{
    rooms.insert(rooms.end(), more.begin(), more.end());
    return rooms;
}

// The equality and validity rules by a walk inside a walk over the rooms
// that the house shows, as an independent check of the house's own answers.
bool EqualByWalk(const CHouse& left, const CHouse& right)
{
    const CHouse::RoomList& rooms = left.GetRooms();
    // Searching in one direction is enough because the counts are equal and neither house holds a
    // room twice: if every right room is found on the left, no left room can be left over.
    return left.GetDateOfFoundation() == right.GetDateOfFoundation() &&
           left.GetRoomCount() == right.GetRoomCount() &&
           std::all_of(right.GetRooms().begin(), right.GetRooms().end(), [&](const CRoom& room) {
               return std::find(rooms.begin(), rooms.end(), room) != rooms.end();
           });
}

bool ValidByWalk(const CHouse& house)
{
    const CHouse::RoomList& rooms = house.GetRooms();
    for (auto room = rooms.begin(); room != rooms.end(); ++room) {
        // Each room is compared only with those after it, so each pair is met once and no room is
        // compared with itself. For the last room the range is empty.
        if (std::find(std::next(room), rooms.end(), *room) != rooms.end()) {
            return false;
        }
    }
    return house.GetDateOfFoundation().IsValid();
}

// One row of the size table. Only the right house has a date of its own; the left one takes
// MakeHouse's default.
struct LargeHouseCase {
    const char* name;
    std::vector<CRoom> leftRooms;
    std::vector<CRoom> rightRooms;
    CDate rightDate;
    bool equal;
};

std::ostream& operator<<(std::ostream& out, const LargeHouseCase& houseCase)
{
    return out << houseCase.name;
}

class HouseSizeTest : public testing::TestWithParam<LargeHouseCase> {};

// Houses small and large, around the size where the house stops walking and
// sorts: equality and validity are those of the walk, and the expected ones.
TEST_P(HouseSizeTest, EqualityAndValidityMatchTheWalk)
{
    const auto& param = GetParam();
    const CHouse left = MakeHouse(param.leftRooms);
    const CHouse right = MakeHouse(param.rightRooms, param.rightDate);
    // The pairs hold pointers, so the houses are not copied, and the body runs once in each
    // direction.
    for (const auto& [one, other] : {std::pair{&left, &right}, std::pair{&right, &left}}) {
        // The answer is checked against the table and then against the walk, so a mistake shared
        // by house and walk still shows up against the table.
        EXPECT_EQ(*one == *other, param.equal);
        EXPECT_EQ(*one == *other, EqualByWalk(*one, *other));
        EXPECT_EQ(one->IsValid(), ValidByWalk(*one));
    }
    // MakeHouse lets no equal rooms through, so the date alone decides whether this house is
    // valid.
    EXPECT_EQ(right.IsValid(), param.rightDate.IsValid());
}

const CDate otherDate(28, 12, 1978, 0, 0, 0);
const CDate invalidDate(29, 2, 1900, 0, 0, 0);

// Sizes 23 and 24 fall on the walking side and 25 on the sorting side. Reversed lists must compare
// equal on both. LastRoomDiffers200 differs only in one area, and NumberAndAreaSwapped sets 1/2
// against 2/1, which a key that merely added both values would confuse. The joined rooms lie
// outside their series, such as number 500 beside 1 to 199.
INSTANTIATE_TEST_SUITE_P(
    Sizes, HouseSizeTest,
    testing::Values(
        LargeHouseCase{"Same23", Series(23, 1), Series(23, 1), foundingDate, true},
        LargeHouseCase{"Reversed24", Series(24, 1), Series(24, 1, true), foundingDate, true},
        LargeHouseCase{"Reversed25", Series(25, -10), Series(25, -10, true), foundingDate, true},
        LargeHouseCase{"Reversed2000", Series(2000, -1000), Series(2000, -1000, true), foundingDate,
                       true},
        LargeHouseCase{"OtherDate2000", Series(2000, 1), Series(2000, 1), otherDate, false},
        LargeHouseCase{"InvalidDate200", Series(200, 1), Series(200, 1), invalidDate, false},
        LargeHouseCase{"LastRoomDiffers200", Joined(Series(199, 1), {CRoom(500, 1)}),
                       Joined(Series(199, 1), {CRoom(500, 2)}), foundingDate, false},
        LargeHouseCase{"NumberAndAreaSwapped", Joined(Series(40, 100), {CRoom(1, 2)}),
                       Joined(Series(40, 100), {CRoom(2, 1)}), foundingDate, false},
        LargeHouseCase{"Extremes", Joined(Series(40, 0), {CRoom(-2147483647 - 1, 2147483647)}),
                       Joined({CRoom(-2147483647 - 1, 2147483647)}, Series(40, 0)), foundingDate,
                       true},
        LargeHouseCase{"Subset200", Series(200, 1), Series(199, 1), foundingDate, false},
        LargeHouseCase{"Superset200", Series(199, 1), Series(200, 1), foundingDate, false},
        LargeHouseCase{"Disjoint200", Series(200, 1), Series(200, 1001), foundingDate, false},
        LargeHouseCase{"SmallAgainstLarge", Series(5, 1), Series(100, 1), foundingDate, false}),
    CaseName());

// A house built from many rooms at once is the house AddRoom builds from them
// one by one, unless two of them are equal.
TEST(HouseTest, FromRoomsBuildsTheHouseThatAddRoomWould)
{
    const CDate founded(1, 2, 2003, 4, 5, 6);
    for (const int32_t count : {0, 1, 24, 25, 500}) {
        // The series straddles zero and runs downwards: a count of 25 starts at -12, since the
        // division drops the fraction, and yields 12 down to -12. Comparing texts below then shows
        // that FromRooms keeps the given order instead of a sorted one.
        const std::vector<CRoom> rooms = Series(count, -count / 2, true);
        const std::optional<CHouse> house =
            CHouse::FromRooms(founded, CHouse::RoomList(rooms.begin(), rooms.end()));
        // An ASSERT, because the next statement dereferences the optional and must not run when it
        // is empty.
        ASSERT_TRUE(house.has_value()) << count;
        EXPECT_EQ(house->ToString(), MakeHouse(rooms, founded).ToString());
    }
    for (const int32_t count : {2, 24, 25, 500}) {
        std::vector<CRoom> rooms = Series(count, 1);
        // Repeats a room from the middle at the very end: of 24 rooms, index 12 with number 13
        // comes again as the 25th. Except for a count of 2, the equal rooms are not neighbours, so
        // comparing adjacent rooms in the given order would miss them.
        rooms.push_back(rooms.at(static_cast<std::size_t>(count) / 2));
        EXPECT_FALSE(CHouse::FromRooms(founded, CHouse::RoomList(rooms.begin(), rooms.end())))
            << count + 1 << " rooms, one of them twice";
    }
}

// The largest room count divided by the size of one room, on either word size.
TEST(HouseTest, MaxRoomCountFollowsTheWordSize)
{
    // With 64 bits, 18446744073709551615 / 16 gives 1152921504606846975; with 32 bits, 4294967295
    // / 12 gives 357913941, both rounded down. The room's size is checked first because the
    // quotient rests on it, so a new field in CRoom changes both expectations.
    if constexpr (sizeof(std::size_t) == 8) {
        EXPECT_EQ(sizeof(CRoom), 16U);
        EXPECT_EQ(CHouse::MaxRoomCount(), 1152921504606846975U);
    } else {
        EXPECT_EQ(sizeof(CRoom), 12U);
        EXPECT_EQ(CHouse::MaxRoomCount(), 357913941U);
    }
}

} // namespace
