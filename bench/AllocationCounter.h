#pragma once

#include <cstddef>

namespace bench {

// How many times this thread has called the global operator new (single or
// array form, throwing or not) since it started. The benchmark binary replaces
// those operators with counting ones, so a difference of two readings is the
// number of allocations made in between.
[[nodiscard]] std::size_t AllocationCount() noexcept;

} // namespace bench
