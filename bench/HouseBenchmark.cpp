// The house's room operations (model) beside a baseline in the same binary:
//   FindRoom, AddRoom, CopyEqualSize, CopyOtherSize: the same work on a
//     std::list of plain {number, area} pairs with the room's comparison;
//     FindRoom looks for a room that is not there, AddRoom builds a house of N
//     rooms, the copies go back and forth between two houses;
//   Equality, IsValid: one walk of the house's room list, so that their ratio
//     counts walks.
// The argument is the number of rooms. Each benchmark checks its results
// before timing, so that a wrong answer cannot pass for a fast one.
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <map>
#include <utility>
#include <vector>

namespace {

struct PlainRoom {
    int32_t number;
    int32_t area;

    bool operator==(const PlainRoom& other) const
    {
        return area == other.area && number == other.number;
    }
};

using PlainList = std::list<PlainRoom>;

// The index-th room of a series; series with different offsets share no room,
// and the room (0, 0) is in none.
PlainRoom NthRoom(int64_t index, int64_t offset)
{
    return {static_cast<int32_t>(offset + index + 1), static_cast<int32_t>(index % 100 + 1)};
}

PlainList PlainListOf(int64_t count, int64_t offset)
{
    PlainList rooms;
    for (int64_t index = 0; index < count; ++index) {
        rooms.push_back(NthRoom(index, offset));
    }
    return rooms;
}

CRoom AsRoom(const PlainRoom& room)
{
    return {room.number, room.area};
}

// A house of `count` rooms of the series at `offset`, built once per process:
// each AddRoom walks the rooms already there, so a house of N rooms takes
// N * N / 2 steps, minutes for a million.
const CHouse& HouseOf(int64_t count, int64_t offset)
{
    static std::map<std::pair<int64_t, int64_t>, CHouse> built;
    const auto [place, isNew] = built.try_emplace({count, offset}, CDate(27, 12, 1978, 0, 0, 0));
    for (int64_t index = 0; isNew && index < count; ++index) {
        place->second.AddRoom(AsRoom(NthRoom(index, offset)));
    }
    return place->second;
}

void FindRoomModel(benchmark::State& state)
{
    const CHouse& house = HouseOf(state.range(0), 0);
    const CRoom absent(0, 0);
    if (house.FindRoom(absent) || !house.FindRoom(AsRoom(NthRoom(state.range(0) - 1, 0)))) {
        state.SkipWithError("the house does not hold the rooms it was given");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(house.FindRoom(absent));
    }
}

void FindRoomBaseline(benchmark::State& state)
{
    const PlainList rooms = PlainListOf(state.range(0), 0);
    PlainRoom absent{0, 0};
    for ([[maybe_unused]] auto iteration : state) {
        // The key is opaque to the compiler, so each walk is really made.
        benchmark::DoNotOptimize(absent);
        benchmark::DoNotOptimize(std::find(rooms.begin(), rooms.end(), absent));
    }
}

void AddRoomModel(benchmark::State& state)
{
    std::vector<CRoom> rooms;
    for (const PlainRoom& room : PlainListOf(state.range(0), 0)) {
        rooms.push_back(AsRoom(room));
    }
    const auto build = [&rooms] {
        CHouse house(CDate(27, 12, 1978, 0, 0, 0));
        for (const CRoom& room : rooms) {
            house.AddRoom(room);
        }
        return house;
    };
    if (build().GetRoomCount() != rooms.size()) {
        state.SkipWithError("AddRoom refused a new room");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        CHouse house = build();
        benchmark::DoNotOptimize(house);
    }
}

void AddRoomBaseline(benchmark::State& state)
{
    const PlainList rooms = PlainListOf(state.range(0), 0);
    for ([[maybe_unused]] auto iteration : state) {
        PlainList list;
        for (const PlainRoom& room : rooms) {
            if (std::find(list.begin(), list.end(), room) == list.end()) {
                list.push_back(room);
            }
        }
        benchmark::DoNotOptimize(list);
    }
}

// Copies back and forth between a house of N rooms and one of N (or N / 2)
// other rooms, so that every copy changes every room; reports the
// allocations per copy.
template <typename Container>
void CopyBackAndForth(benchmark::State& state, const Container& larger, const Container& other)
{
    Container target = other;
    const std::size_t allocationsBefore = allocation_counter::Count();
    for ([[maybe_unused]] auto iteration : state) {
        target = larger;
        benchmark::DoNotOptimize(target);
        target = other;
        benchmark::DoNotOptimize(target);
    }
    state.counters["allocs_per_copy"] =
        static_cast<double>(allocation_counter::Count() - allocationsBefore) /
        (2.0 * static_cast<double>(state.iterations()));
    if (!(target == other)) {
        state.SkipWithError("the copy does not equal its source");
    }
}

int64_t OtherCount(const benchmark::State& state, bool equalSizes)
{
    return equalSizes ? state.range(0) : state.range(0) / 2;
}

void CopyModel(benchmark::State& state, bool equalSizes)
{
    CopyBackAndForth(state, HouseOf(state.range(0), 0),
                     HouseOf(OtherCount(state, equalSizes), state.range(0)));
}

void CopyBaseline(benchmark::State& state, bool equalSizes)
{
    CopyBackAndForth(state, PlainListOf(state.range(0), 0),
                     PlainListOf(OtherCount(state, equalSizes), state.range(0)));
}

// One walk of the house's own room list: the unit that equality and IsValid
// are measured in.
void OneWalk(benchmark::State& state)
{
    const CHouse::RoomList& rooms = HouseOf(state.range(0), 0).GetRooms();
    CRoom absent(0, 0);
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(absent);
        benchmark::DoNotOptimize(std::find(rooms.begin(), rooms.end(), absent));
    }
}

