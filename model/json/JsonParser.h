#pragma once

// A JSON text (RFC 8259) as a source of a document's values, for the
// document reader (DocumentReader.h): each value read where the reader asks
// for it, with its byte offset, and a syntax error refused where the text is
// no JSON. It takes what nlohmann's json::parse takes: a leading UTF-8 byte
// order mark, and nothing else outside the RFC (no comments, no trailing
// commas). A string's first bytes are decoded into a buffer of the parser's
// own and the rest only checked, so that no string, however long, takes
// memory.

#include "model/document/DocumentReader.h"
#include "model/document/Limits.h"
#include "model/document/Refusals.h"
#include "model/json/JsonRefusal.h"
#include "model/json/JsonWriter.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace house_json {

inline bool IsDigit(char byte) noexcept
{
    return byte >= '0' && byte <= '9';
}

// Whether the bytes at `at` are `name` in quotes. The names are short, so
// that a loop beats a call to memcmp.
inline bool IsKeyAt(std::string_view text, std::size_t at, std::string_view name) noexcept
{
    const std::size_t end = at + name.size() + 1;
    if (end >= text.size() || text[at] != '"' || text[end] != '"') {
        return false;
    }
    for (std::size_t index = 0; index < name.size(); ++index) {
        if (text[at + 1 + index] != name[index]) {
            return false;
        }
    }
    return true;
}

// Reads flat objects of a compact text from a copy of the parser's place,
// which the compiler keeps in registers. Every step but the integers
// compares bytes known when compiling, so that the compiler compares them a
// word at a time; the steps are few instructions each, so that a call would
// cost as much as the step: GCC and clang are told to inline them.
struct FlatCursor {
    std::string_view text;
    std::size_t next;

    template <std::size_t size>
    [[gnu::always_inline]] bool Bytes(const std::array<char, size>& expected) noexcept
    {
        if (text.size() - next < size ||
            !std::equal(expected.begin(), expected.end(),
                        std::next(text.begin(), static_cast<std::ptrdiff_t>(next)))) {
            return false;
        }
        next += size;
        return true;
    }

    // An integer of the type in JSON's plain form, of up to 19 digits (which
    // no 64-bit magnitude overflows). Whatever follows it, a fraction or
    // more digits among them, the next step finds in its way.
    template <typename Integral> [[gnu::always_inline]] bool Integer(Integral& value) noexcept
    {
        const bool negative = next < text.size() && text[next] == '-';
        const std::size_t first = next + (negative ? 1 : 0);
        if (first == text.size() || !IsDigit(text[first])) {
            return false;
        }
        // A leading zero is the whole number.
        constexpr std::size_t mostDigits = 19;
        const std::size_t stop =
            text[first] == '0' ? first + 1 : std::min(text.size(), first + mostDigits);
        std::size_t end = first;
        uint64_t magnitude = 0;
        for (; end < stop; ++end) {
            const auto digit = static_cast<unsigned char>(text[end] - '0');
            if (digit > 9) {
                break;
            }
            magnitude = magnitude * 10 + digit;
        }
        const std::optional<Integral> read =
            IntegerOf<Integral>({true, negative && magnitude != 0, magnitude, {}});
        if (!read) {
            return false;
        }
        value = *read;
        next = end;
        return true;
    }

    template <typename Class, std::size_t... indices>
    [[gnu::always_inline]] std::optional<Class> Object(std::index_sequence<indices...> /*members*/)
    {
        constexpr std::array<char, 1> open = {'{'};
        constexpr std::array<char, 1> close = {'}'};
        std::tuple<house_format::MemberValue<Class, indices>...> values;
        if (Bytes(open) &&
            ((Bytes(compactKey<Class, indices>) && Integer(std::get<indices>(values))) && ...) &&
            Bytes(close)) {
            return house_format::Description<Class>::Build(std::get<indices>(values)...);
        }
        return std::nullopt;
    }
};

// Bytes known when compiling, put together from pieces of text in an array
// roomy enough, then cut to their length.
template <std::size_t room> struct TextBytes {
    std::array<char, room> bytes{};
    std::size_t length = 0;

    constexpr TextBytes& Put(std::string_view text)
    {
        for (const char character : text) {
            bytes.at(length++) = character;
        }
        return *this;
    }

    constexpr TextBytes& Put(uint64_t number)
    {
        std::array<char, 20> digits{};
        std::size_t count = 0;
        do {
            digits.at(count++) = static_cast<char>('0' + number % 10);
            number /= 10;
        } while (number != 0);
        while (count > 0) {
            bytes.at(length++) = digits.at(--count);
        }
        return *this;
    }

    template <std::size_t length> [[nodiscard]] constexpr std::array<char, length> Cut() const
    {
        std::array<char, length> cut{};
        for (std::size_t index = 0; index < length; ++index) {
            cut.at(index) = bytes.at(index);
        }
        return cut;
    }
};

