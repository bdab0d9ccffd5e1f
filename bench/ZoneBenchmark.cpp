// Converting in a named time zone (model) beside the conversions in the zone
// that TZ selects (baseline), in one binary, on the same instants and dates:
//   Zone/FromTimePoint: FromTimePointIn(zone, t) beside CDate::FromTimePoint(t);
//   Zone/ToTimePoint: ToTimePointIn(zone, d) beside d.ToTimePoint().
// TZ and the zone both name Europe/Berlin; the 1,000 instants lie between
// 1970 and 2100, so that some dates fall into summer and some into winter.
// Each benchmark first checks that both sides give the same answers. The time
// is per 1,000 conversions.
#include "model/Date.h"
#include "model/TimeZone.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr const char* zoneName = "Europe/Berlin";

std::vector<CDate::TimePoint> Instants()
{
    // A fixed seed: every run converts the same instants.
    std::mt19937_64 generator(2024); // NOLINT(cert-msc32-c,cert-msc51-cpp)
    std::uniform_int_distribution<int64_t> anyInstant(0, 4102444800);
    constexpr std::size_t count = 1000;
    std::vector<CDate::TimePoint> instants;
    instants.reserve(count);
    for (std::size_t index = 0; index < count; ++index) {
        instants.emplace_back(std::chrono::seconds(anyInstant(generator)));
    }
    return instants;
}

// The zone of TZ, and the same zone by name.
cctz::time_zone UseBerlin()
{
    setenv("TZ", zoneName, 1);
    tzset();
    cctz::time_zone zone;
    cctz::load_time_zone(zoneName, &zone);
    return zone;
}

void FromTimePoint(benchmark::State& state, bool named)
{
    const cctz::time_zone zone = UseBerlin();
    const std::vector<CDate::TimePoint> instants = Instants();
    for (const CDate::TimePoint instant : instants) {
        if (!(FromTimePointIn(zone, instant) == CDate::FromTimePoint(instant))) {
            state.SkipWithError("the two conversions disagree");
            return;
        }
    }
    for ([[maybe_unused]] auto iteration : state) {
        for (const CDate::TimePoint instant : instants) {
            benchmark::DoNotOptimize(named ? FromTimePointIn(zone, instant)
                                           : CDate::FromTimePoint(instant));
        }
    }
}

void ToTimePoint(benchmark::State& state, bool named)
{
    const cctz::time_zone zone = UseBerlin();
    std::vector<CDate> dates;
    for (const CDate::TimePoint instant : Instants()) {
        dates.push_back(CDate::FromTimePoint(instant));
        if (ToTimePointIn(zone, dates.back()) != dates.back().ToTimePoint()) {
            state.SkipWithError("the two conversions disagree");
            return;
        }
    }
    for ([[maybe_unused]] auto iteration : state) {
        for (const CDate& date : dates) {
            benchmark::DoNotOptimize(named ? ToTimePointIn(zone, date) : date.ToTimePoint());
        }
    }
}

} // namespace

// NOLINTBEGIN(cert-err58-cpp,cppcoreguidelines-avoid-non-const-global-variables)
BENCHMARK_CAPTURE(FromTimePoint, model, true)->Name("Zone/FromTimePoint/model");
BENCHMARK_CAPTURE(FromTimePoint, baseline, false)->Name("Zone/FromTimePoint/baseline");
BENCHMARK_CAPTURE(ToTimePoint, model, true)->Name("Zone/ToTimePoint/model");
BENCHMARK_CAPTURE(ToTimePoint, baseline, false)->Name("Zone/ToTimePoint/baseline");
// NOLINTEND(cert-err58-cpp,cppcoreguidelines-avoid-non-const-global-variables)
