#pragma once

// Writes an object's document in CBOR as the classes' descriptions say, in
// the core deterministic encoding of RFC 8949 (section 4.2.1): the shortest
// heads, definite lengths, each map's keys in the order of their encodings.
// The most bytes an object can take are known from the number of its rooms
// alone, so that ToCbor knows before it takes any memory for them that they
// are within the limit (counting them exactly only where that most is not);
// they are written in one pass, with no check per piece, into bytes of that
// most number, then cut to what was written: fixed sequences known at
// compile time (an object's map head and keys, the envelope around the
// object) and the heads of the integers. The bytes' capacity may exceed
// their number by what the heads fell short of their longest.

#include "model/cbor/CborRefusal.h"
#include "model/document/Descriptions.h"
#include "model/document/Limits.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <limits>
#include <numeric>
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
        // cppcheck-suppress useStlAlgorithm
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

// The head of a value known at compile time.
template <Major major, uint64_t value> constexpr auto ConstantHead() noexcept
{
    std::array<uint8_t, HeadLength(value)> bytes{};
    const auto type = static_cast<uint8_t>(static_cast<uint8_t>(major) << 5U);
    if (bytes.size() == 1) {
        bytes.at(0) = static_cast<uint8_t>(type | value);
        return bytes;
    }
    // 24 to 27: one, two, four or eight bytes follow, the most significant
    // first.
    bytes.at(0) = static_cast<uint8_t>(type | (bytes.size() == 2   ? 24U
                                               : bytes.size() == 3 ? 25U
                                               : bytes.size() == 5 ? 26U
                                                                   : 27U));
    uint64_t rest = value;
    for (std::size_t byte = bytes.size() - 1; byte > 0; --byte, rest >>= 8U) {
        bytes.at(byte) = static_cast<uint8_t>(rest & 0xFFU);
    }
    return bytes;
}

// The bytes before the member at `position` of the class's map: the map's
// head before the first, then the member's key.
template <typename Class, std::size_t position> constexpr auto MemberOpening() noexcept
{
    constexpr auto head = ConstantHead<Major::Map, house_format::MemberCount<Class>()>();
    constexpr auto& key = encodedKey<Class, MemberAt<Class, position>()>;
    std::array<uint8_t, key.size() + (position == 0 ? head.size() : 0)> bytes{};
    std::size_t at = 0;
    if (position == 0) {
        for (const uint8_t byte : head) {
            bytes.at(at++) = byte;
        }
    }
    for (const uint8_t byte : key) {
        bytes.at(at++) = byte;
    }
    return bytes;
}

template <typename Class, std::size_t position>
inline constexpr auto memberOpening = MemberOpening<Class, position>();

// The envelope's members in the order of their keys' encodings, split at the
// object: the bytes before it (the map's head and every member before, then
// the object's key) and those after it, the same for every object of the
// class.
//   a4 65 "class" 65 "CRoom" 66 "format" 6c "house-object" 66 "object"
//   67 "version" 01
class EnvelopeBytes {
public:
    // The object's member in house_format::envelope.
    static constexpr std::size_t object = 3;

    template <typename Class, bool before> static constexpr std::size_t Length() noexcept
    {
        std::size_t length = before ? HeadLength(house_format::envelope.size()) : 0;
        ForEach<before>([&length](std::size_t member) {
            length += 1 + house_format::envelope.at(member).size();
            if (member != object) {
                length += ValueLength<Class>(member);
            }
        });
        return length;
    }

    template <typename Class, bool before> static constexpr auto Bytes() noexcept
    {
        std::array<uint8_t, Length<Class, before>()> bytes{};
        std::size_t at = 0;
        const auto put = [&bytes, &at](auto head, std::string_view text) {
            for (const uint8_t byte : head) {
                bytes.at(at++) = byte;
            }
            for (const char character : text) {
                bytes.at(at++) = static_cast<uint8_t>(character);
            }
        };
        if (before) {
            put(ConstantHead<Major::Map, house_format::envelope.size()>(), "");
        }
        ForEach<before>([&put](std::size_t member) {
            put(std::array<uint8_t, 1>{TextHead(house_format::envelope.at(member))},
                house_format::envelope.at(member));
            if (member == 1) {
                put(ConstantHead<Major::UnsignedInteger, house_format::formatVersion>(), "");
            } else if (member != object) {
                const std::string_view text = Text<Class>(member);
                put(std::array<uint8_t, 1>{TextHead(text)}, text);
            }
        });
        return bytes;
    }

private:
    static_assert(house_format::formatName.size() < 24 &&
                      house_format::Description<CHouse>::name.size() < 24,
                  "the envelope's strings have one-byte heads");

    static constexpr uint8_t TextHead(std::string_view text) noexcept
    {
        return static_cast<uint8_t>(static_cast<uint8_t>(Major::TextString) << 5U | text.size());
    }

