// A libFuzzer target for the object protocol and the value operations around
// it. It drives one pool of objects of every class through the public API, as
// the input picks, and checks the laws that tie the operations
// together. It keeps no copy of any text format: all it knows of the texts is
// that a house's dump gives its date on the second line and its rooms after
// the fourth. A broken law is printed to standard error and aborts the run.
// ReplayMain.cpp runs the same function over the seed corpus under any
// compiler.
#include "model/BasicClass.h"
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include "AcceptanceTable.h"

#include "FuzzInput.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using acceptance::Kind;
using RoomKey = std::pair<int32_t, int32_t>;

constexpr std::size_t poolSize = 8;
constexpr std::size_t maxSteps = 100;
// Enough for a house that compares through its sorted room keys.
constexpr std::size_t maxRoomsPerHouse = 40;

Kind KindOf(const CBasicClass& object)
{
    if (dynamic_cast<const CDate*>(&object) != nullptr) {
        return Kind::Date;
    }
    if (dynamic_cast<const CCashOffice*>(&object) != nullptr) {
        return Kind::CashOffice;
    }
    return dynamic_cast<const CRoom*>(&object) != nullptr ? Kind::Room : Kind::House;
}

// The object's class and members, to prove that a call left it alone.
std::string Snapshot(const CBasicClass& object)
{
    return object.ClassName() + '\n' + object.DebugInfo();
}

// Values near the edges of every range that matters, or anywhere at all.
uint32_t Field(FuzzInput& input, uint32_t typicalMaximum)
{
    constexpr std::array<uint32_t, 14> edges = {0,  1,  2,  12, 13,  28,          29,
                                                30, 31, 59, 60, 100, 0x7FFFFFFFU, 0xFFFFFFFFU};
    switch (input.InRange(0, 3)) {
    case 0:
        return input.Pick(edges);
    case 1:
        return input.Any<uint32_t>();
    default:
        return input.InRange<uint32_t>(0, typicalMaximum);
    }
}

CDate MakeDate(FuzzInput& input)
{
    constexpr std::array<uint32_t, 8> years = {0, 4, 100, 400, 1900, 2000, 2024, 0xFFFFFFFFU};
    if (input.Bool()) {
        // The end of a month of a year the leap rule hinges on, at a legal time.
        const auto day = input.InRange<uint32_t>(28, 31);
        const auto month = input.InRange<uint32_t>(1, 12);
        const uint32_t year = input.Pick(years);
        return {day,
                month,
                year,
                input.InRange<uint32_t>(0, 23),
                input.InRange<uint32_t>(0, 59),
                input.InRange<uint32_t>(0, 59)};
    }
    const uint32_t day = Field(input, 32);
    const uint32_t month = Field(input, 13);
    const uint32_t year = input.Bool() ? input.Pick(years) : Field(input, 2500);
    const uint32_t hour = Field(input, 24);
    const uint32_t minute = Field(input, 60);
    return {day, month, year, hour, minute, Field(input, 60)};
}

// Few distinct values, so that equal rooms turn up often.
int32_t RoomValue(FuzzInput& input)
{
    return static_cast<int32_t>(Field(input, 6));
}

std::unique_ptr<CBasicClass> MakeObject(FuzzInput& input, Kind kind)
{
    switch (kind) {
    case Kind::Date:
        return std::make_unique<CDate>(MakeDate(input));
    case Kind::Room: {
        // Read in sequence, so that every compiler makes the same object.
        const int32_t number = RoomValue(input);
        return std::make_unique<CRoom>(number, RoomValue(input));
    }
    case Kind::CashOffice: {
        const int32_t number = RoomValue(input);
        const int32_t area = RoomValue(input);
        return std::make_unique<CCashOffice>(number, area, RoomValue(input));
    }
    case Kind::House:
        return std::make_unique<CHouse>(MakeDate(input));
    }
    return nullptr;
}

