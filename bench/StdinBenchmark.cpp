// Reading documents through std::cin, in its default state (synced with
// stdio), as `prog < file` does (model), beside the same file read in the
// reader's fastest way (baseline):
//   Stdin/ReadJson: ReadJson(std::cin) beside LoadJsonFile of a house of
//     200,000 rooms (6 MB);
//   Stdin/ReadCbor: ReadCbor(std::cin) beside LoadCborFile of the same house;
//   Stdin/Lines: CJsonLinesReader on std::cin beside the same reader on an
//     std::ifstream of 100 MB of JSON Lines (36,000 houses of 100 rooms);
//   Stdin/CborSequence: CCborSequenceReader likewise, on the same houses.
// The files are written to a folder of their own under /tmp and put behind
// the standard input with dup2 before each read. Each case checks what it
// read before timing, so that a wrong answer cannot pass for a fast one.
#include "model/CborFiles.h"
#include "model/House.h"
#include "model/JsonFiles.h"

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

namespace {

namespace fs = std::filesystem;

CHouse HouseOf(int32_t rooms, int32_t firstNumber)
{
    CHouse::RoomList list;
    for (int32_t room = 0; room < rooms; ++room) {
        list.emplace_back(firstNumber + room, room % 50 + 1);
    }
    return *CHouse::FromRooms(CDate(1, 1, 2000, 0, 0, 0), std::move(list));
}

constexpr int32_t largeHouse = 200000;
constexpr int32_t houses = 36000;

// The files, written once: a large house in either form, and many houses as
// JSON Lines and as a CBOR sequence.
struct Files {
    fs::path folder;
    fs::path json;
    fs::path cbor;
    fs::path lines;
    fs::path sequence;

    Files()
    {
        std::string pattern = "/tmp/house-bench-stdin-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot make a folder for the files under /tmp");
        }
        folder = pattern;
        json = folder / "house.json";
        cbor = folder / "house.cbor";
        lines = folder / "houses.jsonl";
        sequence = folder / "houses.cborseq";
        const CHouse house = HouseOf(largeHouse, 1);
        SaveJsonFile(json, house);
        SaveCborFile(cbor, house);
        std::ofstream linesFile(lines, std::ios::binary);
        std::ofstream sequenceFile(sequence, std::ios::binary);
        for (int32_t number = 0; number < houses; ++number) {
            const CHouse each = HouseOf(100, number * 100);
            WriteJsonLine(linesFile, each);
            WriteCborItem(sequenceFile, each);
        }
    }
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;
    ~Files()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
};

const Files& TheFiles()
{
    static const Files files;
    return files;
}

// Puts the file behind the standard input, from its start, and std::cin in
// its default state.
void OnStdin(const fs::path& path)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's flags
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    ::dup2(file, STDIN_FILENO);
    ::close(file);
    std::clearerr(stdin);
    (void)std::fseek(stdin, 0, SEEK_SET);
    std::cin.clear();
}

// Times `read`, which gives how many objects it read, after checking that
// it gives `expected`.
void Timed(benchmark::State& state, const std::function<std::size_t()>& read, std::size_t expected)
{
    if (read() != expected) {
        state.SkipWithError("the reader did not give back every object");
        return;
    }
    for ([[maybe_unused]] auto iteration : state) {
        benchmark::DoNotOptimize(read());
    }
}

template <typename Reader> std::size_t ReadAll(std::istream& stream)
{
    Reader reader(stream);
    std::size_t count = 0;
    while (const std::unique_ptr<CBasicClass> object = reader.Next()) {
        benchmark::DoNotOptimize(object.get());
        ++count;
    }
    return count;
}

void ReadJsonModel(benchmark::State& state)
{
    Timed(
        state,
        [] {
            OnStdin(TheFiles().json);
            return ReadJson(std::cin) != nullptr ? std::size_t{1} : 0;
        },
        1);
}

void ReadJsonBaseline(benchmark::State& state)
{
    Timed(
        state, [] { return LoadJsonFile(TheFiles().json) != nullptr ? std::size_t{1} : 0; }, 1);
}

void ReadCborModel(benchmark::State& state)
{
    Timed(
        state,
        [] {
            OnStdin(TheFiles().cbor);
            return ReadCbor(std::cin) != nullptr ? std::size_t{1} : 0;
        },
        1);
}

void ReadCborBaseline(benchmark::State& state)
{
    Timed(
        state, [] { return LoadCborFile(TheFiles().cbor) != nullptr ? std::size_t{1} : 0; }, 1);
}

template <typename Reader> void ManyModel(benchmark::State& state, const fs::path& path)
{
    Timed(
        state,
        [&path] {
            OnStdin(path);
            return ReadAll<Reader>(std::cin);
        },
        houses);
}

template <typename Reader> void ManyBaseline(benchmark::State& state, const fs::path& path)
{
    Timed(
        state,
        [&path] {
            std::ifstream file(path, std::ios::binary);
            return ReadAll<Reader>(file);
        },
        houses);
}

void LinesModel(benchmark::State& state)
{
    ManyModel<CJsonLinesReader>(state, TheFiles().lines);
}
void LinesBaseline(benchmark::State& state)
{
    ManyBaseline<CJsonLinesReader>(state, TheFiles().lines);
}
void SequenceModel(benchmark::State& state)
{
    ManyModel<CCborSequenceReader>(state, TheFiles().sequence);
}
void SequenceBaseline(benchmark::State& state)
{
    ManyBaseline<CCborSequenceReader>(state, TheFiles().sequence);
}

} // namespace

BENCHMARK(ReadJsonModel)->Name("Stdin/ReadJson/model")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadJsonBaseline)->Name("Stdin/ReadJson/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadCborModel)->Name("Stdin/ReadCbor/model")->Unit(benchmark::kMillisecond);
BENCHMARK(ReadCborBaseline)->Name("Stdin/ReadCbor/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(LinesModel)->Name("Stdin/Lines/model")->Unit(benchmark::kMillisecond);
BENCHMARK(LinesBaseline)->Name("Stdin/Lines/baseline")->Unit(benchmark::kMillisecond);
BENCHMARK(SequenceModel)->Name("Stdin/CborSequence/model")->Unit(benchmark::kMillisecond);
BENCHMARK(SequenceBaseline)->Name("Stdin/CborSequence/baseline")->Unit(benchmark::kMillisecond);
