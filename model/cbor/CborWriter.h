#pragma once

// Writes an object's document in CBOR as the classes' descriptions say, in
// the core deterministic encoding of RFC 8949 (section 4.2.1): the shortest
// heads, definite lengths, each map's keys in the order of their encodings.
// First into a sink that only counts the bytes, so that ToCbor knows their
// number before it takes any memory for them, then into bytes of exactly that
// number.

#include "model/cbor/CborRefusal.h"
#include "model/document/Descriptions.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace house_cbor {

// The major types of RFC 8949's heads, which the format uses.
enum class Major : uint8_t {
    UnsignedInteger = 0,
    NegativeInteger = 1,
    ByteString = 2,
    TextString = 3,
    Array = 4,
    Map = 5,
    Tag = 6,
    Simple = 7,
};

// How long the shortest head of a value is.
constexpr std::size_t HeadLength(uint64_t value) noexcept
{
    return value < 24 ? 1 : value <= 0xFF ? 2 : value <= 0xFFFF ? 3 : value <= 0xFFFFFFFF ? 5 : 9;
}

// The order in which the deterministic encoding writes an object's keys: by
// their encodings, which for text keys of fewer than 24 bytes is by length,
// then byte by byte.
template <std::size_t count>
constexpr std::array<std::size_t, count> KeyOrder(const std::array<std::string_view, count>& names)
{
    std::array<std::size_t, count> order{};
    for (std::size_t index = 0; index < count; ++index) {
        order.at(index) = index;
    }
    const auto before = [&names](std::size_t left, std::size_t right) {
        const std::string_view first = names.at(left);
        const std::string_view second = names.at(right);
        return first.size() != second.size() ? first.size() < second.size() : first < second;
    };
    for (std::size_t sorted = 1; sorted < count; ++sorted) {
        for (std::size_t at = sorted; at > 0 && before(order.at(at), order.at(at - 1)); --at) {
            const std::size_t moved = order.at(at);
            order.at(at) = order.at(at - 1);
            order.at(at - 1) = moved;
        }
    }
    return order;
}

template <std::size_t count>
constexpr bool KeysFitOneByteHeads(const std::array<std::string_view, count>& names) noexcept
{
    // A loop, since std::all_of is constexpr from C++20 on only.
    for (const std::string_view name : names) { // NOLINT(readability-use-anyofallof)
        if (name.size() >= 24) {
            return false;
        }
    }
    return true;
}
static_assert(KeysFitOneByteHeads(house_format::envelope),
              "the order of the keys by their encodings is by length for keys under 24 bytes");

// The member written at `position` of the class's map.
template <typename Class, std::size_t position> constexpr std::size_t MemberAt() noexcept
{
    static_assert(KeysFitOneByteHeads(house_format::MemberNames<Class>()),
                  "the order of the keys by their encodings is by length for keys under 24 bytes");
    return KeyOrder(house_format::MemberNames<Class>()).at(position);
}

// A text key's encoding: its one-byte head and its bytes.
template <std::size_t size> constexpr auto EncodedKey(std::string_view name)
{
    std::array<uint8_t, size + 1> bytes{};
    bytes.at(0) = static_cast<uint8_t>(static_cast<uint8_t>(Major::TextString) << 5U | size);
    for (std::size_t index = 0; index < size; ++index) {
        bytes.at(index + 1) = static_cast<uint8_t>(name.at(index));
    }
    return bytes;
}

template <typename Class, std::size_t member>
inline constexpr auto encodedKey = EncodedKey<house_format::MemberNames<Class>().at(member).size()>(
    house_format::MemberNames<Class>().at(member));

// Counts the bytes, in 64 bits even where size_t has 32.
class CountingSink {
public:
    void Head(Major /*major*/, uint64_t value) noexcept { m_nSize += HeadLength(value); }
    void Bytes(const uint8_t* /*first*/, std::size_t count) noexcept { m_nSize += count; }
    void Text(std::string_view text) noexcept { m_nSize += text.size(); }
    [[nodiscard]] uint64_t Size() const noexcept { return m_nSize; }

private:
    uint64_t m_nSize = 0;
};

// Writes into bytes of the number counted. Were that number wrong, it would
// throw rather than write past them.
class ByteSink {
public:
    explicit ByteSink(std::size_t size) : m_bytes(size) {}

