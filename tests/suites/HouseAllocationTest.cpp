// Counts the allocations of house copies.
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include "AllocationCounter.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// How many allocations `operation` makes.
template <typename Operation> std::size_t AllocationsDuring(const Operation& operation)
{
    const std::size_t before = allocation_counter::Count();
    operation();
    return allocation_counter::Count() - before;
}

using test_objects::RowHouse;

// Copying between houses of equal size overwrites the rooms in place.
TEST(HouseAllocationTest, CopyBetweenEqualSizesAllocatesNothing)
{
    CHouse target = RowHouse(50, 1);
    const CHouse source = RowHouse(50, 101);

    EXPECT_EQ(AllocationsDuring([&] { target = source; }), 0U);
    EXPECT_TRUE(target == source);
}

// A smaller house grows by exactly the rooms it lacks; a larger one shrinks
// without allocating.
TEST(HouseAllocationTest, CopyAllocatesOnlyTheMissingRooms)
{
    CHouse target = RowHouse(10, 1);
    const CHouse larger = RowHouse(25, 101);
    const CHouse smaller = RowHouse(5, 201);

    EXPECT_EQ(AllocationsDuring([&] { target = larger; }), 15U);
    EXPECT_TRUE(target == larger);

    EXPECT_EQ(AllocationsDuring([&] { target = smaller; }), 0U);
    EXPECT_TRUE(target == smaller);
}

// Up to 24 rooms, equality and IsValid walk the list and allocate nothing; from
// 25 rooms on they sort the rooms' keys, which take one block.
TEST(HouseAllocationTest, HousesSortTheirKeysFromTwentyFiveRoomsOn)
{
    const std::vector<std::pair<int32_t, std::size_t>> sizes = {{0, 0},  {1, 0},  {24, 0},
                                                                {25, 1}, {26, 1}, {100, 1}};
    for (const auto& [rooms, allocations] : sizes) {
        const CHouse house = RowHouse(rooms, 1);
        const CHouse same = house;
        bool equal = false;
        bool valid = false;
        EXPECT_EQ(AllocationsDuring([&] { equal = house == same; }), allocations) << rooms;
        EXPECT_EQ(AllocationsDuring([&] { valid = house.IsValid(); }), allocations) << rooms;
        EXPECT_TRUE(equal && valid) << rooms;
    }
}

// A large house compares and checks itself through its rooms' sorted keys, in
// memory of their own; when that memory cannot be had it walks instead, with
// the same answers and no exception.
TEST(HouseAllocationTest, LargeHousesCompareWithoutMemoryForTheirKeys)
{
    const CHouse house = RowHouse(100, 1);
    const CHouse same = house;
    const CHouse other = RowHouse(100, 2);
    const std::vector<std::pair<std::function<bool()>, bool>> questions = {
        {[&] { return house == same; }, true},
        {[&] { return house == other; }, false},
        {[&] { return house.IsValid(); }, true}};
    for (const auto& [ask, answer] : questions) {
        EXPECT_EQ(AllocationsDuring(ask), 1U) << "the keys take one block";
        allocation_counter::FailAllocation(1);
        std::optional<bool> given;
        EXPECT_NO_THROW(given = ask());
        allocation_counter::FailAllocation(0);
        EXPECT_EQ(given, answer);
    }
}

// A house's text is read no further than its count of rooms says: a short
// text that claims few rooms and holds many lines is refused after that many.
TEST(HouseAllocationTest, TextReadsNoMoreRoomsThanItsCount)
{
    std::string lines;
    for (int number = 1; number <= 1000; ++number) {
        lines += "   Room no. " + std::to_string(number) + " covers an area of 20 square feet.\n\n";
    }
    const std::vector<std::pair<int, std::size_t>> counts = {{0, 0}, {2, 2}};
    for (const auto& [count, allocations] : counts) {
        const std::string text = "The house was founded on 27.12.1978 - 00:00:00 and consists of " +
                                 std::to_string(count) + " rooms: \n" + lines;
        std::optional<CHouse> house;
        EXPECT_EQ(AllocationsDuring([&] { house = CHouse::FromString(text); }), allocations)
            << count;
        EXPECT_FALSE(house.has_value()) << count;
    }
}

} // namespace