    // The string of member 0 or 2: the format's name, or the class's.
    template <typename Class> static constexpr std::string_view Text(std::size_t member) noexcept
    {
        return member == 0 ? house_format::formatName : house_format::Description<Class>::name;
    }

    template <typename Class> static constexpr std::size_t ValueLength(std::size_t member) noexcept
    {
        return member == 1 ? HeadLength(house_format::formatVersion)
                           : 1 + Text<Class>(member).size();
    }

    // Calls `visit` with each member before the object in the keys' order,
    // its key included, or with each after it.
    template <bool before, typename Visit> static constexpr void ForEach(const Visit& visit)
    {
        bool seen = false;
        for (const std::size_t member : KeyOrder(house_format::envelope)) {
            if (before != seen) {
                visit(member);
            }
            seen = seen || member == object;
        }
    }
};

template <typename Class>
inline constexpr auto envelopeBefore = EnvelopeBytes::Bytes<Class, true>();
template <typename Class>
inline constexpr auto envelopeAfter = EnvelopeBytes::Bytes<Class, false>();

// An integer as a head: its major type and argument.
struct IntegerHead {
    Major major;
    uint64_t argument;
};

template <typename Integer> constexpr IntegerHead HeadOf(Integer value) noexcept
{
    if constexpr (std::is_signed_v<Integer>) {
        if (value < 0) {
            // -1 - n is written as n: the magnitude less one.
            return {Major::NegativeInteger,
                    static_cast<uint64_t>(-1 - static_cast<int64_t>(value))};
        }
    }
    return {Major::UnsignedInteger, static_cast<uint64_t>(value)};
}

using BytesAt = std::vector<uint8_t>::iterator;

// Writes the shortest head of the argument at `at`, and gives its length.
[[gnu::always_inline]] inline std::size_t PutHead(BytesAt at, Major major,
                                                  uint64_t argument) noexcept
{
    const auto type = static_cast<uint8_t>(static_cast<uint8_t>(major) << 5U);
    if (argument < 24) {
        *at = static_cast<uint8_t>(type | argument);
        return 1;
    }
    // 24 to 27: one, two, four or eight bytes follow, the most significant
    // first.
    const auto [information, length] = argument <= 0xFF         ? std::pair{24U, std::size_t{2}}
                                       : argument <= 0xFFFF     ? std::pair{25U, std::size_t{3}}
                                       : argument <= 0xFFFFFFFF ? std::pair{26U, std::size_t{5}}
                                                                : std::pair{27U, std::size_t{9}};
    *at = static_cast<uint8_t>(type | information);
    for (std::size_t byte = length - 1; byte > 0; --byte, argument >>= 8U) {
        *std::next(at, static_cast<std::ptrdiff_t>(byte)) = static_cast<uint8_t>(argument);
    }
    return length;
}

// The longest head of an integer of the type.
template <typename Integer> constexpr std::size_t LongestHead() noexcept
{
    return std::max(HeadLength(HeadOf(std::numeric_limits<Integer>::min()).argument),
                    HeadLength(HeadOf(std::numeric_limits<Integer>::max()).argument));
}

template <typename Value> uint64_t EncodedLength(const Value& value) noexcept;

template <typename Class, std::size_t... positions>
uint64_t ObjectLength(const Class& object, std::index_sequence<positions...> /*keys*/) noexcept
{
    constexpr std::size_t fixed = (memberOpening<Class, positions>.size() + ...);
    return fixed +
           (EncodedLength(house_format::ValueOf<Class, MemberAt<Class, positions>()>(object)) +
            ...);
}

// The number of bytes of a value, in 64 bits even where size_t has 32.
template <typename Value> uint64_t EncodedLength(const Value& value) noexcept
{
    if constexpr (std::is_integral_v<Value>) {
        return HeadLength(HeadOf(value).argument);
    } else if constexpr (house_format::IsSet<Value>::value) {
        return std::accumulate(
            value.begin(), value.end(), uint64_t{HeadLength(value.size())},
            [](uint64_t length, const auto& element) { return length + EncodedLength(element); });
    } else {
        return ObjectLength(value, std::make_index_sequence<house_format::MemberCount<Value>()>());
    }
}

template <typename Value> constexpr std::size_t Longest() noexcept;

template <typename Class, std::size_t... positions>
constexpr std::size_t LongestObject(std::index_sequence<positions...> /*keys*/) noexcept
{
    return ((memberOpening<Class, positions>.size() +
             Longest<house_format::MemberValue<Class, MemberAt<Class, positions>()>>()) +
            ...);
}

// The longest encoding of a value that holds no set (house_format::HoldsNoSet).
template <typename Value> constexpr std::size_t Longest() noexcept
{
    if constexpr (std::is_integral_v<Value>) {
        return LongestHead<Value>();
    } else {
        return LongestObject<Value>(std::make_index_sequence<house_format::MemberCount<Value>()>());
    }
}

