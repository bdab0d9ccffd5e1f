// Running out of memory while writing or reading JSON: the 1st, 2nd, ...
// allocation fails in turn until the operation completes. Each failure must
// throw std::bad_alloc and nothing else, leak nothing and leave the target as
// it was; the run that completes must give the fault-free result. The text
// functions build no tree of the document; nlohmann's hooks do, and a tree's
// destructor allocates (nlohmann/json issues 4653 and 5135), so that a failure
// there ends the program: they are left out.
#include "model/Json.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

CHouse SomeHouse()
{
    CHouse house(CDate(27, 12, 1978, 0, 0, 0));
    for (int32_t number = 1; number <= 30; ++number) {
        house.AddRoom(CRoom(number, 20));
    }
    return house;
}

// The operation's result, or empty where it threw std::bad_alloc, after
// checking that no block leaked.
std::optional<std::string> RunWithFailure(const std::function<std::string()>& operation,
                                          std::size_t failing)
{
    const std::ptrdiff_t liveBefore = allocation_counter::Live();
    allocation_counter::FailAllocation(failing);
    try {
        std::string result = operation();
        allocation_counter::FailAllocation(0);
        return result;
    } catch (const std::bad_alloc&) {
        allocation_counter::FailAllocation(0);
        EXPECT_EQ(allocation_counter::Live(), liveBefore) << "leak after allocation " << failing;
        return std::nullopt;
    }
}

TEST(JsonAllocationTest, EveryAllocationFailureThrowsBadAllocAlone)
{
    const CHouse house = SomeHouse();
    const std::string text = ToJson(house, 2);
    CHouse target(CDate(1, 1, 2000, 0, 0, 0));
    const std::string targetBefore = target.ToString();
    const std::vector<std::pair<const char*, std::function<std::string()>>> operations = {
        {"ToJson", [&] { return ToJson(house, 2); }},
        {"FromJson", [&] { return FromJson(text)->ToString(); }},
        {"FromJsonAs",
         [&] {
             auto read = FromJsonAs<CHouse>(text);
             std::string result = read.ToString();
             target = std::move(read);
             return result;
         }},
        {"Refusal",
         [&] {
             try {
                 target = FromJsonAs<CHouse>(text.substr(0, text.size() - 1));
             } catch (const CJsonError& error) {
                 return std::string(error.what());
             }
             return std::string("accepted");
         }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        target = CHouse(CDate(1, 1, 2000, 0, 0, 0));
        const std::optional<std::string> faultFree = RunWithFailure(operation, 0);
        ASSERT_TRUE(faultFree.has_value());
        std::size_t failing = 1;
        std::optional<std::string> completed;
        for (; !completed; ++failing) {
            target = CHouse(CDate(1, 1, 2000, 0, 0, 0));
            completed = RunWithFailure(operation, failing);
            if (!completed) {
                EXPECT_EQ(target.ToString(), targetBefore) << "after allocation " << failing;
            }
            ASSERT_LT(failing, 2000U) << "the operation never completed";
        }
        EXPECT_GT(failing - 2, 0U) << "no allocation failed";
        EXPECT_EQ(*completed, *faultFree);
    }
}

// A refusal takes no more memory than its short message: a text that would
// pass the readers' limit (the 359 MB that a house of 25,000 rooms is at the
// widest indent) is refused before any of it is made, and a key, string or
// number of a mebibyte is named without being copied.
TEST(JsonAllocationTest, RefusalsTakeNoMemoryForWhatTheyRefuse)
{
    CHouse::RoomList rooms;
    for (int32_t number = 0; number < 25000; ++number) {
        rooms.emplace_back(number, 0);
    }
    const CHouse house = *CHouse::FromRooms(CDate(27, 12, 1978, 0, 0, 0), std::move(rooms));
    constexpr std::size_t mebibyte = std::size_t{1} << 20U;
    std::string escapes;
    for (std::size_t escape = 0; escape < mebibyte / 6; ++escape) {
        escapes += "\\u0001";
    }
    const std::string room = ToJson(CRoom(10, 20)).substr(1);
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"LongKey", "{\"" + std::string(mebibyte, 'k') + "\":1," + room},
        {"KeyOfEscapes", "{\"" + escapes + "\":1," + room},
        {"LongVersion",
         R"({"format":"house-object","version":)" + std::string(mebibyte, '7') + "}"},
    };
    const auto bytesTakenBy = [](const std::function<void()>& refused) {
        const std::size_t before = allocation_counter::Bytes();
        EXPECT_THROW(refused(), CJsonError);
        return allocation_counter::Bytes() - before;
    };
    EXPECT_LT(bytesTakenBy([&house] { (void)ToJson(house, jsonIndentLimit); }), 4096U);
    for (const auto& [name, text] : texts) {
        EXPECT_LT(bytesTakenBy([&text = text] { (void)FromJson(text); }), 4096U) << name;
    }
}

} // namespace
