#pragma once

// Saving objects as JSON and reading them back exactly:
//   const std::string text = ToJson(house);             // ToJson(house, 4) indents
//   const CHouse same = FromJsonAs<CHouse>(text);       // CJsonError unless a house
//   const std::unique_ptr<CBasicClass> any = FromJson(text);
//   nlohmann::json document = {{"home", house}};        // inside a program's own JSON
//   const auto home = document.at("home").get<CHouse>();
// The format, version 1, is a document that names the format, its version and
// the object's class, then holds the object's members under names that say
// what they are; the README has its table. Any stored values, valid or not,
// are written and read back exactly: IsValid plays no part. Whatever ToJson
// returns, FromJson reads back.
//
// The header stands alone beside the library. Its text reader is the format's
// own; nlohmann/json 3.11 or later serves the hooks (CMake: house::json, which
// links nlohmann_json::nlohmann_json; pkg-config: house-json).

#include "model/BasicClass.h"
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

// The format's name and version, which every document carries, the longest
// text the readers take and ToJson writes (256 MiB), and the widest indent
// ToJson writes.
inline constexpr std::string_view jsonFormatName = "house-object";
inline constexpr uint64_t jsonFormatVersion = 1;
inline constexpr std::size_t jsonTextLimit = std::size_t{256} << 20U;
inline constexpr int jsonIndentLimit = 1024;

namespace house_json {
struct Refusal;
} // namespace house_json

// Why a JSON text, a tree or an object was refused, and where. The only
// exception the readers throw, besides std::bad_alloc. Its message is at most
// a few hundred bytes of printable UTF-8, whatever the input: keys, strings
// and numbers are cut short past 40 bytes, and marked "...".
class CJsonError : public std::runtime_error {
public:
    // The value at the JSON Pointer `pointer` (such as "/object/rooms/3/area";
    // "" is the whole document) is wrong as `problem` says.
    static CJsonError AtValue(std::string_view pointer, std::string_view problem);

    // The text is wrong at byte `offset` (counted from 0), as `problem` says:
    // it is not JSON there, or too long.
    static CJsonError AtByte(std::size_t offset, std::string_view problem);

    // The JSON Pointer of the offending value, or, for a text that is not JSON
    // or is too long, the byte offset in decimal ("17").
    [[nodiscard]] std::string_view Where() const noexcept { return Part(m_where); }

    // The JSON Pointer of the value being read when the refusal came, "" for
    // the document itself: the offending value, the object that holds an
    // unknown, repeated or missing key, or the value whose text is broken.
    [[nodiscard]] std::string_view Pointer() const noexcept { return Part(m_pointer); }

    // The byte offset in the text (counted from 0) where the refusal came:
    // the offending value's first byte, the key's opening quote, the closing
    // brace of an object that misses a key, or the first byte that is not
    // JSON. Empty for a tree read through nlohmann's hooks and for ToJson.
    [[nodiscard]] std::optional<std::size_t> Offset() const noexcept
    {
        if (m_nOffset == noOffset) {
            return std::nullopt;
        }
        return m_nOffset;
    }

private:
    friend struct house_json::Refusal;

    // A piece of what(), as offsets, so that copying the error cannot throw.
    struct Span {
        std::size_t begin = 0;
        std::size_t size = 0;
    };
    static constexpr std::size_t noOffset = std::numeric_limits<std::size_t>::max();

    CJsonError(const std::string& message, Span where, Span pointer, std::size_t offset)
        : std::runtime_error(message), m_where(where), m_pointer(pointer), m_nOffset(offset)
    {
    }

    [[nodiscard]] std::string_view Part(Span span) const noexcept
    {
        return std::string_view(what()).substr(span.begin, span.size);
    }

    Span m_where;
    Span m_pointer;
    std::size_t m_nOffset;
};

// The object as a document of its run-time class: compact for a negative
// `indent`, or indented by `indent` spaces per level, up to jsonIndentLimit,
// as nlohmann's dump(indent) does. The same object always gives the same
// bytes. Throws CJsonError for a class derived from one of the library's,
// which the format has no name for, and for a text that would be longer than
// jsonTextLimit, before it takes any memory for it (a compact text is about a
// third as long as one indented by 2); std::invalid_argument for a wider
// indent.
[[nodiscard]] std::string ToJson(const CBasicClass& object, int indent = -1);

// The object a document holds, of whichever class it names. Throws
// CJsonError, and changes nothing, for any text the format refuses (the
// README lists the rules; keys may come in any order, but the class before
// the object); a house of N rooms reads in about N log N steps.
[[nodiscard]] std::unique_ptr<CBasicClass> FromJson(std::string_view text);

// The same, for a document that holds exactly a `Class` (CDate, CRoom,
// CCashOffice or CHouse): a cash office is refused where a room is asked for,
// and the other way round.
template <typename Class> [[nodiscard]] Class FromJsonAs(std::string_view text);

// ---------------------------------------------------------------------------
// How it is done: the format's table, a writer, a parser of JSON texts and a
// walker of nlohmann's trees, which both drive one reader of the format; it
// builds the objects straight from their values, with no tree of the document.

