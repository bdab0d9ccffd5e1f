#pragma once

// Writes an object's document as the classes' descriptions say, byte for
// byte as nlohmann's dump does, compact or indented. Either way ToJson knows
// before it takes any memory for a text that the text is within the limit.
// A compact text is written in one pass of fixed byte sequences known at
// compile time and the integers' digits, with no check per piece, into a
// text of the most bytes the object can take (known from the number of its
// rooms alone), which is then cut to what was written: its capacity may
// exceed its length by what the integers' digits fell short of their
// longest. An indented text is counted by a sink that only counts, then
// written by the same writer into a text of exactly that length.

#include "model/document/Descriptions.h"
#include "model/document/Limits.h"
#include "model/json/JsonRefusal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <utility>

namespace house_json {

// The magnitude of an integer, in unsigned arithmetic, which the smallest
// value survives.
template <typename Integer>
constexpr std::make_unsigned_t<Integer> MagnitudeOf(Integer value) noexcept
{
    using Magnitude = std::make_unsigned_t<Integer>;
    return value < 0 ? static_cast<Magnitude>(Magnitude{0} - static_cast<Magnitude>(value))
                     : static_cast<Magnitude>(value);
}

// How many characters an integer takes in decimal, its sign included:
// compared a step at a time, which the processor predicts well for the
// lengths of a document's integers, most alike.
template <typename Integer> constexpr std::size_t DecimalLength(Integer value) noexcept
{
    std::size_t length = value < 0 ? 1U : 0U;
    auto rest = MagnitudeOf(value);
    for (; rest >= 10000; rest /= 10000) {
        length += 4;
    }
    return length + (rest >= 1000 ? 4 : rest >= 100 ? 3 : rest >= 10 ? 2 : 1);
}

// The bytes before the member `index` of a flat object in a compact text: a
// comma after the first member, then the key and its colon.
template <typename Class, std::size_t index> constexpr auto CompactKey() noexcept
{
    constexpr std::string_view name = house_format::MemberNames<Class>().at(index);
    std::array<char, name.size() + (index == 0 ? 3 : 4)> bytes{};
    std::size_t at = 0;
    if (index > 0) {
        bytes.at(at++) = ',';
    }
    bytes.at(at++) = '"';
    for (const char character : name) {
        bytes.at(at++) = character;
    }
    bytes.at(at++) = '"';
    bytes.at(at) = ':';
    return bytes;
}

template <typename Class, std::size_t index>
inline constexpr auto compactKey = CompactKey<Class, index>();

// "00" to "99", each pair at twice its value.
inline constexpr std::array<char, 200> digitPairs = [] {
    std::array<char, 200> pairs{};
    for (std::size_t value = 0; value < 100; ++value) {
        pairs.at(2 * value) = static_cast<char>('0' + value / 10);
        pairs.at(2 * value + 1) = static_cast<char>('0' + value % 10);
    }
    return pairs;
}();

// Writes the integer's `length` characters, its DecimalLength, from `first`:
// from its last digit back, two digits at a time.
template <typename Integer>
[[gnu::always_inline]] inline void PutDecimal(std::string::iterator first, std::size_t length,
                                              Integer value) noexcept
{
    auto digit = std::next(first, static_cast<std::ptrdiff_t>(length));
    auto rest = MagnitudeOf(value);
    for (; rest >= 100; rest /= 100) {
        digit = std::prev(digit, 2);
        std::copy_n(std::next(digitPairs.begin(), 2 * static_cast<std::ptrdiff_t>(rest % 100)), 2,
                    digit);
    }
    if (rest >= 10) {
        digit = std::prev(digit, 2);
        std::copy_n(std::next(digitPairs.begin(), 2 * static_cast<std::ptrdiff_t>(rest)), 2, digit);
    } else {
        *--digit = static_cast<char>('0' + rest);
    }
    if constexpr (std::is_signed_v<Integer>) {
        if (value < 0) {
            *--digit = '-';
        }
    }
}

// Counts the bytes of a text, in 64 bits even where size_t has 32: no object
// that fits in memory writes more.
class CountingSink {
public:
    static constexpr bool writes = false;
    void Append(std::string_view text) noexcept { m_nSize += text.size(); }
    template <std::size_t size> void Bytes(const std::array<char, size>& /*bytes*/) noexcept
    {
        m_nSize += size;
    }
    void Spaces(std::size_t count) noexcept { m_nSize += count; }
    template <typename Integer> void Number(Integer value) noexcept
    {
        m_nSize += DecimalLength(value);
    }
    [[nodiscard]] uint64_t Size() const noexcept { return m_nSize; }

private:
    uint64_t m_nSize = 0;
};

// Writes into a text of the length counted. Were that length wrong, it would
// throw rather than write past it.
class TextSink {
public:
    explicit TextSink(std::size_t size) : m_strText(size, ' ') {}

