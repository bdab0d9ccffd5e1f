// Running out of memory while writing or reading documents, JSON and CBOR:
// the 1st, 2nd, ...
// allocation fails in turn until the operation completes. Each failure must
// throw std::bad_alloc and nothing else, leak nothing and leave the target as
// it was; the run that completes must give the fault-free result. The text
// functions build no tree of the document; nlohmann's hooks do, and a tree's
// destructor allocates (nlohmann/json issues 4653 and 5135), so that a failure
// there ends the program: they are left out.
#include "model/Cbor.h"
#include "model/CborFiles.h"
#include "model/Json.h"

#include "AllocationCounter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <sstream>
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

TEST(DocumentAllocationTest, EveryAllocationFailureThrowsBadAllocAlone)
{
    const CHouse house = SomeHouse();
    const std::string text = ToJson(house, 2);
    const std::vector<uint8_t> bytes = ToCbor(house);
    // The last room made equal to the first: 1/20 in place of 30/20.
    std::vector<uint8_t> repeatingBytes = bytes;
    const std::vector<uint8_t> lastRoom = {0x66, 'n', 'u', 'm', 'b', 'e', 'r', 0x18, 30};
    const auto last =
        std::search(repeatingBytes.begin(), repeatingBytes.end(), lastRoom.begin(), lastRoom.end());
    ASSERT_NE(last, repeatingBytes.end());
    repeatingBytes.erase(std::next(last, 7), std::next(last, 9));
    repeatingBytes.insert(std::next(last, 7), 1);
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
        {"ToCbor", [&] { return std::to_string(ToCbor(house).size()); }},
        {"FromCbor", [&] { return FromCbor(bytes)->ToString(); }},
        {"FromCborAs",
         [&] {
             auto read = FromCborAs<CHouse>(bytes);
             std::string result = read.ToString();
             target = std::move(read);
             return result;
         }},
        {"CborRefusal",
         [&] {
             try {
                 target = FromCborAs<CHouse>(bytes.data(), bytes.size() - 1);
             } catch (const CCborError& error) {
                 return std::string(error.what());
             }
             return std::string("accepted");
         }},
        {"CborRepeatedRoom",
         [&] {
             try {
                 target = FromCborAs<CHouse>(repeatingBytes);
             } catch (const CCborError& error) {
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
TEST(DocumentAllocationTest, RefusalsTakeNoMemoryForWhatTheyRefuse)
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
    // A count of four thousand million rooms, and a string of as many bytes,
    // in a few bytes: the reader reserves nothing for what a length claims.
    std::vector<uint8_t> claims = ToCbor(CHouse(CDate(27, 12, 1978, 0, 0, 0)));
    const std::vector<uint8_t> noRooms = {0x65, 'r', 'o', 'o', 'm', 's', 0x80};
    const auto roomsKey = std::search(claims.begin(), claims.end(), noRooms.begin(), noRooms.end());
    ASSERT_NE(roomsKey, claims.end());
    *std::next(roomsKey, 6) = 0x9a;
    claims.insert(std::next(roomsKey, 7), {0xff, 0xff, 0xff, 0xff});
    const std::vector<uint8_t> longString = {0x7a, 0xff, 0xff, 0xff, 0xff, 'C'};
    const auto bytesTakenBy = [](const std::function<void()>& refused) {
        const std::size_t before = allocation_counter::Bytes();
        EXPECT_THROW(refused(), CReadError);
        return allocation_counter::Bytes() - before;
    };
    EXPECT_LT(bytesTakenBy([&house] { (void)ToJson(house, jsonIndentLimit); }), 4096U);
    for (const auto& [name, text] : texts) {
        EXPECT_LT(bytesTakenBy([&text = text] { (void)FromJson(text); }), 4096U) << name;
    }
    EXPECT_LT(bytesTakenBy([&claims] { (void)FromCbor(claims); }), 4096U);
    EXPECT_LT(bytesTakenBy([&longString] { (void)FromCbor(longString); }), 4096U);
    // From a stream, the reader of a sequence waits for the bytes claimed,
    // and takes room for them only as they come.
    const std::vector<const std::vector<uint8_t>*> streamed = {&claims, &longString};
    for (const std::vector<uint8_t>* bytes : streamed) {
        std::istringstream stream(std::string(bytes->begin(), bytes->end()));
        CCborSequenceReader reader(stream);
        EXPECT_LT(bytesTakenBy([&reader] { (void)reader.Next(); }), mebibyte);
    }
}

} // namespace
