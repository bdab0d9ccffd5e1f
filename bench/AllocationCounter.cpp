// Counting replacements of the global allocation functions, for the whole
// benchmark binary. Each counts the call in a plain thread-local counter, which
// costs one increment and no synchronisation, then takes the memory from
// malloc. The aligned forms are left to the standard library: nothing
// measured here over-aligns.
#include "AllocationCounter.h"

#include <cstdlib>
#include <new>

namespace {

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): the counter is the point.
thread_local std::size_t allocationCount = 0;

void* AllocateOrNull(std::size_t size) noexcept
{
    ++allocationCount;
    // Replacing operator new means getting the memory from somewhere below it.
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)
    return std::malloc(size == 0 ? 1 : size);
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
    // Memory from AllocateOrNull goes back where it came from.
    // NOLINTNEXTLINE(cppcoreguidelines-no-malloc,cppcoreguidelines-owning-memory)
    std::free(memory);
}

} // namespace

std::size_t bench::AllocationCount() noexcept
{
    return allocationCount;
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