// Past the limit: what MostLength gives for any encoding longer than the
// limit, so that its sums cannot wrap.
inline constexpr uint64_t pastTheLimit = uint64_t{house_limits::cborSize} + 1;

template <typename Value> uint64_t MostLength(const Value& value) noexcept;

template <typename Class, std::size_t... positions>
uint64_t MostObjectLength(const Class& object, std::index_sequence<positions...> /*keys*/) noexcept
{
    constexpr std::size_t fixed = (memberOpening<Class, positions>.size() + ...);
    return std::min(
        pastTheLimit,
        fixed +
            (MostLength(house_format::ValueOf<Class, MemberAt<Class, positions>()>(object)) + ...));
}

// The most bytes a value's encoding takes, or pastTheLimit where that is
// more than the limit: its fixed bytes and each integer's longest head, a
// set's by the number of its elements where theirs is known at compile time.
template <typename Value> uint64_t MostLength(const Value& value) noexcept
{
    if constexpr (house_format::HoldsNoSet<Value>()) {
        return Longest<Value>();
    } else if constexpr (house_format::IsSet<Value>::value) {
        using Element = typename Value::value_type;
        const uint64_t count = value.size();
        if (count > house_limits::cborSize) {
            return pastTheLimit;
        }
        if constexpr (house_format::HoldsNoSet<Element>()) {
            return std::min(pastTheLimit, HeadLength(count) + count * Longest<Element>());
        } else {
            return std::accumulate(value.begin(), value.end(), uint64_t{HeadLength(count)},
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
[[gnu::always_inline]] inline BytesAt PutBytes(BytesAt at,
                                               const std::array<uint8_t, size>& bytes) noexcept
{
    return std::copy(bytes.begin(), bytes.end(), at);
}

// Writes the integer's head at `at` and gives the place after it.
[[gnu::always_inline]] inline BytesAt PutInteger(BytesAt at, IntegerHead head) noexcept
{
    return std::next(at, static_cast<std::ptrdiff_t>(PutHead(at, head.major, head.argument)));
}

template <typename Value> BytesAt PutValue(BytesAt at, const Value& value) noexcept;

// An object. A flat one's integers are read before any byte is stored,
// since a store through a byte may change any object as far as the compiler
// knows.
template <typename Class, std::size_t... positions>
[[gnu::always_inline]] inline BytesAt PutObject(BytesAt at, const Class& object,
                                                std::index_sequence<positions...> /*keys*/) noexcept
{
    if constexpr (house_format::IsFlat<Class>()) {
        const std::array<IntegerHead, sizeof...(positions)> heads = {
            HeadOf(house_format::ValueOf<Class, MemberAt<Class, positions>()>(object))...};
        ((at = PutBytes(at, memberOpening<Class, positions>),
          at = PutInteger(at, std::get<positions>(heads))),
         ...);
    } else {
        ((at = PutBytes(at, memberOpening<Class, positions>),
          at = PutValue(at, house_format::ValueOf<Class, MemberAt<Class, positions>()>(object))),
         ...);
    }
    return at;
}

template <typename Value> BytesAt PutValue(BytesAt at, const Value& value) noexcept
{
    if constexpr (std::is_integral_v<Value>) {
        return PutInteger(at, HeadOf(value));
    } else if constexpr (house_format::IsSet<Value>::value) {
        at = std::next(at, static_cast<std::ptrdiff_t>(PutHead(at, Major::Array, value.size())));
        return std::accumulate(
            value.begin(), value.end(), at, [](BytesAt next, const auto& element) {
                return PutObject(next, element,
                                 std::make_index_sequence<
                                     house_format::MemberCount<typename Value::value_type>()>());
            });
    } else {
        return PutObject(at, value, std::make_index_sequence<house_format::MemberCount<Value>()>());
    }
}

// The bytes of the document of an object of the class. Their most number is
// known before any memory is taken for them, and their exact number is
// counted only where that most passes the limit.
template <typename Class> std::vector<uint8_t> DocumentBytes(const Class& object)
{
    constexpr auto& before = envelopeBefore<Class>;
    constexpr auto& after = envelopeAfter<Class>;
    uint64_t room = before.size() + MostLength(object) + after.size();
    if (room > house_limits::cborSize) {
        room = before.size() + EncodedLength(object) + after.size();
        if (room > house_limits::cborSize) {
            throw Refusal::OfObject("", "the document would be longer than the reader's limit of " +
                                            std::to_string(house_limits::cborSize) + " bytes");
        }
    }
    std::vector<uint8_t> bytes(static_cast<std::size_t>(room));
    const auto end = PutBytes(PutValue(PutBytes(bytes.begin(), before), object), after);
    bytes.resize(static_cast<std::size_t>(std::distance(bytes.begin(), end)));
    return bytes;
}

} // namespace house_cbor
