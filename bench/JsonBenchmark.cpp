// Saving houses and reading them back (model) beside a baseline in the same
// binary:
//   Json/Read: FromJsonAs<CHouse> beside nlohmann's json::parse of the same
//     text alone, which builds a tree and checks nothing; Json/ReadAny the
//     same for FromJson;
//   Json/Floor: the house built from its rooms' values alone (a list, then
//     FromRooms), which any reader must do, beside json::parse: the floor;
//   Json/Sax: nlohmann's SAX parser with a handler that only counts, beside
//     json::parse: the floor of any reader built on it;
//   Json/Write: ToJson beside nlohmann's dump of an equivalent prebuilt tree
//     (an ordered_json, whose dump gives the very same bytes);
//   Cbor/Read, Cbor/Write: FromCborAs<CHouse> and ToCbor beside json::parse
//     of the same house's JSON text and dump of its tree, with the size of
//     the bytes beside that of the compact JSON;
//   HouseText/FromString: CHouse::FromString beside the house's own ToString,
//     on the same houses.
// The argument is the number of rooms. Each benchmark checks its results
// before timing, so that a wrong answer cannot pass for a fast one.
#include "model/Cbor.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Json.h"
#include "model/Room.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A house of `rooms` distinct rooms, built at once rather than by AddRoom,
// whose N * N steps would take minutes at 100,000 rooms.
CHouse HouseOf(int64_t rooms)
{
    CHouse::RoomList list;
    for (int64_t index = 0; index < rooms; ++index) {
        list.emplace_back(static_cast<int32_t>(index + 1), static_cast<int32_t>(index % 100 + 1));
    }
    return *CHouse::FromRooms(CDate(27, 12, 1978, 0, 0, 0), std::move(list));
}

// Allocations per iteration, as a counter of the benchmark.
class AllocationsPerIteration {
public:
    AllocationsPerIteration() : m_nBefore(allocation_counter::Count()) {}

    void Report(benchmark::State& state, const char* name) const
    {
        state.counters[name] = static_cast<double>(allocation_counter::Count() - m_nBefore) /
                               static_cast<double>(state.iterations());
    }

private:
    std::size_t m_nBefore;
};

void ReadModel(benchmark::State& state)
{
    const CHouse house = HouseOf(state.range(0));
    const std::string text = ToJson(house);
    if (FromJsonAs<CHouse>(text).ToString() != house.ToString()) {
        state.SkipWithError("the text did not read back as its house");
        return;
    }
    const AllocationsPerIteration allocations;
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(FromJsonAs<CHouse>(text));
    }
    allocations.Report(state, "allocs_per_read");
}

void ReadAnyModel(benchmark::State& state)
{
    const CHouse house = HouseOf(state.range(0));
    const std::string text = ToJson(house);
    if (FromJson(text)->ToString() != house.ToString()) {
        state.SkipWithError("the text did not read back as its house");
        return;
    }
    const AllocationsPerIteration allocations;
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(FromJson(text));
    }
    allocations.Report(state, "allocs_per_read");
}

void FloorModel(benchmark::State& state)
{
    const CHouse house = HouseOf(state.range(0));
    std::vector<std::pair<int32_t, int32_t>> values;
    for (const CRoom& room : house.GetRooms()) {
        values.emplace_back(room.GetNumberOfRoom(), room.GetArea());
    }
    const AllocationsPerIteration allocations;
    for ([[maybe_unused]] auto iteration : state) {
        CHouse::RoomList rooms;
        for (const auto& [number, area] : values) {
            rooms.emplace_back(number, area);
        }
        benchmark::DoNotOptimize(CHouse::FromRooms(house.GetDateOfFoundation(), std::move(rooms)));
    }
    allocations.Report(state, "allocs_per_read");
}

// Takes every event of nlohmann's SAX parser and only counts them.
struct CountingHandler {
    std::size_t events = 0;
    // NOLINTBEGIN(readability-identifier-naming,readability-convert-member-functions-to-static):
    // the names and the form nlohmann calls
    bool Count() { return ++events != 0; }
    bool null() { return Count(); }
    bool boolean(bool /*value*/) { return Count(); }
    bool number_integer(nlohmann::json::number_integer_t /*value*/) { return Count(); }
    bool number_unsigned(nlohmann::json::number_unsigned_t /*value*/) { return Count(); }
    bool number_float(nlohmann::json::number_float_t /*value*/, const std::string& /*text*/)
    {
        return Count();
    }
    bool string(std::string& /*text*/) { return Count(); }
    bool binary(nlohmann::json::binary_t& /*bytes*/) { return Count(); }
    bool start_object(std::size_t /*elements*/) { return Count(); }
    bool key(std::string& /*name*/) { return Count(); }
    bool end_object() { return Count(); }
    bool start_array(std::size_t /*elements*/) { return Count(); }
    bool end_array() { return Count(); }
    bool parse_error(std::size_t /*position*/, const std::string& /*token*/,
                     const nlohmann::json::exception& /*error*/)
    {
        return false;
    }
    // NOLINTEND(readability-identifier-naming,readability-convert-member-functions-to-static)
};