void EqualityModel(benchmark::State& state)
{
    const CHouse& first = HouseOf(state.range(0), 0);
    const CHouse second = first;
    CHouse larger = first;
    larger.AddRoom(CRoom(0, 0));
    if (!(first == second) || first == larger) {
        state.SkipWithError("houses of the same rooms are unequal, or of other rooms equal");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(first == second);
    }
}

void IsValidModel(benchmark::State& state)
{
    const CHouse& house = HouseOf(state.range(0), 0);
    if (!house.IsValid()) {
        state.SkipWithError("a house of distinct rooms is invalid");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(house.IsValid());
    }
}

// Room counts from 10 to `most`, ten times apart, with 30,000 among them.
void Sizes(benchmark::internal::Benchmark* benchmark, int64_t most)
{
    for (int64_t count = 10; count <= most; count *= 10) {
        benchmark->Arg(count);
        if (count == 10'000 && most > count) {
            benchmark->Arg(30'000);
        }
    }
}

// The sizes up to `Most`. Building and AddRoom stop at 10,000 rooms: N rooms
// take N * N / 2 steps.
template <int64_t Most> void UpTo(benchmark::internal::Benchmark* benchmark)
{
    Sizes(benchmark, Most);
}

} // namespace

// NOLINTBEGIN(cert-err58-cpp,cppcoreguidelines-avoid-non-const-global-variables)
BENCHMARK(FindRoomModel)->Name("House/FindRoom/model")->Apply(UpTo<100'000>);
BENCHMARK(FindRoomBaseline)->Name("House/FindRoom/baseline")->Apply(UpTo<100'000>);
BENCHMARK(AddRoomModel)->Name("House/AddRoom/model")->Apply(UpTo<10'000>);
BENCHMARK(AddRoomBaseline)->Name("House/AddRoom/baseline")->Apply(UpTo<10'000>);
BENCHMARK_CAPTURE(CopyModel, equal, true)->Name("House/CopyEqualSize/model")->Apply(UpTo<100'000>);
BENCHMARK_CAPTURE(CopyBaseline, equal, true)
    ->Name("House/CopyEqualSize/baseline")
    ->Apply(UpTo<100'000>);
BENCHMARK_CAPTURE(CopyModel, other, false)->Name("House/CopyOtherSize/model")->Apply(UpTo<100'000>);
BENCHMARK_CAPTURE(CopyBaseline, other, false)
    ->Name("House/CopyOtherSize/baseline")
    ->Apply(UpTo<100'000>);
BENCHMARK(EqualityModel)->Name("House/Equality/model")->Apply(UpTo<1'000'000>);
BENCHMARK(OneWalk)->Name("House/Equality/baseline")->Apply(UpTo<1'000'000>);
BENCHMARK(IsValidModel)->Name("House/IsValid/model")->Apply(UpTo<1'000'000>);
BENCHMARK(OneWalk)->Name("House/IsValid/baseline")->Apply(UpTo<1'000'000>);
// NOLINTEND(cert-err58-cpp,cppcoreguidelines-avoid-non-const-global-variables)