    void Append(std::string_view text)
    {
        std::copy(text.begin(), text.end(), Room(text.size()));
        m_nNext += text.size();
    }

    template <std::size_t size> void Bytes(const std::array<char, size>& bytes)
    {
        std::copy(bytes.begin(), bytes.end(), Room(size));
        m_nNext += size;
    }

    void Spaces(std::size_t count)
    {
        std::fill_n(Room(count), count, ' ');
        m_nNext += count;
    }

    template <typename Integer> void Number(Integer value)
    {
        const std::size_t length = DecimalLength(value);
        PutDecimal(Room(length), length, value);
        m_nNext += length;
    }

    [[nodiscard]] std::string Text() &&
    {
        if (m_nNext != m_strText.size()) {
            throw std::logic_error("ToJson wrote fewer bytes than it counted");
        }
        return std::move(m_strText);
    }

private:
    // The place for `count` more bytes. It is asked for at every piece of
    // the text, so that GCC and clang are told to inline it.
    [[gnu::always_inline]] std::string::iterator Room(std::size_t count)
    {
        if (count > m_strText.size() - m_nNext) {
            Overrun();
        }
        return std::next(m_strText.begin(), static_cast<std::ptrdiff_t>(m_nNext));
    }

    [[noreturn]] static void Overrun()
    {
        throw std::logic_error("ToJson wrote more bytes than it counted");
    }

