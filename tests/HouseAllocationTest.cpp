// Counts the allocations of house copies. Built as a program of its own,
// because it replaces the global operator new for everything it runs.
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace {

std::size_t allocations = 0; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

// How many allocations `operation` makes.
template <typename Operation> std::size_t AllocationsDuring(const Operation& operation)
{
    const std::size_t before = allocations;
    operation();
    return allocations - before;
}

CHouse MakeHouse(int32_t rooms, int32_t firstNumber)
{
    CHouse house(CDate(27, 12, 1978, 0, 0, 0));
    for (int32_t room = 0; room < rooms; ++room) {
        house.AddRoom(CRoom(firstNumber + room, 20));
    }
    return house;
}

// Copying between houses of equal size overwrites the rooms in place.
TEST(HouseAllocationTest, CopyBetweenEqualSizesAllocatesNothing)
{
    CHouse target = MakeHouse(50, 1);
    const CHouse source = MakeHouse(50, 101);

    EXPECT_EQ(AllocationsDuring([&] { target = source; }), 0U);
    EXPECT_TRUE(target == source);
}

// A smaller house grows by exactly the rooms it lacks; a larger one shrinks
// without allocating.
TEST(HouseAllocationTest, CopyAllocatesOnlyTheMissingRooms)
{
    CHouse target = MakeHouse(10, 1);
    const CHouse larger = MakeHouse(25, 101);
    const CHouse smaller = MakeHouse(5, 201);

    EXPECT_EQ(AllocationsDuring([&] { target = larger; }), 15U);
    EXPECT_TRUE(target == larger);

    EXPECT_EQ(AllocationsDuring([&] { target = smaller; }), 0U);
    EXPECT_TRUE(target == smaller);
}

} // namespace

// Counting replacements of the global allocation functions.
void* operator new(std::size_t size)
{
    ++allocations;
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)
    if (void* memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept
{
    std::free(memory); // NOLINT(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)
}

void operator delete(void* memory, std::size_t /*size*/) noexcept
{
    std::free(memory); // NOLINT(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)
}
