// Running out of memory in every operation that allocates: the 1st, 2nd, ...
// allocation of the operation fails in turn until the operation completes.
// Each failure must throw std::bad_alloc, leave every object exactly as it was
// and leak nothing; the run that completes must give the fault-free result.
#include "model/BasicClass.h"
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include "AllocationCounter.h"
#include "CaseName.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using Objects = std::vector<std::unique_ptr<CBasicClass>>;

using test_objects::RowHouse;

// What a case expects of the allocator. The test counts the allocations that could be made to fail
// and checks only whether there were some or none, so a changed count passes but a first or a
// vanished allocation does not.
enum class Allocates {
    Never,
    Always,
    // Only for a result too long for a string's own small buffer, whose size
    // differs between standard libraries.
    ForLongTexts,
};

// One case of the test. Its functions are called afresh for each attempt, so they must give the
// same result each time and keep no state between calls.
struct Operation {
    std::string name;
    // Makes the objects the operation works on, before any allocation fails.
    std::function<Objects()> makeObjects;
    // The operation itself; its result as a text.
    std::function<std::string(Objects&)> run;
    // Whether the operation allocates at all.
    Allocates allocates;
};

// GoogleTest prints a parameter with this operator; without it a failing case would be shown as
// raw bytes.
std::ostream& operator<<(std::ostream& out, const Operation& operation)
{
    return out << operation.name;
}

// The fold pushes the objects in argument order, so an object's index is its place in the call. An
// initializer list would not do, as it can only be copied from and a unique_ptr cannot be copied.
template <typename... Made> Objects Make(Made&&... objects)
{
    Objects made;
    (made.push_back(std::make_unique<std::decay_t<Made>>(std::forward<Made>(objects))), ...);
    return made;
}

// A wrong index throws std::out_of_range and a wrong class std::bad_cast. Neither is the
// std::bad_alloc that RunWithFailure catches, so a mistake in a case fails the test instead of
// passing for an injected failure.
template <typename Class> Class& At(Objects& objects, std::size_t index)
{
    return dynamic_cast<Class&>(*objects.at(index));
}

// Every text of every object: what must come out of a failure unchanged.
std::string Snapshot(const Objects& objects)
{
    std::string snapshot;
    for (const auto& object : objects) {
        snapshot += object->ClassName() + object->ToString() + object->DebugInfo();
    }
    return snapshot;
}

// What two completed runs are compared by, the fault-free one and the one that outlived the
// injected failures.
struct Outcome {
    std::string result;
    std::string objectsAfter;
    // Signed, as an operation may end with fewer blocks than it began with. It also counts the
    // heap blocks of the texts held when it is measured, so it is compared with another run's
    // figure and not with zero.
    std::ptrdiff_t liveBlocksAdded;
};

// Runs the operation on fresh objects with the `failing`-th allocation made to
// fail (0: none). Empty when it threw std::bad_alloc, after checking that the
// objects are unchanged and no block leaked.
std::optional<Outcome> RunWithFailure(const Operation& operation, std::size_t failing)
{
    Objects objects = operation.makeObjects();
    // Taken before the live blocks are counted, so that this text's own block belongs to the
    // baseline and is not reported as a leak.
    const std::string before = Snapshot(objects);
    const std::ptrdiff_t liveBefore = allocation_counter::Live();
    std::optional<std::string> result;
    // Armed last, so that the allocations of the objects and the snapshot above are not counted as
    // the operation's.
    allocation_counter::FailAllocation(failing);
    try {
        result = operation.run(objects);
    } catch (const std::bad_alloc&) {
        // Disarmed before the checks, because Snapshot allocates too.
        allocation_counter::FailAllocation(0);
        EXPECT_EQ(Snapshot(objects), before) << "after allocation " << failing << " failed";
        EXPECT_EQ(allocation_counter::Live(), liveBefore) << "leak after allocation " << failing;
        return std::nullopt;
    }
    // An operation with fewer than `failing` allocations leaves the failure pending. Without this
    // the snapshot below could be the one to hit it.
    allocation_counter::FailAllocation(0);
    std::string after = Snapshot(objects);
    // Braced initializers are evaluated left to right, so both texts are copied before the blocks
    // are counted. Every completed run therefore counts the same extra blocks.
    return Outcome{*result, after, allocation_counter::Live() - liveBefore};
}

class FaultInjectionTest : public testing::TestWithParam<Operation> {};