    std::string m_strText;
    std::size_t m_nNext = 0;
};

// Writes JSON as nlohmann's dump does, compact for a negative indent, or
// with a line feed and `indent` spaces per level before every member and
// element.
template <typename Sink> class Writer {
public:
    Writer(int indent, Sink& sink) noexcept : m_nIndent(indent), m_sink(sink) {}

    // The member's name, after a comma unless it is the object's first; its
    // value comes next.
    void Key(std::string_view name, bool first)
    {
        Element(first);
        m_sink.Append("\"");
        m_sink.Append(name);
        m_sink.Append(m_nIndent < 0 ? "\":" : "\": ");
    }

    // Before an array's element, or a member.
    void Element(bool first)
    {
        if (!first) {
            m_sink.Append(",");
        }
        NewLine();
    }

    void Open(std::string_view bracket)
    {
        m_sink.Append(bracket);
        ++m_nDepth;
    }

    // An empty object or array stays on its line, as "[]".
    void Close(std::string_view bracket, bool empty)
    {
        --m_nDepth;
        if (!empty) {
            NewLine();
        }
        m_sink.Append(bracket);
    }

    template <typename Integer> void Number(Integer value) { m_sink.Number(value); }

    // A string of the format's own, which needs no escaping.
    void String(std::string_view text)
    {
        m_sink.Append("\"");
        m_sink.Append(text);
        m_sink.Append("\"");
    }

private:
    void NewLine()
    {
        if (m_nIndent >= 0) {
            m_sink.Append("\n");
            m_sink.Spaces(static_cast<std::size_t>(m_nIndent) * m_nDepth);
        }
    }

    int m_nIndent;
    Sink& m_sink;
    std::size_t m_nDepth = 0;
};

template <typename Class, typename Sink>
void WriteObject(Writer<Sink>& writer, const Class& object);

template <typename Value, typename Sink> void WriteValue(Writer<Sink>& writer, const Value& value)
{
    if constexpr (std::is_integral_v<Value>) {
        writer.Number(value);
    } else if constexpr (house_format::IsSet<Value>::value) {
        writer.Open("[");
        bool first = true;
        for (const auto& element : value) {
            writer.Element(first);
            WriteObject(writer, element);
            first = false;
        }
        writer.Close("]", value.empty());
    } else {
        WriteObject(writer, value);
    }
}

template <typename Class, typename Sink> void WriteObject(Writer<Sink>& writer, const Class& object)
{
    writer.Open("{");
    std::size_t index = 0;
    std::apply(
        [&writer, &object, &index](const auto&... member) {
            ((writer.Key(member.name, index++ == 0),
              WriteValue(writer, std::invoke(member.get, object))),
             ...);
        },
        house_format::Description<Class>::members);
    writer.Close("}", false);
}

// The whole document of an object of the class.
template <typename Class, typename Sink>
void WriteDocument(Writer<Sink>& writer, const Class& object)
{
    using house_format::envelope;
    writer.Open("{");
    writer.Key(envelope.at(0), true);
    writer.String(house_format::formatName);
    writer.Key(envelope.at(1), false);
    writer.Number(house_format::formatVersion);
    writer.Key(envelope.at(2), false);
    writer.String(house_format::Description<Class>::name);
    writer.Key(envelope.at(3), false);
    WriteObject(writer, object);
    writer.Close("}", false);
}

// ---------------------------------------------------------------------------
// The compact text: written in one pass, with no check per piece, into a
// text of the most bytes the object can take, then cut to what was written.
// The most is known from the number of each set's elements alone, every
// element's longest text being known at compile time; the iterators are held
// in locals so that the compiler need not reload them after every byte it
// stores.

using TextAt = std::string::iterator;

// The bytes before the member `index` of an object in a compact text: a
// comma where `comma` says, the object's brace before its first member, else
// a comma, then the key and its colon.
template <typename Class, std::size_t index, bool comma = false>
constexpr auto MemberOpening() noexcept
{
    constexpr auto key = compactKey<Class, index>;
    std::array<char, key.size() + (index == 0 ? 1 : 0) + (comma ? 1 : 0)> bytes{};
    std::size_t at = 0;
    if (comma) {
        bytes.at(at++) = ',';
    }
    if (index == 0) {
        bytes.at(at++) = '{';
    }
    for (const char character : key) {
        bytes.at(at++) = character;
    }
    return bytes;
}

template <typename Class, std::size_t index, bool comma = false>
inline constexpr auto memberOpening = MemberOpening<Class, index, comma>();

// The format's version in decimal.
inline constexpr auto versionDigits = [] {
    std::array<char, DecimalLength(house_format::formatVersion)> digits{};
    auto rest = house_format::formatVersion;
    for (std::size_t at = digits.size(); at > 0; rest /= 10) {
        digits.at(--at) = static_cast<char>('0' + rest % 10);
    }
    return digits;
}();

// The bytes of a compact document before its object, the same for every
// object of the class:
//   {"format":"house-object","version":1,"class":"CRoom","object":
template <typename Class> constexpr auto EnvelopePrefix() noexcept
{
    using house_format::envelope;
    constexpr std::array<std::string_view, 15> pieces = {
        "{\"",   envelope.at(0),
        "\":\"", house_format::formatName,
        "\",\"", envelope.at(1),
        "\":",   std::string_view(versionDigits.data(), versionDigits.size()),
        ",\"",   envelope.at(2),
        "\":\"", house_format::Description<Class>::name,
        "\",\"", envelope.at(3),
        "\":"};
    constexpr std::size_t size = [&pieces] {
        std::size_t total = 0;
        // A loop, since std::accumulate is constexpr from C++20 on only.
        for (const std::string_view piece : pieces) {
            // cppcheck-suppress useStlAlgorithm
            total += piece.size();
        }
        return total;
    }();
    std::array<char, size> bytes{};
    std::size_t at = 0;
    for (const std::string_view piece : pieces) {
        for (const char character : piece) {
            bytes.at(at++) = character;
        }
    }
    return bytes;
}

template <typename Class> inline constexpr auto envelopePrefix = EnvelopePrefix<Class>();

template <typename Value> uint64_t CompactLength(const Value& value);

template <typename Class, std::size_t... indices>
uint64_t CompactObjectLength(const Class& object, std::index_sequence<indices...> /*members*/)
{
    constexpr std::size_t fixed = (memberOpening<Class, indices>.size() + ...) + 1;
    return fixed + (CompactLength(house_format::ValueOf<Class, indices>(object)) + ...);
}

// The exact length of a value in a compact text, in 64 bits even where
// size_t has 32: no object that fits in memory writes more. Counted only
// where the most a text can take passes the limit.
template <typename Value> uint64_t CompactLength(const Value& value)
{
    if constexpr (std::is_integral_v<Value>) {
        return DecimalLength(value);
    } else if constexpr (house_format::IsSet<Value>::value) {
        // The brackets, and a comma between two elements.
        return std::accumulate(
            value.begin(), value.end(), value.empty() ? 2 : uint64_t{value.size()} + 1,
            [](uint64_t length, const auto& element) { return length + CompactLength(element); });
    } else {
        return CompactObjectLength(value,
                                   std::make_index_sequence<house_format::MemberCount<Value>()>());
    }
}

// The longest decimal of an integer of the type.
template <typename Integer> constexpr std::size_t LongestDecimal() noexcept
{
    return std::max(DecimalLength(std::numeric_limits<Integer>::min()),
                    DecimalLength(std::numeric_limits<Integer>::max()));
}

template <typename Value> constexpr std::size_t Longest() noexcept;

template <typename Class, std::size_t... indices>
constexpr std::size_t LongestObject(std::index_sequence<indices...> /*members*/) noexcept
{
    return 1 + ((memberOpening<Class, indices>.size() +
                 Longest<house_format::MemberValue<Class, indices>>()) +
                ...);
}

// The longest compact text of a value that holds no set (house_format::HoldsNoSet).
template <typename Value> constexpr std::size_t Longest() noexcept
{
    if constexpr (std::is_integral_v<Value>) {
        return LongestDecimal<Value>();
    } else {
        return LongestObject<Value>(std::make_index_sequence<house_format::MemberCount<Value>()>());
    }
}

// Past the limit: what MostLength gives for any text longer than the limit,
// so that its sums cannot wrap.
inline constexpr uint64_t pastTheLimit = uint64_t{house_limits::jsonText} + 1;

template <typename Value> uint64_t MostLength(const Value& value) noexcept;

template <typename Class, std::size_t... indices>
uint64_t MostObjectLength(const Class& object, std::index_sequence<indices...> /*members*/) noexcept
{
    constexpr std::size_t fixed = (memberOpening<Class, indices>.size() + ...) + 1;
    return std::min(pastTheLimit,
                    fixed + (MostLength(house_format::ValueOf<Class, indices>(object)) + ...));
}

// The most bytes a value's compact text takes, or pastTheLimit where that
// is more than the limit: its fixed bytes and each integer's longest
// decimal, a set's by the number of its elements where theirs is known at
// compile time.
template <typename Value> uint64_t MostLength(const Value& value) noexcept
{
    if constexpr (house_format::HoldsNoSet<Value>()) {
        return Longest<Value>();
    } else if constexpr (house_format::IsSet<Value>::value) {
        using Element = typename Value::value_type;
        // The brackets, and a comma before every element: one more than
        // there are.
        const uint64_t count = value.size();
        if (count > house_limits::jsonText) {
            return pastTheLimit;
        }
        if constexpr (house_format::HoldsNoSet<Element>()) {
            return std::min(pastTheLimit, 2 + count * (Longest<Element>() + 1));
        } else {
            return std::accumulate(value.begin(), value.end(), 2 + count,
                                   [](uint64_t length, const auto& element) {
                                       return std::min(pastTheLimit, length + MostLength(element));
                                   });
        }
    } else {
        return MostObjectLength(value,
                                std::make_index_sequence<house_format::MemberCount<Value>()>());
    }
}

template <std::size_t size>
[[gnu::always_inline]] inline TextAt PutBytes(TextAt at,
                                              const std::array<char, size>& bytes) noexcept
{
    return std::copy(bytes.begin(), bytes.end(), at);
}

// Writes the integer at `at` and gives the place after it: one digit and
// two, which most of a document's integers are, before any count of them.
template <typename Integer>
[[gnu::always_inline]] inline TextAt PutInteger(TextAt at, Integer value) noexcept
{
    if constexpr (std::is_signed_v<Integer>) {
        if (value < 0) {
            *at = '-';
            at = std::next(at);
        }
    }
    const auto rest = MagnitudeOf(value);
    if (rest < 10) {
        *at = static_cast<char>('0' + rest);
        return std::next(at);
    }
    if (rest < 100) {
        return std::copy_n(std::next(digitPairs.begin(), 2 * static_cast<std::ptrdiff_t>(rest)), 2,
                           at);
    }
    const std::size_t length = DecimalLength(rest);
    PutDecimal(at, length, rest);
    return std::next(at, static_cast<std::ptrdiff_t>(length));
}

template <typename Value> inline TextAt PutCompact(TextAt at, const Value& value) noexcept;

// An object, after a comma where `comma` says. A flat one's integers are
// read before any byte is stored, since a store through a char may change
// any object as far as the compiler knows.
template <bool comma, typename Class, std::size_t... indices>
[[gnu::always_inline]] inline TextAt PutObject(TextAt at, const Class& object,
                                               std::index_sequence<indices...> /*members*/) noexcept
{
    if constexpr (house_format::IsFlat<Class>()) {
        const auto values = std::make_tuple(house_format::ValueOf<Class, indices>(object)...);
        ((at = PutBytes(at, memberOpening < Class, indices, comma && indices == 0 >),
          at = PutInteger(at, std::get<indices>(values))),
         ...);
    } else {
        ((at = PutBytes(at, memberOpening < Class, indices, comma && indices == 0 >),
          at = PutCompact(at, house_format::ValueOf<Class, indices>(object))),
         ...);
    }
    *at = '}';
    return std::next(at);
}

template <bool comma, typename Class>
[[gnu::always_inline]] inline TextAt PutObject(TextAt at, const Class& object) noexcept
{
    return PutObject<comma>(at, object,
                            std::make_index_sequence<house_format::MemberCount<Class>()>());
}

// Inlined, all the way down, so that a document of a few rooms takes no calls.
template <typename Value>
[[gnu::always_inline]] inline TextAt PutCompact(TextAt at, const Value& value) noexcept
{
    if constexpr (std::is_integral_v<Value>) {
        return PutInteger(at, value);
    } else if constexpr (house_format::IsSet<Value>::value) {
        *at = '[';
        at = std::next(at);
        auto element = value.begin();
        if (element != value.end()) {
            at = PutObject<false>(at, *element);
            for (++element; element != value.end(); ++element) {
                at = PutObject<true>(at, *element);
            }
        }
        *at = ']';
        return std::next(at);
    } else {
        return PutObject<false>(at, value);
    }
}

// The compact text of the document of an object of the class. Its most
// length is known before any memory is taken for it, and its exact length
// is counted only where that most passes the limit.
template <typename Class> std::string CompactText(const Class& object)
{
    constexpr auto& prefix = envelopePrefix<Class>;
    uint64_t room = prefix.size() + MostLength(object) + 1;
    if (room > house_limits::jsonText) {
        room = prefix.size() + CompactLength(object) + 1;
        if (room > house_limits::jsonText) {
            throw Refusal::OfValue("", "the text would be longer than the readers' limit of " +
                                           std::to_string(house_limits::jsonText) + " bytes");
        }
    }
    std::string text(static_cast<std::size_t>(room), '\0');
    auto at = PutCompact(PutBytes(text.begin(), prefix), object);
    *at = '}';
    text.resize(static_cast<std::size_t>(std::distance(text.begin(), at)) + 1);
    return text;
}

// The text of the document of an object of the class, measured first, so
// that a text the readers would refuse is never made.
template <typename Class> std::string DocumentText(const Class& object, int indent)
{
    if (indent < 0) {
        return CompactText(object);
    }
    CountingSink counter;
    Writer<CountingSink> measuring(indent, counter);
    WriteDocument(measuring, object);
    if (counter.Size() > house_limits::jsonText) {
        throw Refusal::OfValue("", "the text would be longer than the readers' limit of " +
                                       std::to_string(house_limits::jsonText) + " bytes");
    }
    TextSink text(static_cast<std::size_t>(counter.Size()));
    Writer<TextSink> writer(indent, text);
    WriteDocument(writer, object);
    return std::move(text).Text();
}

} // namespace house_json