inline constexpr std::size_t envelopeRoom = 128;

// The compact envelope as ToJson writes it, up to its object, in two parts:
// the bytes before the class's name,
//   {"format":"house-object","version":1,"class":"
// and for each class its name and the bytes after it.
//   CHouse","object":
constexpr TextBytes<envelopeRoom> EnvelopeHeadText()
{
    using house_format::envelope;
    TextBytes<envelopeRoom> text;
    text.Put("{\"").Put(envelope.at(0)).Put("\":\"").Put(house_format::formatName);
    text.Put("\",\"").Put(envelope.at(1)).Put("\":").Put(house_format::formatVersion);
    text.Put(",\"").Put(envelope.at(2)).Put("\":\"");
    return text;
}

template <typename Class> constexpr TextBytes<envelopeRoom> EnvelopeClassText()
{
    TextBytes<envelopeRoom> text;
    text.Put(house_format::Description<Class>::name);
    text.Put("\",\"").Put(house_format::envelope.at(3)).Put("\":");
    return text;
}

inline constexpr auto envelopeHeadText = EnvelopeHeadText().Cut<EnvelopeHeadText().length>();
template <typename Class>
inline constexpr auto envelopeClassText =
    EnvelopeClassText<Class>().template Cut<EnvelopeClassText<Class>().length>();

class TextSource {
public:
    TextSource(std::string_view text, const Path& path, const Origin& origin = {}) noexcept
        : m_text(text), m_path(path), m_origin(origin)
    {
        constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
        if (m_text.substr(0, byteOrderMark.size()) == byteOrderMark) {
            m_next = byteOrderMark.size();
        }
    }

    ValueKind Next()
    {
        SkipSpace();
        switch (Peek()) {
        case '{':
            return ValueKind::Object;
        case '[':
            return ValueKind::Array;
        case '"':
            return ValueKind::String;
        case 't':
        case 'f':
        case 'n':
            return ValueKind::Other;
        default:
            if (Peek() == '-' || IsDigit(Peek())) {
                return ValueKind::Number;
            }
            Fail("expected a value");
        }
    }

    [[nodiscard]] std::size_t At() const noexcept { return m_next; }

    [[noreturn]] void Refuse(const Path& path, std::size_t at, std::string_view problem) const
    {
        throw Refusal::InText(m_text, at, path.Pointer(), problem, false, m_origin);
    }

    // The quick way to an object all of whose members are integers (see
    // house_format::IsFlat): its members in their order and no other, each an integer of
    // its type in JSON's plain form, with no white space, as ToJson writes
    // them compact. Gives the object, or nothing and nothing read: any other
    // text of it (indented among them), and every refusal, is read the long
    // way.
    static constexpr bool offersFlatObjects = true;

    template <typename Class> std::optional<Class> ReadFlat()
    {
        SkipSpace();
        FlatCursor cursor{m_text, m_next};
        std::optional<Class> object =
            cursor.Object<Class>(std::make_index_sequence<house_format::MemberCount<Class>()>());
        if (object) {
            m_next = cursor.next;
        }
        return object;
    }

    // The elements of an array of flat objects, from its first on, while they
    // are as ToJson writes them, up to `most`: appended to `elements`, and
    // their count given. The parser stops before the comma of the first
    // element it leaves to the long way, or after the last element it read.
    template <typename Element, typename Container>
    std::size_t ReadFlatElements(Container& elements, std::size_t most)
    {
        constexpr std::array<char, 1> comma = {','};
        SkipSpace();
        FlatCursor cursor{m_text, m_next};
        std::size_t count = 0;
        for (; count < most; ++count) {
            const std::size_t before = cursor.next;
            std::optional<Element> element;
            if ((count == 0 || cursor.Bytes(comma)) &&
                (element = cursor.Object<Element>(
                     std::make_index_sequence<house_format::MemberCount<Element>()>()))) {
                elements.push_back(std::move(*element));
            } else {
                cursor.next = before;
                break;
            }
        }
        m_next = cursor.next;
        return count;
    }

