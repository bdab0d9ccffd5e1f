#pragma once

// CBOR bytes (RFC 8949) as a source of a document's values, for the document
// reader (DocumentReader.h): each value read where the reader asks for it,
// with its byte offset. It takes only what the format writes: well-formed
// items with the shortest heads and definite lengths, text strings of UTF-8,
// and keys that are text strings; every length is checked against the bytes
// left before anything is read of it. Any other item (a byte string, a tag, a
// floating-point or simple value) is a value the format has no place for.

#include "model/cbor/CborRefusal.h"
#include "model/cbor/CborWriter.h"
#include "model/document/Descriptions.h"
#include "model/document/DocumentReader.h"
#include "model/document/Limits.h"
#include "model/document/Refusals.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

namespace house_cbor {

using house_json::EnvelopeHead;
using house_json::Key;
using house_json::NumberValue;
using house_json::Origin;
using house_json::Path;
using house_json::StringValue;
using house_json::ValueKind;

// A head: its major type, its additional information, its value (a count,
// a length, an integer's argument, a simple value), and its length in bytes.
struct Head {
    Major major;
    uint8_t information;
    uint64_t value;
    std::size_t length;
};

// A key of an object as ToCbor writes it, by its place in the order of the
// keys; the first after the map's head, which is compared with it.
template <typename Class, std::size_t position> constexpr auto ExpectedKey() noexcept
{
    constexpr std::size_t count = house_format::MemberCount<Class>();
    static_assert(count < 24, "an object's map has a one-byte head");
    constexpr auto& key = encodedKey<Class, MemberAt<Class, position>()>;
    constexpr std::size_t head = position == 0 ? 1 : 0;
    std::array<uint8_t, head + key.size()> bytes{};
    if (head == 1) {
        bytes.at(0) = static_cast<uint8_t>(static_cast<uint8_t>(Major::Map) << 5U | count);
    }
    for (std::size_t index = 0; index < key.size(); ++index) {
        bytes.at(head + index) = key.at(index);
    }
    return bytes;
}

template <typename Class, std::size_t position>
inline constexpr auto expectedKey = ExpectedKey<Class, position>();

// Reads the flat objects of bytes as ToCbor writes them from a copy of the
// source's place, which the compiler keeps in registers: the map's head, each
// key (bytes known when compiling, in the order of the encoding) and each
// integer in its shortest head. Each step checks that the bytes hold it, but
// for an object read `roomy`, where the bytes left hold its longest encoding:
// a house's rooms, read in a tight loop, are seldom near the bytes' end. GCC
// and clang are told to inline its steps.
struct FlatCursor {
    const uint8_t* data;
    std::size_t size;
    std::size_t next;

    // The most bytes a step of an object of the class reads: its map's head,
    // its keys, and each integer's head, which is no longer than the type
    // needs (a longer one is the long way's, which refuses or reads it).
    template <typename Class, std::size_t... members>
    static constexpr std::size_t MostBytes(std::index_sequence<members...> /*all*/) noexcept
    {
        return 1 + ((encodedKey<Class, members>.size() +
                     (sizeof(house_format::MemberValue<Class, members>) <= 4 ? 5 : 9)) +
                    ...);
    }

    template <typename Class> [[nodiscard, gnu::always_inline]] bool Roomy() const noexcept
    {
        constexpr std::size_t most =
            MostBytes<Class>(std::make_index_sequence<house_format::MemberCount<Class>()>());
        return size - next >= most;
    }

    [[nodiscard, gnu::always_inline]] uint8_t At(std::size_t offset) const noexcept
    {
        return *std::next(data, static_cast<std::ptrdiff_t>(next + offset));
    }

    template <bool roomy, std::size_t count>
    [[gnu::always_inline]] bool Bytes(const std::array<uint8_t, count>& expected) noexcept
    {
        if ((!roomy && size - next < count) ||
            Differs<0>(std::next(data, static_cast<std::ptrdiff_t>(next)), expected) != 0) {
            return false;
        }
        next += count;
        return true;
    }

