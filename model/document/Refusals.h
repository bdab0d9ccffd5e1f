#pragma once

// What the readers' refusals say: where (a JSON Pointer, built from the steps
// of the value being read, and a byte offset with its line and column) and in
// what words, never more than a few hundred bytes of printable UTF-8 whatever
// the input. Included by the headers of each form; not meant to be used on its
// own.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace house_json {

// The well-formed UTF-8 characters of RFC 3629, by their lead byte: the
// character's length, and the range of the byte after the lead (which rules
// out overlong forms, surrogates and anything past U+10FFFF); every further
// byte is from 0x80 to 0xBF.
struct Utf8Lead {
    unsigned char first;
    unsigned char last;
    std::size_t length;
    unsigned char low;
    unsigned char high;
};
inline constexpr std::array<Utf8Lead, 9> utf8Leads = {{{0x00, 0x7F, 1, 0x80, 0xBF},
                                                       {0xC2, 0xDF, 2, 0x80, 0xBF},
                                                       {0xE0, 0xE0, 3, 0xA0, 0xBF},
                                                       {0xE1, 0xEC, 3, 0x80, 0xBF},
                                                       {0xED, 0xED, 3, 0x80, 0x9F},
                                                       {0xEE, 0xEF, 3, 0x80, 0xBF},
                                                       {0xF0, 0xF0, 4, 0x90, 0xBF},
                                                       {0xF1, 0xF3, 4, 0x80, 0xBF},
                                                       {0xF4, 0xF4, 4, 0x80, 0x8F}}};

// The length of the UTF-8 character at the front of `text`, or 0 where its
// bytes are none, as JSON's parsers check.
inline std::size_t Utf8Length(std::string_view text) noexcept
{
    if (text.empty()) {
        return 0;
    }
    const auto lead = static_cast<unsigned char>(text.front());
    const auto* const found =
        std::find_if(utf8Leads.begin(), utf8Leads.end(),
                     [lead](const Utf8Lead& row) { return lead >= row.first && lead <= row.last; });
    if (found == utf8Leads.end() || text.size() < found->length) {
        return 0;
    }
    for (std::size_t next = 1; next < found->length; ++next) {
        const auto byte = static_cast<unsigned char>(text[next]);
        const unsigned char low = next == 1 ? found->low : 0x80;
        const unsigned char high = next == 1 ? found->high : 0xBF;
        if (byte < low || byte > high) {
            return 0;
        }
    }
    return found->length;
}

// How much of a key, string or number a message shows.
inline constexpr std::size_t shownBytes = 40;

// The words that refuse input past a reader's limit: "the <what> is longer
// than the limit of <limit> bytes".
inline std::string PastTheLimit(std::string_view what, std::size_t limit)
{
    return "the " + std::string(what) + " is longer than the limit of " + std::to_string(limit) +
           " bytes";
}

// The code point of the well-formed UTF-8 character of `length` bytes at the
// front of `text`.
inline uint32_t CodePointOf(std::string_view text, std::size_t length) noexcept
{
    constexpr std::array<unsigned, 5> leadBits = {0, 0x7F, 0x1F, 0x0F, 0x07};
    uint32_t codePoint = static_cast<unsigned char>(text.front()) & leadBits.at(length);
    for (std::size_t next = 1; next < length; ++next) {
        codePoint = codePoint << 6U | (static_cast<unsigned char>(text[next]) & 0x3FU);
    }
    return codePoint;
}

// Whether a message writes the code point escaped, so that what it shows is
// what the input held and a log line stays one line: the controls (Cc), the
// format characters such as U+200B and the bidirectional overrides (Cf, as of
// Unicode 15.1), and the line and paragraph separators (Zl, Zp).
inline bool IsUnseen(uint32_t codePoint) noexcept
{
    struct Range {
        uint32_t first;
        uint32_t last;
    };
    constexpr std::array<Range, 23> unseen = {
        {{0x0000, 0x001F},   {0x007F, 0x009F},   {0x00AD, 0x00AD},   {0x0600, 0x0605},
         {0x061C, 0x061C},   {0x06DD, 0x06DD},   {0x070F, 0x070F},   {0x0890, 0x0891},
         {0x08E2, 0x08E2},   {0x180E, 0x180E},   {0x200B, 0x200F},   {0x2028, 0x202E},
         {0x2060, 0x2064},   {0x2066, 0x206F},   {0xFEFF, 0xFEFF},   {0xFFF9, 0xFFFB},
         {0x110BD, 0x110BD}, {0x110CD, 0x110CD}, {0x13430, 0x1343F}, {0x1BCA0, 0x1BCA3},
         {0x1D173, 0x1D17A}, {0xE0001, 0xE0001}, {0xE0020, 0xE007F}}};
    return std::any_of(unseen.begin(), unseen.end(), [codePoint](const Range& range) {
        return codePoint >= range.first && codePoint <= range.last;
    });
}

