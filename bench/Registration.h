#pragma once

// Each topic's benchmarks are registered at run time by its own function, so
// that names are built in one place and no benchmark lives in a global.
//
// Names follow "<topic>/<case>/<role>", with the argument appended by the
// benchmark library where there is one: role "model" measures the library,
// role "baseline" measures plain code doing the same work, so that the two
// read as a ratio (bench/benchmark-ratios.py pairs them).

namespace bench {

void RegisterTextBenchmarks();
void RegisterHouseBenchmarks();
void RegisterParseBenchmarks();

} // namespace bench
