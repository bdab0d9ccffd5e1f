#pragma once

// Saving objects as JSON and reading them back exactly, through nlohmann/json:
//   const std::string text = ToJson(house);             // ToJson(house, 4) indents
//   const CHouse same = FromJsonAs<CHouse>(text);       // CJsonError unless a house
//   const std::unique_ptr<CBasicClass> any = FromJson(text);
//   nlohmann::json document = {{"home", house}};        // inside a program's own JSON
//   const auto home = document.at("home").get<CHouse>();
// The format, version 1, is a document that names the format, its version and
// the object's class, then holds the object's members under names that say
// what they are; the README has its table. Any stored values, valid or not,
// are written and read back exactly: IsValid plays no part.
//
// The header stands alone beside the library: a program that includes it uses
// nlohmann/json 3.11 or later (CMake: house::json, which links
// nlohmann_json::nlohmann_json; pkg-config: house-json).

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
// text the readers take (256 MiB), and the widest indent ToJson writes.
inline constexpr std::string_view jsonFormatName = "house-object";
inline constexpr uint64_t jsonFormatVersion = 1;
inline constexpr std::size_t jsonTextLimit = std::size_t{256} << 20U;
inline constexpr int jsonIndentLimit = 1024;

// Why a JSON text was refused, and where. The only exception the readers
// throw, besides std::bad_alloc.
class CJsonError : public std::runtime_error {
public:
    // The value at the JSON Pointer `pointer` (such as "/object/rooms/3/area";
    // "" is the whole document) is wrong as `problem` says.
    static CJsonError AtValue(std::string_view pointer, std::string_view problem);

    // The text is wrong at byte `offset` (counted from 0), as `problem` says:
    // it is not JSON there, or too long.
    static CJsonError AtByte(std::size_t offset, std::string_view problem);

    // The JSON Pointer of the offending value, or, for a text that is not JSON
    // or is too long, the byte offset in decimal ("17"). A view into what(),
    // which says the same and what is wrong there.
    [[nodiscard]] std::string_view Where() const noexcept
    {
        return std::string_view(what()).substr(m_nWhereBegin, m_nWhereSize);
    }

private:
    CJsonError(const std::string& message, std::size_t whereBegin, std::size_t whereSize)
        : std::runtime_error(message), m_nWhereBegin(whereBegin), m_nWhereSize(whereSize)
    {
    }

    // Offsets into what(), so that copying the error cannot throw.
    std::size_t m_nWhereBegin;
    std::size_t m_nWhereSize;
};

// The object as a document of its run-time class: compact for a negative
// `indent`, or indented by `indent` spaces per level, up to jsonIndentLimit,
// as nlohmann's dump(indent) does. The same object always gives the same
// bytes. Throws CJsonError for a class derived from one of the library's,
// which the format has no name for, and std::invalid_argument for a wider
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
// How it is done: the format's table, a writer and a reader that builds the
// objects straight from the parser's events, with no tree of the document.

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

// Writes JSON as nlohmann's dump does: compact, or indented.
class Writer {
public:
    Writer(int indent, std::size_t expectedSize) : m_nIndent(indent)
    {
        m_strText.reserve(expectedSize);
    }

    void BeginObject() { Open('{'); }
    void EndObject() { Close('}'); }
    void BeginArray() { Open('['); }
    void EndArray() { Close(']'); }

    // The member's name; its value comes next.
    void Key(std::string_view name)
    {
        Separate();
        m_strText += '"';
        m_strText += name;
        m_strText += m_nIndent < 0 ? "\":" : "\": ";
        m_bAfterKey = true;
    }

    template <typename Integer> void Number(Integer value)
    {
        Separate();
        std::array<char, std::numeric_limits<Integer>::digits10 + 3> digits{};
        const std::to_chars_result written =
            std::to_chars(digits.data(), digits.data() + digits.size(), value);
        m_strText.append(digits.data(), written.ptr);
    }

    // A string of the format's own, which needs no escaping.
    void String(std::string_view text)
    {
        Separate();
        m_strText += '"';
        m_strText += text;
        m_strText += '"';
    }

