#pragma once

// How far a CBOR item goes, whatever it holds: how a sequence's reader
// finds the next record after one the format refuses. Not meant to be used on
// its own.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>

namespace house_cbor {

struct Extent {
    enum class Kind {
        whole,     // the item is `length` bytes long
        partial,   // the bytes end inside it, which needs `length` bytes more at least
        malformed, // no CBOR: where it ends cannot be known
    };
    Kind kind;
    std::size_t length;
};

// Measures the well-formed CBOR item (RFC 8949, section 5.3.1) at the start
// of the bytes: any major type, tag or simple value, definite or indefinite,
// nested up to 256 levels (an item nested deeper counts as malformed).
class ItemMeasure {
public:
    ItemMeasure(const uint8_t* data, std::size_t size) noexcept : m_data(data), m_nSize(size) {}

    [[nodiscard]] Extent Measure() noexcept
    {
        for (;;) {
            if (m_nAt >= m_nSize) {
                return Partial(1);
            }
            const uint8_t initial = Byte();
            if (const std::optional<Extent> end = initial == breakByte ? Break() : Head(initial)) {
                return *end;
            }
        }
    }

private:
    static constexpr uint8_t breakByte = 0xFF;
    static constexpr uint64_t indefinite = std::numeric_limits<uint64_t>::max();
    static constexpr Extent malformed{Extent::Kind::malformed, 0};

    // A container entered: the items it has left, or `indefinite`; for an
    // indefinite string, the major type of its chunks, else -1.
    struct Level {
        uint64_t left;
        int chunks;
    };

    uint8_t Byte() noexcept { return m_data[m_nAt++]; } // NOLINT(*-pointer-arithmetic)

    Level& Top() noexcept { return m_levels.at(m_nDepth - 1); }

    // The end of the indefinite container or string that a break closes.
    std::optional<Extent> Break() noexcept
    {
        if (m_nDepth == 0 || Top().left != indefinite) {
            return malformed;
        }
        --m_nDepth;
        return Done();
    }

    std::optional<Extent> Head(uint8_t initial) noexcept
    {
        const int major = initial >> 5U;
        const unsigned information = initial & 0x1FU;
        const bool open = information == 31;
        if (m_nDepth > 0 && Top().chunks >= 0 && (major != Top().chunks || open)) {
            return malformed; // a chunk of another type, or not definite
        }
        if ((information >= 28 && !open) || (open && (major < 2 || major == 6 || major == 7))) {
            return malformed; // a reserved head, or one that has no indefinite length
        }
        uint64_t argument = information;
        if (information >= 24 && information <= 27) {
            const std::size_t length = std::size_t{1} << (information - 24);
            if (m_nSize - m_nAt < length) {
                return Partial(length - (m_nSize - m_nAt));
            }
            argument = 0;
            for (std::size_t byte = 0; byte < length; ++byte) {
                argument = (argument << 8U) | Byte();
            }
        }
        if (open) {
            return Open(indefinite, major < 4 ? major : -1);
        }
        switch (major) {
        case 2:
        case 3:
            return Skip(argument);
        case 4:
            return Open(argument, -1);
        case 5:
            return Open(argument > indefinite / 2 ? indefinite - 1 : 2 * argument, -1);
        case 6:
            return Open(1, -1); // a tag and the item it tags
        default:
            return Done();
        }
    }

    // A string's bytes.
    std::optional<Extent> Skip(uint64_t length) noexcept
    {
        if (length > m_nSize - m_nAt) {
            return Partial(length - (m_nSize - m_nAt));
        }
        m_nAt += static_cast<std::size_t>(length);
        return Done();
    }

    std::optional<Extent> Open(uint64_t items, int chunks) noexcept
    {
        if (items == 0) {
            return Done();
        }
        if (m_nDepth == m_levels.size()) {
            return malformed;
        }
        // Each item takes a byte at least.
        if (items != indefinite && items > m_nSize - m_nAt) {
            return Partial(items - (m_nSize - m_nAt));
        }
        m_levels.at(m_nDepth++) = {items, chunks};
        return std::nullopt;
    }

    // An item done counts against the container it is in, and may close it.
    std::optional<Extent> Done() noexcept
    {
        while (m_nDepth > 0 && Top().left != indefinite) {
            if (--Top().left > 0) {
                return std::nullopt;
            }
            --m_nDepth;
        }
        if (m_nDepth == 0) {
            return Extent{Extent::Kind::whole, m_nAt};
        }
        return std::nullopt;
    }

    // An item cut short needs its own `missing` bytes, and a byte at least
    // for each item still to come in the containers it is in.
    [[nodiscard]] Extent Partial(uint64_t missing) const noexcept
    {
        uint64_t needed = missing;
        for (std::size_t level = 0; level < m_nDepth; ++level) {
            const uint64_t left = m_levels.at(level).left;
            const uint64_t others = left == indefinite ? 1 : left - 1;
            needed = needed > indefinite - others ? indefinite : needed + others;
        }
        return {Extent::Kind::partial, static_cast<std::size_t>(std::min<uint64_t>(
                                           needed, std::numeric_limits<std::size_t>::max()))};
    }

    const uint8_t* m_data;
    std::size_t m_nSize;
    std::size_t m_nAt = 0;
    std::array<Level, 256> m_levels{};
    std::size_t m_nDepth = 0;
};

inline Extent MeasureItem(const uint8_t* data, std::size_t size) noexcept
{
    return ItemMeasure(data, size).Measure();
}

} // namespace house_cbor