    // The bytes from `from` on against those expected, compared in words of
    // up to 8 bytes, the last word ending with the bytes where the bytes
    // left fill no whole one: nonzero where they differ. The expected words
    // are constants, and a key of up to 8 bytes one load and a compare or
    // two, where a call of memcmp would cost more than the compare.
    template <std::size_t from, std::size_t count>
    [[gnu::always_inline]] static uint64_t
    Differs(const uint8_t* bytes, const std::array<uint8_t, count>& expected) noexcept
    {
        constexpr std::size_t left = count - from;
        constexpr std::size_t word = left >= 8 ? 8 : left >= 4 ? 4 : left >= 2 ? 2 : 1;
        if constexpr (left == 0) {
            return 0;
        } else if constexpr (left == word || left >= 2 * word) {
            return WordDiffers<from, word>(bytes, expected) | Differs<from + word>(bytes, expected);
        } else {
            return WordDiffers<from, word>(bytes, expected) |
                   WordDiffers<count - word, word>(bytes, expected);
        }
    }

    template <std::size_t from, std::size_t word, std::size_t count>
    [[gnu::always_inline]] static uint64_t
    WordDiffers(const uint8_t* bytes, const std::array<uint8_t, count>& expected) noexcept
    {
        using Word = std::conditional_t<
            word == 8, uint64_t,
            std::conditional_t<word == 4, uint32_t,
                               std::conditional_t<word == 2, uint16_t, uint8_t>>>;
        Word found = 0;
        Word known = 0;
        std::memcpy(&found, std::next(bytes, from), word);
        std::memcpy(&known, std::next(expected.data(), from), word);
        return static_cast<uint64_t>(found ^ known);
    }

    // The argument of `count` bytes after the head's first, the most
    // significant first, where the bytes hold them: whether it is `least` at
    // least.
    template <bool roomy, std::size_t count>
    [[gnu::always_inline]] bool Argument(uint64_t& argument, uint64_t least) const noexcept
    {
        if (!roomy && size - next <= count) {
            return false;
        }
        argument = 0;
        for (std::size_t byte = 1; byte <= count; ++byte) {
            argument = argument << 8U | At(byte);
        }
        return argument >= least;
    }

    // The argument of a head of `information` in its shortest form, and the
    // head's length; one of more than 32 bits only where the value is `wide`.
    // Anything else, a longer head among it, is left to the long way.
    template <bool roomy, bool wide>
    [[gnu::always_inline]] bool ShortestArgument(uint8_t information, uint64_t& argument,
                                                 std::size_t& length) const noexcept
    {
        // Each longer head holds a value that a shorter one could not.
        switch (information) {
        case 24:
            length = 2;
            return Argument<roomy, 1>(argument, 24);
        case 25:
            length = 3;
            return Argument<roomy, 2>(argument, 0x100);
        case 26:
            length = 5;
            return Argument<roomy, 4>(argument, 0x10000);
        case 27:
            length = 9;
            return wide && Argument<roomy, 8>(argument, 0x100000000);
        default:
            length = 1;
            argument = information;
            return information < 24;
        }
    }

    // An integer of the type in its shortest head; anything else, a longer
    // head among it, is left to the long way.
    template <bool roomy, typename Integral>
    [[gnu::always_inline]] bool Integer(Integral& value) noexcept
    {
        if (!roomy && next == size) {
            return false;
        }
        const uint8_t lead = At(0);
        // Most integers written are small and not negative: their head is
        // their value.
        if (lead < 24) {
            value = static_cast<Integral>(lead);
            ++next;
            return true;
        }
        // -1 - argument for major type 1 (the leads from 0x20 to 0x3f), where
        // the type has a sign: its argument then comes as a non-negative
        // integer's, no more than the type's largest value.
        const bool negative = std::is_signed_v<Integral> && lead >= 0x20 && lead < 0x40;
        const auto information = static_cast<uint8_t>(negative ? lead - 0x20 : lead);
        uint64_t argument = information;
        std::size_t length = 1;
        if (!ShortestArgument<roomy, (sizeof(Integral) > 4)>(information, argument, length) ||
            argument > static_cast<uint64_t>(std::numeric_limits<Integral>::max())) {
            return false;
        }
        value = negative ? static_cast<Integral>(-1 - static_cast<int64_t>(argument))
                         : static_cast<Integral>(argument);
        next += length;
        return true;
    }

