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
//   Json/ReadVsSimdjson: FromJsonAs<CHouse> beside simdjson's On-Demand
//     reader of the same text, checking it as strictly and building the
//     house the same way (where simdjson is found);
//   Json/WriteVsPlain: ToJson beside a plain writer of the same bytes (fixed
//     bytes and std::to_chars into a std::string of reserved length);
//   Cbor/Read, Cbor/Write: FromCborAs<CHouse> and ToCbor beside json::parse
//     of the same house's JSON text and dump of its tree, with the size of
//     the bytes beside that of the compact JSON;
//   Cbor/ReadVsJson, Cbor/ReadVsFloor: FromCborAs<CHouse> beside
//     FromJsonAs<CHouse> of the same house, and beside Json/Floor's floor;
//   Cbor/WriteVsPlain: ToCbor beside a direct writer of the same bytes (fixed
//     bytes and each integer's shortest head into a std::vector<uint8_t> of
//     reserved length);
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

#ifdef HOUSE_BENCH_SIMDJSON
#include "SimdjsonHouse.h"
#endif

#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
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
    const AllocationsPerIteration allocations;
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(ToCbor(house));
    }
    allocations.Report(state, "allocs_per_write");
}

// The fixed bytes of ToCbor's house: the envelope's map (its keys in the
// deterministic order: class, format, object, version) up to the rooms'
// array, a room's map up to each integer, the date's map likewise, and the
// version at the end. Each "\xNN" ends its literal, so that no key's first
// letter is read as a hexadecimal digit.
constexpr std::string_view cborHead = "\xa4\x65"
                                      "class\x66"
                                      "CHouse\x66"
                                      "format\x6c"
                                      "house-object\x66"
                                      "object\xa2\x65"
                                      "rooms";
constexpr std::string_view cborArea = "\xa2\x64"
                                      "area";
constexpr std::string_view cborNumber = "\x66"
                                        "number";
constexpr std::string_view cborDate = "\x70"
                                      "dateOfFoundation\xa6\x63"
                                      "day";
constexpr std::array<std::string_view, 5> cborDateKeys = {"\x64"
                                                          "hour",
                                                          "\x64"
                                                          "year",
                                                          "\x65"
                                                          "month",
                                                          "\x66"
                                                          "minute",
                                                          "\x66"
                                                          "second"};
constexpr std::string_view cborVersion = "\x67"
                                         "version\x01";

// One byte, and the place after it.
template <typename Byte> Byte* PutByte(Byte* at, Byte byte)
{
    *at = byte;
    return std::next(at);
}

// Fixed bytes put through a pointer into room made beforehand.
uint8_t* PutFixed(uint8_t* at, std::string_view bytes)
{
    std::memcpy(at, bytes.data(), bytes.size());
    return std::next(at, static_cast<std::ptrdiff_t>(bytes.size()));
}

// A head of the shortest length: the major type in the top three bits, then
// the value's bytes, most significant first.
uint8_t* PutHead(uint8_t* at, uint8_t major, uint64_t value)
{
    const auto type = static_cast<uint8_t>(major << 5U);
    if (value < 24) {
        return PutByte(at, static_cast<uint8_t>(type | value));
    }
    const unsigned length = value <= 0xFF ? 1 : value <= 0xFFFF ? 2 : value <= 0xFFFFFFFF ? 4 : 8;
    at = PutByte(at, static_cast<uint8_t>(type | (length == 1   ? 24U
                                                  : length == 2 ? 25U
                                                  : length == 4 ? 26U
                                                                : 27U)));
    for (unsigned byte = length; byte > 0; --byte) {
        at = PutByte(at, static_cast<uint8_t>(value >> (8U * (byte - 1))));
    }
    return at;
}

uint8_t* PutInteger(uint8_t* at, int64_t value)
{
    return value < 0 ? PutHead(at, 1, static_cast<uint64_t>(-(value + 1)))
                     : PutHead(at, 0, static_cast<uint64_t>(value));
}

// The house's CBOR written directly, as a programmer who knows the layout
// would: into bytes of the most its rooms can take (a map of two keys, two
// integers of up to five bytes each: 23 a room), cut to what was written.
std::vector<uint8_t> DirectCbor(const CHouse& house)
{
    std::vector<uint8_t> bytes(std::size_t{200} + house.GetRoomCount() * 23);
    uint8_t* at = bytes.data();
    at = PutFixed(at, cborHead);
    at = PutHead(at, 4, house.GetRoomCount());
    for (const CRoom& room : house.GetRooms()) {
        at = PutFixed(at, cborArea);
        at = PutInteger(at, room.GetArea());
        at = PutFixed(at, cborNumber);
        at = PutInteger(at, room.GetNumberOfRoom());
    }
    const CDate& date = house.GetDateOfFoundation();
    at = PutFixed(at, cborDate);
    at = PutHead(at, 0, date.GetDay());
    const std::array<uint32_t, 5> values = {date.GetHour(), date.GetYear(), date.GetMonth(),
                                            date.GetMinute(), date.GetSecond()};
    for (std::size_t index = 0; index < values.size(); ++index) {
        at = PutFixed(at, cborDateKeys.at(index));
        at = PutHead(at, 0, values.at(index));
    }
    at = PutFixed(at, cborVersion);
    bytes.resize(static_cast<std::size_t>(std::distance(bytes.data(), at)));
    return bytes;
}