// A code point as JSON escapes it: \uXXXX, or a surrogate pair past U+FFFF.
inline void AppendEscaped(std::string& to, uint32_t codePoint)
{
    constexpr std::string_view hex = "0123456789abcdef";
    const auto unit = [&to, hex](uint32_t value) {
        to.append("\\u");
        for (unsigned shift = 16; shift > 0; shift -= 4) {
            to.append(1, hex.at((value >> (shift - 4)) & 15U));
        }
    };
    if (codePoint < 0x10000) {
        unit(codePoint);
    } else {
        unit(0xD800 + ((codePoint - 0x10000) >> 10U));
        unit(0xDC00 + ((codePoint - 0x10000) & 0x3FFU));
    }
}

// A string in JSON's double quotes, as a message shows it: with JSON's
// escapes for quotes, backslashes and every code point that IsUnseen names,
// U+FFFD for each byte that is no UTF-8, and cut after at most 40 bytes at the
// end of a character, then marked "...". `size` is the length of the whole
// string, of which `text` may hold only the first bytes.
inline std::string Quoted(std::string_view text, std::size_t size)
{
    std::string quoted = "\"";
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t valid = Utf8Length(text.substr(at));
        const std::size_t length = std::max<std::size_t>(valid, 1);
        if (at + length > shownBytes) {
            break;
        }
        if (byte == '"' || byte == '\\') {
            quoted.append(1, '\\').append(1, static_cast<char>(byte));
        } else if (valid == 0) {
            quoted.append("\xEF\xBF\xBD");
        } else if (const uint32_t codePoint = CodePointOf(text.substr(at), length);
                   IsUnseen(codePoint)) {
            AppendEscaped(quoted, codePoint);
        } else {
            quoted.append(text.substr(at, length));
        }
        at += length;
    }
    quoted += '"';
    return at < size ? quoted + "..." : quoted;
}

inline std::string Quoted(std::string_view text)
{
    return Quoted(text, text.size());
}

// Why either form refuses an object of a class that the format has no name
// for, one derived from one of the library's.
inline std::string UnnamedClass(std::string_view className)
{
    return "the format has no class " + Quoted(className) + " derived from the library's";
}

// A number's text (digits, signs, a point and exponents), cut after 40 bytes.
inline std::string Shortened(std::string_view number)
{
    return number.size() > shownBytes ? std::string(number.substr(0, shownBytes)) + "..."
                                      : std::string(number);
}

// The line and the column of a byte, both counted from 1 as editors show
// them: the column in characters, the line after each line feed.
inline std::pair<std::size_t, std::size_t> LineAndColumn(std::string_view text,
                                                         std::size_t offset) noexcept
{
    const std::string_view before = text.substr(0, offset);
    std::size_t line = 1;
    std::size_t lineStart = 0;
    for (std::size_t feed = before.find('\n'); feed != std::string_view::npos;
         feed = before.find('\n', feed + 1)) {
        ++line;
        lineStart = feed + 1;
    }
    // Every byte but a UTF-8 continuation byte begins a character.
    const std::string_view inLine = before.substr(lineStart);
    const auto characters =
        static_cast<std::size_t>(std::count_if(inLine.begin(), inLine.end(), [](char byte) {
            return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80;
        }));
    return {line, characters + 1};
}

// Where a document begins in a stream that holds many, so that a refusal's
// places are the stream's: a line of JSON Lines at its line and the offset of
// its first byte, an item of a CBOR sequence at its offset. A document read
// on its own begins at line 1, byte 0, and is no record of a sequence.
// Both are 64 bits, which no stream passes, whatever the word size.
struct Origin {
    std::uint64_t line = 1;
    std::uint64_t offset = 0;
    bool record = false;
};

// Where a tree's values are: nowhere in a text.
inline constexpr std::size_t inATree = std::numeric_limits<std::size_t>::max();

// The value being read, as the steps of its JSON Pointer (the format's own
// keys and indices, which need no escaping). The format nests four levels at
// the most, so that a few steps are room enough.
class Path {
public:
    void Push(std::string_view key) { m_steps.at(m_nDepth++) = Step{key, 0}; }
    void Push(std::size_t index) { m_steps.at(m_nDepth++) = Step{{}, index + 1}; }
    void Pop() noexcept { --m_nDepth; }

    [[nodiscard]] std::string Pointer() const
    {
        std::string pointer;
        for (std::size_t step = 0; step < m_nDepth; ++step) {
            const Step& taken = m_steps.at(step);
            pointer += '/';
            pointer += taken.indexAndOne == 0 ? std::string(taken.key)
                                              : std::to_string(taken.indexAndOne - 1);
        }
        return pointer;
    }

private:
    struct Step {
        std::string_view key;
        // 0 for a key; an array's index plus one.
        std::size_t indexAndOne;
    };

    std::array<Step, 8> m_steps{};
    std::size_t m_nDepth = 0;
};

} // namespace house_json