    [[nodiscard]] std::string Text() && { return std::move(m_strText); }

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
            m_strText += ',';
        }
        m_bFirst = false;
        if (m_nDepth > 0) {
            NewLine();
        }
    }

    void NewLine()
    {
        if (m_nIndent >= 0) {
            m_strText += '\n';
            m_strText.append(static_cast<std::size_t>(m_nIndent) * m_nDepth, ' ');
        }
    }

    void Open(char bracket)
    {
        Separate();
        m_strText += bracket;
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
        m_strText += bracket;
        m_bFirst = false;
    }

    std::string m_strText;
    int m_nIndent;
    std::size_t m_nDepth = 0;
    bool m_bFirst = true;
    bool m_bAfterKey = false;
};

inline std::array<uint32_t, 6> FieldsOf(const CDate& date) noexcept
{
    return {date.GetDay(),  date.GetMonth(),  date.GetYear(),
            date.GetHour(), date.GetMinute(), date.GetSecond()};
}

template <typename Integer, std::size_t count>
void WriteObject(Writer& writer, Shape shape, const std::array<Integer, count>& fields)
{
    writer.BeginObject();
    for (const Member& member : MembersOf(shape)) {
        writer.Key(member.name);
        writer.Number(fields.at(member.field));
    }
    writer.EndObject();
}

inline void WriteHouse(Writer& writer, const CHouse& house)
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

// The text with every byte that begins no valid UTF-8 character replaced by
// U+FFFD, and every control character written as JSON writes it in a string
// ("\u0001"), so that a message can show what it quotes.
inline std::string Printable(std::string_view text)
{
    std::string printable;
    printable.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        if (lead < 0x20) {
            constexpr std::string_view hex = "0123456789abcdef";
            printable.append("\\u00").append(1, hex.at(lead >> 4U)).append(1, hex.at(lead & 15U));
            ++at;
            continue;
        }
        // The lead byte says how long the character is; RFC 3629 says which
        // second bytes may follow it.
        std::size_t length = 0;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        }
        bool valid = length != 0 && at + length <= text.size();
        for (std::size_t next = 1; valid && next < length; ++next) {
            const auto byte = static_cast<unsigned char>(text[at + next]);
            valid = next == 1 ? byte >= low && byte <= high : byte >= 0x80 && byte <= 0xBF;
        }
        if (valid) {
            printable.append(text.substr(at, length));
            at += length;
        } else {
            printable.append("\xEF\xBF\xBD");
            ++at;
        }
    }
    return printable;
}

// A text quoted as JSON, cut short where it is long, for a message.
inline std::string Quoted(std::string_view text)
{
    constexpr std::size_t longest = 40;
    const bool cut = text.size() > longest;
    const std::string quoted = nlohmann::json(std::string(text.substr(0, longest)))
                                   .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    return cut ? quoted + "..." : quoted;
}

// A key as a step of a JSON Pointer: "~" and "/" escaped as "~0" and "~1".
// A control character, which a message could not show (a NUL would end it),
// is written as JSON writes it in a string, such as "\u0000".
inline std::string PointerToken(std::string_view key)
{
    std::string token;
    for (const char character : key) {
        if (character == '~') {
            token += "~0";
        } else if (character == '/') {
            token += "~1";
        } else if (static_cast<unsigned char>(character) < 0x20) {
            const std::string escaped = nlohmann::json(std::string(1, character)).dump();
            token += escaped.substr(1, escaped.size() - 2);
        } else {
            token += character;
        }
    }
    return token;
}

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

// An integer as the parser gives it, in one form for either sign.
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

// Receives the parser's events (nlohmann's SAX interface) and builds the
// document's object from them, refusing at the first value that the format
// does not have there. The nesting is the format's own, so it keeps its place
// in an array of four frames: document, house, rooms, room.
class Reader {
public:
    explicit Reader(std::optional<Kind> wanted) noexcept : m_wanted(wanted) {}