// A copy of `source` made by the copy constructor of `kind`'s class, which
// must accept it.
std::unique_ptr<CBasicClass> CopyAs(Kind kind, const CBasicClass& source)
{
    switch (kind) {
    case Kind::Date:
        return std::make_unique<CDate>(dynamic_cast<const CDate&>(source));
    case Kind::Room:
        return std::make_unique<CRoom>(dynamic_cast<const CRoom&>(source));
    case Kind::CashOffice:
        return std::make_unique<CCashOffice>(dynamic_cast<const CCashOffice&>(source));
    case Kind::House:
        return std::make_unique<CHouse>(dynamic_cast<const CHouse&>(source));
    }
    return nullptr;
}

// The date line and the sorted room lines of a house's dump: what its
// equality compares, room order aside.
std::vector<std::string> HouseDumpAsSet(const CHouse& house)
{
    std::istringstream dump(house.DebugInfo());
    std::vector<std::string> lines;
    for (std::string line; std::getline(dump, line);) {
        lines.push_back(line);
    }
    Check(lines.size() >= 4, "a house's dump has its four lines");
    std::vector<std::string> rooms(lines.begin() + 4, lines.end());
    std::sort(rooms.begin(), rooms.end());
    rooms.push_back(lines.at(1));
    return rooms;
}

bool DumpsSayEqual(const CBasicClass& left, const CBasicClass& right)
{
    if (KindOf(left) == Kind::House) {
        return HouseDumpAsSet(dynamic_cast<const CHouse&>(left)) ==
               HouseDumpAsSet(dynamic_cast<const CHouse&>(right));
    }
    return left.DebugInfo() == right.DebugInfo();
}

bool CalendarSaysValid(const CDate& date)
{
    constexpr std::array<uint32_t, 12> monthLength = {31, 28, 31, 30, 31, 30,
                                                      31, 31, 30, 31, 30, 31};
    const uint32_t year = date.GetYear();
    const bool leap = year % 4 == 0 && (year % 100 != 0 || year % 400 == 0);
    const uint32_t month = date.GetMonth();
    if (month < 1 || month > 12) {
        return false;
    }
    const uint32_t days = monthLength.at(month - 1) + (month == 2 && leap ? 1 : 0);
    return date.GetDay() >= 1 && date.GetDay() <= days && date.GetHour() < 24 &&
           date.GetMinute() < 60 && date.GetSecond() < 60;
}

bool InRange(int32_t value)
{
    return value >= 1 && value <= 100;
}