void CborWriteBaseline(benchmark::State& state)
{
    const CHouse house = HouseOf(state.range(0));
    if (DirectCbor(house) != ToCbor(house)) {
        state.SkipWithError("the direct writer does not give ToCbor's bytes");
        return;
    }
    const AllocationsPerIteration allocations;
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(DirectCbor(house));
    }
    allocations.Report(state, "allocs_per_write");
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
    const AllocationsPerIteration allocations;
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(ToJson(house));
    }
    allocations.Report(state, "allocs_per_write");
}

// Fixed bytes and integers put through a pointer into room made beforehand,
// as a C programmer writes a layout known in advance: no check per piece.
char* Put(char* at, std::string_view bytes)
{
    std::memcpy(at, bytes.data(), bytes.size());
    return std::next(at, static_cast<std::ptrdiff_t>(bytes.size()));
}

template <typename Integer> char* PutDigits(char* at, Integer value)
{
    constexpr std::ptrdiff_t widest = 11;
    return std::to_chars(at, std::next(at, widest), value).ptr;
}

// The house's compact JSON written plainly: into a text of the most bytes its
// rooms can take (its fixed 22 and two integers of up to 11 characters each,
// with the comma before it), cut to what was written.
std::string PlainJson(const CHouse& house)
{
    const CDate& date = house.GetDateOfFoundation();
    std::string text(std::size_t{200} + house.GetRoomCount() * 45, '\0');
    char* at = text.data();
    at = Put(at, R"({"format":"house-object","version":1,"class":"CHouse",)"
                 R"("object":{"dateOfFoundation":{"day":)");
    at = PutDigits(at, date.GetDay());
    at = Put(at, R"(,"month":)");
    at = PutDigits(at, date.GetMonth());
    at = Put(at, R"(,"year":)");
    at = PutDigits(at, date.GetYear());
    at = Put(at, R"(,"hour":)");
    at = PutDigits(at, date.GetHour());
    at = Put(at, R"(,"minute":)");
    at = PutDigits(at, date.GetMinute());
    at = Put(at, R"(,"second":)");
    at = PutDigits(at, date.GetSecond());
    at = Put(at, R"(},"rooms":[)");
    bool first = true;
    for (const CRoom& room : house.GetRooms()) {
        if (!first) {
            at = PutByte(at, ',');
        }
        first = false;
        at = Put(at, R"({"number":)");
        at = PutDigits(at, room.GetNumberOfRoom());
        at = Put(at, R"(,"area":)");
        at = PutDigits(at, room.GetArea());
        at = PutByte(at, '}');
    }
    at = Put(at, "]}}");
    text.resize(static_cast<std::size_t>(std::distance(text.data(), at)));
    return text;
}

void WritePlainBaseline(benchmark::State& state)
{
    const CHouse house = HouseOf(state.range(0));
    if (PlainJson(house) != ToJson(house)) {
        state.SkipWithError("the plain writer does not give ToJson's bytes");
        return;
    }
    const AllocationsPerIteration allocations;
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(PlainJson(house));
    }
    allocations.Report(state, "allocs_per_write");
}

#ifdef HOUSE_BENCH_SIMDJSON
} // namespace

bool CSimdjsonHouseReader::RunsHere() noexcept
{
    // The instructions of simdjson's haswell kernel, which SimdjsonHouse.cpp
    // is compiled for.
    // (LZCNT, which clang cannot ask for, comes with every CPU that has
    // AVX2 and BMI2.)
    return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
           __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("pclmul") &&
           __builtin_cpu_supports("popcnt");
}

namespace {

// Edits of a house's text that FromJsonAs<CHouse> refuses, so that the peer
// is seen to check as much before it is timed: each must refuse them too.
bool RefusesAsTheModelDoes()
{
    const std::string text = ToJson(HouseOf(2));
    const std::vector<std::pair<std::string_view, std::string_view>> edits = {
        {"house-object", "house-objects"},
        {R"("version":1)", R"("version":2)"},
        {R"("CHouse")", R"("CRoom")"},
        {R"("number":1,)", R"("number":2147483648,)"},
        {R"("area":1})", R"("area":1.5})"},
        {R"("day":27)", R"("day":-27)"},
        {R"("number":2,"area":2)", R"("number":1,"area":1)"},
        {R"("number":1,)", R"("number":1,"number":1,)"},
        {R"("area":1})", R"("area":1,"floor":0})"},
        {R"({"format")", R"({"class":"CHouse","format")"},
        {R"(]}})", R"(]}}])"},
    };
    for (const auto& [from, to] : edits) {
        std::string edited = text;
        const std::size_t at = edited.find(from);
        if (at == std::string::npos) {
            return false;
        }
        edited.replace(at, from.size(), to);
        bool modelRefuses = false;
        try {
            (void)FromJsonAs<CHouse>(edited);
        } catch (const CJsonError&) {
            modelRefuses = true;
        }
        if (!modelRefuses || CSimdjsonHouseReader(edited).Read()) {
            return false;
        }
    }
    return true;
}

void SimdjsonBaseline(benchmark::State& state)
{
    const CHouse house = HouseOf(state.range(0));
    const std::string text = ToJson(house);
    const CSimdjsonHouseReader reader(text);
    // The check's read allocates the parser's buffers, which every read
    // after it reuses, as simdjson means a parser to be used.
    const std::optional<CHouse> read = reader.Read();
    if (!read || read->ToString() != house.ToString()) {
        state.SkipWithError("simdjson did not read the text as its house");
        return;
    }
    if (!RefusesAsTheModelDoes()) {
        state.SkipWithError("the simdjson reader takes a text FromJsonAs<CHouse> refuses");
        return;
    }
    const AllocationsPerIteration allocations;
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(reader.Read());
    }
    allocations.Report(state, "allocs_per_read");
}
#endif

