#pragma once

// The fuzz targets' input: values taken off the front of the fuzzer's bytes,
// each from as few bytes as it needs. Once the bytes run out every value is
// the lowest it can be, so that any input, however short, is a whole run.
// And the targets' one way to report a broken law.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <iterator>
#include <limits>
#include <string>
#include <type_traits>

class FuzzInput {
public:
    FuzzInput(const uint8_t* bytes, std::size_t size) noexcept : m_bytes(bytes), m_nLeft(size) {}

    // An integer from `lowest` to `highest`.
    template <typename Integer> Integer InRange(Integer lowest, Integer highest) noexcept
    {
        static_assert(std::is_integral_v<Integer>);
        const auto range =
            static_cast<uint64_t>(static_cast<uint64_t>(highest) - static_cast<uint64_t>(lowest));
        uint64_t value = 0;
        for (uint64_t rest = range; rest != 0 && m_nLeft != 0; rest >>= 8U) {
            value = value << 8U | Byte();
        }
        if (range != std::numeric_limits<uint64_t>::max()) {
            value %= range + 1;
        }
        return static_cast<Integer>(static_cast<uint64_t>(lowest) + value);
    }

    // Any value of the type.
    template <typename Integer> Integer Any() noexcept
    {
        return InRange(std::numeric_limits<Integer>::min(), std::numeric_limits<Integer>::max());
    }

    bool Bool() noexcept { return (Byte() & 1U) != 0; }

    // One of the values, a reference into `values`.
    template <typename Container> const auto& Pick(const Container& values) noexcept
    {
        const auto index = InRange<std::size_t>(0, std::size(values) - 1);
        return *std::next(std::begin(values), static_cast<std::ptrdiff_t>(index));
    }

    // Up to `longest` of the bytes, as they are.
    std::string Text(std::size_t longest) { return Take(InRange<std::size_t>(0, longest)); }

    // All the bytes that are left.
    std::string Rest() { return Take(m_nLeft); }

    [[nodiscard]] std::size_t Left() const noexcept { return m_nLeft; }

private:
    std::string Take(std::size_t wanted)
    {
        const std::size_t length = std::min(wanted, m_nLeft);
        std::string text(length, '\0');
        if (length != 0) {
            std::memcpy(text.data(), m_bytes, length);
        }
        m_bytes += length; // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
        m_nLeft -= length;
        return text;
    }

    uint8_t Byte() noexcept
    {
        if (m_nLeft == 0) {
            return 0;
        }
        --m_nLeft;
        return *m_bytes++; // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    }

    const uint8_t* m_bytes;
    std::size_t m_nLeft;
};

// A law the target checks: where it does not hold, it is printed to standard
// error and the run aborts, which the fuzzer reports as a finding.
inline void Check(bool holds, const char* law)
{
    if (!holds) {
        std::cerr << "law broken: " << law << std::endl;
        std::abort();
    }
}