    // The count of an array's elements, in its shortest head.
    template <bool roomy> [[gnu::always_inline]] bool ArrayCount(uint64_t& count) noexcept
    {
        if (!roomy && next == size) {
            return false;
        }
        const uint8_t lead = At(0);
        if (lead >> 5U != static_cast<uint8_t>(Major::Array)) {
            return false;
        }
        std::size_t length = 1;
        if (!ShortestArgument<roomy, true>(static_cast<uint8_t>(lead & 31U), count, length)) {
            return false;
        }
        next += length;
        return true;
    }

    // The members' values of an object, in the order of their keys.
    template <typename Class, std::size_t... positions>
    static auto ValuesType(std::index_sequence<positions...> /*keys*/)
        -> std::tuple<house_format::MemberValue<Class, MemberAt<Class, positions>()>...>;

    template <typename Class>
    using Values =
        decltype(ValuesType<Class>(std::make_index_sequence<house_format::MemberCount<Class>()>()));

    template <typename Class, bool roomy, std::size_t... positions>
    [[gnu::always_inline]] bool Read(Values<Class>& values,
                                     std::index_sequence<positions...> /*keys*/) noexcept
    {
        return ((Bytes<roomy>(expectedKey<Class, positions>) &&
                 Integer<roomy>(std::get<positions>(values))) &&
                ...);
    }

    // Reads the object's members' values: false, and `next` anywhere in it,
    // where they are not as ToCbor writes them.
    template <typename Class, bool roomy>
    [[gnu::always_inline]] bool Read(Values<Class>& values) noexcept
    {
        return Read<Class, roomy>(values,
                                  std::make_index_sequence<house_format::MemberCount<Class>()>());
    }

    // Up to `count` elements, while they are flat objects as ToCbor writes
    // them: appended, and their count given, with `next` just past the last.
    template <typename Element, typename Container>
    [[gnu::always_inline]] std::size_t FlatElements(Container& elements, std::size_t count)
    {
        std::size_t read = 0;
        Values<Element> values;
        for (; read < count; ++read) {
            const std::size_t before = next;
            if (Roomy<Element>() ? !Read<Element, true>(values) : !Read<Element, false>(values)) {
                next = before;
                break;
            }
            elements.emplace_back(Built<Element>{values});
        }
        return read;
    }

    // What a member of an object read as written is read into: an integer,
    // a flat object's members' values, or a set's elements.
    template <typename Value> struct Of {
        using type = Value;
    };
    template <typename Value> static auto SlotOf()
    {
        if constexpr (std::is_integral_v<Value> || house_format::IsSet<Value>::value) {
            return Of<Value>{};
        } else {
            return Of<Values<Value>>{};
        }
    }
    template <typename Value> using Slot = typename decltype(SlotOf<Value>())::type;

    template <typename Class, std::size_t... positions>
    static auto SlotsType(std::index_sequence<positions...> /*keys*/)
        -> std::tuple<Slot<house_format::MemberValue<Class, MemberAt<Class, positions>()>>...>;

    template <typename Class>
    using Slots =
        decltype(SlotsType<Class>(std::make_index_sequence<house_format::MemberCount<Class>()>()));

    // The value of the class's member as ToCbor writes it; a set's as an
    // array of no more elements than the class holds, each a flat object as
    // written.
    template <typename Class, std::size_t member, typename Into>
    [[gnu::always_inline]] bool Member(Into& slot)
    {
        using Value = house_format::MemberValue<Class, member>;
        if constexpr (std::is_integral_v<Value>) {
            return Integer<false>(slot);
        } else if constexpr (house_format::IsSet<Value>::value) {
            uint64_t count = 0;
            return ArrayCount<false>(count) &&
                   count <= std::get<member>(house_format::Description<Class>::members).most() &&
                   FlatElements<typename Value::value_type>(
                       slot, static_cast<std::size_t>(count)) == count;
        } else {
            return Read<Value, false>(slot);
        }
    }