// Each allocation fails in turn; every failure is clean and the completed run
// is the fault-free one.
TEST_P(FaultInjectionTest, EveryAllocationFailureLeavesTheObjectsAsTheyWere)
{
    // With 0 no failure is injected, so this run gives the reference for all the comparisons
    // below.
    const std::optional<Outcome> faultFree = RunWithFailure(GetParam(), 0);
    ASSERT_TRUE(faultFree.has_value());

    std::size_t failing = 1;
    std::optional<Outcome> completed;
    // Ends with the first run that returns a result. An operation that swallowed a failure would
    // end it early too, and its result must then still match the fault-free one.
    for (; !completed; ++failing) {
        completed = RunWithFailure(GetParam(), failing);
        // Bounds the loop for an operation that fails however late the failure is set.
        ASSERT_LT(failing, 1000U) << "the operation never completed";
    }
    // With three allocations, runs 1 to 3 fail and run 4 completes; the loop's last increment
    // leaves `failing` at 5, and 5 - 2 = 3. With none, run 1 completes and 2 - 2 = 0.
    const std::size_t allocationPoints = failing - 2;
    RecordProperty("allocation_points", static_cast<int>(allocationPoints));
    // An empty string's capacity is the size of the small buffer, 15 characters in libstdc++:
    // there a text of 15 needs no allocation and one of 16 does.
    const bool allocates = GetParam().allocates == Allocates::Always ||
                           (GetParam().allocates == Allocates::ForLongTexts &&
                            faultFree->result.size() > std::string().capacity());
    EXPECT_EQ(allocationPoints > 0, allocates) << allocationPoints << " points";
    EXPECT_EQ(completed->result, faultFree->result);
    // The two runs worked on objects built separately, so this relies on texts that depend on the
    // objects' values alone.
    EXPECT_EQ(completed->objectsAfter, faultFree->objectsAfter);
    EXPECT_EQ(completed->liveBlocksAdded, faultFree->liveBlocksAdded);
}

// The order matters: TextOperations and the ToTimePoint case pick objects by index. Cases that
// ignore the objects use them too, and so check that they stay untouched.
Objects SomeObjects()
{
    return Make(CDate(27, 12, 1978, 0, 0, 0), CRoom(10, 20), CCashOffice(11, 21, 2),
                RowHouse(2, 10), RowHouse(0, 0));
}

// The texts of each kind of object: index into SomeObjects().
std::vector<Operation> TextOperations()
{
    const std::vector<std::pair<const char*, std::size_t>> objects = {
        {"Date", 0}, {"Room", 1}, {"CashOffice", 2}, {"House", 3}, {"EmptyHouse", 4}};
    std::vector<Operation> operations;
    for (const auto& [kind, index] : objects) {
        for (const char* text : {"ToString", "DebugInfo", "ClassName"}) {
            // A std::string, so that the comparisons in the lambda compare characters and not
            // pointers.
            const std::string which = text;
            // `index = index` is needed because a structured binding cannot be captured by its
            // plain name in C++17.
            operations.push_back({std::string(kind) + text, SomeObjects,
                                  [index = index, which](const Objects& made) {
                                      const CBasicClass& object = *made.at(index);
                                      return which == "ToString"    ? object.ToString()
                                             : which == "DebugInfo" ? object.DebugInfo()
                                                                    : object.ClassName();
                                  },
                                  Allocates::ForLongTexts});
        }
    }
    return operations;
}

// A target house of `targetRooms` and a source of `sourceRooms`, copied by
// copy assignment or through Assign.
Operation HouseCopy(const char* name, int32_t targetRooms, int32_t sourceRooms, bool throughAssign)
{
    // The lambdas outlive this call, so they capture by value. An allocation is expected only if
    // the source has more rooms than the target: 3 into 1 must allocate, while 1 into 3 and 2 into
    // 2 must manage with the storage the target has.
    return {name,
            [=] {
                // The source gets a different second argument and a date of its own, so a
                // half-made copy can show up in the snapshot.
                return Make(RowHouse(targetRooms, 1),
                            RowHouse(sourceRooms, 50, CDate(2, 2, 2001, 0, 0, 0)));
            },
            [throughAssign](Objects& made) {
                auto& target = At<CHouse>(made, 0);
                const auto& source = At<CHouse>(made, 1);
                if (throughAssign) {
                    return std::string(target.Assign(&source) ? "copied" : "refused");
                }
                target = source;
                return std::string("copied");
            },
            sourceRooms > targetRooms ? Allocates::Always : Allocates::Never};
}