    // The quick way past the envelope's members before its object, as ToJson
    // writes them compact (format, version, class, in that order, with no
    // white space): gives the class's place among those accepted, with the
    // source just past the object's key, or nothing and nothing read. Any
    // other text of them, and every refusal, is read the long way.
    static constexpr bool offersEnvelopeHead = true;
    // A text's objects are read member by member, or flat, as above.
    static constexpr bool offersWrittenObjects = false;

    template <typename... Accepted> std::optional<EnvelopeHead> ReadEnvelopeHead() noexcept
    {
        FlatCursor cursor{m_text, m_next};
        if (!cursor.Bytes(envelopeHeadText)) {
            return std::nullopt;
        }
        std::size_t kind = 0;
        if (!((cursor.Bytes(envelopeClassText<Accepted>) || (++kind, false)) || ...)) {
            return std::nullopt;
        }
        m_next = cursor.next;
        // Every member before the object, which the envelope holds last.
        constexpr uint32_t beforeTheObject =
            (uint32_t{1} << (house_format::envelope.size() - 1)) - 1;
        return EnvelopeHead{kind, beforeTheObject};
    }

    // After the object that follows ReadEnvelopeHead, the envelope's end as
    // ToJson writes it compact: true, and the object left, where it is next.
    bool ReadEnvelopeTail() noexcept
    {
        if (m_next == m_text.size() || m_text[m_next] != '}') {
            return false;
        }
        m_nEndAt = m_next++;
        return true;
    }

    // Where the source is, to come back to.
    [[nodiscard]] std::size_t Mark() const noexcept { return m_next; }
    void Rewind(std::size_t mark) noexcept { m_next = mark; }

    [[nodiscard]] std::size_t EndAt() const noexcept { return m_nEndAt; }

    void EnterObject() noexcept { ++m_next; }
    void EnterArray() noexcept { ++m_next; }

    // ToJson writes the keys in the order of the members' names.
    template <std::size_t count>
    static constexpr std::array<std::size_t, count>
    KeyOrder(const std::array<std::string_view, count>& names) noexcept
    {
        return InTheirOrder(names);
    }

    std::optional<Key> NextKey(bool first, std::string_view likely)
    {
        SkipSpace();
        if (!first && Peek() == ',') {
            ++m_next;
            SkipSpace();
        } else if (Peek() == '}') {
            m_nEndAt = m_next++;
            return std::nullopt;
        } else if (!first) {
            Fail("expected ',' or '}' after a member");
        }
        if (Peek() != '"') {
            Fail("expected a key, a string");
        }
        const std::size_t at = m_next;
        // A key whose bytes are those of the key expected is that key.
        StringValue name{likely, likely.size()};
        if (!likely.empty() && IsKeyAt(m_text, m_next, likely)) {
            m_next += likely.size() + 2;
        } else {
            name = ScanString();
        }
        SkipSpace();
        if (Peek() != ':') {
            Fail("expected ':' after a key");
        }
        ++m_next;
        return Key{name, at};
    }

    bool NextElement(bool first)
    {
        SkipSpace();
        if (!first && Peek() == ',') {
            ++m_next;
            SkipSpace();
            return true;
        }
        if (Peek() == ']') {
            m_nEndAt = m_next++;
            return false;
        }
        if (!first) {
            Fail("expected ',' or ']' after an element");
        }
        return true;
    }

    StringValue TakeString() { return ScanString(); }

    // A number as JSON writes it: an integer of up to 64 bits as one,
    // anything else (a fraction, an exponent, more digits) as its text.
    NumberValue TakeNumber()
    {
        const std::size_t at = m_next;
        const bool negative = Peek() == '-';
        if (negative) {
            ++m_next;
        }
        if (!IsDigit(Peek())) {
            Fail("expected a digit");
        }
        uint64_t magnitude = 0;
        bool integer = true;
        if (Peek() == '0') {
            ++m_next;
        } else {
            constexpr uint64_t largest = std::numeric_limits<uint64_t>::max();
            while (IsDigit(Peek())) {
                const auto digit = static_cast<uint64_t>(m_text[m_next] - '0');
                integer = integer && magnitude <= (largest - digit) / 10;
                magnitude = integer ? magnitude * 10 + digit : 0;
                ++m_next;
            }
        }
        if (Peek() == '.') {
            integer = false;
            ++m_next;
            Digits("expected a digit after the decimal point");
        }
        if (Peek() == 'e' || Peek() == 'E') {
            integer = false;
            ++m_next;
            if (Peek() == '+' || Peek() == '-') {
                ++m_next;
            }
            Digits("expected a digit in the exponent");
        }
        // -0 is the integer 0.
        return {integer, negative && magnitude != 0, magnitude, m_text.substr(at, m_next - at)};
    }

