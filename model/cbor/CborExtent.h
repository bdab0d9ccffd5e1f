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
#include <vector>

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
// nested however deep. Definite containers need no more than a count of the
// items still to come, whatever their depth; each indefinite container open
// keeps that count as it was outside it, until its break, on a stack of up
// to `mostOpen` (an item that opens more counts as malformed).
class ItemMeasure {
public:
    static constexpr std::size_t mostOpen = std::size_t{1} << 16U;

    ItemMeasure(const uint8_t* data, std::size_t size) noexcept : m_data(data), m_nSize(size) {}

    [[nodiscard]] Extent Measure()
    {
        while (m_nPending > 0 || !m_open.empty()) {
            // The items to come are all that is missing: the next byte is
            // one of them, or the break that the open container needs.
            if (m_nAt >= m_nSize) {
                return Partial(0);
            }
            // Where the head begins, to measure on from there once more bytes
            // come, should the bytes end inside it or inside its string.
            const std::size_t headAt = m_nAt;
            const uint64_t pending = m_nPending;
            const uint64_t items = m_open.empty() ? 0 : m_open.back().items;
            const uint8_t initial = Byte();
            if (const std::optional<Extent> end = initial == breakByte ? Break() : Head(initial)) {
                if (end->kind == Extent::Kind::partial) {
                    m_nAt = headAt;
                    m_nPending = pending;
                    if (!m_open.empty()) {
                        m_open.back().items = items;
                    }
                }
                return *end;
            }
        }
        return {Extent::Kind::whole, m_nAt};
    }

    // Measures on, after a partial extent, over the same item's bytes with
    // more of them: the bytes measured already are not measured again.
    [[nodiscard]] Extent Continue(const uint8_t* data, std::size_t size)
    {
        m_data = data;
        m_nSize = size;
        return Measure();
    }

private:
    static constexpr uint8_t breakByte = 0xFF;
    static constexpr Extent malformed{Extent::Kind::malformed, 0};

    // An indefinite container open: the items that were still to come
    // outside it, how many it holds so far, and for an indefinite string, the
    // major type of its chunks, else -1.
    struct Open {
        uint64_t pendingOutside;
        uint64_t items;
        int chunks;
    };

    uint8_t Byte() noexcept { return m_data[m_nAt++]; } // NOLINT(*-pointer-arithmetic)

    // Items are still to come in definite containers, or the item is directly
    // in the indefinite container open last.
    [[nodiscard]] bool InOpen() const noexcept { return m_nPending == 0 && !m_open.empty(); }

    // The end of the indefinite container or string open last: a map must
    // hold its keys' values.
    std::optional<Extent> Break() noexcept
    {
        if (!InOpen() || (m_open.back().chunks == -2 && m_open.back().items % 2 != 0)) {
            return malformed;
        }
        m_nPending = m_open.back().pendingOutside;
        m_open.pop_back();
        return std::nullopt;
    }

    std::optional<Extent> Head(uint8_t initial)
    {
        const int major = initial >> 5U;
        const unsigned information = initial & 0x1FU;
        const bool open = information == 31;
        if (InOpen() && m_open.back().chunks >= 0 && (major != m_open.back().chunks || open)) {
            return malformed; // a chunk of another type, or not definite
        }
        if ((information >= 28 && !open) || (open && (major < 2 || major == 6 || major == 7))) {
            return malformed; // a reserved head, or one that has no indefinite length
        }
        // The item takes its place: one of the items to come, or one more in
        // the indefinite container it is in. It does so before its argument
        // is read, so that a head cut short is not counted among the items
        // still to come as well.
        if (m_nPending > 0) {
            --m_nPending;
        } else {
            ++m_open.back().items;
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
            if (m_open.size() == mostOpen) {
                return malformed;
            }
            m_open.push_back({m_nPending, 0, major < 4 ? major : major == 5 ? -2 : -1});
            m_nPending = 0;
            return std::nullopt;
        }
        switch (major) {
        case 2:
        case 3:
            return Skip(argument);
        case 4:
            return Expect(argument, 1);
        case 5:
            return Expect(argument, 2);
        case 6:
            return Expect(1, 1); // a tag and the item it tags
        default:
            return std::nullopt;
        }
    }

    // A string's bytes.
    std::optional<Extent> Skip(uint64_t length) noexcept
    {
        if (length > m_nSize - m_nAt) {
            return Partial(length - (m_nSize - m_nAt));
        }
        m_nAt += static_cast<std::size_t>(length);
        return std::nullopt;
    }

    // A definite container's `count` entries of `each` items, each a byte at
    // least: more than the bytes left is an item cut short.
    std::optional<Extent> Expect(uint64_t count, uint64_t each) noexcept
    {
        const uint64_t left = m_nSize - m_nAt;
        if (count > left / each) {
            return Partial(count > maxCount / each ? maxCount : count * each - left);
        }
        m_nPending += count * each;
        return std::nullopt;
    }

    // An item cut short needs its own `missing` bytes, and a byte at least
    // for each item still to come around it.
    [[nodiscard]] Extent Partial(uint64_t missing) const noexcept
    {
        uint64_t needed = missing;
        const auto add = [&needed](uint64_t more) {
            needed = needed > maxCount - more ? maxCount : needed + more;
        };
        add(m_nPending);
        for (const Open& open : m_open) {
            add(open.pendingOutside + 1); // a break at least, too
        }
        return {Extent::Kind::partial, static_cast<std::size_t>(std::min<uint64_t>(
                                           needed, std::numeric_limits<std::size_t>::max()))};
    }

    static constexpr uint64_t maxCount = std::numeric_limits<uint64_t>::max();

    const uint8_t* m_data;
    std::size_t m_nSize;
    std::size_t m_nAt = 0;
    // The items still to come, outside the indefinite containers open: the
    // item measured itself, at first.
    uint64_t m_nPending = 1;
    std::vector<Open> m_open;
};

inline Extent MeasureItem(const uint8_t* data, std::size_t size)
{
    return ItemMeasure(data, size).Measure();
}

} // namespace house_cbor