    void Head(Major major, uint64_t value)
    {
        const std::size_t length = HeadLength(value);
        auto at = Room(length);
        const auto type = static_cast<uint8_t>(static_cast<uint8_t>(major) << 5U);
        if (length == 1) {
            *at = static_cast<uint8_t>(type | value);
        } else {
            // 24 to 27: one, two, four or eight bytes follow, the most
            // significant first.
            constexpr std::array<uint8_t, 10> information = {0, 0, 24, 25, 0, 26, 0, 0, 0, 27};
            *at = static_cast<uint8_t>(type | information.at(length));
            for (std::size_t byte = length - 1; byte > 0; --byte) {
                *std::next(at, static_cast<std::ptrdiff_t>(byte)) = static_cast<uint8_t>(value);
                value >>= 8U;
            }
        }
        m_nNext += length;
    }

    void Bytes(const uint8_t* first, std::size_t count)
    {
        std::copy_n(first, count, Room(count));
        m_nNext += count;
    }

    void Text(std::string_view text)
    {
        std::transform(text.begin(), text.end(), Room(text.size()),
                       [](char byte) { return static_cast<uint8_t>(byte); });
        m_nNext += text.size();
    }

    [[nodiscard]] std::vector<uint8_t> Written() &&
    {
        if (m_nNext != m_bytes.size()) {
            throw std::logic_error("ToCbor wrote fewer bytes than it counted");
        }
        return std::move(m_bytes);
    }

private:
    std::vector<uint8_t>::iterator Room(std::size_t count)
    {
        if (count > m_bytes.size() - m_nNext) {
            throw std::logic_error("ToCbor wrote more bytes than it counted");
        }
        return std::next(m_bytes.begin(), static_cast<std::ptrdiff_t>(m_nNext));
    }

    std::vector<uint8_t> m_bytes;
    std::size_t m_nNext = 0;
};

template <typename Sink, typename Integer> void WriteInteger(Sink& sink, Integer value)
{
    if (value < 0) {
        // -1 - n is written as n: the magnitude less one.
        sink.Head(Major::NegativeInteger, uint64_t{0} - static_cast<uint64_t>(value) - 1);
    } else {
        sink.Head(Major::UnsignedInteger, static_cast<uint64_t>(value));
    }
}

template <typename Sink> void WriteText(Sink& sink, std::string_view text)
{
    sink.Head(Major::TextString, text.size());
    sink.Text(text);
}

template <typename Class, typename Sink> void WriteObject(Sink& sink, const Class& object);

template <typename Value, typename Sink> void WriteValue(Sink& sink, const Value& value)
{
    if constexpr (std::is_integral_v<Value>) {
        WriteInteger(sink, value);
    } else if constexpr (house_format::IsSet<Value>::value) {
        sink.Head(Major::Array, value.size());
        for (const auto& element : value) {
            WriteObject(sink, element);
        }
    } else {
        WriteObject(sink, value);
    }
}

template <typename Class, typename Sink, std::size_t... positions>
void WriteMembers(Sink& sink, const Class& object, std::index_sequence<positions...> /*keys*/)
{
    const auto write = [&sink, &object](const auto& key, const auto& member) {
        sink.Bytes(key.data(), key.size());
        WriteValue(sink, std::invoke(member.get, object));
    };
    (write(encodedKey<Class, MemberAt<Class, positions>()>,
           std::get<MemberAt<Class, positions>()>(house_format::Description<Class>::members)),
     ...);
}

template <typename Class, typename Sink> void WriteObject(Sink& sink, const Class& object)
{
    constexpr std::size_t count = house_format::MemberCount<Class>();
    sink.Head(Major::Map, count);
    WriteMembers(sink, object, std::make_index_sequence<count>());
}

// The whole document of an object of the class: the envelope's keys in the
// order of their encodings, "class" before "object" among them.
template <typename Class, typename Sink> void WriteDocument(Sink& sink, const Class& object)
{
    using house_format::envelope;
    sink.Head(Major::Map, envelope.size());
    for (const std::size_t member : KeyOrder(envelope)) {
        WriteText(sink, envelope.at(member));
        switch (member) {
        case 0:
            WriteText(sink, house_format::formatName);
            break;
        case 1:
            WriteInteger(sink, house_format::formatVersion);
            break;
        case 2:
            WriteText(sink, house_format::Description<Class>::name);
            break;
        default:
            WriteObject(sink, object);
            break;
        }
    }
}

// The bytes of the document of an object of the class, counted first, so
// that a document the reader would refuse is never made.
template <typename Class> std::vector<uint8_t> DocumentBytes(const Class& object)
{
    CountingSink counter;
    WriteDocument(counter, object);
    if (counter.Size() > cborSizeLimit) {
        throw Refusal::OfObject("", "the document would be longer than the reader's limit of " +
                                        std::to_string(cborSizeLimit) + " bytes");
    }
    ByteSink bytes(static_cast<std::size_t>(counter.Size()));
    WriteDocument(bytes, object);
    return std::move(bytes).Written();
}

} // namespace house_cbor