    // The value that Next() found, read to its end, as a message names it.
    std::string Describe()
    {
        switch (Next()) {
        case ValueKind::Object:
            return "an object";
        case ValueKind::Array:
            return "an array";
        case ValueKind::String: {
            const StringValue text = ScanString();
            return "the string " + Quoted(text.head, text.size);
        }
        case ValueKind::Number:
            return TakeNumber().Found();
        case ValueKind::Other:
            break;
        }
        constexpr std::array<std::string_view, 3> literals = {"true", "false", "null"};
        const auto* const literal =
            std::find_if(literals.begin(), literals.end(),
                         [this](std::string_view name) { return name.front() == Peek(); });
        if (literal == literals.end()) {
            return "a value";
        }
        for (const char expected : *literal) {
            if (Peek() != expected) {
                Fail("expected the literal " + std::string(*literal));
            }
            ++m_next;
        }
        return std::string(*literal);
    }

    void Finish()
    {
        SkipSpace();
        if (m_next != m_text.size()) {
            Fail("expected the end of the text after the document");
        }
    }

private:
    // A string from its opening quote on: its head, decoded, and its length.
    StringValue ScanString()
    {
        ++m_next;
        m_nHeadSize = 0;
        std::size_t size = 0;
        for (;;) {
            if (m_next == m_text.size()) {
                Fail("the text ends inside a string");
            }
            const auto byte = static_cast<unsigned char>(m_text[m_next]);
            if (byte == '"') {
                ++m_next;
                return {std::string_view(m_head.data(), m_nHeadSize), size};
            }
            if (byte == '\\') {
                size += Escape();
            } else if (byte < 0x20) {
                Fail("a control character, which a string holds only escaped");
            } else {
                const std::size_t length = byte < 0x80 ? 1 : Utf8Length(m_text.substr(m_next));
                if (length == 0) {
                    Fail("a byte that begins no UTF-8 character, in a string");
                }
                Keep(m_text.substr(m_next, length));
                m_next += length;
                size += length;
            }
        }
    }