// The laws of a single object: reflexive equality, refusals that change
// nothing, accessors that rebuild the object, validity, hashes and, for a
// date, its text read back. `rooms` is what the object holds if it is a house.
void CheckObject(CBasicClass& object, const std::vector<RoomKey>& rooms)
{
    const std::string before = Snapshot(object);
    Check(object.IsEqual(&object), "IsEqual is reflexive");
    Check(!object.IsEqual(nullptr) && !object.Assign(nullptr), "null is refused");
    Check(!object.Assign(&object), "Assign refuses the object itself");
    Check(Snapshot(object) == before, "a refused call changes nothing");
    const Kind kind = KindOf(object);
    const std::unique_ptr<CBasicClass> copy = CopyAs(kind, object);
    Check(Snapshot(*copy) == before && copy->IsEqual(&object), "a copy is equal, text for text");

    if (const auto* date = dynamic_cast<const CDate*>(&object)) {
        const CDate rebuilt(date->GetDay(), date->GetMonth(), date->GetYear(), date->GetHour(),
                            date->GetMinute(), date->GetSecond());
        Check(Snapshot(rebuilt) == before, "the date's accessors rebuild it");
        Check(date->IsValid() == CalendarSaysValid(*date), "a date's validity is the calendar's");
        const auto read = CDate::FromString(date->ToString());
        Check(read && *read == *date, "a date's text reads back as the date");
        Check(!(*date < rebuilt) && *date <= rebuilt && *date >= rebuilt,
              "the order is irreflexive");
        Check(std::hash<CDate>{}(*date) == std::hash<CDate>{}(rebuilt), "equal dates hash equal");
    } else if (const auto* cashOffice = dynamic_cast<const CCashOffice*>(&object)) {
        const CCashOffice rebuilt(cashOffice->GetNumberOfRoom(), cashOffice->GetArea(),
                                  cashOffice->GetNumberOfCounter());
        Check(Snapshot(rebuilt) == before, "the accessors rebuild it");
        Check(cashOffice->IsValid() ==
                  (InRange(cashOffice->GetNumberOfRoom()) && InRange(cashOffice->GetArea()) &&
                   InRange(cashOffice->GetNumberOfCounter())),
              "a cash office's validity is its ranges'");
        Check(std::hash<CCashOffice>{}(*cashOffice) == std::hash<CCashOffice>{}(rebuilt) &&
                  std::hash<CRoom>{}(*cashOffice) ==
                      std::hash<CRoom>{}(CRoom(rebuilt.GetNumberOfRoom(), rebuilt.GetArea())),
              "a cash office hashes as itself, and as a room as that room");
    } else if (const auto* room = dynamic_cast<const CRoom*>(&object)) {
        const CRoom rebuilt(room->GetNumberOfRoom(), room->GetArea());
        Check(Snapshot(rebuilt) == before, "the room's accessors rebuild it");
        Check(room->IsValid() == (InRange(room->GetNumberOfRoom()) && InRange(room->GetArea())),
              "a room's validity is its ranges'");
        Check(std::hash<CRoom>{}(*room) == std::hash<CRoom>{}(rebuilt), "equal rooms hash equal");
    } else {
        const auto& house = dynamic_cast<const CHouse&>(object);
        std::vector<RoomKey> held;
        CHouse rebuilt(house.GetDateOfFoundation());
        CHouse reversed(house.GetDateOfFoundation());
        for (const CRoom& stored : house.GetRooms()) {
            held.emplace_back(stored.GetNumberOfRoom(), stored.GetArea());
            Check(stored.ClassName() == "CRoom" && house.FindRoom(stored), "a house holds rooms");
            rebuilt.AddRoom(stored);
        }
        for (auto stored = house.GetRooms().rbegin(); stored != house.GetRooms().rend(); ++stored) {
            reversed.AddRoom(*stored);
        }
        Check(held == rooms && house.GetRoomCount() == rooms.size(),
              "a house holds the rooms it was given, in their order");
        Check(Snapshot(rebuilt) == before, "the house's accessors rebuild it");
        Check(reversed == house && house == reversed &&
                  std::hash<CHouse>{}(reversed) == std::hash<CHouse>{}(house),
              "a house's equality and hash ignore the order of its rooms");
        Check(house.IsValid() == house.GetDateOfFoundation().IsValid(),
              "a house of distinct rooms is as valid as its date");
        Check(std::hash<CHouse>{}(house) == std::hash<CHouse>{}(rebuilt),
              "equal houses hash equal");
    }
}

// Within a class: == and != agree with IsEqual, and equal objects hash equal.
template <typename Class>
void CheckOperators(const CBasicClass& left, const CBasicClass& right, bool equal)
{
    const auto& a = dynamic_cast<const Class&>(left);
    const auto& b = dynamic_cast<const Class&>(right);
    Check((a == b) == equal && (a != b) == !equal, "== and != agree with IsEqual");
    Check(!equal || std::hash<Class>{}(a) == std::hash<Class>{}(b), "equal objects hash equal");
}

// The laws between two objects: acceptance by the table, and within a class
// symmetric equality that agrees with ==, !=, the dumps, the hashes and, for
// dates, the order.
void CheckPair(const CBasicClass& left, const CBasicClass& right)
{
    const Kind leftKind = KindOf(left);
    const Kind rightKind = KindOf(right);
    const bool equal = left.IsEqual(&right);
    if (!acceptance::Accepts(leftKind, rightKind)) {
        Check(!equal, "IsEqual refuses what the table refuses");
    }
    if (leftKind != rightKind) {
        return;
    }
    Check(right.IsEqual(&left) == equal, "IsEqual is symmetric within a class");
    Check(DumpsSayEqual(left, right) == equal, "IsEqual holds exactly for identical dumps");
    switch (leftKind) {
    case Kind::Date: {
        const auto& a = dynamic_cast<const CDate&>(left);
        const auto& b = dynamic_cast<const CDate&>(right);
        Check(static_cast<int>(a < b) + static_cast<int>(b < a) + static_cast<int>(a == b) == 1,
              "exactly one of <, > and == holds");
        Check((a <= b) == !(b < a) && (a >= b) == !(a < b) && (a > b) == (b < a),
              "<=, >= and > follow from <");
        return CheckOperators<CDate>(a, b, equal);
    }
    case Kind::Room:
        return CheckOperators<CRoom>(left, right, equal);
    case Kind::CashOffice:
        return CheckOperators<CCashOffice>(left, right, equal);
    case Kind::House:
        return CheckOperators<CHouse>(left, right, equal);
    }
}

