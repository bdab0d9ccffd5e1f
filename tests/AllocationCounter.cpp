/*
 * Replaces the global operator new and delete with versions over malloc and free that keep
 * per-thread counters and can make one chosen allocation fail. The throwing and the nothrow forms
 * of new share one path, which counts the request before trying it, and every delete shown ends in
 * one release. A caller reads a counter before and after the code it measures, since nothing here
 * resets the totals.
 */
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// Plain thread-local counters: one increment per call and no synchronisation.
// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): the counters are the point.
thread_local std::size_t allocationCount = 0;
thread_local std::size_t allocatedBytes = 0;
// Signed, since a thread that frees blocks another thread allocated can go below zero.
thread_local std::ptrdiff_t liveBlocks = 0;
thread_local std::size_t failingAllocation = 0;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

void* AllocateOrNull(std::size_t size) noexcept
{
    ++allocationCount;
    allocatedBytes += size;
    // Counts down to the failure: set to 3, two requests succeed, the third gives null, and the 0
    // then left disarms it.
    if (failingAllocation != 0 && --failingAllocation == 0) {
        return nullptr;
    }
    // Replacing operator new means getting the memory from somewhere below it.
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)
    void* memory = std::malloc(size == 0 ? 1 : size);
    if (memory != nullptr) {
        ++liveBlocks;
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
    // Deleting null is allowed and gives back no block, so it must not lower the count.
    if (memory != nullptr) {
        --liveBlocks;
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

void allocation_counter::FailAllocation(std::size_t ordinal) noexcept
{
    // Counted from this thread's next allocation, 1 being that one; 0 cancels a pending failure.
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
    // Null goes straight to the caller, as a throw from a noexcept function would end the program.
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
