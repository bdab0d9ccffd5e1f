#pragma once

// Writes an object's document as the classes' descriptions say, byte for
// byte as nlohmann's dump does, compact or indented: first into a sink that
// only counts the bytes, so that ToJson knows a text's length before it
// takes any memory for it, then into a text of exactly that length.

#include "model/document/Descriptions.h"
#include "model/json/JsonRefusal.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <tuple>
#include <type_traits>
#include <utility>

namespace house_json {

// How many characters an integer takes in decimal, its sign included.
// The magnitude of an integer, in unsigned arithmetic, which the smallest
// value survives.
template <typename Integer>
constexpr std::make_unsigned_t<Integer> MagnitudeOf(Integer value) noexcept
{
    using Magnitude = std::make_unsigned_t<Integer>;
    return value < 0 ? static_cast<Magnitude>(Magnitude{0} - static_cast<Magnitude>(value))
                     : static_cast<Magnitude>(value);
}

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

    // Written from its last digit back, two digits at a time.
    template <typename Integer> void Number(Integer value)
    {
        const std::size_t length = DecimalLength(value);
        auto digit = std::next(Room(length), static_cast<std::ptrdiff_t>(length));
        auto rest = MagnitudeOf(value);
        for (; rest >= 100; rest /= 100) {
            const std::size_t pair = 2 * static_cast<std::size_t>(rest % 100);
            *--digit = digitPairs.at(pair + 1);
            *--digit = digitPairs.at(pair);
        }
        if (rest >= 10) {
            const std::size_t pair = 2 * static_cast<std::size_t>(rest);
            *--digit = digitPairs.at(pair + 1);
            *--digit = digitPairs.at(pair);
        } else {
            *--digit = static_cast<char>('0' + rest);
        }
        if (value < 0) {
            *--digit = '-';
        }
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

    // "00" to "99", each pair at twice its value.
    static constexpr std::array<char, 200> digitPairs = [] {
        std::array<char, 200> pairs{};
        for (std::size_t value = 0; value < 100; ++value) {
            pairs.at(2 * value) = static_cast<char>('0' + value / 10);
            pairs.at(2 * value + 1) = static_cast<char>('0' + value % 10);
        }
        return pairs;
    }();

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

    [[nodiscard]] bool Compact() const noexcept { return m_nIndent < 0; }

    // A flat object (see house_format::IsFlat) in a compact text: its bytes are known but
    // for the integers, and go to the sink a piece at a time.
    template <typename Class, std::size_t... indices>
    void FlatObject(const Class& object, std::index_sequence<indices...> /*members*/)
    {
        constexpr std::array<char, 1> open = {'{'};
        constexpr std::array<char, 1> close = {'}'};
        m_sink.Bytes(open);
        ((m_sink.Bytes(compactKey<Class, indices>),
          m_sink.Number(std::invoke(
              std::get<indices>(house_format::Description<Class>::members).get, object))),
         ...);
        m_sink.Bytes(close);
    }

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
    if constexpr (house_format::IsFlat<Class>()) {
        if (writer.Compact()) {
            writer.FlatObject(object,
                              std::make_index_sequence<house_format::MemberCount<Class>()>());
            return;
        }
    }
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

// The text of the document of an object of the class, measured first, so
// that a text the readers would refuse is never made.
template <typename Class> std::string DocumentText(const Class& object, int indent)
{
    CountingSink counter;
    Writer<CountingSink> measuring(indent, counter);
    WriteDocument(measuring, object);
    if (counter.Size() > jsonTextLimit) {
        throw Refusal::OfValue("", "the text would be longer than the readers' limit of " +
                                       std::to_string(jsonTextLimit) + " bytes");
    }
    TextSink text(static_cast<std::size_t>(counter.Size()));
    Writer<TextSink> writer(indent, text);
    WriteDocument(writer, object);
    return std::move(text).Text();
}

} // namespace house_json