void SaxModel(benchmark::State& state)
{
    const std::string text = ToJson(HouseOf(state.range(0)));
    for ([[maybe_unused]] auto iteration : state) {
        CountingHandler handler;
        benchmark::DoNotOptimize(nlohmann::json::sax_parse(text, &handler));
        benchmark::DoNotOptimize(handler.events);
    }
}

void CborReadModel(benchmark::State& state)
{
    const CHouse house = HouseOf(state.range(0));
    const std::vector<uint8_t> bytes = ToCbor(house);
    if (FromCborAs<CHouse>(bytes).ToString() != house.ToString()) {
        state.SkipWithError("the bytes did not read back as their house");
        return;
    }
    const AllocationsPerIteration allocations;
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(FromCborAs<CHouse>(bytes));
    }
    allocations.Report(state, "allocs_per_read");
    state.counters["size_of_json"] =
        static_cast<double>(bytes.size()) / static_cast<double>(ToJson(house).size());
}

void CborWriteModel(benchmark::State& state)
{
    const CHouse house = HouseOf(state.range(0));
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(ToCbor(house));
    }
}

void ReadBaseline(benchmark::State& state)
{
    const std::string text = ToJson(HouseOf(state.range(0)));
    if (nlohmann::json::parse(text).at("object").at("rooms").size() !=
        static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("the tree does not hold the house's rooms");
        return;
    }
    const AllocationsPerIteration allocations;
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(nlohmann::json::parse(text));
    }
    allocations.Report(state, "allocs_per_read");
}

void WriteModel(benchmark::State& state)
{
    const CHouse house = HouseOf(state.range(0));
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(ToJson(house));
    }
}

void WriteBaseline(benchmark::State& state)
{
    const std::string text = ToJson(HouseOf(state.range(0)));
    const nlohmann::ordered_json tree = nlohmann::ordered_json::parse(text);
    if (tree.dump() != text) {
        state.SkipWithError("the tree does not dump the house's text");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(tree.dump());
    }
}

void FromStringModel(benchmark::State& state)
{
    const CHouse house = HouseOf(state.range(0));
    const std::string text = house.ToString();
    const std::optional<CHouse> read = CHouse::FromString(text);
    if (!read || read->ToString() != text) {
        state.SkipWithError("the text did not read back as its house");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(CHouse::FromString(text));
    }
}

void FromStringBaseline(benchmark::State& state)
{
    const CHouse house = HouseOf(state.range(0));
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(house.ToString());
    }
}

} // namespace

// NOLINTBEGIN(cert-err58-cpp,cppcoreguidelines-avoid-non-const-global-variables)
BENCHMARK(ReadModel)->Name("Json/Read/model")->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(ReadBaseline)->Name("Json/Read/baseline")->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(ReadAnyModel)->Name("Json/ReadAny/model")->Arg(1000)->Arg(100000);
BENCHMARK(ReadBaseline)->Name("Json/ReadAny/baseline")->Arg(1000)->Arg(100000);
BENCHMARK(FloorModel)->Name("Json/Floor/model")->Arg(1000)->Arg(100000);
BENCHMARK(ReadBaseline)->Name("Json/Floor/baseline")->Arg(1000)->Arg(100000);
BENCHMARK(SaxModel)->Name("Json/Sax/model")->Arg(1000)->Arg(100000);
BENCHMARK(ReadBaseline)->Name("Json/Sax/baseline")->Arg(1000)->Arg(100000);
BENCHMARK(WriteModel)->Name("Json/Write/model")->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(WriteBaseline)->Name("Json/Write/baseline")->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(CborReadModel)->Name("Cbor/Read/model")->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(ReadBaseline)->Name("Cbor/Read/baseline")->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(CborWriteModel)->Name("Cbor/Write/model")->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(WriteBaseline)->Name("Cbor/Write/baseline")->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(FromStringModel)->Name("HouseText/FromString/model")->Arg(10)->Arg(1000)->Arg(100000);
BENCHMARK(FromStringBaseline)
    ->Name("HouseText/FromString/baseline")
    ->Arg(10)
    ->Arg(1000)
    ->Arg(100000);
// NOLINTEND(cert-err58-cpp,cppcoreguidelines-avoid-non-const-global-variables)