    // A member's value from its slot, as Build takes it.
    template <typename Value, typename Into> static decltype(auto) Take(Into& slot)
    {
        if constexpr (std::is_integral_v<Value>) {
            return slot;
        } else if constexpr (house_format::IsSet<Value>::value) {
            return std::move(slot);
        } else {
            return Built<Value>{slot};
        }
    }

    template <typename Class, std::size_t... members>
    static std::optional<Class> BuildWritten(Slots<Class>& slots,
                                             std::index_sequence<members...> /*all*/)
    {
        return house_format::Description<Class>::Build(
            Take<house_format::MemberValue<Class, members>>(
                std::get<PositionOf<Class>(members)>(slots))...);
    }

    // An object whose members are integers, flat objects and sets of them,
    // as ToCbor writes it: its map's head, and each key in the order of the
    // encodings and its value. Nothing where the bytes differ, or where the
    // members build none (two equal elements of a set, which the long way
    // names), with `next` anywhere in it.
    template <typename Class, std::size_t... positions>
    std::optional<Class> Written(std::index_sequence<positions...> /*keys*/)
    {
        Slots<Class> slots;
        if (!((Bytes<false>(expectedKey<Class, positions>) &&
               Member<Class, MemberAt<Class, positions>()>(std::get<positions>(slots))) &&
              ...)) {
            return std::nullopt;
        }
        return BuildWritten<Class>(slots, std::make_index_sequence<sizeof...(positions)>());
    }

    template <typename Class> [[gnu::always_inline]] std::optional<Class> Object()
    {
        Values<Class> values;
        if (Read<Class, false>(values)) {
            return Built<Class>{values};
        }
        return std::nullopt;
    }

    // The object from its members' values in the order of their keys, built
    // where it is converted to: in a container's element, by emplace_back,
    // with no temporary to move from.
    template <typename Class> struct Built {
        const Values<Class>& values;

        // NOLINTNEXTLINE(google-explicit-constructor,hicpp-explicit-conversions): built in place
        operator Class() const
        {
            return FromKeyOrder(std::make_index_sequence<house_format::MemberCount<Class>()>());
        }

        template <std::size_t... members>
        [[nodiscard]] Class FromKeyOrder(std::index_sequence<members...> /*all*/) const
        {
            return house_format::Description<Class>::Build(
                std::get<PositionOf<Class>(members)>(values)...);
        }
    };

