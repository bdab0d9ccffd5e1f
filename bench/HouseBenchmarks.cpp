// The house's room operations, each beside a baseline of plain code doing the
// same work on a std::list of plain {number, area} pairs with the room's
// comparison (areas, then numbers):
//   FindRoom      a room that is not there, so the whole list is walked;
//   AddRoom       building a house of N rooms, a search before every append;
//   CopyEqualSize copy assignment from houses of the house's own size;
//   CopyOtherSize copy assignment alternately from a larger and a smaller house;
//   Equality      two equal houses of N rooms.
// Times are also reported per room visited (counter time_per_visit, with the
// visits per iteration in counter visits), and the copies report their
// allocations per copy. Each benchmark checks its data before or after
// measuring, so that a wrong result cannot pass for a fast one.
#include "AllocationCounter.h" // tests/AllocationCounter.h
#include "PlainValues.h"
#include "Registration.h"

#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <vector>

namespace {

using bench::PlainDate;
using bench::PlainRoom;

using PlainList = std::list<PlainRoom>;

struct PlainHouse {
    PlainDate founded;
    PlainList rooms;
};

bool operator==(const PlainHouse& left, const PlainHouse& right)
{
    return left.founded == right.founded && left.rooms.size() == right.rooms.size() &&
           std::all_of(right.rooms.begin(), right.rooms.end(), [&left](const PlainRoom& room) {
               return std::find(left.rooms.begin(), left.rooms.end(), room) != left.rooms.end();
           });
}

constexpr PlainDate plainFounded{27, 12, 1978, 0, 0, 0};

CDate Founded()
{
    return {27, 12, 1978, 0, 0, 0};
}

// The index-th room of a series; series with different offsets share no room.
// Room (0, 0) is in no series.
PlainRoom NthRoom(int64_t index, int64_t offset)
{
    return {static_cast<int32_t>(offset + index + 1), static_cast<int32_t>(index % 100 + 1)};
}

std::vector<PlainRoom> PlainRooms(int64_t count, int64_t offset)
{
    std::vector<PlainRoom> rooms;
    rooms.reserve(static_cast<std::size_t>(count));
    for (int64_t index = 0; index < count; ++index) {
        rooms.push_back(NthRoom(index, offset));
    }
    return rooms;
}

std::vector<CRoom> Rooms(int64_t count, int64_t offset)
{
    std::vector<CRoom> rooms;
    rooms.reserve(static_cast<std::size_t>(count));
    for (const PlainRoom& room : PlainRooms(count, offset)) {
        rooms.emplace_back(room.number, room.area);
    }
    return rooms;
}

// A house of `count` rooms of the series at `offset`. Adding a room searches
// the rooms already there, so building a house of N rooms takes N * N / 2
// steps, seconds for the largest: each house is built once per process.
const CHouse& HouseOf(int64_t count, int64_t offset)
{
    static std::map<std::pair<int64_t, int64_t>, CHouse> built;
    const auto [place, isNew] = built.try_emplace({count, offset}, Founded());
    if (isNew) {
        for (const CRoom& room : Rooms(count, offset)) {
            place->second.AddRoom(room);
        }
    }
    return place->second;
}

PlainList PlainListOf(int64_t count, int64_t offset)
{
    const std::vector<PlainRoom> rooms = PlainRooms(count, offset);
    return {rooms.begin(), rooms.end()};
}

void ReportVisits(benchmark::State& state, int64_t visitsPerIteration)
{
    const auto visits = static_cast<double>(visitsPerIteration);
    state.counters["visits"] = benchmark::Counter(visits);
    // Seconds per visit: the visits over all iterations, as a rate, inverted.
    state.counters["time_per_visit"] = benchmark::Counter(
        visits, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void ReportAllocationsPerCopy(benchmark::State& state, std::size_t allocations)
{
    // Two copies per iteration.
    state.counters["allocs_per_copy"] = benchmark::Counter(
        static_cast<double>(allocations) / (2.0 * static_cast<double>(state.iterations())));
}

void FindRoomModel(benchmark::State& state)
{
    const int64_t count = state.range(0);
    const CHouse& house = HouseOf(count, 0);
    const CRoom absent(0, 0);
    const PlainRoom last = NthRoom(count - 1, 0);
    if (house.FindRoom(absent) || !house.FindRoom(CRoom(last.number, last.area))) {
        state.SkipWithError("the house does not hold the rooms it was given");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        const bool found = house.FindRoom(absent);
        benchmark::DoNotOptimize(found);
    }
    ReportVisits(state, count);
}

void FindRoomBaseline(benchmark::State& state)
{
    const int64_t count = state.range(0);
    const PlainList rooms = PlainListOf(count, 0);
    PlainRoom absent{0, 0};
    if (std::find(rooms.begin(), rooms.end(), absent) != rooms.end() ||
        std::find(rooms.begin(), rooms.end(), NthRoom(count - 1, 0)) == rooms.end()) {
        state.SkipWithError("the list does not hold the rooms it was given");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        // The key is opaque to the compiler, so each walk is really made.
        benchmark::DoNotOptimize(absent);
        const bool found = std::find(rooms.begin(), rooms.end(), absent) != rooms.end();
        benchmark::DoNotOptimize(found);
    }
    ReportVisits(state, count);
}

void AddRoomModel(benchmark::State& state)
{
    const int64_t count = state.range(0);
    const std::vector<CRoom> rooms = Rooms(count, 0);
    {
        CHouse house(Founded());
        const bool allAdded = std::all_of(rooms.begin(), rooms.end(), [&house](const CRoom& room) {
            return house.AddRoom(room);
        });
        if (!allAdded || house.AddRoom(rooms.back())) {
            state.SkipWithError("AddRoom refused a new room or took a room twice");
            return;
        }
    }
    for ([[maybe_unused]] auto iteration : state) {
        CHouse house(Founded());
        for (const CRoom& room : rooms) {
            house.AddRoom(room);
        }
        benchmark::DoNotOptimize(house);
    }
    ReportVisits(state, count * (count - 1) / 2);
}

void AddRoomBaseline(benchmark::State& state)
{
    const int64_t count = state.range(0);
    const std::vector<PlainRoom> rooms = PlainRooms(count, 0);
    PlainList built;
    for (const PlainRoom& room : rooms) {
        if (std::find(built.begin(), built.end(), room) == built.end()) {
            built.push_back(room);
        }
    }
    if (built.size() != rooms.size()) {
        state.SkipWithError("the list refused a new room");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        PlainList list;
        for (const PlainRoom& room : rooms) {
            if (std::find(list.begin(), list.end(), room) == list.end()) {
                list.push_back(room);
            }
        }
        benchmark::DoNotOptimize(list);
    }
    ReportVisits(state, count * (count - 1) / 2);
}

// The other house's size: the same, or half as many rooms.
int64_t OtherCount(int64_t count, bool equalSizes)
{
    return equalSizes ? count : count / 2;
}

void CopyModel(benchmark::State& state, bool equalSizes)
{
    const int64_t count = state.range(0);
    const CHouse& larger = HouseOf(count, 0);
    const CHouse& other = HouseOf(OtherCount(count, equalSizes), count);
    // The target starts as the other house, so every copy from the larger
    // house changes every room it has and, for other sizes, grows it, and
    // every copy from the other changes them back and shrinks it again.
    CHouse target = other;
    const std::size_t allocationsBefore = allocation_counter::Count();
    for ([[maybe_unused]] auto iteration : state) {
        target = larger;
        benchmark::DoNotOptimize(target);
        target = other;
        benchmark::DoNotOptimize(target);
    }
    const std::size_t allocations = allocation_counter::Count() - allocationsBefore;
    // A whole comparison takes N * N / 2 steps; the last room of the house
    // copied last, and no room of the one before, tell the copies apart.
    const PlainRoom lastOfOther = NthRoom(OtherCount(count, equalSizes) - 1, count);
    const PlainRoom firstOfLarger = NthRoom(0, 0);
    if (!target.FindRoom(CRoom(lastOfOther.number, lastOfOther.area)) ||
        target.FindRoom(CRoom(firstOfLarger.number, firstOfLarger.area))) {
        state.SkipWithError("the copy does not hold its source's rooms");
        return;
    }
    ReportAllocationsPerCopy(state, allocations);
    ReportVisits(state, count + OtherCount(count, equalSizes));
}

void CopyBaseline(benchmark::State& state, bool equalSizes)
{
    const int64_t count = state.range(0);
    const PlainList larger = PlainListOf(count, 0);
    const PlainList other = PlainListOf(OtherCount(count, equalSizes), count);
    PlainList target = other;
    const std::size_t allocationsBefore = allocation_counter::Count();
    for ([[maybe_unused]] auto iteration : state) {
        target = larger;
        benchmark::DoNotOptimize(target);
        target = other;
        benchmark::DoNotOptimize(target);
    }
    const std::size_t allocations = allocation_counter::Count() - allocationsBefore;
    if (target.size() != other.size() || !std::equal(target.begin(), target.end(), other.begin())) {
        state.SkipWithError("the copy does not equal its source");
        return;
    }
    ReportAllocationsPerCopy(state, allocations);
    ReportVisits(state, count + OtherCount(count, equalSizes));
}

void EqualityModel(benchmark::State& state)
{
    const int64_t count = state.range(0);
    const CHouse& first = HouseOf(count, 0);
    const CHouse second = first;
    if (!(first == second) || first == HouseOf(count, 1)) {
        state.SkipWithError("houses of the same rooms are unequal, or of other rooms equal");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        const bool equal = first == second;
        benchmark::DoNotOptimize(equal);
    }
    // Room k of the second house is found after k + 1 steps through the first.
    ReportVisits(state, count * (count + 1) / 2);
}

void EqualityBaseline(benchmark::State& state)
{
    const int64_t count = state.range(0);
    const PlainHouse first{plainFounded, PlainListOf(count, 0)};
    const PlainHouse second{plainFounded, PlainListOf(count, 0)};
    if (!(first == second) || first == PlainHouse{plainFounded, PlainListOf(count, 1)}) {
        state.SkipWithError("lists of the same rooms are unequal, or of other rooms equal");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        const bool equal = first == second;
        benchmark::DoNotOptimize(equal);
    }
    ReportVisits(state, count * (count + 1) / 2);
}

} // namespace

void bench::RegisterHouseBenchmarks()
{
    constexpr int64_t fewest = 10;
    constexpr int64_t most = 100'000;
    // Building and comparing take N * N / 2 steps: stop where one run takes a
    // tenth of a second.
    constexpr int64_t mostQuadratic = 10'000;
    constexpr int multiplier = 10;

    for (const auto& [name, function] : {std::pair{"House/FindRoom/model", &FindRoomModel},
                                         std::pair{"House/FindRoom/baseline", &FindRoomBaseline}}) {
        benchmark::RegisterBenchmark(name, function)
            ->RangeMultiplier(multiplier)
            ->Range(fewest, most);
    }
    for (const auto& [name, function] : {std::pair{"House/AddRoom/model", &AddRoomModel},
                                         std::pair{"House/AddRoom/baseline", &AddRoomBaseline},
                                         std::pair{"House/Equality/model", &EqualityModel},
                                         std::pair{"House/Equality/baseline", &EqualityBaseline}}) {
        benchmark::RegisterBenchmark(name, function)
            ->RangeMultiplier(multiplier)
            ->Range(fewest, mostQuadratic);
    }
    for (const bool equalSizes : {true, false}) {
        const char* const model =
            equalSizes ? "House/CopyEqualSize/model" : "House/CopyOtherSize/model";
        const char* const baseline =
            equalSizes ? "House/CopyEqualSize/baseline" : "House/CopyOtherSize/baseline";
        benchmark::RegisterBenchmark(model, CopyModel, equalSizes)
            ->RangeMultiplier(multiplier)
            ->Range(fewest, most);
        benchmark::RegisterBenchmark(baseline, CopyBaseline, equalSizes)
            ->RangeMultiplier(multiplier)
            ->Range(fewest, most);
    }
}
