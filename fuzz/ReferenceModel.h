#pragma once

// An independent model of what every object of the library should hold, say
// and answer. The fuzzer keeps one ObjectModel beside each real object, updates
// it by its own rules and compares. Nothing here calls the library: the texts
// are built with std::to_string instead of streams, validity is worked out
// with a switch instead of a table, and house equality by sorting instead of
// searching, so that a fault in the library cannot hide behind the same fault
// in its expectation.

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace reference {

enum class Kind : std::uint8_t { Date, Room, CashOffice, House };

struct DateModel {
    std::uint32_t day = 0;
    std::uint32_t month = 0;
    std::uint32_t year = 0;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::uint32_t second = 0;
};

struct RoomModel {
    std::int32_t number = 0;
    std::int32_t area = 0;
};

// The values one object should hold; which fields count depends on its kind.
struct ObjectModel {
    Kind kind = Kind::Date;
    DateModel date;               // a date's value, or a house's founding date
    RoomModel room;               // a room's or a cash office's number and area
    std::int32_t counter = 0;     // a cash office's counter
    std::vector<RoomModel> rooms; // a house's rooms, in the order they were added
};

inline bool SameDate(const DateModel& left, const DateModel& right)
{
    return left.day == right.day && left.month == right.month && left.year == right.year &&
           left.hour == right.hour && left.minute == right.minute && left.second == right.second;
}

inline bool SameRoom(const RoomModel& left, const RoomModel& right)
{
    return left.number == right.number && left.area == right.area;
}

inline bool Holds(const std::vector<RoomModel>& rooms, const RoomModel& room)
{
    return std::any_of(rooms.begin(), rooms.end(),
                       [&room](const RoomModel& held) { return SameRoom(held, room); });
}

// A house's rooms as sorted (number, area) pairs, for order-blind comparisons.
inline std::vector<std::pair<std::int32_t, std::int32_t>>
SortedPairs(const std::vector<RoomModel>& rooms)
{
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    pairs.reserve(rooms.size());
    for (const RoomModel& room : rooms) {
        pairs.emplace_back(room.number, room.area);
    }
    std::sort(pairs.begin(), pairs.end());
    return pairs;
}

inline bool SameRoomSet(const std::vector<RoomModel>& left, const std::vector<RoomModel>& right)
{
    return SortedPairs(left) == SortedPairs(right);
}

inline bool PairwiseDistinct(const std::vector<RoomModel>& rooms)
{
    const auto pairs = SortedPairs(rooms);
    return std::adjacent_find(pairs.begin(), pairs.end()) == pairs.end();
}

// ---------------------------------------------------------------------------
// Texts

inline std::string ClassName(Kind kind)
{
    switch (kind) {
    case Kind::Date:
        return "CDate";
    case Kind::Room:
        return "CRoom";
    case Kind::CashOffice:
        return "CCashOffice";
    case Kind::House:
        return "CHouse";
    }
    return "?";
}

// The texts are appended piece by piece into one string, which keeps the
// fuzzer's allocations (slow under AddressSanitizer) down to about one per text.

// At least two digits, zero padded; wider values in full.
inline void AppendTwoDigits(std::string& text, std::uint32_t value)
{
    if (value < 10) {
        text += '0';
    }
    text += std::to_string(value);
}

inline void AppendDate(std::string& text, const DateModel& date)
{
    AppendTwoDigits(text, date.day);
    text += '.';
    AppendTwoDigits(text, date.month);
    text += '.';
    text += std::to_string(date.year);
    text += " - ";
    AppendTwoDigits(text, date.hour);
    text += ':';
    AppendTwoDigits(text, date.minute);
    text += ':';
    AppendTwoDigits(text, date.second);
}

inline void AppendDateDump(std::string& text, const DateModel& date)
{
    text += "DEBUG info for 'CDate'\n";
    text += "      m_nDay    = ";
    text += std::to_string(date.day);
    text += "\n      m_nMonth  = ";
    text += std::to_string(date.month);
    text += "\n      m_nYear   = ";
    text += std::to_string(date.year);
    text += "\n      m_nHour   = ";
    text += std::to_string(date.hour);
    text += "\n      m_nMinute = ";
    text += std::to_string(date.minute);
    text += "\n      m_nSecond = ";
    text += std::to_string(date.second);
    text += '\n';
}

inline void AppendRoomLine(std::string& text, const RoomModel& room)
{
    text += "Room no. ";
    text += std::to_string(room.number);
    text += " covers an area of ";
    text += std::to_string(room.area);
    text += " square feet.\n";
}

inline std::string RoomLine(const RoomModel& room)
{
    std::string text;
    AppendRoomLine(text, room);
    return text;
}

inline void AppendRoomDump(std::string& text, const RoomModel& room)
{
    text += "DEBUG info for 'CRoom'\n";
    text += "      m_nArea         = ";
    text += std::to_string(room.area);
    text += "\n      m_nNumberOfRoom = ";
    text += std::to_string(room.number);
    text += '\n';
}

// A house's text and dump differ only in their heads and in the indent of
// the room lines.
inline void AppendHouse(std::string& text, const ObjectModel& house, bool dump)
{
    if (dump) {
        text += "DEBUG info for 'CHouse'\n  m_dtDateOfFoundation=";
        AppendDate(text, house.date);
        text += "\n   m_nCount=";
        text += std::to_string(house.rooms.size());
        text += "\n  m_vecSet=\n";
    } else {
        text += "The house was founded on ";
        AppendDate(text, house.date);
        text += " and consists of ";
        text += std::to_string(house.rooms.size());
        text += " rooms: \n";
    }
    for (const RoomModel& room : house.rooms) {
        text += dump ? "        " : "   ";
        AppendRoomLine(text, room);
        text += '\n';
    }
}

// What ToString should return.
inline std::string Text(const ObjectModel& object)
{
    std::string text;
    text.reserve(64 + object.rooms.size() * 64);
    switch (object.kind) {
    case Kind::Date:
        AppendDate(text, object.date);
        break;
    case Kind::Room:
        AppendRoomLine(text, object.room);
        break;
    case Kind::CashOffice:
        AppendRoomLine(text, object.room);
        text += " Counter no. ";
        text += std::to_string(object.counter);
        text += ".\n";
        break;
    case Kind::House:
        AppendHouse(text, object, false);
        break;
    }
    return text;
}

// What DebugInfo should return.
inline std::string Dump(const ObjectModel& object)
{
    std::string text;
    text.reserve(160 + object.rooms.size() * 64);
    switch (object.kind) {
    case Kind::Date:
        AppendDateDump(text, object.date);
        break;
    case Kind::Room:
        AppendRoomDump(text, object.room);
        break;
    case Kind::CashOffice:
        AppendRoomDump(text, object.room);
        text += "DEBUG info for 'CCashOffice'\n      m_nNumberOfCounter = ";
        text += std::to_string(object.counter);
        text += '\n';
        break;
    case Kind::House:
        AppendHouse(text, object, true);
        break;
    }
    return text;
}

// ---------------------------------------------------------------------------
// Validity

inline bool IsGregorianLeapYear(std::uint32_t year)
{
    if (year % 400 == 0) {
        return true;
    }
    return year % 100 != 0 && year % 4 == 0;
}

// The month's length, or 0 for a month that does not exist.
inline std::uint32_t MonthLength(std::uint32_t month, std::uint32_t year)
{
    switch (month) {
    case 1:
    case 3:
    case 5:
    case 7:
    case 8:
    case 10:
    case 12:
        return 31;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    case 2:
        return IsGregorianLeapYear(year) ? 29 : 28;
    default:
        return 0;
    }
}

inline bool DateValid(const DateModel& date)
{
    return date.day >= 1 && date.day <= MonthLength(date.month, date.year) && date.hour < 24 &&
           date.minute < 60 && date.second < 60;
}

inline bool InLegalRange(std::int32_t value)
{
    return value >= 1 && value <= 100;
}

// What IsValid should return.
inline bool Valid(const ObjectModel& object)
{
    switch (object.kind) {
    case Kind::Date:
        return DateValid(object.date);
    case Kind::Room:
        return InLegalRange(object.room.number) && InLegalRange(object.room.area);
    case Kind::CashOffice:
        return InLegalRange(object.room.number) && InLegalRange(object.room.area) &&
               InLegalRange(object.counter);
    case Kind::House:
        return DateValid(object.date) && PairwiseDistinct(object.rooms);
    }
    return false;
}

// ---------------------------------------------------------------------------
// Assign and IsEqual

// Whether a receiver takes an argument of this run-time class at all: its own
// class, and for a room also a cash office.
inline bool Accepts(Kind receiver, Kind argument)
{
    return receiver == argument || (receiver == Kind::Room && argument == Kind::CashOffice);
}

// The receiver's equality with an argument it accepts.
inline bool Equal(const ObjectModel& receiver, const ObjectModel& argument)
{
    switch (receiver.kind) {
    case Kind::Date:
        return SameDate(receiver.date, argument.date);
    case Kind::Room:
        return SameRoom(receiver.room, argument.room);
    case Kind::CashOffice:
        return SameRoom(receiver.room, argument.room) && receiver.counter == argument.counter;
    case Kind::House:
        return SameDate(receiver.date, argument.date) &&
               receiver.rooms.size() == argument.rooms.size() &&
               SameRoomSet(receiver.rooms, argument.rooms);
    }
    return false;
}

// A copy into `target` of an argument it accepts: a room takes only the number
// and area of a cash office.
inline void CopyInto(ObjectModel& target, const ObjectModel& source)
{
    switch (target.kind) {
    case Kind::Date:
        target.date = source.date;
        break;
    case Kind::Room:
        target.room = source.room;
        break;
    case Kind::CashOffice:
        target.room = source.room;
        target.counter = source.counter;
        break;
    case Kind::House:
        target.date = source.date;
        target.rooms = source.rooms;
        break;
    }
}

} // namespace reference