    // Where the member stands in the order of the keys.
    template <typename Class> static constexpr std::size_t PositionOf(std::size_t member) noexcept
    {
        constexpr auto order = KeyOrder(house_format::MemberNames<Class>());
        std::size_t position = 0;
        while (order.at(position) != member) {
            ++position;
        }
        return position;
    }
};

// Bytes known when compiling, put together in an array roomy enough, then
// cut to their length: heads of values under 24, in the byte of their major
// type, and text strings of fewer than 24 bytes.
template <std::size_t room> struct KnownBytes {
    std::array<uint8_t, room> bytes{};
    std::size_t length = 0;

    constexpr KnownBytes& Head(Major major, uint64_t value)
    {
        bytes.at(length++) = static_cast<uint8_t>(static_cast<unsigned>(major) << 5U | value);
        return *this;
    }

    constexpr KnownBytes& Text(std::string_view text)
    {
        Head(Major::TextString, text.size());
        for (const char character : text) {
            bytes.at(length++) = static_cast<uint8_t>(character);
        }
        return *this;
    }

    template <std::size_t length> [[nodiscard]] constexpr std::array<uint8_t, length> Cut() const
    {
        std::array<uint8_t, length> cut{};
        for (std::size_t index = 0; index < length; ++index) {
            cut.at(index) = bytes.at(index);
        }
        return cut;
    }
};

static_assert(house_format::formatName.size() < 24 && house_format::formatVersion < 24,
              "the envelope's values fit one-byte heads");

inline constexpr std::size_t envelopeRoom = 128;

// The envelope as ToCbor writes it, up to the object's value, in two parts:
// with an empty `className`, the bytes before the class's name (the map's
// head, and its keys and values in the order of their encodings, to the
// class's key); else that class's name and the bytes after it.
//   a4 65 "class" | 66 "CHouse" 66 "format" 6c "house-object" 66 "object"
constexpr KnownBytes<envelopeRoom> ExpectedEnvelope(std::string_view className)
{
    using house_format::envelope;
    KnownBytes<envelopeRoom> bytes;
    bool putting = className.empty();
    if (putting) {
        bytes.Head(Major::Map, envelope.size());
    }
    for (const std::size_t member : KeyOrder(envelope)) {
        if (member == 2) {
            if (putting) {
                bytes.Text(envelope.at(member));
                return bytes;
            }
            putting = true;
            bytes.Text(className);
            continue;
        }
        if (putting) {
            bytes.Text(envelope.at(member));
        }
        if (member == 3) {
            return bytes;
        }
        if (putting && member == 0) {
            bytes.Text(house_format::formatName);
        } else if (putting) {
            bytes.Head(Major::UnsignedInteger, house_format::formatVersion);
        }
    }
    return bytes;
}

// The envelope as ToCbor writes it after the object's value: the keys that
// follow the object's and their values.
//   67 "version" 01
constexpr KnownBytes<envelopeRoom> EnvelopeTailBytes()
{
    using house_format::envelope;
    KnownBytes<envelopeRoom> bytes;
    bool putting = false;
    for (const std::size_t member : KeyOrder(envelope)) {
        if (putting) {
            bytes.Text(envelope.at(member));
            if (member == 0) {
                bytes.Text(house_format::formatName);
            } else {
                bytes.Head(Major::UnsignedInteger, house_format::formatVersion);
            }
        }
        putting = putting || member == 3;
    }
    return bytes;
}

// A bit for each member of the envelope whose key comes before the
// object's, by its place in house_format::envelope.
constexpr uint32_t EnvelopeBeforeTheObject()
{
    uint32_t before = 0;
    for (const std::size_t member : KeyOrder(house_format::envelope)) {
        if (member == 3) {
            break;
        }
        before |= uint32_t{1} << member;
    }
    return before;
}

// Where the object's key stands in the order of the envelope's keys.
constexpr std::size_t EnvelopeObjectPosition()
{
    std::size_t position = 0;
    while (KeyOrder(house_format::envelope).at(position) != 3) {
        ++position;
    }
    return position;
}

inline constexpr auto envelopeHeadBytes = ExpectedEnvelope({}).Cut<ExpectedEnvelope({}).length>();
inline constexpr auto envelopeTailBytes = EnvelopeTailBytes().Cut<EnvelopeTailBytes().length>();
template <typename Class>
inline constexpr auto envelopeClassBytes =
    ExpectedEnvelope(house_format::Description<Class>::name)
        .template Cut<ExpectedEnvelope(house_format::Description<Class>::name).length>();

class Source {
public:
    // The bytes of one document, or with `origin.record`, the bytes from the
    // start of a record of a sequence, which may go on past its end.
    Source(const uint8_t* data, std::size_t size, const Path& path,
           const Origin& origin = {}) noexcept
        : m_data(data), m_nSize(size), m_path(path), m_origin(origin)
    {
    }

    ValueKind Next()
    {
        const Head head = ReadHead();
        switch (head.major) {
        case Major::Map:
            return ValueKind::Object;
        case Major::Array:
            return ValueKind::Array;
        case Major::TextString:
            return ValueKind::String;
        case Major::UnsignedInteger:
        case Major::NegativeInteger:
            return ValueKind::Number;
        default:
            return ValueKind::Other;
        }
    }

    [[nodiscard]] std::size_t At() const noexcept { return m_next; }
    [[nodiscard]] std::size_t EndAt() const noexcept { return m_nEndAt; }