enum class Step : uint8_t {
    Replace,
    Assign,
    AddRoom,
    AddRooms,
    Compare,
    CompareNear,
    ReadText,
    Last = ReadText
};

struct Pool {
    std::array<std::unique_ptr<CBasicClass>, poolSize> objects;
    // The (number, area) of every room of each house, in order.
    std::array<std::vector<RoomKey>, poolSize> rooms;
};

void Assign(Pool& pool, std::size_t target, std::size_t source, bool nullSource)
{
    CBasicClass& receiver = *pool.objects.at(target);
    const CBasicClass* argument = nullSource ? nullptr : pool.objects.at(source).get();
    const std::string before = Snapshot(receiver);
    const bool fits = argument != nullptr && argument != &receiver &&
                      acceptance::Accepts(KindOf(receiver), KindOf(*argument));
    const bool copied = receiver.Assign(argument);
    Check(copied == fits, "Assign accepts what the table accepts");
    if (!copied) {
        Check(Snapshot(receiver) == before, "a refused Assign changes nothing");
        return;
    }
    Check(receiver.IsEqual(argument), "after Assign, IsEqual holds");
    const std::unique_ptr<CBasicClass> copy = CopyAs(KindOf(receiver), *argument);
    Check(receiver.ToString() == copy->ToString() && receiver.DebugInfo() == copy->DebugInfo(),
          "after Assign, the texts are those of a copy");
    pool.rooms.at(target) = pool.rooms.at(source);
}

// Adds `room` to the house in `target`, if that slot holds a house with room
// to spare, and checks the result against the plain list of its rooms.
void AddRoom(Pool& pool, std::size_t target, const CRoom& room)
{
    auto* house = dynamic_cast<CHouse*>(pool.objects.at(target).get());
    std::vector<RoomKey>& rooms = pool.rooms.at(target);
    if (house == nullptr || rooms.size() >= maxRoomsPerHouse) {
        return;
    }
    const RoomKey key{room.GetNumberOfRoom(), room.GetArea()};
    const bool isNew = std::find(rooms.begin(), rooms.end(), key) == rooms.end();
    Check(house->FindRoom(room) == !isNew, "FindRoom finds exactly the rooms added");
    // Only a refusal has a before to compare with.
    const std::string before = isNew ? std::string() : Snapshot(*house);
    Check(house->AddRoom(room) == isNew, "AddRoom takes exactly the new rooms");
    if (isNew) {
        rooms.push_back(key);
    } else {
        Check(Snapshot(*house) == before, "a refused AddRoom changes nothing");
    }
    Check(house->FindRoom(room), "an added room is found");
}

// Many rooms at once, numbered in sequence and so distinct among themselves:
// enough to take a house past the size where it sorts its rooms' keys.
void AddRooms(Pool& pool, std::size_t target, FuzzInput& input)
{
    // Counted unsigned, which wraps where a signed number would overflow.
    const auto first = static_cast<uint32_t>(RoomValue(input));
    const int32_t area = RoomValue(input);
    const auto count = input.InRange<uint32_t>(1, 40);
    for (uint32_t offset = 0; offset < count; ++offset) {
        AddRoom(pool, target, CRoom(static_cast<int32_t>(first + offset), area));
    }
}