    // NOLINTBEGIN(readability-identifier-naming): the names the parser calls
    bool null() { RefuseValue("null"); }
    bool boolean(bool value) { RefuseValue(value ? "true" : "false"); }
    bool number_integer(nlohmann::json::number_integer_t value)
    {
        if (value >= 0) {
            return Take(Integer{false, static_cast<uint64_t>(value)});
        }
        // Negated in unsigned arithmetic, which the smallest value survives.
        return Take(Integer{true, uint64_t{0} - static_cast<uint64_t>(value)});
    }
    bool number_unsigned(nlohmann::json::number_unsigned_t value)
    {
        return Take(Integer{false, value});
    }
    bool number_float(nlohmann::json::number_float_t /*value*/,
                      const nlohmann::json::string_t& text)
    {
        RefuseValue("the number " + text);
    }
    bool string(nlohmann::json::string_t& text);
    bool binary(nlohmann::json::binary_t& /*bytes*/) { RefuseValue("binary data"); }
    bool start_object(std::size_t /*elements*/);
    bool key(nlohmann::json::string_t& name);
    bool end_object();
    bool start_array(std::size_t /*elements*/);
    bool end_array();
    bool parse_error(std::size_t position, const std::string& lastToken,
                     const nlohmann::json::exception& error);
    // NOLINTEND(readability-identifier-naming)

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
        // The class comes first (see key()), and says what the object is.
        return top.pending->value == Shape::Object ? ShapeOf(*m_kind) : top.pending->value;
    }

    [[nodiscard]] const Frame& Top() const noexcept { return m_frames.at(m_nDepth - 1); }
    [[nodiscard]] Frame& Top() noexcept { return m_frames.at(m_nDepth - 1); }

    // The JSON Pointer of the next value, or of the innermost object or array
    // when `ofContainer`.
    [[nodiscard]] std::string Pointer(bool ofContainer = false) const
    {
        std::string pointer;
        for (std::size_t depth = 0; depth < m_nDepth; ++depth) {
            const Frame& frame = m_frames.at(depth);
            if (ofContainer && depth + 1 == m_nDepth) {
                break;
            }
            if (frame.shape == Shape::Rooms) {
                pointer += '/' + std::to_string(frame.elements);
            } else if (frame.pending != nullptr) {
                pointer += '/';
                pointer += frame.pending->name;
            }
        }
        return pointer;
    }

    [[noreturn]] static void Refuse(std::string_view pointer, std::string_view problem)
    {
        throw CJsonError::AtValue(pointer, problem);
    }

    [[noreturn]] void RefuseValue(const std::string& found) const
    {
        Refuse(Pointer(), "expected " + Expected(Next(), m_wanted) + ", found " + found);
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

    bool Take(Integer value);
    void TakeRoom();

    std::optional<Kind> m_wanted;
    std::optional<Kind> m_kind;
    std::array<Frame, 4> m_frames{};
    std::size_t m_nDepth = 0;
    // A date's fields, and the current room's.
    std::array<uint32_t, 6> m_date{};
    std::array<int32_t, 3> m_room{};
    CHouse::RoomList m_rooms;
    // The rooms' numbers and areas again, to say which room repeats another
    // where the house refuses them.
    std::vector<std::pair<int32_t, int32_t>> m_roomKeys;
};

inline bool Reader::string(nlohmann::json::string_t& text)
{
    const Shape next = Next();
    if (next == Shape::FormatName && text == jsonFormatName) {
        Done();
        return true;
    }
    if (next == Shape::ClassName) {
        for (std::size_t kind = 0; kind < classNames.size(); ++kind) {
            if (text == classNames.at(kind) &&
                (!m_wanted || static_cast<std::size_t>(*m_wanted) == kind)) {
                m_kind = static_cast<Kind>(kind);
                Done();
                return true;
            }
        }
    }
    RefuseValue("the string " + Quoted(text));
}

