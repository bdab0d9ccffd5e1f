#include "AllocationCounter.h"

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace {

// Plain thread-local counters: one increment per call and no synchronisation.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the counters are the point.
thread_local std::size_t allocationCount = 0;
thread_local std::size_t allocatedBytes = 0;
thread_local std::ptrdiff_t liveBlocks = 0;
thread_local std::size_t failingAllocation = 0;
// Bytes, as the allocator made the blocks; signed, since a block may be given
// back on another thread than the one that took it.
thread_local std::ptrdiff_t liveBytes = 0;
thread_local std::ptrdiff_t peakStart = 0;
thread_local std::ptrdiff_t peakBytes = 0;
thread_local std::size_t largestAllocation = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

void* AllocateOrNull(std::size_t size) noexcept
{
    ++allocationCount;
    allocatedBytes += size;
    largestAllocation = std::max(largestAllocation, size);
    if (failingAllocation != 0 && --failingAllocation == 0) {
        return nullptr;
    }
    // Replacing operator new means getting the memory from somewhere below it.
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory != nullptr) {
        ++liveBlocks;
        liveBytes += static_cast<std::ptrdiff_t>(malloc_usable_size(memory));
        peakBytes = std::max(peakBytes, liveBytes);
    }
    return memory;
}

void* Allocate(std::size_t size)
{
    void* memory = AllocateOrNull(size);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    return memory;
}

void Release(void* memory) noexcept
{
    if (memory != nullptr) {
        --liveBlocks;
        liveBytes -= static_cast<std::ptrdiff_t>(malloc_usable_size(memory));
    }
    // Memory from AllocateOrNull goes back where it came from.
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)
    std::free(memory);
}

} // namespace

std::size_t allocation_counter::Count() noexcept
{
    return allocationCount;
}

std::size_t allocation_counter::Bytes() noexcept
{
    return allocatedBytes;
}

std::ptrdiff_t allocation_counter::Live() noexcept
{
    return liveBlocks;
}

void allocation_counter::StartPeaks() noexcept
{
    peakStart = liveBytes;
    peakBytes = liveBytes;
    largestAllocation = 0;
}

std::size_t allocation_counter::PeakBytes() noexcept
{
    return static_cast<std::size_t>(std::max<std::ptrdiff_t>(peakBytes - peakStart, 0));
}

std::size_t allocation_counter::LargestAllocation() noexcept
{
    return largestAllocation;
}

void allocation_counter::FailAllocation(std::size_t ordinal) noexcept
{
    failingAllocation = ordinal;
}

void* operator new(std::size_t size)
{
    return Allocate(size);
}

void* operator new[](std::size_t size)
{
    return Allocate(size);
}

void* operator new(std::size_t size, const std::nothrow_t& /*unused*/) noexcept
{
    return AllocateOrNull(size);
}

void* operator new[](std::size_t size, const std::nothrow_t& /*unused*/) noexcept
{
    return AllocateOrNull(size);
}

void operator delete(void* memory) noexcept
{
    Release(memory);
}

void operator delete[](void* memory) noexcept
{
    Release(memory);
}

void operator delete(void* memory, std::size_t /*size*/) noexcept
{
    Release(memory);
}

void operator delete[](void* memory, std::size_t /*size*/) noexcept
{
    Release(memory);
}

void operator delete(void* memory, const std::nothrow_t& /*unused*/) noexcept
{
    Release(memory);
}

void operator delete[](void* memory, const std::nothrow_t& /*unused*/) noexcept
{
    Release(memory);
}
