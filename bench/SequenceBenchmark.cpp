// Reading many houses from one stream (model) beside a baseline in the same
// binary, for houses of 100 rooms:
//   Lines/PerLine: CJsonLinesReader on a stream of JSON Lines beside
//     FromJsonAs<CHouse> on each line, the lines held in memory: the cost of
//     the stream and of finding the lines;
//   Lines/Tree: the same reader beside nlohmann's tree of a JSON array of the
//     houses: json::parse, then get<CHouse>() of each element;
//   CborSequence/PerItem and CborSequence/Tree: CCborSequenceReader beside
//     FromCborAs<CHouse> on each item held in memory, and beside
//     json::from_cbor of a CBOR array of the houses, then get<CHouse>().
// The argument is the number of houses. Each benchmark checks its results
// before timing, so that a wrong answer cannot pass for a fast one.
#include "model/CborFiles.h"
#include "model/House.h"
#include "model/Json.h"
#include "model/JsonFiles.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr int64_t roomsPerHouse = 100;

// `count` houses of 100 rooms, each its own.
std::vector<CHouse> Houses(int64_t count)
{
    std::vector<CHouse> houses;
    houses.reserve(static_cast<std::size_t>(count));
    for (int64_t house = 0; house < count; ++house) {
        CHouse::RoomList rooms;
        for (int64_t room = 0; room < roomsPerHouse; ++room) {
            rooms.emplace_back(static_cast<int32_t>(house * roomsPerHouse + room),
                               static_cast<int32_t>(room % 50 + 1));
        }
        houses.push_back(*CHouse::FromRooms(
            CDate(1, 1, static_cast<uint32_t>(1900 + house % 100), 0, 0, 0), std::move(rooms)));
    }
    return houses;
}

std::string JsonLinesOf(const std::vector<CHouse>& houses)
{
    std::ostringstream stream;
    for (const CHouse& house : houses) {
        WriteJsonLine(stream, house);
    }
    return stream.str();
}

std::string CborSequenceOf(const std::vector<CHouse>& houses)
{
    std::ostringstream stream;
    for (const CHouse& house : houses) {
        WriteCborItem(stream, house);
    }
    return stream.str();
}

// Reads every object of the stream with the reader, from its start.
template <typename Reader> std::size_t ReadAll(std::istringstream& stream)
{
    stream.clear();
    stream.seekg(0);
    Reader reader(stream);
    std::size_t count = 0;
    while (const std::unique_ptr<CBasicClass> object = reader.Next()) {
        benchmark::DoNotOptimize(object.get());
        ++count;
    }
    return count;
}

// The reader on the stream of the houses, checked to give them all.
template <typename Reader>
void ReaderModel(benchmark::State& state, const std::string& bytes, const CHouse& last)
{
    std::istringstream stream(bytes);
    Reader check(stream);
    std::unique_ptr<CBasicClass> read;
    std::size_t count = 0;
    for (std::unique_ptr<CBasicClass> object = check.Next(); object; object = check.Next()) {
        read = std::move(object);
        ++count;
    }
    if (count != static_cast<std::size_t>(state.range(0)) || read == nullptr ||
        !read->IsEqual(&last)) {
        state.SkipWithError("the reader did not give back every house");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(ReadAll<Reader>(stream));
    }
}

void LinesModel(benchmark::State& state)
{
    const std::vector<CHouse> houses = Houses(state.range(0));
    ReaderModel<CJsonLinesReader>(state, JsonLinesOf(houses), houses.back());
}

void LinesPerLine(benchmark::State& state)
{
    const std::vector<CHouse> houses = Houses(state.range(0));
    std::vector<std::string> lines;
    lines.reserve(houses.size());
    for (const CHouse& house : houses) {
        lines.push_back(ToJson(house));
    }
    if (FromJsonAs<CHouse>(lines.back()) != houses.back()) {
        state.SkipWithError("the last line did not read back as its house");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        for (const std::string& line : lines) {
            benchmark::DoNotOptimize(FromJsonAs<CHouse>(line));
        }
    }
}

void LinesTree(benchmark::State& state)
{
    const std::vector<CHouse> houses = Houses(state.range(0));
    const std::string text = nlohmann::json(houses).dump();
    if (nlohmann::json::parse(text).get<std::vector<CHouse>>() != houses) {
        state.SkipWithError("the tree did not read back as the houses");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        const nlohmann::json tree = nlohmann::json::parse(text);
        for (const nlohmann::json& element : tree) {
            benchmark::DoNotOptimize(element.get<CHouse>());
        }
    }
}

void SequenceModel(benchmark::State& state)
{
    const std::vector<CHouse> houses = Houses(state.range(0));
    ReaderModel<CCborSequenceReader>(state, CborSequenceOf(houses), houses.back());
}

void SequencePerItem(benchmark::State& state)
{
    const std::vector<CHouse> houses = Houses(state.range(0));
    std::vector<std::vector<std::uint8_t>> items;
    items.reserve(houses.size());
    for (const CHouse& house : houses) {
        items.push_back(ToCbor(house));
    }
    if (FromCborAs<CHouse>(items.back()) != houses.back()) {
        state.SkipWithError("the last item did not read back as its house");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        for (const std::vector<std::uint8_t>& item : items) {
            benchmark::DoNotOptimize(FromCborAs<CHouse>(item));
        }
    }
}

void SequenceTree(benchmark::State& state)
{
    const std::vector<CHouse> houses = Houses(state.range(0));
    const std::vector<std::uint8_t> bytes = nlohmann::json::to_cbor(nlohmann::json(houses));
    if (nlohmann::json::from_cbor(bytes).get<std::vector<CHouse>>() != houses) {
        state.SkipWithError("the tree did not read back as the houses");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        const nlohmann::json tree = nlohmann::json::from_cbor(bytes);
        for (const nlohmann::json& element : tree) {
            benchmark::DoNotOptimize(element.get<CHouse>());
        }
    }
}

} // namespace

BENCHMARK(LinesModel)->Name("Lines/PerLine/model")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(LinesPerLine)->Name("Lines/PerLine/baseline")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(LinesModel)->Name("Lines/Tree/model")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(LinesTree)->Name("Lines/Tree/baseline")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(SequenceModel)
    ->Name("CborSequence/PerItem/model")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SequencePerItem)
    ->Name("CborSequence/PerItem/baseline")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(SequenceModel)->Name("CborSequence/Tree/model")->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(SequenceTree)
    ->Name("CborSequence/Tree/baseline")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