std::vector<Operation> ChangingOperations()
{
    using std::chrono::seconds;
    // The results are words of at most seven letters, which fit a string's small buffer. A longer
    // one could allocate by itself and break the cases marked Never.
    return {
        HouseCopy("CopyFullIntoEmpty", 0, 3, false),
        HouseCopy("CopyEmptyIntoFull", 3, 0, false),
        HouseCopy("CopyLargerIntoSmaller", 1, 3, false),
        HouseCopy("CopySmallerIntoLarger", 3, 1, false),
        HouseCopy("CopyEqualSizes", 2, 2, false),
        HouseCopy("AssignFullIntoEmpty", 0, 3, true),
        HouseCopy("AssignEmptyIntoFull", 3, 0, true),
        HouseCopy("AssignLargerIntoSmaller", 1, 3, true),
        HouseCopy("AssignSmallerIntoLarger", 3, 1, true),
        {"AddRoom", [] { return Make(RowHouse(2, 10)); },
         [](Objects& made) {
             return std::string(At<CHouse>(made, 0).AddRoom(CCashOffice(30, 40, 1)) ? "added"
                                                                                    : "refused");
         },
         Allocates::Always},
        {"AddRoomRefused", [] { return Make(RowHouse(2, 10)); },
         [](Objects& made) {
             // Never means that the refusal must be decided before anything is allocated.
             return std::string(At<CHouse>(made, 0).AddRoom(CRoom(10, 20)) ? "added" : "refused");
         },
         Allocates::Never},
        {"CopyConstruction", [] { return Make(RowHouse(3, 10)); },
         [](Objects& made) {
             const CHouse& source = At<CHouse>(made, 0);
             // The copy dies with the lambda, so a completed run leaves none of its blocks behind.
             // If its construction fails midway there is no object to destroy, and the constructor
             // has to release what it took.
             const CHouse copy(source);
             return std::string(copy == source && copy.GetRoomCount() == 3 ? "equal" : "unequal");
         },
         Allocates::Always},
        {"FromTimePoint", SomeObjects,
         [](Objects& /*made*/) {
             const CDate date = CDate::FromTimePoint(CDate::TimePoint(seconds(1712135107)));
             return std::string(date.IsValid() ? "valid" : "invalid");
         },
         Allocates::Never},
        {"ToTimePoint", SomeObjects,
         [](Objects& made) {
             return std::string(At<CDate>(made, 0).ToTimePoint() ? "instant" : "none");
         },
         Allocates::Never},
        {"DateFromString", SomeObjects,
         [](Objects& /*made*/) {
             // The literal has 21 characters, more than libstdc++'s small buffer holds, so Never
             // also rules out a std::string made of it on the way.
             return std::string(CDate::FromString("27.12.1978 - 00:00:00") ? "read" : "refused");
         },
         Allocates::Never},
        {"RoomFromString", SomeObjects,
         [](Objects& /*made*/) {
             const auto room = CRoom::FromString("Room no. 10 covers an area of 20 square feet.\n");
             return std::string(room ? "read" : "refused");
         },
         Allocates::Never},
        {"CashOfficeFromString", SomeObjects,
         [](Objects& /*made*/) {
             const auto cashOffice = CCashOffice::FromString(
                 "Room no. 10 covers an area of 20 square feet.\n Counter no. 1.\n");
             return std::string(cashOffice ? "read" : "refused");
         },
         Allocates::Never},
        {"HouseFromString", SomeObjects,
         [](Objects& /*made*/) {
             // Unlike the single rooms above, a house read from text is expected to allocate. A
             // failure must come out as std::bad_alloc: turned into a refusal, it would end the
             // loop with a result other than the fault-free one.
             const auto house = CHouse::FromString(
                 "The house was founded on 27.12.1978 - 00:00:00 and consists of 2 rooms: \n"
                 "   Room no. 10 covers an area of 20 square feet.\n\n"
                 "   Room no. 11 covers an area of 21 square feet.\n\n");
             return std::string(house && house->GetRoomCount() == 2 ? "read" : "refused");
         },
         Allocates::Always},
        {"HouseFromRooms", SomeObjects,
         [](Objects& /*made*/) {
             const auto house = CHouse::FromRooms(CDate(1, 1, 2000, 0, 0, 0),
                                                  {CRoom(1, 1), CRoom(2, 2), CRoom(3, 3)});
             return std::string(house && house->GetRoomCount() == 3 ? "built" : "refused");
         },
         Allocates::Always},
        {"ClockReading", SomeObjects,
         [](Objects& /*made*/) {
             const CHouse house;
             // Only the validity goes into the result, since a date taken from the clock could
             // differ between the runs compared.
             return std::string(house.GetDateOfFoundation().IsValid() ? "valid" : "invalid");
         },
         Allocates::Never},
    };
}

INSTANTIATE_TEST_SUITE_P(Texts, FaultInjectionTest, testing::ValuesIn(TextOperations()),
                         CaseName());
// Both lists run the same test, so each instantiation needs a prefix of its own.
INSTANTIATE_TEST_SUITE_P(Changes, FaultInjectionTest, testing::ValuesIn(ChangingOperations()),
                         CaseName());

} // namespace