namespace house_json {

enum class Kind : uint8_t { Date, Room, CashOffice, House };

// The closed table of class names, by Kind.
inline constexpr std::array<std::string_view, 4> classNames = {"CDate", "CRoom", "CCashOffice",
                                                               "CHouse"};

template <typename Class> constexpr Kind KindOf() noexcept
{
    if constexpr (std::is_same_v<Class, CDate>) {
        return Kind::Date;
    } else if constexpr (std::is_same_v<Class, CRoom>) {
        return Kind::Room;
    } else if constexpr (std::is_same_v<Class, CCashOffice>) {
        return Kind::CashOffice;
    } else {
        static_assert(std::is_same_v<Class, CHouse>,
                      "the JSON format holds a CDate, a CRoom, a CCashOffice or a CHouse");
        return Kind::House;
    }
}

// What a value of the format is.
enum class Shape : uint8_t {
    // Objects.
    Document,
    Date,
    Room,
    CashOffice,
    House,
    // The document's object, of the class it names.
    Object,
    // An array of rooms.
    Rooms,
    // Scalars.
    FormatName,
    Version,
    ClassName,
    Unsigned,
    Signed,
};

// One member of an object: its name, what it holds, and which field.
struct Member {
    Shape object;
    std::string_view name;
    Shape value;
    uint8_t field;
};

// Every member of every object, each object's in the order ToJson writes them.
// A field is the index of a date's value (day to second) or of a room's
// (number, area, counter).
inline constexpr std::array<Member, 17> members = {{
    {Shape::Document, "format", Shape::FormatName, 0},
    {Shape::Document, "version", Shape::Version, 0},
    {Shape::Document, "class", Shape::ClassName, 0},
    {Shape::Document, "object", Shape::Object, 0},
    {Shape::Date, "day", Shape::Unsigned, 0},
    {Shape::Date, "month", Shape::Unsigned, 1},
    {Shape::Date, "year", Shape::Unsigned, 2},
    {Shape::Date, "hour", Shape::Unsigned, 3},
    {Shape::Date, "minute", Shape::Unsigned, 4},
    {Shape::Date, "second", Shape::Unsigned, 5},
    {Shape::Room, "number", Shape::Signed, 0},
    {Shape::Room, "area", Shape::Signed, 1},
    {Shape::CashOffice, "number", Shape::Signed, 0},
    {Shape::CashOffice, "area", Shape::Signed, 1},
    {Shape::CashOffice, "counter", Shape::Signed, 2},
    {Shape::House, "dateOfFoundation", Shape::Date, 0},
    {Shape::House, "rooms", Shape::Rooms, 0},
}};

constexpr Shape ShapeOf(Kind kind) noexcept
{
    constexpr std::array<Shape, 4> shapes = {Shape::Date, Shape::Room, Shape::CashOffice,
                                             Shape::House};
    return shapes.at(static_cast<std::size_t>(kind));
}

// The members of one object, as a range over the table.
class MembersOf {
public:
    explicit constexpr MembersOf(Shape object) noexcept
    {
        while (m_first != members.size() && members.at(m_first).object != object) {
            ++m_first;
        }
        m_last = m_first;
        while (m_last != members.size() && members.at(m_last).object == object) {
            ++m_last;
        }
    }
    // NOLINTBEGIN(readability-identifier-naming): the names a range-for calls
    [[nodiscard]] const Member* begin() const noexcept { return members.data() + m_first; }
    [[nodiscard]] const Member* end() const noexcept { return members.data() + m_last; }
    // NOLINTEND(readability-identifier-naming)

private:
    std::size_t m_first = 0;
    std::size_t m_last = 0;
};

constexpr std::size_t IndexOf(const Member& member) noexcept
{
    return static_cast<std::size_t>(&member - members.data());
}

// The longest name of a member: a key longer than this is no member's.
constexpr std::size_t LongestMemberName() noexcept
{
    std::size_t longest = 0;
    for (const Member& member : members) {
        longest = std::max(longest, member.name.size());
    }
    return longest;
}

// ---------------------------------------------------------------------------
// Texts for messages.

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

// A string in JSON's double quotes, as a message shows it: with JSON's
// escapes for quotes, backslashes and control characters (DEL too), U+FFFD for
// each byte that is no UTF-8, and cut after at most 40 bytes at the end of a
// character, then marked "...". `size` is the length of the whole string, of
// which `text` may hold only the first bytes.
inline std::string Quoted(std::string_view text, std::size_t size)
{
    constexpr std::string_view hex = "0123456789abcdef";
    std::string quoted = "\"";
    std::size_t at = 0;
    while (at < text.size()) {
        const auto byte = static_cast<unsigned char>(text[at]);
        const std::size_t length = std::max<std::size_t>(Utf8Length(text.substr(at)), 1);
        if (at + length > shownBytes) {
            break;
        }
        if (byte == '"' || byte == '\\') {
            quoted.append(1, '\\').append(1, static_cast<char>(byte));
        } else if (byte < 0x20 || byte == 0x7F) {
            quoted.append("\\u00").append(1, hex.at(byte >> 4U)).append(1, hex.at(byte & 15U));
        } else if (Utf8Length(text.substr(at)) == 0) {
            quoted.append("\xEF\xBF\xBD");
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

// The readers' and the writer's refusals, as their messages say them.
struct Refusal {
    // Of a value in a tree, or of an object ToJson cannot write.
    static CJsonError OfValue(std::string_view pointer, std::string_view problem)
    {
        const std::string prefix = "house JSON at \"";
        const CJsonError::Span where{prefix.size(), pointer.size()};
        return {prefix + std::string(pointer) + "\": " + std::string(problem), where, where,
                CJsonError::noOffset};
    }

    // In a text, at byte `offset`, while the value at `pointer` was read:
    // `notJson` when the text is no JSON there (or too long), which Where()
    // then gives as the offset.
    static CJsonError InText(std::string_view text, std::size_t offset, std::string_view pointer,
                             std::string_view problem, bool notJson)
    {
        const auto [line, column] = LineAndColumn(text, offset);
        const std::string place =
            "line " + std::to_string(line) + ", column " + std::to_string(column);
        if (!notJson) {
            const std::string prefix = "house JSON at \"";
            const CJsonError::Span where{prefix.size(), pointer.size()};
            return {prefix + std::string(pointer) + "\" (" + place + "): " + std::string(problem),
                    where, where, offset};
        }
        const std::string prefix = "house JSON at byte ";
        const std::string bytes = std::to_string(offset);
        const std::string middle = " (" + place + "), in \"";
        return {prefix + bytes + middle + std::string(pointer) + "\": " + std::string(problem),
                {prefix.size(), bytes.size()},
                {prefix.size() + bytes.size() + middle.size(), pointer.size()},
                offset};
    }

    static CJsonError AtByte(std::size_t offset, std::string_view problem)
    {
        const std::string prefix = "house JSON at byte ";
        const std::string bytes = std::to_string(offset);
        return {prefix + bytes + ": " + std::string(problem),
                {prefix.size(), bytes.size()},
                {},
                offset};
    }
};

// ---------------------------------------------------------------------------
// Writing.

// Counts the bytes a text would have, so that ToJson knows its length before
// it takes memory for it. It stops counting once past the readers' limit,
// so that no count overflows.
class CountingSink {
public:
    void Append(std::string_view text) noexcept { Add(text.size()); }
    void Append(std::size_t count, char /*character*/) noexcept { Add(count); }
    [[nodiscard]] std::size_t Size() const noexcept { return m_nSize; }

private:
    void Add(std::size_t count) noexcept
    {
        if (m_nSize <= jsonTextLimit) {
            m_nSize += std::min(count, jsonTextLimit);
        }
    }

    std::size_t m_nSize = 0;
};

// Appends to a text that has room for all of it.
class StringSink {
public:
    explicit StringSink(std::size_t size) { m_strText.reserve(size); }
    void Append(std::string_view text) { m_strText.append(text); }
    void Append(std::size_t count, char character) { m_strText.append(count, character); }
    [[nodiscard]] std::string Text() && { return std::move(m_strText); }

private:
    std::string m_strText;
};

// Writes JSON as nlohmann's dump does, compact or indented, into a sink.
template <typename Sink> class Writer {
public:
    Writer(int indent, Sink& sink) noexcept : m_nIndent(indent), m_sink(sink) {}

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // The member's name; its value comes next.
    void Key(std::string_view name)
    {
        Separate();
        m_sink.Append("\"");
        m_sink.Append(name);
        m_sink.Append(m_nIndent < 0 ? "\":" : "\": ");
        m_bAfterKey = true;
    }

    template <typename Integer> void Number(Integer value)
    {
        Separate();
        std::array<char, std::numeric_limits<Integer>::digits10 + 3> digits{};
        const std::to_chars_result written =
            std::to_chars(digits.data(), digits.data() + digits.size(), value);
        m_sink.Append(
            std::string_view(digits.data(), static_cast<std::size_t>(written.ptr - digits.data())));
    }

    // A string of the format's own, which needs no escaping.
    void String(std::string_view text)
    {
        Separate();
        m_sink.Append("\"");
        m_sink.Append(text);
        m_sink.Append("\"");
    }

private:
    // Before a value: a comma after the previous one, and in indented output
    // a line feed and the indent; nothing right after a key.
    void Separate()
    {
        if (m_bAfterKey) {
            m_bAfterKey = false;
            return;
        }
        if (!m_bFirst) {
            m_sink.Append(",");
        }
        m_bFirst = false;
        if (m_nDepth > 0) {
            NewLine();
        }
    }

    void NewLine()
    {
        if (m_nIndent >= 0) {
            m_sink.Append("\n");
            m_sink.Append(static_cast<std::size_t>(m_nIndent) * m_nDepth, ' ');
        }
    }

    void Open(char bracket)
    {
        Separate();
        m_sink.Append(std::string_view(&bracket, 1));
        ++m_nDepth;
        m_bFirst = true;
    }

    // An empty object or array stays on its line, as "[]".
    void Close(char bracket)
    {
        --m_nDepth;
        if (!m_bFirst) {
            NewLine();
        }
        m_sink.Append(std::string_view(&bracket, 1));
        m_bFirst = false;
    }

    int m_nIndent;
    Sink& m_sink;
    std::size_t m_nDepth = 0;
    bool m_bFirst = true;
    bool m_bAfterKey = false;
};

inline std::array<uint32_t, 6> FieldsOf(const CDate& date) noexcept
{
    return {date.GetDay(),  date.GetMonth(),  date.GetYear(),
            date.GetHour(), date.GetMinute(), date.GetSecond()};
}

template <typename Sink, typename Integer, std::size_t count>
void WriteObject(Writer<Sink>& writer, Shape shape, const std::array<Integer, count>& fields)
{
    writer.BeginObject();
    for (const Member& member : MembersOf(shape)) {
        writer.Key(member.name);
        writer.Number(fields.at(member.field));
    }
    writer.EndObject();
}

template <typename Sink> void WriteHouse(Writer<Sink>& writer, const CHouse& house)
{
    writer.BeginObject();
    writer.Key("dateOfFoundation");
    WriteObject(writer, Shape::Date, FieldsOf(house.GetDateOfFoundation()));
    writer.Key("rooms");
    writer.BeginArray();
    for (const CRoom& room : house.GetRooms()) {
        WriteObject(writer, Shape::Room,
                    std::array<int32_t, 2>{room.GetNumberOfRoom(), room.GetArea()});
    }
    writer.EndArray();
    writer.EndObject();
}

// The kind of the object's own run-time class; empty for a class derived from
// one of them.
inline std::optional<Kind> ExactKindOf(const CBasicClass& object) noexcept
{
    const std::type_info& type = typeid(object);
    if (type == typeid(CDate)) {
        return Kind::Date;
    }
    if (type == typeid(CRoom)) {
        return Kind::Room;
    }
    if (type == typeid(CCashOffice)) {
        return Kind::CashOffice;
    }
    if (type == typeid(CHouse)) {
        return Kind::House;
    }
    return std::nullopt;
}

// The whole document of an object of the kind.
template <typename Sink>
void WriteDocument(Writer<Sink>& writer, const CBasicClass& object, Kind kind)
{
    writer.BeginObject();
    for (const Member& member : MembersOf(Shape::Document)) {
        writer.Key(member.name);
        switch (member.value) {
        case Shape::FormatName:
            writer.String(jsonFormatName);
            break;
        case Shape::Version:
            writer.Number(jsonFormatVersion);
            break;
        case Shape::ClassName:
            writer.String(classNames.at(static_cast<std::size_t>(kind)));
            break;
        default:
            break;
        }
    }
    switch (kind) {
    case Kind::Date:
        WriteObject(writer, Shape::Date, FieldsOf(dynamic_cast<const CDate&>(object)));
        break;
    case Kind::Room: {
        const auto& room = dynamic_cast<const CRoom&>(object);
        WriteObject(writer, Shape::Room,
                    std::array<int32_t, 2>{room.GetNumberOfRoom(), room.GetArea()});
        break;
    }
    case Kind::CashOffice: {
        const auto& cashOffice = dynamic_cast<const CCashOffice&>(object);
        WriteObject(writer, Shape::CashOffice,
                    std::array<int32_t, 3>{cashOffice.GetNumberOfRoom(), cashOffice.GetArea(),
                                           cashOffice.GetNumberOfCounter()});
        break;
    }
    case Kind::House:
        WriteHouse(writer, dynamic_cast<const CHouse&>(object));
        break;
    }
    writer.EndObject();
}

// ---------------------------------------------------------------------------
// Reading.

// What a value of the shape must be, for a message.
inline std::string Expected(Shape shape, std::optional<Kind> wanted)
{
    switch (shape) {
    case Shape::Document:
        return "a house-object document";
    case Shape::Date:
        return "a date object";
    case Shape::Room:
        return "a room object";
    case Shape::CashOffice:
        return "a cash office object";
    case Shape::House:
        return "a house object";
    case Shape::Object:
        return "an object of the class named";
    case Shape::Rooms:
        return "an array of rooms";
    case Shape::FormatName:
        return "the format's name " + Quoted(jsonFormatName);
    case Shape::Version:
        return "the format's version, a whole number from 1";
    case Shape::ClassName:
        if (wanted) {
            return "the class name " + Quoted(classNames.at(static_cast<std::size_t>(*wanted)));
        }
        return R"(one of the class names "CDate", "CRoom", "CCashOffice" and "CHouse")";
    case Shape::Unsigned:
        return "an integer from 0 to 4294967295";
    case Shape::Signed:
        return "an integer from -2147483648 to 2147483647";
    }
    return "a value";
}

// Where a tree's values are: nowhere in a text.
inline constexpr std::size_t inATree = std::numeric_limits<std::size_t>::max();

// A string of a text or a tree: its first bytes, decoded, and the length of
// the whole. The format's own strings are short, so that no reader needs more
// of any string than this; a message shows less.
inline constexpr std::size_t stringHeadSize = 64;
static_assert(stringHeadSize >= LongestMemberName() && stringHeadSize >= shownBytes + 4,
              "a string's head holds every key of the format, and what a message shows");

struct StringValue {
    std::string_view head;
    std::size_t size;

    [[nodiscard]] bool Is(std::string_view text) const noexcept
    {
        return size == text.size() && head == text;
    }
};

// An integer as a text or a tree gives it, in one form for either sign.
struct Integer {
    bool negative;
    uint64_t magnitude;

    [[nodiscard]] std::string Text() const
    {
        return (negative ? "-" : "") + std::to_string(magnitude);
    }
};

// The objects a document can hold.
using Object = std::variant<CDate, CRoom, CCashOffice, CHouse>;

// Takes the values of a document in their order, from a text or a tree, and
// builds the document's object from them, refusing at the first value that
// the format does not have there. The nesting is the format's own, so it
// keeps its place in an array of four frames: document, house, rooms, room;
// since a value nested deeper is refused before anything in it is read,
// neither the parser nor the tree walker ever go deeper than that.
class Reader {
public:
    // A reader of `text`, whose refusals give their line and column; for a
    // tree, `text` is null and its values come `inATree`.
    Reader(std::optional<Kind> wanted, std::optional<std::string_view> text) noexcept
        : m_wanted(wanted), m_text(text)
    {
    }

    // The values, each `at` the byte offset of its first byte in the text (a
    // key's opening quote, an object's closing brace).
    void BeginObject(std::size_t at);
    void Key(StringValue name, std::size_t at);
    void EndObject(std::size_t at);
    void BeginArray(std::size_t at);
    void EndArray(std::size_t at);
    void String(StringValue text, std::size_t at);
    void Number(Integer value, std::size_t at);
    // Any other value, as a message names it ("null", "the number 1.5").
    [[noreturn]] void Other(const std::string& found, std::size_t at) const
    {
        RefuseValue(found, at);
    }

    // The text is no JSON at `at`, as `problem` says, inside the value that
    // comes next (`inValue`) or else between the values of the innermost
    // object or array.
    [[noreturn]] void RefuseText(std::size_t at, std::string_view problem, bool inValue) const
    {
        throw Refusal::InText(*m_text, at, Pointer(!inValue), problem, true);
    }

    // The object of a document read to its end.
    [[nodiscard]] Object Result() &&;

private:
    struct Frame {
        Shape shape;
        // The members seen so far, a bit each by their place in the table.
        uint32_t seen = 0;
        // The member whose value comes next.
        const Member* pending = nullptr;
        // The elements read so far, in an array.
        std::size_t elements = 0;
    };
    static_assert(members.size() <= 32, "a frame's mask has a bit for each member");

    // A room of the house, and where it began, to say which room repeats
    // another where the house refuses them.
    struct RoomPlace {
        int32_t number;
        int32_t area;
        std::size_t at;
    };

    // What the next value must be.
    [[nodiscard]] Shape Next() const noexcept
    {
        if (m_nDepth == 0) {
            return Shape::Document;
        }
        const Frame& top = Top();
        if (top.shape == Shape::Rooms) {
            return Shape::Room;
        }
        // The class comes first (see Key()), and says what the object is.
        return top.pending->value == Shape::Object ? ShapeOf(*m_kind) : top.pending->value;
    }

    [[nodiscard]] const Frame& Top() const noexcept { return m_frames.at(m_nDepth - 1); }
    [[nodiscard]] Frame& Top() noexcept { return m_frames.at(m_nDepth - 1); }

    // The JSON Pointer of the next value, or of the innermost object or array
    // when `ofContainer`. Its steps are the format's own keys and indices,
    // which need no escaping.
    [[nodiscard]] std::string Pointer(bool ofContainer = false) const
    {
        std::string pointer;
        const std::size_t depth = ofContainer && m_nDepth > 0 ? m_nDepth - 1 : m_nDepth;
        for (std::size_t frame = 0; frame < depth; ++frame) {
            const Frame& step = m_frames.at(frame);
            if (step.shape == Shape::Rooms) {
                pointer += '/' + std::to_string(step.elements);
            } else if (step.pending != nullptr) {
                pointer += '/';
                pointer += step.pending->name;
            }
        }
        return pointer;
    }

    [[noreturn]] void Refuse(std::size_t at, std::string_view pointer,
                             std::string_view problem) const
    {
        if (m_text) {
            throw Refusal::InText(*m_text, at, pointer, problem, false);
        }
        throw Refusal::OfValue(pointer, problem);
    }

    [[noreturn]] void RefuseValue(const std::string& found, std::size_t at) const
    {
        Refuse(at, Pointer(), "expected " + Expected(Next(), m_wanted) + ", found " + found);
    }

    // A value has been read: the member or element it was is done.
    void Done() noexcept
    {
        if (m_nDepth == 0) {
            return;
        }
        Frame& top = Top();
        if (top.shape == Shape::Rooms) {
            ++top.elements;
        } else {
            top.pending = nullptr;
        }
    }

    std::optional<Kind> m_wanted;
    std::optional<std::string_view> m_text;
    std::optional<Kind> m_kind;
    std::array<Frame, 4> m_frames{};
    std::size_t m_nDepth = 0;
    // A date's fields, and the current room's, which began at m_roomAt.
    std::array<uint32_t, 6> m_date{};
    std::array<int32_t, 3> m_room{};
    std::size_t m_roomAt = 0;
    CHouse::RoomList m_rooms;
    std::vector<RoomPlace> m_roomPlaces;
};

inline void Reader::String(StringValue text, std::size_t at)
{
    const Shape next = Next();
    if (next == Shape::FormatName && text.Is(jsonFormatName)) {
        Done();
        return;
    }
    if (next == Shape::ClassName) {
        for (std::size_t kind = 0; kind < classNames.size(); ++kind) {
            if (text.Is(classNames.at(kind)) &&
                (!m_wanted || static_cast<std::size_t>(*m_wanted) == kind)) {
                m_kind = static_cast<Kind>(kind);
                Done();
                return;
            }
        }
    }
    RefuseValue("the string " + Quoted(text.head, text.size), at);
}

inline void Reader::Number(Integer value, std::size_t at)
{
    // -0 is the integer 0.
    value.negative = value.negative && value.magnitude != 0;
    switch (Next()) {
    case Shape::Version:
        if (!value.negative && value.magnitude == jsonFormatVersion) {
            Done();
            return;
        }
        if (!value.negative && value.magnitude > jsonFormatVersion) {
            Refuse(at, Pointer(),
                   "version " + value.Text() + " is newer than this reader's version " +
                       std::to_string(jsonFormatVersion));
        }
        break;
    case Shape::Unsigned:
        if (!value.negative && value.magnitude <= std::numeric_limits<uint32_t>::max()) {
            m_date.at(Top().pending->field) = static_cast<uint32_t>(value.magnitude);
            Done();
            return;
        }
        break;
    case Shape::Signed: {
        constexpr uint64_t largest = std::numeric_limits<int32_t>::max();
        if (value.magnitude <= largest + (value.negative ? 1 : 0)) {
            m_room.at(Top().pending->field) =
                static_cast<int32_t>(value.negative ? -static_cast<int64_t>(value.magnitude)
                                                    : static_cast<int64_t>(value.magnitude));
            Done();
            return;
        }
        break;
    }
    default:
        break;
    }
    RefuseValue(value.Text(), at);
}

inline void Reader::BeginObject(std::size_t at)
{
    const Shape next = Next();
    switch (next) {
    case Shape::Document:
    case Shape::Date:
    case Shape::Room:
    case Shape::CashOffice:
    case Shape::House:
        m_frames.at(m_nDepth++) = Frame{next};
        m_room = {};
        m_roomAt = at;
        return;
    default:
        RefuseValue("an object", at);
    }
}

inline void Reader::Key(StringValue name, std::size_t at)
{
    Frame& top = Top();
    for (const Member& member : MembersOf(top.shape)) {
        if (!name.Is(member.name)) {
            continue;
        }
        const uint32_t bit = uint32_t{1} << IndexOf(member);
        if ((top.seen & bit) != 0) {
            Refuse(at, Pointer(true), "the key " + Quoted(name.head, name.size) + " is repeated");
        }
        top.pending = &member;
        // The object is read as its class, which must be known by then.
        if (member.value == Shape::Object && !m_kind) {
            Refuse(at, Pointer(), "the object comes before its class");
        }
        top.seen |= bit;
        return;
    }
    Refuse(at, Pointer(true),
           Expected(top.shape, m_wanted) + " has no key " + Quoted(name.head, name.size));
}

inline void Reader::EndObject(std::size_t at)
{
    const Frame& top = Top();
    for (const Member& member : MembersOf(top.shape)) {
        if ((top.seen & (uint32_t{1} << IndexOf(member))) == 0) {
            Refuse(at, Pointer(true), "the key " + Quoted(member.name) + " is missing");
        }
    }
    if (m_nDepth >= 2 && m_frames.at(m_nDepth - 2).shape == Shape::Rooms) {
        m_rooms.emplace_back(m_room.at(0), m_room.at(1));
        m_roomPlaces.push_back({m_room.at(0), m_room.at(1), m_roomAt});
    }
    --m_nDepth;
    Done();
}

inline void Reader::BeginArray(std::size_t at)
{
    if (Next() != Shape::Rooms) {
        RefuseValue("an array", at);
    }
    m_frames.at(m_nDepth++) = Frame{Shape::Rooms};
}

inline void Reader::EndArray(std::size_t /*at*/)
{
    --m_nDepth;
    Done();
}

inline Object Reader::Result() &&
{
    const CDate date(m_date.at(0), m_date.at(1), m_date.at(2), m_date.at(3), m_date.at(4),
                     m_date.at(5));
    switch (*m_kind) {
    case Kind::Date:
        return date;
    case Kind::Room:
        return CRoom(m_room.at(0), m_room.at(1));
    case Kind::CashOffice:
        return CCashOffice(m_room.at(0), m_room.at(1), m_room.at(2));
    case Kind::House:
        break;
    }
    if (std::optional<CHouse> house = CHouse::FromRooms(date, std::move(m_rooms))) {
        return std::move(*house);
    }
    // More rooms than a house holds, which the size limit keeps out of reach,
    // or two equal rooms: then name the first that repeats an earlier one, as
    // AddRoom would have refused it.
    if (m_roomPlaces.size() > CHouse::MaxRoomCount()) {
        Refuse(m_roomPlaces.back().at, "/object/rooms",
               "a house holds at most " + std::to_string(CHouse::MaxRoomCount()) + " rooms");
    }
    std::vector<std::pair<std::pair<int32_t, int32_t>, std::size_t>> sorted;
    sorted.reserve(m_roomPlaces.size());
    for (std::size_t index = 0; index < m_roomPlaces.size(); ++index) {
        const RoomPlace& room = m_roomPlaces.at(index);
        sorted.push_back({{room.number, room.area}, index});
    }
    std::sort(sorted.begin(), sorted.end());
    std::size_t first = sorted.size();
    std::size_t earlier = 0;
    for (std::size_t index = 1; index < sorted.size(); ++index) {
        if (sorted.at(index).first == sorted.at(index - 1).first &&
            sorted.at(index).second < first) {
            first = sorted.at(index).second;
            earlier = sorted.at(index - 1).second;
        }
    }
    Refuse(m_roomPlaces.at(first).at, "/object/rooms/" + std::to_string(first),
           "the room equals room " + std::to_string(earlier) +
               ", and a house holds no two equal rooms");
}

// Reads a JSON text (RFC 8259) and hands its values to a Reader, each with
// its byte offset. It takes what nlohmann's json::parse takes: a leading UTF-8
// byte order mark, and nothing else outside the RFC (no comments, no trailing
// commas). A string's head is decoded into a buffer of its own, and the rest
// only checked, so that no string, however long, takes memory.
class TextParser {
public:
    TextParser(std::string_view text, Reader& reader) noexcept : m_text(text), m_reader(reader) {}

    void Document()
    {
        constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
        if (m_text.substr(0, byteOrderMark.size()) == byteOrderMark) {
            m_next = byteOrderMark.size();
        }
        SkipSpace();
        Value();
        SkipSpace();
        if (m_next != m_text.size()) {
            Fail("expected the end of the text after the document", false);
        }
    }

private:
    // One value. The recursion through Object() and Array() goes no deeper
    // than the format's four levels: the Reader refuses a value nested
    // deeper before the parser reads anything in it.
    // NOLINTBEGIN(misc-no-recursion)
    void Value()
    {
        if (m_next == m_text.size()) {
            Fail("expected a value", true);
        }
        const std::size_t at = m_next;
        switch (m_text[m_next]) {
        case '{':
            Object();
            return;
        case '[':
            Array();
            return;
        case '"': {
            const StringValue text = ScanString(true);
            m_reader.String(text, at);
            return;
        }
        case 't':
            Literal("true");
            return;
        case 'f':
            Literal("false");
            return;
        case 'n':
            Literal("null");
            return;
        default:
            if (m_text[m_next] == '-' || IsDigit(m_text[m_next])) {
                NumberValue();
                return;
            }
            Fail("expected a value", true);
        }
    }

    void Object()
    {
        m_reader.BeginObject(m_next++);
        SkipSpace();
        if (Peek() != '}') {
            do {
                if (Peek() != '"') {
                    Fail("expected a key, a string", false);
                }
                const std::size_t keyAt = m_next;
                m_reader.Key(ScanString(false), keyAt);
                SkipSpace();
                if (Peek() != ':') {
                    Fail("expected ':' after a key", false);
                }
                ++m_next;
                SkipSpace();
                Value();
            } while (AnotherFollows('}', "expected ',' or '}' after a member"));
        }
        m_reader.EndObject(m_next++);
    }

    void Array()
    {
        m_reader.BeginArray(m_next++);
        SkipSpace();
        if (Peek() != ']') {
            do {
                Value();
            } while (AnotherFollows(']', "expected ',' or ']' after an element"));
        }
        m_reader.EndArray(m_next++);
    }
    // NOLINTEND(misc-no-recursion)

    // A string from its opening quote on: its head, decoded, and its length.
    StringValue ScanString(bool inValue)
    {
        ++m_next;
        m_nHeadSize = 0;
        std::size_t size = 0;
        for (;;) {
            if (m_next == m_text.size()) {
                Fail("the text ends inside a string", inValue);
            }
            const auto byte = static_cast<unsigned char>(m_text[m_next]);
            if (byte == '"') {
                ++m_next;
                return {std::string_view(m_head.data(), m_nHeadSize), size};
            }
            if (byte == '\\') {
                size += Escape(inValue);
            } else if (byte < 0x20) {
                Fail("a control character, which a string holds only escaped", inValue);
            } else {
                const std::size_t length = Utf8Length(m_text.substr(m_next));
                if (length == 0) {
                    Fail("a byte that begins no UTF-8 character, in a string", inValue);
                }
                Keep(m_text.substr(m_next, length));
                m_next += length;
                size += length;
            }
        }
    }

    // An escape from its backslash on, kept decoded; gives its length in
    // UTF-8.
    std::size_t Escape(bool inValue)
    {
        const std::size_t at = m_next;
        if (m_next + 1 == m_text.size()) {
            ++m_next;
            Fail("the text ends inside a string", inValue);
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
            Fail("an escape that JSON does not have", inValue);
        }
        m_next += 2;
        uint32_t codePoint = Hex(inValue);
        if (codePoint >= 0xDC00 && codePoint <= 0xDFFF) {
            m_next = at;
            Fail("a low surrogate with no high one before it", inValue);
        }
        if (codePoint >= 0xD800 && codePoint <= 0xDBFF) {
            if (m_text.substr(m_next, 2) != "\\u") {
                Fail("a high surrogate with no low one after it", inValue);
            }
            m_next += 2;
            const uint32_t low = Hex(inValue);
            if (low < 0xDC00 || low > 0xDFFF) {
                m_next -= 6;
                Fail("a high surrogate with no low one after it", inValue);
            }
            codePoint = 0x10000 + ((codePoint - 0xD800) << 10U) + (low - 0xDC00);
        }
        return KeepCodePoint(codePoint);
    }

    // Four hexadecimal digits.
    uint32_t Hex(bool inValue)
    {
        uint32_t value = 0;
        for (int digit = 0; digit < 4; ++digit) {
            const char character = m_next < m_text.size() ? m_text[m_next] : '\0';
            uint32_t nibble = 16;
            if (IsDigit(character)) {
                nibble = static_cast<uint32_t>(character - '0');
            } else if (character >= 'a' && character <= 'f') {
                nibble = static_cast<uint32_t>(character - 'a' + 10);
            } else if (character >= 'A' && character <= 'F') {
                nibble = static_cast<uint32_t>(character - 'A' + 10);
            }
            if (nibble == 16) {
                Fail("expected four hexadecimal digits after \\u", inValue);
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

    // A number as JSON writes it: an integer of up to 64 bits goes to the
    // reader as one, anything else (a fraction, an exponent, more digits) as
    // its text.
    void NumberValue()
    {
        const std::size_t at = m_next;
        const bool negative = m_text[m_next] == '-';
        if (negative) {
            ++m_next;
        }
        if (!IsDigit(Peek())) {
            Fail("expected a digit", true);
        }
        uint64_t magnitude = 0;
        bool integer = true;
        if (Peek() == '0') {
            ++m_next;
        } else {
            while (IsDigit(Peek())) {
                const auto digit = static_cast<uint64_t>(m_text[m_next] - '0');
                integer =
                    integer && magnitude <= (std::numeric_limits<uint64_t>::max() - digit) / 10;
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
        if (integer) {
            m_reader.Number({negative, magnitude}, at);
        } else {
            m_reader.Other("the number " + Shortened(m_text.substr(at, m_next - at)), at);
        }
    }

    void Digits(std::string_view problem)
    {
        if (!IsDigit(Peek())) {
            Fail(problem, true);
        }
        while (IsDigit(Peek())) {
            ++m_next;
        }
    }

    void Literal(std::string_view literal)
    {
        const std::size_t at = m_next;
        for (const char expected : literal) {
            if (Peek() != expected) {
                Fail("expected the literal " + std::string(literal), true);
            }
            ++m_next;
        }
        m_reader.Other(std::string(literal), at);
    }

    // After a member or an element: true where a comma says that another
    // follows, false at the closing bracket, which is left to read.
    bool AnotherFollows(char close, std::string_view problem)
    {
        SkipSpace();
        if (Peek() == ',') {
            ++m_next;
            SkipSpace();
            return true;
        }
        if (Peek() != close) {
            Fail(problem, false);
        }
        return false;
    }

    void SkipSpace() noexcept
    {
        while (m_next < m_text.size() && (m_text[m_next] == ' ' || m_text[m_next] == '\n' ||
                                          m_text[m_next] == '\r' || m_text[m_next] == '\t')) {
            ++m_next;
        }
    }

    // The next byte, or NUL at the end (where no JSON byte can be NUL).
    [[nodiscard]] char Peek() const noexcept
    {
        return m_next < m_text.size() ? m_text[m_next] : '\0';
    }

    static bool IsDigit(char character) noexcept { return character >= '0' && character <= '9'; }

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

    [[noreturn]] void Fail(std::string_view problem, bool inValue) const
    {
        m_reader.RefuseText(m_next, "syntax error, " + std::string(problem) + ", found " + Found(),
                            inValue);
    }

    std::string_view m_text;
    Reader& m_reader;
    std::size_t m_next = 0;
    std::array<char, stringHeadSize> m_head{};
    std::size_t m_nHeadSize = 0;
};

inline Object Read(std::string_view text, std::optional<Kind> wanted)
{
    if (text.size() > jsonTextLimit) {
        throw Refusal::InText(text, jsonTextLimit, "",
                              "the text is longer than the limit of " +
                                  std::to_string(jsonTextLimit) + " bytes",
                              true);
    }
    Reader reader(wanted, text);
    TextParser(text, reader).Document();
    return std::move(reader).Result();
}

// Hands a tree's values to a Reader, as the parser hands a text's: the
// document's envelope first, in the order ToJson writes it, then any other
// keys; every other object's keys in the tree's own order (which nlohmann's
// json sorts). A tree can hold what no text does, such as a string that is
// no UTF-8 or a floating-point number: the Reader refuses those as any value
// the format has no place for. As with the parser, the Reader refuses a value
// nested deeper than the format before the walk goes into it.
// NOLINTBEGIN(misc-no-recursion)
template <typename Json> void Walk(const Json& value, Reader& reader, bool isDocument)
{
    switch (value.type()) {
    case nlohmann::json::value_t::object: {
        reader.BeginObject(inATree);
        const auto member = [&reader](const std::string& key, const Json& item) {
            reader.Key({std::string_view(key).substr(0, stringHeadSize), key.size()}, inATree);
            Walk(item, reader, false);
        };
        const MembersOf envelope(Shape::Document);
        if (isDocument) {
            for (const Member& key : envelope) {
                if (const auto found = value.find(std::string(key.name)); found != value.end()) {
                    member(found.key(), found.value());
                }
            }
        }
        for (auto item = value.begin(); item != value.end(); ++item) {
            const bool inEnvelope =
                std::any_of(envelope.begin(), envelope.end(),
                            [&item](const Member& key) { return key.name == item.key(); });
            if (!isDocument || !inEnvelope) {
                member(item.key(), item.value());
            }
        }
        reader.EndObject(inATree);
        return;
    }
    case nlohmann::json::value_t::array:
        reader.BeginArray(inATree);
        for (const Json& element : value) {
            Walk(element, reader, false);
        }
        reader.EndArray(inATree);
        return;
    case nlohmann::json::value_t::string: {
        const auto& text = value.template get_ref<const typename Json::string_t&>();
        reader.String({std::string_view(text).substr(0, stringHeadSize), text.size()}, inATree);
        return;
    }
    case nlohmann::json::value_t::number_integer: {
        const auto number = value.template get<int64_t>();
        // Negated in unsigned arithmetic, which the smallest value survives.
        reader.Number({number < 0, number < 0 ? uint64_t{0} - static_cast<uint64_t>(number)
                                              : static_cast<uint64_t>(number)},
                      inATree);
        return;
    }
    case nlohmann::json::value_t::number_unsigned:
        reader.Number({false, value.template get<uint64_t>()}, inATree);
        return;
    case nlohmann::json::value_t::number_float:
        reader.Other("the number " + Shortened(value.dump()), inATree);
    case nlohmann::json::value_t::boolean:
        reader.Other(value.template get<bool>() ? "true" : "false", inATree);
    case nlohmann::json::value_t::null:
        reader.Other("null", inATree);
    case nlohmann::json::value_t::binary:
        reader.Other("binary data", inATree);
    case nlohmann::json::value_t::discarded:
        break;
    }
    reader.Other("a discarded value", inATree);
}
// NOLINTEND(misc-no-recursion)

// nlohmann's hooks for one class, so that a program's own documents hold the
// objects in exactly the format, with the same refusals. Like ToJson, they
// write an object as its run-time class: a cash office held as a room is
// written as a cash office, and reads back as one.
template <typename Class> struct Serializer {
    // NOLINTBEGIN(readability-identifier-naming): the names nlohmann calls
    template <typename Json> static void to_json(Json& json, const Class& object)
    {
        json = Json::parse(ToJson(object));
    }

    template <typename Json> static Class from_json(const Json& json)
    {
        Reader reader(KindOf<Class>(), std::nullopt);
        Walk(json, reader, true);
        return std::get<Class>(std::move(reader).Result());
    }

    // Reads into `object` only once the whole value has been read.
    template <typename Json> static void from_json(const Json& json, Class& object)
    {
        object = from_json(json);
    }
    // NOLINTEND(readability-identifier-naming)
};

} // namespace house_json

inline CJsonError CJsonError::AtValue(std::string_view pointer, std::string_view problem)
{
    return house_json::Refusal::OfValue(pointer, problem);
}

inline CJsonError CJsonError::AtByte(std::size_t offset, std::string_view problem)
{
    return house_json::Refusal::AtByte(offset, problem);
}

inline std::string ToJson(const CBasicClass& object, int indent)
{
    using namespace house_json;
    if (indent > jsonIndentLimit) {
        throw std::invalid_argument("ToJson indents by at most " + std::to_string(jsonIndentLimit) +
                                    " spaces");
    }
    const std::optional<Kind> kind = ExactKindOf(object);
    if (!kind) {
        throw Refusal::OfValue("/class", "the format has no class " + Quoted(object.ClassName()) +
                                             " derived from the library's");
    }
    // Measured first, so that a text the readers would refuse is never made.
    CountingSink counter;
    Writer<CountingSink> measuring(indent, counter);
    WriteDocument(measuring, object, *kind);
    if (counter.Size() > jsonTextLimit) {
        throw Refusal::OfValue("", "the text would be longer than the readers' limit of " +
                                       std::to_string(jsonTextLimit) + " bytes");
    }
    StringSink text(counter.Size());
    Writer<StringSink> writer(indent, text);
    WriteDocument(writer, object, *kind);
    return std::move(text).Text();
}

inline std::unique_ptr<CBasicClass> FromJson(std::string_view text)
{
    return std::visit(
        [](auto&& object) -> std::unique_ptr<CBasicClass> {
            using Class = std::decay_t<decltype(object)>;
            return std::make_unique<Class>(std::forward<decltype(object)>(object));
        },
        house_json::Read(text, std::nullopt));
}

template <typename Class> Class FromJsonAs(std::string_view text)
{
    return std::get<Class>(house_json::Read(text, house_json::KindOf<Class>()));
}

// nlohmann::json json = house;  json.get<CHouse>();  json.get_to(house);
template <> struct nlohmann::adl_serializer<CDate> : house_json::Serializer<CDate> {
};
template <> struct nlohmann::adl_serializer<CRoom> : house_json::Serializer<CRoom> {
};
template <> struct nlohmann::adl_serializer<CCashOffice> : house_json::Serializer<CCashOffice> {
};
template <> struct nlohmann::adl_serializer<CHouse> : house_json::Serializer<CHouse> {
};