    [[noreturn]] void Refuse(const Path& path, std::size_t at, std::string_view problem) const
    {
        throw Refusal::InBytes(at, path.Pointer(), problem, false, m_origin);
    }

    void EnterObject() { Enter(); }
    void EnterArray() { Enter(); }

    // The quick way past the envelope's members before its object, as ToCbor
    // writes them: gives the class's place among those accepted, with the
    // source just past the object's key, or nothing and nothing read. Any
    // other bytes of them, and every refusal, are read the long way.
    static constexpr bool offersEnvelopeHead = true;

    template <typename... Accepted> std::optional<EnvelopeHead> ReadEnvelopeHead() noexcept
    {
        static_assert(((house_format::Description<Accepted>::name.size() < 24) && ...),
                      "a class's name fits a one-byte head");
        FlatCursor cursor{m_data, m_nSize, m_next};
        if (!cursor.Bytes<false>(envelopeHeadBytes)) {
            return std::nullopt;
        }
        std::size_t kind = 0;
        if (!((cursor.Bytes<false>(envelopeClassBytes<Accepted>) || (++kind, false)) || ...)) {
            return std::nullopt;
        }
        m_next = cursor.next;
        // In the map, as Enter and NextKey leave it: its entries left after
        // the object's key, and the object.
        constexpr uint64_t left = house_format::envelope.size() - 1 - EnvelopeObjectPosition();
        constexpr uint32_t before = EnvelopeBeforeTheObject();
        m_remaining.at(m_nDepth++) = left;
        return EnvelopeHead{kind, before};
    }

    // After the object that follows ReadEnvelopeHead, the rest of the
    // envelope as ToCbor writes it: true, and the map left, where it is next.
    bool ReadEnvelopeTail() noexcept
    {
        FlatCursor cursor{m_data, m_nSize, m_next};
        if (!cursor.Bytes<false>(envelopeTailBytes)) {
            return false;
        }
        m_next = cursor.next;
        m_remaining.at(m_nDepth - 1) = 0;
        Leave();
        return true;
    }

    // ToCbor writes the keys in the order of their encodings.
    template <std::size_t count>
    static constexpr std::array<std::size_t, count>
    KeyOrder(const std::array<std::string_view, count>& names) noexcept
    {
        return house_cbor::KeyOrder(names);
    }

    std::optional<Key> NextKey(bool /*first*/, std::string_view likely)
    {
        if (Left() == 0) {
            Leave();
            return std::nullopt;
        }
        --m_remaining.at(m_nDepth - 1);
        const std::size_t at = m_next;
        const Head head = ReadHead();
        if (head.major != Major::TextString) {
            Malformed("a map's key that is not a text string");
        }
        // A key whose bytes are those of the key expected is that key.
        if (head.value == likely.size() &&
            std::equal(likely.begin(), likely.end(), Bytes(m_next + head.length),
                       [](char expected, uint8_t byte) {
                           return static_cast<uint8_t>(expected) == byte;
                       })) {
            m_next += head.length + likely.size();
            return Key{{likely, likely.size()}, at};
        }
        return Key{TakeString(), at};
    }

    bool NextElement(bool /*first*/)
    {
        if (Left() == 0) {
            Leave();
            return false;
        }
        --m_remaining.at(m_nDepth - 1);
        return true;
    }

    NumberValue TakeNumber()
    {
        const Head head = ReadHead();
        m_next += head.length;
        if (head.major == Major::UnsignedInteger) {
            return {true, false, head.value, {}};
        }
        // -1 - n: a magnitude of n + 1, which 64 bits hold but for the last.
        if (head.value == std::numeric_limits<uint64_t>::max()) {
            return {false, true, 0, "-18446744073709551616"};
        }
        return {true, true, head.value + 1, {}};
    }

