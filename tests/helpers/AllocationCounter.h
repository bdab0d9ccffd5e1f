#pragma once

#include <cstddef>

// Counting replacements of the global operator new and delete, for a test or
// benchmark program that links AllocationCounter.cpp. They count every
// allocation, know how many blocks are live, and can make a chosen allocation
// fail as running out of memory would. The counts are the calling thread's.
// The aligned forms are left to the standard library: nothing here
// over-aligns.
namespace allocation_counter {

// How many times this thread has called the global operator new so far.
[[nodiscard]] std::size_t Count() noexcept;

// How many bytes this thread has asked the global operator new for so far.
[[nodiscard]] std::size_t Bytes() noexcept;

// How many blocks this thread took from operator new and has not yet given
// back to operator delete.
[[nodiscard]] std::ptrdiff_t Live() noexcept;

// Starts this thread's peaks afresh: PeakBytes() and LargestAllocation()
// count from now on.
void StartPeaks() noexcept;

// The most bytes that this thread's live blocks have held at once since
// StartPeaks(), over what they held then: what the code run since needed at
// its peak. Blocks count as the allocator made them (malloc_usable_size), a
// little more at times than was asked for.
[[nodiscard]] std::size_t PeakBytes() noexcept;

// The largest block this thread has asked operator new for since
// StartPeaks().
[[nodiscard]] std::size_t LargestAllocation() noexcept;

// Makes this thread's `ordinal`-th allocation from now on fail: operator new
// throws std::bad_alloc, its nothrow form returns null. Later allocations
// succeed again; 0 makes none fail.
void FailAllocation(std::size_t ordinal) noexcept;

} // namespace allocation_counter