// An object one value away from `object`: a date or room with one field
// changed, or a house with one more room.
std::unique_ptr<CBasicClass> NearCopy(const CBasicClass& object, FuzzInput& input)
{
    const uint32_t value = Field(input, 6);
    if (const auto* date = dynamic_cast<const CDate*>(&object)) {
        std::array<uint32_t, 6> fields = {date->GetDay(),  date->GetMonth(),  date->GetYear(),
                                          date->GetHour(), date->GetMinute(), date->GetSecond()};
        fields.at(input.InRange<std::size_t>(0, fields.size() - 1)) = value;
        return std::make_unique<CDate>(fields[0], fields[1], fields[2], fields[3], fields[4],
                                       fields[5]);
    }
    if (const auto* room = dynamic_cast<const CRoom*>(&object)) {
        std::array<int32_t, 3> fields = {room->GetNumberOfRoom(), room->GetArea(), 0};
        if (const auto* cashOffice = dynamic_cast<const CCashOffice*>(room)) {
            fields[2] = cashOffice->GetNumberOfCounter();
        }
        fields.at(input.InRange<std::size_t>(0, 2)) = static_cast<int32_t>(value);
        if (KindOf(object) == Kind::CashOffice) {
            return std::make_unique<CCashOffice>(fields[0], fields[1], fields[2]);
        }
        return std::make_unique<CRoom>(fields[0], fields[1]);
    }
    auto house = std::make_unique<CHouse>(dynamic_cast<const CHouse&>(object));
    const int32_t number = RoomValue(input);
    house->AddRoom(CRoom(number, RoomValue(input)));
    return house;
}

// A date's text with a character replaced, inserted or erased, or any text at
// all: accepted only when it is the text of the date it reads as.
constexpr std::array<char, 8> editCharacters = {'0', '1', '9', '.', ':', ' ', '-', '+'};

void ReadText(const Pool& pool, std::size_t slot, FuzzInput& input)
{
    std::string text = input.Text(40);
    if (const auto* date = dynamic_cast<const CDate*>(pool.objects.at(slot).get());
        date != nullptr && input.Bool()) {
        text = date->ToString();
        const auto position = input.InRange<std::size_t>(0, text.size() - 1);
        const char character = input.Pick(editCharacters);
        switch (input.InRange(0, 2)) {
        case 0:
            text.at(position) = character;
            break;
        case 1:
            text.insert(position, 1, character);
            break;
        default:
            text.erase(position, 1);
            break;
        }
    }
    if (const auto read = CDate::FromString(text)) {
        Check(read->ToString() == text, "FromString accepts only the text of its date");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, std::size_t size)
{
    FuzzInput input(bytes, size);
    Pool pool;
    for (std::size_t slot = 0; slot < poolSize; ++slot) {
        pool.objects.at(slot) = MakeObject(input, static_cast<Kind>(slot % acceptance::kindCount));
    }
    for (std::size_t step = 0; step < maxSteps && input.Left() > 0; ++step) {
        const auto first = input.InRange<std::size_t>(0, poolSize - 1);
        const auto second = input.InRange<std::size_t>(0, poolSize - 1);
        switch (static_cast<Step>(input.InRange<int>(0, static_cast<int>(Step::Last)))) {
        case Step::Replace:
            pool.objects.at(first) = MakeObject(
                input, static_cast<Kind>(input.InRange<std::size_t>(0, acceptance::kindCount - 1)));
            pool.rooms.at(first).clear();
            break;
        case Step::Assign:
            Assign(pool, first, second, input.InRange(0, 19) == 0);
            break;
        case Step::AddRoom: {
            const int32_t number = RoomValue(input);
            const int32_t area = RoomValue(input);
            // A cash office enters a house as a plain room.
            if (input.Bool()) {
                AddRoom(pool, first, CCashOffice(number, area, RoomValue(input)));
            } else {
                AddRoom(pool, first, CRoom(number, area));
            }
            break;
        }
        case Step::AddRooms:
            AddRooms(pool, first, input);
            break;
        case Step::Compare:
            CheckPair(*pool.objects.at(first), *pool.objects.at(second));
            break;
        case Step::CompareNear: {
            const std::unique_ptr<CBasicClass> near = NearCopy(*pool.objects.at(first), input);
            CheckPair(*pool.objects.at(first), *near);
            CheckPair(*near, *pool.objects.at(first));
            break;
        }
        case Step::ReadText:
            ReadText(pool, first, input);
            break;
        }
        CheckObject(*pool.objects.at(first), pool.rooms.at(first));
    }
    return 0;
}