    // A text string of UTF-8: its first bytes, and its length.
    StringValue TakeString()
    {
        const Head head = ReadHead();
        const std::size_t first = m_next + head.length;
        const auto size = static_cast<std::size_t>(head.value);
        for (std::size_t at = first; at < first + size;) {
            const auto byte = *Bytes(at);
            const std::size_t length =
                byte < 0x80 ? 1
                            : house_json::Utf8Length(std::string_view(
                                  Chars(at), std::min<std::size_t>(4, first + size - at)));
            if (length == 0) {
                m_next = at;
                Malformed("a text string that is not UTF-8");
            }
            at += length;
        }
        m_next = first + size;
        return {std::string_view(Chars(first), std::min(size, house_json::stringHeadSize)), size};
    }

    // The value that Next() found, read to its end, as a message names it.
    std::string Describe()
    {
        const Head head = ReadHead();
        switch (head.major) {
        case Major::Map:
            return "a map";
        case Major::Array:
            return "an array";
        case Major::TextString: {
            const StringValue text = TakeString();
            return "the string " + house_json::Quoted(text.head, text.size);
        }
        case Major::UnsignedInteger:
        case Major::NegativeInteger:
            return TakeNumber().Found();
        case Major::ByteString:
            return "a byte string";
        case Major::Tag:
            return "a tag";
        case Major::Simple:
            break;
        }
        constexpr uint8_t falseValue = 20;
        constexpr uint8_t undefinedValue = 23;
        constexpr std::array<std::string_view, 4> named = {"false", "true", "null", "undefined"};
        if (head.information >= falseValue && head.information <= undefinedValue) {
            return std::string(named.at(head.information - falseValue));
        }
        if (head.information >= 25) {
            return "a floating-point number";
        }
        return "the simple value " + std::to_string(head.value);
    }

    void Finish() const
    {
        if (!m_origin.record && m_next != m_nSize) {
            Malformed("more bytes after the document");
        }
    }

    // The quick way to an object all of whose members are integers, as
    // ToCbor writes it: gives the object, or nothing and nothing read.
    static constexpr bool offersFlatObjects = true;

    template <typename Class> std::optional<Class> ReadFlat()
    {
        FlatCursor cursor{m_data, m_nSize, m_next};
        std::optional<Class> object = cursor.Object<Class>();
        if (object) {
            m_next = cursor.next;
        }
        return object;
    }

    // The elements of the array just entered, while they are flat objects as
    // ToCbor writes them, up to `most`: appended, and their count given.
    template <typename Element, typename Container>
    std::size_t ReadFlatElements(Container& elements, std::size_t most)
    {
        FlatCursor cursor{m_data, m_nSize, m_next};
        const auto count = static_cast<std::size_t>(std::min<uint64_t>(most, Left()));
        const std::size_t read = cursor.FlatElements<Element>(elements, count);
        m_next = cursor.next;
        m_remaining.at(m_nDepth - 1) -= read;
        return read;
    }

    // The quick way to an object whose members are integers, flat objects
    // and sets of them (see house_format::IsShallow), as ToCbor writes it:
    // gives the object, or nothing and nothing read. Any other bytes of it,
    // and every refusal, are read the long way from the object's start.
    static constexpr bool offersWrittenObjects = true;

    template <typename Class> std::optional<Class> ReadWritten()
    {
        FlatCursor cursor{m_data, m_nSize, m_next};
        std::optional<Class> object =
            cursor.Written<Class>(std::make_index_sequence<house_format::MemberCount<Class>()>());
        if (object) {
            // As the object's map, left, would have left it.
            m_next = cursor.next;
            m_nEndAt = m_next;
        }
        return object;
    }

