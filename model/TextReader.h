#pragma once

// The reading behind the classes' FromString: a text taken front to back as
// their ToString operations write it. Used by the library's sources only; not
// installed.

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

namespace house_text {

// Reads literals and decimal numbers off the front of a text. Once a read
// fails, the reader stays failed and every further read gives 0 or nothing.
// It never allocates and never throws.
class TextReader {
public:
    explicit TextReader(std::string_view text) noexcept : m_text(text) {}

    // An unsigned number as a stream writes it with a width of `fewestDigits`
    // and a zero fill: a leading zero only where it is padding (two digits
    // such as "05", or "0" itself), and nothing past the type's range.
    template <typename Unsigned> Unsigned Number(std::size_t fewestDigits = 1) noexcept
    {
        return static_cast<Unsigned>(Digits(fewestDigits, std::numeric_limits<Unsigned>::max()));
    }

    // A signed 32-bit number as a stream writes it: a minus sign only before a
    // value below zero, no plus sign, no leading zero.
    int32_t Signed() noexcept
    {
        constexpr uint64_t largest = std::numeric_limits<int32_t>::max();
        if (m_next < m_text.size() && m_text[m_next] == '-') {
            ++m_next;
            const uint64_t magnitude = Digits(1, largest + 1);
            m_failed = m_failed || magnitude == 0;
            // -2147483648 has no positive twin, so negate in 64 bits.
            return m_failed ? 0 : static_cast<int32_t>(-static_cast<int64_t>(magnitude));
        }
        return static_cast<int32_t>(Digits(1, largest));
    }

    // Exactly `expected`, next.
    void Literal(std::string_view expected) noexcept
    {
        m_failed = m_failed || m_text.substr(m_next, expected.size()) != expected;
        if (!m_failed) {
            m_next += expected.size();
        }
    }

    // The text up to the next `end`, which is left to be read; empty and
    // failed when `end` does not follow.
    std::string_view Until(std::string_view end) noexcept
    {
        const std::size_t found = m_failed ? std::string_view::npos : m_text.find(end, m_next);
        return Take(found);
    }

    // The text up to and with the next line feed; empty and failed when no
    // line feed follows.
    std::string_view Line() noexcept
    {
        const std::size_t found = m_failed ? std::string_view::npos : m_text.find('\n', m_next);
        return Take(found == std::string_view::npos ? found : found + 1);
    }

    // True when nothing is left to read (or a read failed).
    [[nodiscard]] bool AtEnd() const noexcept { return m_failed || m_next == m_text.size(); }

    // True when every read succeeded and nothing is left over.
    [[nodiscard]] bool Complete() const noexcept { return !m_failed && m_next == m_text.size(); }

private:
    static bool IsDigit(char character) noexcept { return character >= '0' && character <= '9'; }

    // Digits as Number reads them, with `largest` the greatest value allowed.
    uint64_t Digits(std::size_t fewestDigits, uint64_t largest) noexcept
    {
        const std::size_t first = m_next;
        uint64_t value = 0;
        while (!m_failed && m_next < m_text.size() && IsDigit(m_text[m_next])) {
            const auto digit = static_cast<uint64_t>(m_text[m_next] - '0');
            m_failed = value > (largest - digit) / 10;
            value = value * 10 + digit;
            ++m_next;
        }
        const std::size_t digits = m_next - first;
        if (digits < fewestDigits || (digits > fewestDigits && m_text[first] == '0')) {
            m_failed = true;
        }
        return m_failed ? 0 : value;
    }

    std::string_view Take(std::size_t end) noexcept
    {
        if (end == std::string_view::npos) {
            m_failed = true;
            return {};
        }
        const std::string_view taken = m_text.substr(m_next, end - m_next);
        m_next = end;
        return taken;
    }

    std::string_view m_text;
    std::size_t m_next = 0;
    bool m_failed = false;
};

} // namespace house_text