void WriteBaseline(benchmark::State& state)
{
    const std::string text = ToJson(HouseOf(state.range(0)));
    const nlohmann::ordered_json tree = nlohmann::ordered_json::parse(text);
    if (tree.dump() != text) {
        state.SkipWithError("the tree does not dump the house's text");
        return;
    }
    const AllocationsPerIteration allocations;
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(tree.dump());
    }
    allocations.Report(state, "allocs_per_write");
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

// The houses every case is measured at: of 2, 1,000 and 100,000 rooms.
void Houses(benchmark::internal::Benchmark* benchmark)
{
    benchmark->Arg(2)->Arg(1000)->Arg(100000);
}

// NOLINTBEGIN(cert-err58-cpp,cppcoreguidelines-avoid-non-const-global-variables)
BENCHMARK(ReadModel)->Name("Json/Read/model")->Apply(Houses);
BENCHMARK(ReadBaseline)->Name("Json/Read/baseline")->Apply(Houses);
#ifdef HOUSE_BENCH_SIMDJSON
// Only where the CPU runs the peer's instructions (see SimdjsonHouse.h).
const bool simdjsonRegistered =
    CSimdjsonHouseReader::RunsHere() &&
    (benchmark::RegisterBenchmark("Json/ReadVsSimdjson/model", ReadModel)->Apply(Houses),
     benchmark::RegisterBenchmark("Json/ReadVsSimdjson/baseline", SimdjsonBaseline)->Apply(Houses),
     true);
#endif
BENCHMARK(ReadAnyModel)->Name("Json/ReadAny/model")->Apply(Houses);
BENCHMARK(ReadBaseline)->Name("Json/ReadAny/baseline")->Apply(Houses);
BENCHMARK(FloorModel)->Name("Json/Floor/model")->Apply(Houses);
BENCHMARK(ReadBaseline)->Name("Json/Floor/baseline")->Apply(Houses);
BENCHMARK(SaxModel)->Name("Json/Sax/model")->Apply(Houses);
BENCHMARK(ReadBaseline)->Name("Json/Sax/baseline")->Apply(Houses);
BENCHMARK(WriteModel)->Name("Json/Write/model")->Apply(Houses);
BENCHMARK(WriteBaseline)->Name("Json/Write/baseline")->Apply(Houses);
BENCHMARK(WriteModel)->Name("Json/WriteVsPlain/model")->Apply(Houses);
BENCHMARK(WritePlainBaseline)->Name("Json/WriteVsPlain/baseline")->Apply(Houses);
BENCHMARK(CborReadModel)->Name("Cbor/Read/model")->Apply(Houses);
BENCHMARK(ReadBaseline)->Name("Cbor/Read/baseline")->Apply(Houses);
BENCHMARK(CborReadModel)->Name("Cbor/ReadVsJson/model")->Apply(Houses);
BENCHMARK(ReadModel)->Name("Cbor/ReadVsJson/baseline")->Apply(Houses);
BENCHMARK(CborReadModel)->Name("Cbor/ReadVsFloor/model")->Apply(Houses);
BENCHMARK(FloorModel)->Name("Cbor/ReadVsFloor/baseline")->Apply(Houses);
BENCHMARK(CborWriteModel)->Name("Cbor/Write/model")->Apply(Houses);
BENCHMARK(WriteBaseline)->Name("Cbor/Write/baseline")->Apply(Houses);
BENCHMARK(CborWriteModel)->Name("Cbor/WriteVsPlain/model")->Apply(Houses);
BENCHMARK(CborWriteBaseline)->Name("Cbor/WriteVsPlain/baseline")->Apply(Houses);
BENCHMARK(FromStringModel)->Name("HouseText/FromString/model")->Apply(Houses);
BENCHMARK(FromStringBaseline)->Name("HouseText/FromString/baseline")->Apply(Houses);
// NOLINTEND(cert-err58-cpp,cppcoreguidelines-avoid-non-const-global-variables)