    // Where the source is, to come back to.
    struct State {
        std::size_t next;
        std::array<uint64_t, 8> remaining;
        std::size_t depth;
    };
    [[nodiscard]] State Mark() const noexcept { return {m_next, m_remaining, m_nDepth}; }
    void Rewind(const State& state) noexcept
    {
        m_next = state.next;
        m_remaining = state.remaining;
        m_nDepth = state.depth;
    }

private:
    // The head at the next byte, checked to be as the format writes it, and
    // that what it counts fits in the bytes left.
    [[nodiscard]] Head ReadHead() const
    {
        if (m_next == m_nSize) {
            Malformed("the bytes end where a value begins");
        }
        const uint8_t lead = *Bytes(m_next);
        Head head{static_cast<Major>(lead >> 5U), static_cast<uint8_t>(lead & 31U), 0, 1};
        head.value = head.information;
        if (head.information == 31) {
            Malformed(head.major == Major::Simple
                          ? "a break, where no item of indefinite length ends"
                          : "an indefinite length, which the format does not use");
        }
        if (head.information > 27) {
            Malformed("a head of reserved additional information");
        }
        if (head.information >= 24) {
            head.length += std::size_t{1} << (head.information - 24U);
            if (m_nSize - m_next < head.length) {
                Malformed("the bytes end inside a head");
            }
            head.value = 0;
            for (std::size_t byte = 1; byte < head.length; ++byte) {
                head.value = head.value << 8U | *Bytes(m_next + byte);
            }
            // A floating-point number's bits are no count, and a simple value
            // in a byte of its own is one from 32 on.
            if (head.major == Major::Simple) {
                if (head.information == 24 && head.value < 32) {
                    Malformed("a simple value below 32 in a byte of its own");
                }
            } else if (HeadLength(head.value) != head.length) {
                Malformed("a head longer than its value needs");
            }
        }
        const std::size_t left = m_nSize - m_next - head.length;
        if ((head.major == Major::TextString || head.major == Major::ByteString) &&
            head.value > left) {
            Malformed("a string of " + std::to_string(head.value) + " bytes, where " +
                      std::to_string(left) + " are left");
        }
        // Every element takes a byte at least, every entry of a map two.
        const uint64_t each = head.major == Major::Map ? 2 : 1;
        if ((head.major == Major::Array || head.major == Major::Map) && head.value > left / each) {
            Malformed("a count of " + std::to_string(head.value) + ", where " +
                      std::to_string(left) + " bytes are left");
        }
        return head;
    }

    void Enter()
    {
        const Head head = ReadHead();
        m_next += head.length;
        m_remaining.at(m_nDepth++) = head.value;
    }

    void Leave() noexcept
    {
        m_nEndAt = m_next;
        --m_nDepth;
    }

    [[nodiscard]] uint64_t Left() const noexcept { return m_remaining.at(m_nDepth - 1); }

    [[nodiscard]] const uint8_t* Bytes(std::size_t at) const noexcept
    {
        return std::next(m_data, static_cast<std::ptrdiff_t>(at));
    }

    // The same bytes as characters, which a string's are.
    [[nodiscard]] const char* Chars(std::size_t at) const noexcept
    {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): bytes seen as chars
        return reinterpret_cast<const char*>(Bytes(at));
    }

    [[noreturn]] void Malformed(const std::string& problem) const
    {
        throw Refusal::InBytes(m_next, m_path.Pointer(), problem, true, m_origin);
    }

    const uint8_t* m_data;
    std::size_t m_nSize;
    const Path& m_path;
    Origin m_origin;
    std::size_t m_next = 0;
    std::size_t m_nEndAt = 0;
    // The entries or elements left in each map or array entered.
    std::array<uint64_t, 8> m_remaining{};
    std::size_t m_nDepth = 0;
};

// Reads the document in the bytes as one of the classes accepted.
template <typename... Accepted>
std::variant<Accepted...> ReadBytes(const std::uint8_t* data, std::size_t size)
{
    if (size > house_limits::cborSize) {
        throw Refusal::InBytes(house_limits::cborSize, "",
                               house_json::PastTheLimit("input", house_limits::cborSize), true);
    }
    house_json::Path path;
    Source source(data, size, path);
    return house_json::ReadDocument<Accepted...>(source, path);
}

template <typename... Classes>
std::variant<Classes...> ReadBytes(const std::uint8_t* data, std::size_t size,
                                   house_format::ClassList<Classes...> /*classes*/)
{
    return ReadBytes<Classes...>(data, size);
}

} // namespace house_cbor
