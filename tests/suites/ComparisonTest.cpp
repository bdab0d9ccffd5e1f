// The comparison operators: != as the negation of == for every class, the
// chronological order of dates, and rooms compared with cash offices.
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include "TestObjects.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t maximum = test_objects::lastUnsigned;

template <typename Value> struct PairCase {
    Value left;
    Value right;
    bool equal;
};

// Checks == and != on every pair of the table, both ways round.
template <typename Value>
void ExpectEqualityAndItsNegation(const std::vector<PairCase<Value>>& cases)
{
    for (const PairCase<Value>& pair : cases) {
        SCOPED_TRACE(pair.left.ToString() + " and " + pair.right.ToString());
        EXPECT_EQ(pair.left == pair.right, pair.equal);
        EXPECT_EQ(pair.left != pair.right, !pair.equal);
        EXPECT_EQ(pair.right == pair.left, pair.equal);
        EXPECT_EQ(pair.right != pair.left, !pair.equal);
    }
}

// != is true exactly where == is false, for every class.
TEST(ComparisonTest, InequalityNegatesEquality)
{
    ExpectEqualityAndItsNegation<CDate>({{{27, 12, 1978, 0, 0, 0}, {27, 12, 1978, 0, 0, 0}, true},
                                         {{27, 12, 1978, 0, 0, 0}, {27, 12, 1978, 0, 0, 1}, false},
                                         {{1, 2, 3, 4, 5, 6}, {6, 5, 4, 3, 2, 1}, false},
                                         {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, true}});
    ExpectEqualityAndItsNegation<CRoom>({{{10, 20}, {10, 20}, true},
                                         {{10, 20}, {20, 10}, false},
                                         {{10, 20}, {10, 21}, false},
                                         {{-1, 0}, {-1, 0}, true}});
    ExpectEqualityAndItsNegation<CCashOffice>({{{10, 20, 1}, {10, 20, 1}, true},
                                               {{10, 20, 1}, {10, 20, 2}, false},
                                               {{10, 20, 1}, {11, 20, 1}, false}});

    const CDate founded(27, 12, 1978, 0, 0, 0);
    CHouse rooms10And11(founded);
    rooms10And11.AddRoom(CRoom(10, 20));
    rooms10And11.AddRoom(CRoom(11, 21));
    CHouse rooms11And10(founded);
    rooms11And10.AddRoom(CRoom(11, 21));
    rooms11And10.AddRoom(CRoom(10, 20));
    CHouse room10(founded);
    room10.AddRoom(CRoom(10, 20));
    ExpectEqualityAndItsNegation<CHouse>({{rooms10And11, rooms11And10, true},
                                          {rooms10And11, room10, false},
                                          {CHouse(founded), CHouse(founded), true},
                                          {room10, CHouse(CDate(1, 1, 2000, 0, 0, 0)), false}});
}

// Dates in ascending chronological order, invalid values and extremes
// included: by year, then month, day, hour, minute and second.
const std::vector<CDate> ascendingDates = {
    {0, 0, 0, 0, 0, 0},       {0, 0, 0, 0, 0, 1},
    {0, 0, 0, 0, 0, maximum}, {0, 0, 0, 0, 1, 0},
    {0, 0, 0, 1, 0, 0},       {0, 0, 0, maximum, maximum, maximum},
    {1, 0, 0, 0, 0, 0},       {maximum, 0, 0, 0, 0, 0},
    {0, 1, 0, 0, 0, 0},       {31, 12, 0, 23, 59, 59},
    {1, 1, 1, 0, 0, 0},       {26, 12, 1978, 23, 59, 59},
    {27, 12, 1978, 0, 0, 0},  {27, 12, 1978, 0, 0, 1},
    {1, 1, 1979, 0, 0, 0},    {31, 2, 2024, 0, 0, 0},
    {1, 3, 2024, 0, 0, 0},    {0, 13, 2024, 0, 0, 0},
    {1, 1, maximum, 0, 0, 0}, {maximum, maximum, maximum, maximum, maximum, maximum},
};

// Every pair compares as its positions in the ascending list do, and neither
// of two dates comes first exactly when they are equal.
TEST(ComparisonTest, DatesOrderChronologically)
{
    // Copies, so that equal dates are never the same object.
    const std::vector<CDate> copies = ascendingDates;
    for (std::size_t first = 0; first < ascendingDates.size(); ++first) {
        for (std::size_t second = 0; second < ascendingDates.size(); ++second) {
            const CDate& left = ascendingDates.at(first);
            const CDate& right = copies.at(second);
            SCOPED_TRACE(left.ToString() + " and " + right.ToString());
            EXPECT_EQ(left < right, first < second);
            EXPECT_EQ(left <= right, first <= second);
            EXPECT_EQ(left > right, first > second);
            EXPECT_EQ(left >= right, first >= second);
            EXPECT_EQ(left == right, first == second);
            EXPECT_EQ(!(left < right) && !(right < left), left == right);
        }
    }
}

template <typename Left, typename Right, typename = void>
struct EqualityCompiles : std::false_type {
};

template <typename Left, typename Right>
struct EqualityCompiles<
    Left, Right,
    std::void_t<decltype(std::declval<const Left&>() == std::declval<const Right&>()),
                decltype(std::declval<const Left&>() != std::declval<const Right&>())>>
    : std::true_type {
};

// `left == right` and `left != right` where they compile, or nothing.
template <typename Left, typename Right>
std::optional<std::pair<bool, bool>> CompareIfPossible(const Left& left, const Right& right)
{
    if constexpr (EqualityCompiles<Left, Right>::value) {
        return std::pair{left == right, left != right};
    } else {
        return std::nullopt;
    }
}

// A room compares with a cash office by its room part, in every standard. A
// cash office on the left of a room compiles in C++20 only, where a reversed
// candidate finds the room's operator; where it compiles it agrees.
TEST(ComparisonTest, RoomsAndCashOfficesCompareAlikeInEveryStandard)
{
    static_assert(EqualityCompiles<CRoom, CCashOffice>::value);
    static_assert(EqualityCompiles<CCashOffice, CCashOffice>::value);
#if __cplusplus < 202002L
    static_assert(!EqualityCompiles<CCashOffice, CRoom>::value);
#endif
    const CRoom room(10, 20);
    const std::vector<std::pair<CCashOffice, bool>> cashOffices = {
        {{10, 20, 1}, true}, {{10, 20, 2}, true}, {{10, 21, 1}, false}, {{20, 10, 1}, false}};
    for (const auto& [cashOffice, sameRoomPart] : cashOffices) {
        SCOPED_TRACE(cashOffice.ToString());
        EXPECT_EQ(CompareIfPossible(room, cashOffice), std::pair(sameRoomPart, !sameRoomPart));
        const auto reversed = CompareIfPossible(cashOffice, room);
        if (reversed) {
            EXPECT_EQ(*reversed, std::pair(sameRoomPart, !sameRoomPart));
        }
    }
    const CCashOffice counterOne(10, 20, 1);
    EXPECT_EQ(CompareIfPossible(counterOne, CCashOffice(10, 20, 1)), std::pair(true, false));
    EXPECT_EQ(CompareIfPossible(counterOne, CCashOffice(10, 20, 2)), std::pair(false, true));
}

} // namespace
