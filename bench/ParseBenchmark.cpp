// Reading dates back from their texts: CDate::FromString (model) beside what a
// C++ user writes without it (baseline), sscanf with "%u.%u.%u - %u:%u:%u".
// Both read the same 1,000 texts, written by ToString from dates of 1 to 10
// digits a field, valid and not, and both are checked to read every text as
// its date before they are timed. The time is per 1,000 texts.
#include "model/Date.h"

#include "AllocationCounter.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

std::vector<std::pair<CDate, std::string>> DateTexts()
{
    // A fixed seed: every run reads the same texts.
    std::mt19937 generator(1978); // NOLINT(cert-msc32-c,cert-msc51-cpp)
    std::uniform_int_distribution<uint32_t> anyValue;
    std::vector<std::pair<CDate, std::string>> texts;
    for (int index = 0; index < 1000; ++index) {
        const bool wide = index % 10 == 0;
        const auto field = [&] { return wide ? anyValue(generator) : anyValue(generator) % 100; };
        const uint32_t day = field();
        const uint32_t month = field();
        const uint32_t year = wide ? anyValue(generator) : 1900 + anyValue(generator) % 200;
        const uint32_t hour = field();
        const uint32_t minute = field();
        const CDate date(day, month, year, hour, minute, field());
        texts.emplace_back(date, date.ToString());
    }
    return texts;
}

std::optional<CDate> ReadWithSscanf(const std::string& text)
{
    unsigned day = 0;
    unsigned month = 0;
    unsigned year = 0;
    unsigned hour = 0;
    unsigned minute = 0;
    unsigned second = 0;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg,cert-err34-c): sscanf is the baseline.
    if (std::sscanf(text.c_str(), "%u.%u.%u - %u:%u:%u", &day, &month, &year, &hour, &minute,
                    &second) != 6) {
        return std::nullopt;
    }
    return CDate(day, month, year, hour, minute, second);
}

std::optional<CDate> ReadWithFromString(const std::string& text)
{
    return CDate::FromString(text);
}

void Read(benchmark::State& state, std::optional<CDate> (*read)(const std::string&))
{
    const std::vector<std::pair<CDate, std::string>> texts = DateTexts();
    for (const auto& [date, text] : texts) {
        const std::optional<CDate> result = read(text);
        if (!result || !(*result == date)) {
            state.SkipWithError("a text did not read back as its date");
            return;
        }
    }
    const std::size_t allocationsBefore = allocation_counter::Count();
    for ([[maybe_unused]] auto iteration : state) {
        for (const auto& dateAndText : texts) {
            benchmark::DoNotOptimize(read(dateAndText.second));
        }
    }
    state.counters["allocs_per_text"] =
        static_cast<double>(allocation_counter::Count() - allocationsBefore) /
        (static_cast<double>(state.iterations()) * static_cast<double>(texts.size()));
}

} // namespace

// NOLINTBEGIN(cert-err58-cpp,cppcoreguidelines-avoid-non-const-global-variables)
BENCHMARK_CAPTURE(Read, FromString / model, &ReadWithFromString)->Name("Parse/FromString/model");
BENCHMARK_CAPTURE(Read, FromString / baseline, &ReadWithSscanf)->Name("Parse/FromString/baseline");
// NOLINTEND(cert-err58-cpp,cppcoreguidelines-avoid-non-const-global-variables)
