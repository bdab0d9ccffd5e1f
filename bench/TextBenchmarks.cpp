// Every class's ToString and DebugInfo (see TextCases.h), each beside its
// snprintf baseline. Before measuring, each side's text is checked against
// the expected text, so a benchmark whose two sides build different texts
// reports an error instead of a time. Both sides are reached through the same
// kind of call (std::function), so that costs them alike.
#include "AllocationCounter.h" // tests/AllocationCounter.h
#include "Registration.h"
#include "TextCases.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <functional>
#include <string>

namespace {

// Measures one way of building one text. Reports the allocations per text.
void MeasureText(benchmark::State& state, const std::string& expected,
                 const std::function<std::string()>& makeText)
{
    if (makeText() != expected) {
        state.SkipWithError("the text differs from the expected text");
        return;
    }
    const std::size_t allocationsBefore = allocation_counter::Count();
    for ([[maybe_unused]] auto iteration : state) {
        std::string text = makeText();
        benchmark::DoNotOptimize(text);
    }
    const std::size_t allocations = allocation_counter::Count() - allocationsBefore;
    state.counters["allocs_per_text"] = benchmark::Counter(static_cast<double>(allocations) /
                                                           static_cast<double>(state.iterations()));
    state.counters["bytes"] = benchmark::Counter(static_cast<double>(expected.size()));
}

} // namespace

void bench::RegisterTextBenchmarks()
{
    for (const TextCase& textCase : TextCases()) {
        benchmark::RegisterBenchmark(("Text/" + textCase.name + "/model").c_str(),
                                     [&textCase](benchmark::State& state) {
                                         MeasureText(state, textCase.expected, textCase.model);
                                     });
        benchmark::RegisterBenchmark(("Text/" + textCase.name + "/baseline").c_str(),
                                     [&textCase](benchmark::State& state) {
                                         MeasureText(state, textCase.expected, textCase.baseline);
                                     });
    }
}