inline bool Reader::Take(Integer value)
{
    const Shape next = Next();
    const Frame* const top = m_nDepth == 0 ? nullptr : &Top();
    switch (next) {
    case Shape::Version:
        if (!value.negative && value.magnitude == jsonFormatVersion) {
            Done();
            return true;
        }
        if (!value.negative && value.magnitude > jsonFormatVersion) {
            Refuse(Pointer(), "version " + value.Text() + " is newer than this reader's version " +
                                  std::to_string(jsonFormatVersion));
        }
        break;
    case Shape::Unsigned:
        if (!value.negative && value.magnitude <= std::numeric_limits<uint32_t>::max()) {
            m_date.at(top->pending->field) = static_cast<uint32_t>(value.magnitude);
            Done();
            return true;
        }
        break;
    case Shape::Signed: {
        constexpr uint64_t largest = std::numeric_limits<int32_t>::max();
        if (value.magnitude <= largest + (value.negative ? 1 : 0)) {
            m_room.at(top->pending->field) =
                static_cast<int32_t>(value.negative ? -static_cast<int64_t>(value.magnitude)
                                                    : static_cast<int64_t>(value.magnitude));
            Done();
            return true;
        }
        break;
    }
    default:
        break;
    }
    RefuseValue(value.Text());
}

inline bool Reader::start_object(std::size_t /*elements*/)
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
        return true;
    default:
        RefuseValue("an object");
    }
}

inline bool Reader::key(nlohmann::json::string_t& name)
{
    Frame& top = Top();
    for (const Member& member : MembersOf(top.shape)) {
        if (member.name != name) {
            continue;
        }
        top.pending = &member;
        const uint32_t bit = uint32_t{1} << IndexOf(member);
        if ((top.seen & bit) != 0) {
            Refuse(Pointer(), "the key " + Quoted(name) + " is repeated");
        }
        // The object is read as its class, which must be known by then.
        if (member.value == Shape::Object && !m_kind) {
            Refuse(Pointer(), "the object comes before its class");
        }
        top.seen |= bit;
        return true;
    }
    Refuse(Pointer() + '/' + PointerToken(name),
           Expected(top.shape, m_wanted) + " has no key " + Quoted(name));
}

inline bool Reader::end_object()
{
    const Frame& top = Top();
    const MembersOf expected(top.shape);
    for (const Member& member : expected) {
        if ((top.seen & (uint32_t{1} << IndexOf(member))) == 0) {
            Refuse(Pointer(true), "the key " + Quoted(member.name) + " is missing");
        }
    }
    if (m_nDepth >= 2 && m_frames.at(m_nDepth - 2).shape == Shape::Rooms) {
        TakeRoom();
    }
    --m_nDepth;
    Done();
    return true;
}

inline void Reader::TakeRoom()
{
    m_rooms.emplace_back(m_room.at(0), m_room.at(1));
    m_roomKeys.emplace_back(m_room.at(0), m_room.at(1));
}

inline bool Reader::start_array(std::size_t /*elements*/)
{
    if (Next() != Shape::Rooms) {
        RefuseValue("an array");
    }
    m_frames.at(m_nDepth++) = Frame{Shape::Rooms};
    return true;
}

inline bool Reader::end_array()
{
    --m_nDepth;
    Done();
    return true;
}