    // An escape from its backslash on, kept decoded; gives its length in
    // UTF-8.
    std::size_t Escape()
    {
        const std::size_t at = m_next;
        if (m_next + 1 == m_text.size()) {
            ++m_next;
            Fail("the text ends inside a string");
        }
        const char kind = m_text[m_next + 1];
        constexpr std::string_view simple = "\"\\/bfnrt";
        constexpr std::string_view decoded = "\"\\/\b\f\n\r\t";
        if (const std::size_t which = simple.find(kind); which != std::string_view::npos) {
            Keep(decoded.substr(which, 1));
            m_next += 2;
            return 1;
        }
        if (kind != 'u') {
            ++m_next;
            Fail("an escape that JSON does not have");
        }
        m_next += 2;
        uint32_t codePoint = Hex();
        if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
            m_next = at;
            Fail("a low surrogate with no high one before it");
        }
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            if (m_text.substr(m_next, 2) != "\\u") {
                Fail("a high surrogate with no low one after it");
            }
            m_next += 2;
            const uint32_t low = Hex();
            if (low < 0xDC00 || low > 0xDFFF) {
                m_next -= 6;
                Fail("a high surrogate with no low one after it");
            }
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10U) + (low - 0xDC00);
        }
        return KeepCodePoint(codePoint);
    }

    // Four hexadecimal digits.
    uint32_t Hex()
    {
        uint32_t value = 0;
        for (int digit = 0; digit < 4; ++digit) {
            const char character = Peek();
            uint32_t nibble = 16;
            if (IsDigit(character)) {
                nibble = static_cast<uint32_t>(character - '0');
            } else if (character >= 'a' && character <= 'f') {
                nibble = static_cast<uint32_t>(character - 'a' + 10);
            } else if (character >= 'A' && character <= 'F') {
                nibble = static_cast<uint32_t>(character - 'A' + 10);
            }
            if (nibble == 16) {
                Fail("expected four hexadecimal digits after \\u");
            }
            value = value << 4U | nibble;
            ++m_next;
        }
        return value;
    }

    std::size_t KeepCodePoint(uint32_t codePoint)
    {
        std::array<char, 4> bytes{};
        std::size_t length = 0;
        const auto byte = [](uint32_t value) { return static_cast<char>(value & 0xFFU); };
        if (codePoint < 0x80) {
            bytes.at(length++) = byte(codePoint);
        } else if (codePoint < 0x800) {
            bytes.at(length++) = byte(0xC0U | codePoint >> 6U);
            bytes.at(length++) = byte(0x80U | (codePoint & 0x3FU));
        } else if (codePoint < 0x10000) {
            bytes.at(length++) = byte(0xE0U | codePoint >> 12U);
            bytes.at(length++) = byte(0x80U | (codePoint >> 6U & 0x3FU));
            bytes.at(length++) = byte(0x80U | (codePoint & 0x3FU));
        } else {
            bytes.at(length++) = byte(0xF0U | codePoint >> 18U);
            bytes.at(length++) = byte(0x80U | (codePoint >> 12U & 0x3FU));
            bytes.at(length++) = byte(0x80U | (codePoint >> 6U & 0x3FU));
            bytes.at(length++) = byte(0x80U | (codePoint & 0x3FU));
        }
        Keep(std::string_view(bytes.data(), length));
        return length;
    }

    // Decoded bytes of the string, as many as its head has room for.
    void Keep(std::string_view bytes) noexcept
    {
        const std::size_t room = std::min(bytes.size(), m_head.size() - m_nHeadSize);
        std::copy_n(bytes.begin(), room, m_head.begin() + static_cast<std::ptrdiff_t>(m_nHeadSize));
        m_nHeadSize += room;
    }

    void Digits(std::string_view problem)
    {
        if (!IsDigit(Peek())) {
            Fail(problem);
        }
        while (IsDigit(Peek())) {
            ++m_next;
        }
    }

    void SkipSpace() noexcept
    {
        const std::string_view text = m_text;
        std::size_t next = m_next;
        // Most often there is none: every byte of white space is below '!'.
        if (next < text.size() && static_cast<unsigned char>(text[next]) > ' ') {
            return;
        }
        while (next < text.size() && (text[next] == ' ' || text[next] == '\n' ||
                                      text[next] == '\r' || text[next] == '\t')) {
            ++next;
        }
        m_next = next;
    }

    // The next byte, or NUL at the end (where no JSON byte can be NUL).
    [[nodiscard]] char Peek() const noexcept
    {
        return m_next < m_text.size() ? m_text[m_next] : '\0';
    }

    // What stands at the next byte, for a message.
    [[nodiscard]] std::string Found() const
    {
        if (m_next == m_text.size()) {
            return "the end of the text";
        }
        const auto byte = static_cast<unsigned char>(m_text[m_next]);
        if (byte > 0x20 && byte < 0x7F) {
            return std::string("'") + static_cast<char>(byte) + "'";
        }
        constexpr std::string_view hex = "0123456789ABCDEF";
        return std::string("the byte 0x") + hex.at(byte >> 4U) + hex.at(byte & 15U);
    }

    [[noreturn]] void Fail(std::string_view problem) const
    {
        throw Refusal::InText(m_text, m_next, m_path.Pointer(),
                              "syntax error, " + std::string(problem) + ", found " + Found(), true,
                              m_origin);
    }

    std::string_view m_text;
    const Path& m_path;
    Origin m_origin;
    std::size_t m_next = 0;
    std::size_t m_nEndAt = 0;
    std::array<char, stringHeadSize> m_head{};
    std::size_t m_nHeadSize = 0;
};

// Reads the document in `text`, whose places are counted from `origin`, as
// one of the classes accepted.
template <typename... Accepted>
std::variant<Accepted...> ReadText(std::string_view text, const Origin& origin = {})
{
    if (text.size() > house_limits::jsonText) {
        throw Refusal::InText(text, house_limits::jsonText, "",
                              PastTheLimit("text", house_limits::jsonText), true, origin);
    }
    Path path;
    TextSource source(text, path, origin);
    return ReadDocument<Accepted...>(source, path);
}

template <typename... Classes>
std::variant<Classes...> ReadText(std::string_view text,
                                  house_format::ClassList<Classes...> /*classes*/,
                                  const Origin& origin = {})
{
    return ReadText<Classes...>(text, origin);
}

} // namespace house_json
