// Reading dates back from their texts: CDate::FromString beside what a C++
// user writes without it, sscanf with "%u.%u.%u - %u:%u:%u". Both read the
// same texts, written by ToString from dates of every field width, and both
// are checked to read every text as its date before they are timed.
#include "AllocationCounter.h" // tests/AllocationCounter.h
#include "Registration.h"

#include "model/Date.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace {

struct DateText {
    CDate date;
    std::string text;
};

// Dates from 1 to 10 digits a field, valid and not.
const std::vector<DateText>& DateTexts()
{
    static const std::vector<DateText> texts = [] {
        std::vector<DateText> made;
        uint32_t seed = 12345;
        const auto next = [&seed] {
            seed = seed * 1103515245U + 12345U;
            return seed;
        };
        for (int index = 0; index < 1000; ++index) {
            const auto field = [&] { return index % 10 == 0 ? next() : next() % 100; };
            const uint32_t year = index % 10 == 0 ? next() : 1900 + next() % 200;
            const CDate date(field(), field(), year, field(), field(), field());
            made.push_back({date, date.ToString()});
        }
        return made;
    }();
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
    // sscanf is the baseline being measured.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg,cert-err34-c)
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

template <std::optional<CDate> (*Read)(const std::string&)>
void MeasureReading(benchmark::State& state)
{
    const std::vector<DateText>& texts = DateTexts();
    for (const DateText& dateText : texts) {
        const std::optional<CDate> read = Read(dateText.text);
        if (!read || !(*read == dateText.date)) {
            state.SkipWithError("a text did not read back as its date");
            return;
        }
    }
    const std::size_t allocationsBefore = allocation_counter::Count();
    for ([[maybe_unused]] auto iteration : state) {
        for (const DateText& dateText : texts) {
            std::optional<CDate> read = Read(dateText.text);
            benchmark::DoNotOptimize(read);
        }
    }
    const auto textsRead =
        static_cast<double>(state.iterations()) * static_cast<double>(texts.size());
    state.counters["allocs_per_text"] = benchmark::Counter(
        static_cast<double>(allocation_counter::Count() - allocationsBefore) / textsRead);
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts.size()));
}

} // namespace

void bench::RegisterParseBenchmarks()
{
    benchmark::RegisterBenchmark("Parse/FromString/model", MeasureReading<ReadWithFromString>);
    benchmark::RegisterBenchmark("Parse/FromString/baseline", MeasureReading<ReadWithSscanf>);
}
