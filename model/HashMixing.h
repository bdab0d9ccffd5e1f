#pragma once

// The mixing behind the std::hash specialisations of the library's classes.
// Used by their sources only; not installed.

#include <cstddef>
#include <cstdint>

namespace house_hashing {

// A bijection of 64-bit words that spreads every input bit over the whole
// word (the finaliser of splitmix64), so that neighbouring values land far
// apart and distinct words never collide.
constexpr uint64_t Mix(uint64_t word) noexcept
{
    word ^= word >> 30U;
    word *= 0xBF58476D1CE4E5B9ULL;
    word ^= word >> 27U;
    word *= 0x94D049BB133111EBULL;
    word ^= word >> 31U;
    return word;
}

// Two 32-bit values as one word.
constexpr uint64_t Pack(uint32_t high, uint32_t low) noexcept
{
    return uint64_t{high} << 32U | low;
}

// Folds `word` into the running hash `seed`.
constexpr uint64_t Combine(uint64_t seed, uint64_t word) noexcept
{
    return Mix(seed + 0x9E3779B97F4A7C15ULL + word);
}

// The hash as std::hash returns it; where size_t is narrower than 64 bits,
// the high half is folded into the low one.
constexpr std::size_t ToSize(uint64_t hash) noexcept
{
    if constexpr (sizeof(std::size_t) < sizeof(uint64_t)) {
        return static_cast<std::size_t>(hash ^ hash >> 32U);
    }
    return static_cast<std::size_t>(hash);
}

} // namespace house_hashing