inline bool Reader::parse_error(std::size_t position, const std::string& lastToken,
                                const nlohmann::json::exception& error)
{
    // A number too large for a double (1e400) is JSON all the same: refused
    // as any number that is no integer of its member's type.
    constexpr int numberOutOfRange = 406;
    if (error.id == numberOutOfRange) {
        RefuseValue("the number " + lastToken);
    }
    // nlohmann counts the bytes read, the offending one included; its message
    // begins with its own name for the error and the line and column.
    const std::string_view message = error.what();
    const std::size_t column = message.find("column ");
    const std::size_t text = column == std::string_view::npos ? column : message.find(": ", column);
    // It quotes what it read last as it stands, which may be no UTF-8.
    throw CJsonError::AtByte(
        position == 0 ? 0 : position - 1,
        Printable(text == std::string_view::npos ? message : message.substr(text + 2)));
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
    if (m_roomKeys.size() > CHouse::MaxRoomCount()) {
        Refuse("/object/rooms",
               "a house holds at most " + std::to_string(CHouse::MaxRoomCount()) + " rooms");
    }
    std::vector<std::pair<std::pair<int32_t, int32_t>, std::size_t>> sorted;
    sorted.reserve(m_roomKeys.size());
    for (std::size_t index = 0; index < m_roomKeys.size(); ++index) {
        sorted.emplace_back(m_roomKeys.at(index), index);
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
    throw CJsonError::AtValue("/object/rooms/" + std::to_string(first),
                              "the room equals room " + std::to_string(earlier) +
                                  ", and a house holds no two equal rooms");
}

inline Object Read(std::string_view text, std::optional<Kind> wanted)
{
    if (text.size() > jsonTextLimit) {
        throw CJsonError::AtByte(jsonTextLimit, "the text is longer than the limit of " +
                                                    std::to_string(jsonTextLimit) + " bytes");
    }
    // nlohmann's parser takes a NUL for the end of the text, and would read
    // no further; no JSON text holds one.
    if (const std::size_t nul = text.find('\0'); nul != std::string_view::npos) {
        throw CJsonError::AtByte(nul, "a NUL byte, which no JSON text holds");
    }
    Reader reader(wanted);
    nlohmann::json::sax_parse(text.data(), text.data() + text.size(), &reader);
    return std::move(reader).Result();
}

// A tree as the text of a document, its envelope's keys first, in the order
// ToJson writes them, then any others: a tree, whose keys nlohmann sorts, is
// judged as its text would be, the format and version before the object.
template <typename Json> std::string DocumentText(const Json& json)
{
    const auto text = [](const Json& value) {
        return value.dump(-1, ' ', false, Json::error_handler_t::replace);
    };
    if (!json.is_object()) {
        return text(json);
    }
    const MembersOf envelope(Shape::Document);
    std::string document = "{";
    const auto add = [&document, &text](const std::string& key, const Json& value) {
        document += (document.size() > 1 ? "," : "") + text(Json(key)) + ':' + text(value);
    };
    for (const Member& member : envelope) {
        if (const auto found = json.find(std::string(member.name)); found != json.end()) {
            add(found.key(), found.value());
        }
    }
    for (auto item = json.begin(); item != json.end(); ++item) {
        if (std::none_of(envelope.begin(), envelope.end(),
                         [&item](const Member& member) { return member.name == item.key(); })) {
            add(item.key(), item.value());
        }
    }
    return document + '}';
}

// nlohmann's hooks for one class, through the text, so that a program's own
// documents hold the objects in exactly the format, with the same refusals.
// Like ToJson, they write an object as its run-time class: a cash office held
// as a room is written as a cash office, and reads back as one.
template <typename Class> struct Serializer {
    // NOLINTBEGIN(readability-identifier-naming): the names nlohmann calls
    template <typename Json> static void to_json(Json& json, const Class& object)
    {
        json = Json::parse(ToJson(object));
    }

    template <typename Json> static Class from_json(const Json& json)
    {
        return FromJsonAs<Class>(DocumentText(json));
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
    const std::string prefix = "house JSON at \"";
    return {prefix + std::string(pointer) + "\": " + std::string(problem), prefix.size(),
            pointer.size()};
}

inline CJsonError CJsonError::AtByte(std::size_t offset, std::string_view problem)
{
    const std::string prefix = "house JSON at byte ";
    const std::string where = std::to_string(offset);
    return {prefix + where + ": " + std::string(problem), prefix.size(), where.size()};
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
        throw CJsonError::AtValue("/class", "the format has no class " +
                                                Quoted(object.ClassName()) +
                                                " derived from the library's");
    }
    const auto* house = dynamic_cast<const CHouse*>(&object);
    constexpr std::size_t bytesPerRoom = 32;
    Writer writer(indent, 200 + (house == nullptr ? 0 : bytesPerRoom * house->GetRoomCount()));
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
            writer.String(classNames.at(static_cast<std::size_t>(*kind)));
            break;
        default:
            break;
        }
    }
    switch (*kind) {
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
        WriteHouse(writer, *house);
        break;
    }
    writer.EndObject();
    return std::move(writer).Text();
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
