/*
 * Registers three groups of benchmarks at run time, then runs those the command line selects.
 */
#include "Registration.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv)
{
    bench::RegisterTextBenchmarks();
    bench::RegisterHouseBenchmarks();
    bench::RegisterParseBenchmarks();
    benchmark::Initialize(&argc, argv);
    // Initialize has already removed the flags it knows, so any leftover argument ends the run
    // before measuring.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
