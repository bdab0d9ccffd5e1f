// A libFuzzer target for the common object protocol. The input is read front
// to back as a sequence of steps over a pool of eight objects, two of each
// class; after every step the objects it touched are compared with the
// independent model in ReferenceModel.h, and at the end all of them are. Any
// difference is printed to standard error and aborts the run.
//
// Input layout, so that seeds can be written by hand: each step is one
// operation byte (taken modulo the number of operations, see Operation)
// followed by that operation's operand bytes; a value is a mode byte followed
// by one byte (two for a year in its typical range), or by four little-endian
// bytes for a raw 32-bit value (see ValueReader). Bytes past the end read as 0.
#include "ReferenceModel.h"

#include "model/BasicClass.h"
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using reference::DateModel;
using reference::Kind;
using reference::ObjectModel;
using reference::RoomModel;

// Slots 0-1 hold dates, 2-3 rooms, 4-5 cash offices, 6-7 houses. An argument
// index of nullSlot stands for a null pointer.
constexpr std::size_t slotCount = 8;
constexpr std::size_t nullSlot = slotCount;
constexpr std::array<Kind, slotCount> slotKinds = {Kind::Date,  Kind::Date,       Kind::Room,
                                                   Kind::Room,  Kind::CashOffice, Kind::CashOffice,
                                                   Kind::House, Kind::House};

// Houses stay small so that every run is fast; steps are capped for the same
// reason.
constexpr std::size_t maxRoomsPerHouse = 64;
constexpr std::size_t maxSteps = 512;

Kind KindOf(std::size_t slot)
{
    return slotKinds.at(slot);
}

// Reads the input front to back; once it is used up every read gives 0.
class ByteReader {
public:
    explicit ByteReader(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)) {}

    [[nodiscard]] bool AtEnd() const { return m_next >= m_bytes.size(); }

    std::uint8_t Byte()
    {
        if (AtEnd()) {
            return 0;
        }
        return m_bytes.at(m_next++);
    }

    std::uint32_t Word()
    {
        std::uint32_t word = 0;
        for (unsigned shift = 0; shift < 32; shift += 8) {
            word |= static_cast<std::uint32_t>(Byte()) << shift;
        }
        return word;
    }

    // A value from 0 to bound - 1.
    std::size_t Below(std::size_t bound) { return Byte() % bound; }

private:
    std::vector<std::uint8_t> m_bytes;
    std::size_t m_next = 0;
};

// Values for the objects' fields: anywhere in the full 32-bit range, at the
// edges that matter, around the legal range, or among a few tiny values so
// that equal rooms and dates turn up often.
class ValueReader {
public:
    explicit ValueReader(ByteReader& bytes) : m_bytes(bytes) {}

    std::uint32_t Field(std::uint32_t typicalMax)
    {
        constexpr std::array<std::uint32_t, 28> edges = {
            0U,    1U,    2U,    3U,          4U,          12U,         13U,
            23U,   24U,   28U,   29U,         30U,         31U,         32U,
            59U,   60U,   99U,   100U,        101U,        400U,        1900U,
            2000U, 2100U, 2400U, 0x7FFFFFFFU, 0x80000000U, 0xFFFFFFFEU, 0xFFFFFFFFU};
        switch (m_bytes.Byte() % 4) {
        case 0:
            return m_bytes.Word();
        case 1:
            return edges.at(m_bytes.Below(edges.size()));
        case 2:
            return m_bytes.Byte() % (typicalMax + 1);
        default:
            return m_bytes.Byte() % 4U;
        }
    }

    // A signed field: the same bits, so the full int32 range is reachable.
    std::int32_t Signed(std::uint32_t typicalMax)
    {
        return static_cast<std::int32_t>(Field(typicalMax));
    }

    DateModel Date()
    {
        DateModel date;
        date.day = Field(32);
        date.month = Field(13);
        date.year = Year();
        date.hour = Field(24);
        date.minute = Field(60);
        date.second = Field(60);
        return date;
    }

    // Years need more than one byte to reach the centuries that the leap
    // rule hinges on.
    std::uint32_t Year()
    {
        constexpr std::array<std::uint32_t, 12> pivots = {
            0U, 4U, 100U, 400U, 1600U, 1900U, 1978U, 2000U, 2024U, 2100U, 2400U, 0xFFFFFFFFU};
        switch (m_bytes.Byte() % 4) {
        case 0:
            return m_bytes.Word();
        case 1:
            return pivots.at(m_bytes.Below(pivots.size()));
        default: {
            const auto low = static_cast<std::uint32_t>(m_bytes.Byte());
            const auto high = static_cast<std::uint32_t>(m_bytes.Byte());
            return (high << 8U | low) % 2501U;
        }
        }
    }

    RoomModel Room()
    {
        RoomModel room;
        room.number = Signed(101);
        room.area = Signed(101);
        return room;
    }

private:
    ByteReader& m_bytes;
};

CDate MakeDate(const DateModel& date)
{
    return {date.day, date.month, date.year, date.hour, date.minute, date.second};
}

// The state visible through the protocol, to prove that a step left an object alone.
std::string Snapshot(const CBasicClass& object)
{
    return object.ClassName() + "\n" + object.ToString() + "\n" + object.DebugInfo();
}

// Line feeds shown as \n, so that a failure report stays readable.
std::string Visible(const std::string& text)
{
    std::string shown = "\"";
    for (const char character : text) {
        if (character == '\n') {
            shown += "\\n";
        } else {
            shown += character;
        }
    }
    return shown + "\"";
}

const char* YesNo(bool flag)
{
    return flag ? "true" : "false";
}

// The operations, in the order of their operation byte.
enum class Operation : std::uint8_t {
    Construct,     // slot, values: a new object from arbitrary values
    CopyConstruct, // target, source: a new object copied from a fitting one
    CopyAssign,    // target, source, room-part flag: operator= between fitting objects
    MoveAssign,    // target, source: operator= from a temporary copy
    Assign,        // target, argument: Assign through the base, null included
    IsEqual,       // first, argument: IsEqual both ways and operator==
    AddRoom,       // house, room: AddRoom with a pool, fresh or already-held room
    FindRoom,      // house, room: FindRoom likewise
    Rebuild,       // target house, source house, rotation, flags: same rooms, other order
    Inspect,       // slot: check one object, a house room by room
    Tweak,         // slot, field, change: the same object with one field changed
    Count
};

const char* OperationName(Operation operation)
{
    switch (operation) {
    case Operation::Construct:
        return "Construct";
    case Operation::CopyConstruct:
        return "CopyConstruct";
    case Operation::CopyAssign:
        return "CopyAssign";
    case Operation::MoveAssign:
        return "MoveAssign";
    case Operation::Assign:
        return "Assign";
    case Operation::IsEqual:
        return "IsEqual";
    case Operation::AddRoom:
        return "AddRoom";
    case Operation::FindRoom:
        return "FindRoom";
    case Operation::Rebuild:
        return "Rebuild";
    case Operation::Inspect:
        return "Inspect";
    case Operation::Tweak:
        return "Tweak";
    case Operation::Count:
        break;
    }
    return "?";
}

// A room handed to AddRoom or FindRoom: a pool object, or a fresh one owned here.
struct RoomArgument {
    std::unique_ptr<CRoom> fresh;
    const CRoom* room = nullptr;
    RoomModel model;
    std::size_t poolSlot = nullSlot;
};

class Session {
public:
    explicit Session(std::vector<std::uint8_t> bytes) : m_bytes(std::move(bytes)), m_values(m_bytes)
    {
        // A fixed starting pool in which rooms and cash offices share values,
        // so that cross-class equality is reachable from the first step.
        SetDate(0, {27, 12, 1978, 0, 0, 0});
        SetDate(1, {1, 2, 2003, 4, 5, 6});
        SetRoom(2, {10, 20});
        SetRoom(3, {11, 21});
        SetCashOffice(4, {10, 20}, 1);
        SetCashOffice(5, {11, 21}, 2);
        SetHouse(6, {27, 12, 1978, 0, 0, 0});
        SetHouse(7, {1, 1, 2000, 12, 0, 0});
    }

    void Run()
    {
        for (m_stepIndex = 0; m_stepIndex < maxSteps && !m_bytes.AtEnd(); ++m_stepIndex) {
            m_operation =
                static_cast<Operation>(m_bytes.Below(static_cast<std::size_t>(Operation::Count)));
            Step();
        }
        m_operation = Operation::Inspect;
        InspectAll();
    }

private:
    // -- The pool ------------------------------------------------------------

    [[nodiscard]] const CBasicClass* Object(std::size_t slot) const
    {
        const std::size_t index = slot % 2;
        switch (KindOf(slot)) {
        case Kind::Date:
            return m_dates.at(index).get();
        case Kind::Room:
            return m_rooms.at(index).get();
        case Kind::CashOffice:
            return m_cashOffices.at(index).get();
        case Kind::House:
            return m_houses.at(index).get();
        }
        return nullptr;
    }

    CBasicClass* Object(std::size_t slot)
    {
        const std::size_t index = slot % 2;
        switch (KindOf(slot)) {
        case Kind::Date:
            return m_dates.at(index).get();
        case Kind::Room:
            return m_rooms.at(index).get();
        case Kind::CashOffice:
            return m_cashOffices.at(index).get();
        case Kind::House:
            return m_houses.at(index).get();
        }
        return nullptr;
    }

    // A room or a cash office, seen as a room.
    [[nodiscard]] const CRoom& RoomPart(std::size_t slot) const
    {
        if (KindOf(slot) == Kind::Room) {
            return *m_rooms.at(slot % 2);
        }
        return *m_cashOffices.at(slot % 2);
    }

    void SetDate(std::size_t slot, const DateModel& date)
    {
        m_dates.at(slot % 2) = std::make_unique<CDate>(MakeDate(date));
        m_models.at(slot) = ObjectModel{Kind::Date, date, {}, 0, {}};
    }

    void SetRoom(std::size_t slot, const RoomModel& room)
    {
        m_rooms.at(slot % 2) = std::make_unique<CRoom>(room.number, room.area);
        m_models.at(slot) = ObjectModel{Kind::Room, {}, room, 0, {}};
    }

    void SetCashOffice(std::size_t slot, const RoomModel& room, std::int32_t counter)
    {
        m_cashOffices.at(slot % 2) = std::make_unique<CCashOffice>(room.number, room.area, counter);
        m_models.at(slot) = ObjectModel{Kind::CashOffice, {}, room, counter, {}};
    }

    void SetHouse(std::size_t slot, const DateModel& date)
    {
        m_houses.at(slot % 2) = std::make_unique<CHouse>(MakeDate(date));
        m_models.at(slot) = ObjectModel{Kind::House, date, {}, 0, {}};
    }

    // A new house on `date` given `rooms` in their order, every other one as a
    // cash office when asked; the rooms are distinct, so each must be taken.
    void SetHouse(std::size_t slot, const DateModel& date, const std::vector<RoomModel>& rooms,
                  bool someAsCashOffices)
    {
        auto house = std::make_unique<CHouse>(MakeDate(date));
        for (std::size_t position = 0; position < rooms.size(); ++position) {
            const RoomModel& room = rooms.at(position);
            const bool added = someAsCashOffices && position % 2 == 0
                                   ? house->AddRoom(CCashOffice(room.number, room.area, 7))
                                   : house->AddRoom(CRoom(room.number, room.area));
            ExpectFlag({"AddRoom of a distinct room while building a house", slot}, true, added);
        }
        m_houses.at(slot % 2) = std::move(house);
        m_models.at(slot) = ObjectModel{Kind::House, date, {}, 0, rooms};
    }

    std::size_t PickSlot() { return m_bytes.Below(slotCount); }

    std::size_t PickArgument() { return m_bytes.Below(slotCount + 1); }

    // A source that the target's class accepts: its own class, or for a room
    // also a cash office.
    std::size_t PickFittingSource(std::size_t target)
    {
        std::vector<std::size_t> fitting;
        for (std::size_t slot = 0; slot < slotCount; ++slot) {
            if (reference::Accepts(KindOf(target), KindOf(slot))) {
                fitting.push_back(slot);
            }
        }
        return fitting.at(m_bytes.Below(fitting.size()));
    }

    // operator== of the receiver's class where one applies to the pair.
    [[nodiscard]] std::optional<bool> OperatorEqual(std::size_t receiver,
                                                    std::size_t argument) const
    {
        const Kind receiverKind = KindOf(receiver);
        const Kind argumentKind = KindOf(argument);
        if (receiverKind == Kind::Date && argumentKind == Kind::Date) {
            return *m_dates.at(receiver % 2) == *m_dates.at(argument % 2);
        }
        if (receiverKind == Kind::Room && argumentKind != Kind::Date &&
            argumentKind != Kind::House) {
            return *m_rooms.at(receiver % 2) == RoomPart(argument);
        }
        if (receiverKind == Kind::CashOffice && argumentKind == Kind::CashOffice) {
            return *m_cashOffices.at(receiver % 2) == *m_cashOffices.at(argument % 2);
        }
        if (receiverKind == Kind::House && argumentKind == Kind::House) {
            return *m_houses.at(receiver % 2) == *m_houses.at(argument % 2);
        }
        return std::nullopt;
    }

    // -- Failure reports -----------------------------------------------------

    // What a check is about, for the report: its name and the pool slots it
    // concerns. Plain pointers and numbers, so that passing checks cost nothing.
    struct Check {
        const char* what = "";
        std::size_t slot = nullSlot;
        std::size_t other = nullSlot;
    };

    [[noreturn]] void Fail(const Check& check, const std::string& expected,
                           const std::string& actual) const
    {
        std::cerr << "protocol check failed at step " << m_stepIndex << " ("
                  << OperationName(m_operation) << "), slot " << check.slot;
        if (check.other != nullSlot) {
            std::cerr << " with slot " << check.other;
        }
        std::cerr << ": " << check.what << "\n  expected: " << expected
                  << "\n  actual:   " << actual << '\n';
        std::abort();
    }

    void ExpectText(const Check& check, const std::string& expected,
                    const std::string& actual) const
    {
        if (expected != actual) {
            // Long house texts are easier to read from where they part.
            const auto parted =
                std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
            const auto offset = static_cast<std::size_t>(parted.first - expected.begin());
            Fail(check, Visible(expected),
                 Visible(actual) + "\n  first difference at character " + std::to_string(offset));
        }
    }

    void ExpectFlag(const Check& check, bool expected, bool actual) const
    {
        if (expected != actual) {
            Fail(check, YesNo(expected), YesNo(actual));
        }
    }

    // -- The checks ----------------------------------------------------------

    // Everything one object shows must match its model. Whether the questions
    // changed the object shows in the next check of it, at the latest in the
    // final InspectAll.
    void Verify(std::size_t slot) const
    {
        const CBasicClass& object = *Object(slot);
        const ObjectModel& model = m_models.at(slot);
        ExpectText({"ClassName", slot}, reference::ClassName(model.kind), object.ClassName());
        ExpectText({"ToString", slot}, reference::Text(model), object.ToString());
        ExpectText({"DebugInfo", slot}, reference::Dump(model), object.DebugInfo());
        ExpectFlag({"IsValid", slot}, reference::Valid(model), object.IsValid());
        ExpectFlag({"IsEqual with itself", slot}, true, object.IsEqual(&object));
        ExpectFlag({"IsEqual with null", slot}, false, object.IsEqual(nullptr));
        ExpectFlag({"operator== with itself", slot}, true,
                   OperatorEqual(slot, slot).value_or(false));
    }

    // A house finds each of its model's rooms (which the model keeps pairwise
    // distinct), whichever class it is asked with.
    void VerifyHouseRooms(std::size_t slot) const
    {
        const CHouse& house = *m_houses.at(slot % 2);
        const ObjectModel& model = m_models.at(slot);
        ExpectFlag({"rooms of the model pairwise distinct", slot}, true,
                   reference::PairwiseDistinct(model.rooms));
        for (const RoomModel& room : model.rooms) {
            if (!house.FindRoom(CRoom(room.number, room.area))) {
                Fail({"FindRoom of a held room", slot},
                     "true for " + Visible(reference::RoomLine(room)), "false");
            }
            if (!house.FindRoom(CCashOffice(room.number, room.area, room.number))) {
                Fail({"FindRoom of a held room as a cash office", slot},
                     "true for " + Visible(reference::RoomLine(room)), "false");
            }
        }
    }

    // Verify, and for a house also the room-by-room search, which is
    // quadratic and so runs only here rather than after every step.
    void Inspect(std::size_t slot) const
    {
        Verify(slot);
        if (KindOf(slot) == Kind::House) {
            VerifyHouseRooms(slot);
        }
    }

    void InspectAll() const
    {
        for (std::size_t slot = 0; slot < slotCount; ++slot) {
            Inspect(slot);
        }
    }

    // IsEqual of `first` with `second` both ways, against the model and the
    // equality operators.
    void CheckEquality(std::size_t first, std::size_t second) const
    {
        const CBasicClass* left = Object(first);
        const CBasicClass* right = second == nullSlot ? nullptr : Object(second);
        const bool leftEqual = left->IsEqual(right);
        if (right == nullptr) {
            ExpectFlag({"IsEqual with null", first}, false, leftEqual);
            return;
        }
        const ObjectModel& leftModel = m_models.at(first);
        const ObjectModel& rightModel = m_models.at(second);
        const bool rightEqual = right->IsEqual(left);
        ExpectFlag({"IsEqual", first, second},
                   reference::Accepts(leftModel.kind, rightModel.kind) &&
                       reference::Equal(leftModel, rightModel),
                   leftEqual);
        ExpectFlag({"IsEqual the other way", first, second},
                   reference::Accepts(rightModel.kind, leftModel.kind) &&
                       reference::Equal(rightModel, leftModel),
                   rightEqual);
        if (leftModel.kind == rightModel.kind) {
            ExpectFlag({"IsEqual symmetric within one class", first, second}, leftEqual,
                       rightEqual);
        }
        if (const auto equal = OperatorEqual(first, second)) {
            ExpectFlag({"operator== agrees with IsEqual", first, second}, leftEqual, *equal);
        }
        if (const auto equal = OperatorEqual(second, first)) {
            ExpectFlag({"operator== the other way agrees with IsEqual", first, second}, rightEqual,
                       *equal);
        }
    }

    // -- The steps -----------------------------------------------------------

    void Step()
    {
        switch (m_operation) {
        case Operation::Construct:
            Construct();
            break;
        case Operation::CopyConstruct:
            CopyConstruct();
            break;
        case Operation::CopyAssign:
            CopyAssign();
            break;
        case Operation::MoveAssign:
            MoveAssign();
            break;
        case Operation::Assign:
            AssignThroughProtocol();
            break;
        case Operation::IsEqual:
            CheckEquality(PickSlot(), PickArgument());
            break;
        case Operation::AddRoom:
            AddRoom();
            break;
        case Operation::FindRoom:
            FindRoom();
            break;
        case Operation::Rebuild:
            Rebuild();
            break;
        case Operation::Tweak:
            Tweak();
            break;
        case Operation::Inspect:
        case Operation::Count:
            Inspect(PickSlot());
            break;
        }
    }

    void Construct()
    {
        const std::size_t slot = PickSlot();
        switch (KindOf(slot)) {
        case Kind::Date:
            SetDate(slot, m_values.Date());
            break;
        case Kind::Room:
            SetRoom(slot, m_values.Room());
            break;
        case Kind::CashOffice: {
            const RoomModel room = m_values.Room();
            SetCashOffice(slot, room, m_values.Signed(101));
            break;
        }
        case Kind::House:
            SetHouse(slot, m_values.Date());
            break;
        }
        Verify(slot);
    }

    void CopyConstruct()
    {
        const std::size_t target = PickSlot();
        const std::size_t source = PickFittingSource(target);
        const std::size_t index = target % 2;
        switch (KindOf(target)) {
        case Kind::Date:
            m_dates.at(index) = std::make_unique<CDate>(*m_dates.at(source % 2));
            break;
        case Kind::Room:
            // From a cash office this copies the room part only.
            m_rooms.at(index) = std::make_unique<CRoom>(RoomPart(source));
            break;
        case Kind::CashOffice:
            m_cashOffices.at(index) = std::make_unique<CCashOffice>(*m_cashOffices.at(source % 2));
            break;
        case Kind::House:
            m_houses.at(index) = std::make_unique<CHouse>(*m_houses.at(source % 2));
            break;
        }
        reference::CopyInto(m_models.at(target), m_models.at(source));
        FinishCopy(target, source);
    }

    void CopyAssign()
    {
        const std::size_t target = PickSlot();
        const std::size_t index = target % 2;
        if (KindOf(target) == Kind::CashOffice && m_bytes.Byte() % 2 == 1) {
            // Assigning to the room part of a cash office, through a room
            // reference, copies number and area and keeps the counter.
            const std::size_t source = 2 + m_bytes.Below(4);
            CRoom& roomPart = *m_cashOffices.at(index);
            roomPart = RoomPart(source);
            m_models.at(target).room = m_models.at(source).room;
            Verify(target);
            Verify(source);
            return;
        }
        const std::size_t source = PickFittingSource(target);
        switch (KindOf(target)) {
        case Kind::Date:
            *m_dates.at(index) = *m_dates.at(source % 2);
            break;
        case Kind::Room:
            *m_rooms.at(index) = RoomPart(source);
            break;
        case Kind::CashOffice:
            *m_cashOffices.at(index) = *m_cashOffices.at(source % 2);
            break;
        case Kind::House:
            // Self-assignment included: it must change nothing.
            *m_houses.at(index) = *m_houses.at(source % 2);
            break;
        }
        reference::CopyInto(m_models.at(target), m_models.at(source));
        FinishCopy(target, source);
    }

    void MoveAssign()
    {
        const std::size_t target = PickSlot();
        const std::size_t source = PickFittingSource(target);
        const std::size_t index = target % 2;
        switch (KindOf(target)) {
        case Kind::Date:
            *m_dates.at(index) = CDate(*m_dates.at(source % 2));
            break;
        case Kind::Room:
            *m_rooms.at(index) = CRoom(RoomPart(source));
            break;
        case Kind::CashOffice:
            *m_cashOffices.at(index) = CCashOffice(*m_cashOffices.at(source % 2));
            break;
        case Kind::House:
            *m_houses.at(index) = CHouse(*m_houses.at(source % 2));
            break;
        }
        reference::CopyInto(m_models.at(target), m_models.at(source));
        FinishCopy(target, source);
    }

    // After a copy the two objects match their models and the target equals
    // the source.
    void FinishCopy(std::size_t target, std::size_t source) const
    {
        Verify(target);
        Verify(source);
        ExpectFlag({"IsEqual after a copy", target, source}, true,
                   Object(target)->IsEqual(Object(source)));
        CheckEquality(target, source);
    }

    void AssignThroughProtocol()
    {
        const std::size_t target = PickSlot();
        const std::size_t argument = PickArgument();
        CBasicClass* receiver = Object(target);
        const CBasicClass* source = argument == nullSlot ? nullptr : Object(argument);
        const std::string receiverBefore = Snapshot(*receiver);
        const std::string sourceBefore = source == nullptr ? std::string() : Snapshot(*source);

        const bool expected = source != nullptr && argument != target &&
                              reference::Accepts(KindOf(target), KindOf(argument));
        const bool copied = receiver->Assign(source);
        ExpectFlag({"Assign's result", target, argument}, expected, copied);
        if (!copied) {
            ExpectText({"a refused Assign changes nothing", target, argument}, receiverBefore,
                       Snapshot(*receiver));
        }
        if (source == nullptr) {
            Verify(target);
            return;
        }
        if (argument != target) {
            ExpectText({"Assign leaves its argument alone", target, argument}, sourceBefore,
                       Snapshot(*source));
        }
        if (copied) {
            reference::CopyInto(m_models.at(target), m_models.at(argument));
            ExpectFlag({"IsEqual after Assign", target, argument}, true, receiver->IsEqual(source));
        }
        Verify(target);
        Verify(argument);
        CheckEquality(target, argument);
    }

    // A room for AddRoom or FindRoom: a room or cash office of the pool, a
    // fresh room or cash office, or a copy of a room some house already holds
    // (so that duplicates are common).
    RoomArgument PickRoom()
    {
        RoomArgument argument;
        const std::uint8_t mode = m_bytes.Byte() % 4;
        if (mode == 0) {
            argument.poolSlot = 2 + m_bytes.Below(4);
            argument.room = &RoomPart(argument.poolSlot);
            argument.model = m_models.at(argument.poolSlot).room;
            return argument;
        }
        argument.model = m_values.Room();
        if (mode == 3) {
            const std::vector<RoomModel>& held = m_models.at(6 + m_bytes.Below(2)).rooms;
            if (!held.empty()) {
                argument.model = held.at(m_bytes.Below(held.size()));
            }
        }
        if (mode == 1 || m_bytes.Byte() % 2 == 0) {
            argument.fresh = std::make_unique<CRoom>(argument.model.number, argument.model.area);
        } else {
            argument.fresh = std::make_unique<CCashOffice>(
                argument.model.number, argument.model.area, m_values.Signed(101));
        }
        argument.room = argument.fresh.get();
        return argument;
    }

    void AddRoom()
    {
        const std::size_t slot = 6 + m_bytes.Below(2);
        const RoomArgument argument = PickRoom();
        ObjectModel& model = m_models.at(slot);
        if (model.rooms.size() >= maxRoomsPerHouse) {
            return;
        }
        const std::string argumentBefore = argument.room->ToString();
        const bool expected = !reference::Holds(model.rooms, argument.model);
        ExpectFlag({"AddRoom's result", slot, argument.poolSlot}, expected,
                   m_houses.at(slot % 2)->AddRoom(*argument.room));
        if (expected) {
            model.rooms.push_back(argument.model);
        }
        ExpectText({"AddRoom leaves its argument alone", slot, argument.poolSlot}, argumentBefore,
                   argument.room->ToString());
        Verify(slot);
        if (argument.poolSlot != nullSlot) {
            Verify(argument.poolSlot);
        }
    }

    void FindRoom()
    {
        const std::size_t slot = 6 + m_bytes.Below(2);
        const RoomArgument argument = PickRoom();
        ExpectFlag({"FindRoom's result", slot, argument.poolSlot},
                   reference::Holds(m_models.at(slot).rooms, argument.model),
                   m_houses.at(slot % 2)->FindRoom(*argument.room));
        Verify(slot);
    }

    // Builds a house from another's date and rooms in a rotated, perhaps
    // reversed order, some of them handed over as cash offices: the result
    // must equal the source both ways and list the rooms in its own order.
    void Rebuild()
    {
        const std::size_t target = 6 + m_bytes.Below(2);
        const std::size_t source = 6 + m_bytes.Below(2);
        const ObjectModel original = m_models.at(source);
        const std::size_t rotation =
            original.rooms.empty() ? 0 : m_bytes.Below(original.rooms.size());
        const std::uint8_t flags = m_bytes.Byte();
        const bool reversed = (flags & 1U) != 0;

        std::vector<RoomModel> order;
        for (std::size_t step = 0; step < original.rooms.size(); ++step) {
            order.push_back(original.rooms.at((rotation + step) % original.rooms.size()));
        }
        if (reversed) {
            order = std::vector<RoomModel>(order.rbegin(), order.rend());
        }

        SetHouse(target, original.date, order, ((flags >> 1U) & 1U) != 0);

        Verify(target);
        Verify(source);
        ExpectFlag({"a rebuilt house equals its source", target, source}, true,
                   Object(target)->IsEqual(Object(source)));
        ExpectFlag({"its source equals the rebuilt house", target, source}, true,
                   Object(source)->IsEqual(Object(target)));
        CheckEquality(target, source);
        CheckEquality(target, 6 + (target + 1) % 2);
    }

    // Moves a value one up or down, or replaces it, so that objects differing
    // in a single field (which random values alone seldom give) are compared.
    void Nudge(std::uint32_t& value, std::uint32_t typicalMax)
    {
        switch (m_bytes.Byte() % 3) {
        case 0:
            ++value;
            break;
        case 1:
            --value;
            break;
        default:
            value = m_values.Field(typicalMax);
            break;
        }
    }

    void Nudge(std::int32_t& value)
    {
        auto bits = static_cast<std::uint32_t>(value);
        Nudge(bits, 101);
        value = static_cast<std::int32_t>(bits);
    }

    void NudgeDate(DateModel& date)
    {
        switch (m_bytes.Below(6)) {
        case 0:
            Nudge(date.day, 32);
            break;
        case 1:
            Nudge(date.month, 13);
            break;
        case 2:
            Nudge(date.year, 255);
            break;
        case 3:
            Nudge(date.hour, 24);
            break;
        case 4:
            Nudge(date.minute, 60);
            break;
        default:
            Nudge(date.second, 60);
            break;
        }
    }

    // Rebuilds one object with a single field changed (for a house, a field
    // of its founding date; its rooms stay), then compares it with the other
    // object of its class and, for rooms and cash offices, across the two.
    void Tweak()
    {
        const std::size_t slot = PickSlot();
        ObjectModel model = m_models.at(slot);
        switch (model.kind) {
        case Kind::Date:
            NudgeDate(model.date);
            SetDate(slot, model.date);
            break;
        case Kind::Room:
            Nudge(m_bytes.Byte() % 2 == 0 ? model.room.number : model.room.area);
            SetRoom(slot, model.room);
            break;
        case Kind::CashOffice: {
            const std::size_t field = m_bytes.Below(3);
            Nudge(field == 0 ? model.room.number : field == 1 ? model.room.area : model.counter);
            SetCashOffice(slot, model.room, model.counter);
            break;
        }
        case Kind::House:
            NudgeDate(model.date);
            SetHouse(slot, model.date, model.rooms, false);
            break;
        }
        Verify(slot);
        const std::size_t partner = slot ^ 1U;
        CheckEquality(slot, partner);
        if (model.kind == Kind::Room || model.kind == Kind::CashOffice) {
            // Each room with both cash offices, each cash office with both rooms.
            CheckEquality(slot, slot ^ 6U);
            CheckEquality(slot, slot ^ 7U);
        }
    }

    ByteReader m_bytes;
    ValueReader m_values;
    std::size_t m_stepIndex = 0;
    Operation m_operation = Operation::Inspect;

    std::array<std::unique_ptr<CDate>, 2> m_dates;
    std::array<std::unique_ptr<CRoom>, 2> m_rooms;
    std::array<std::unique_ptr<CCashOffice>, 2> m_cashOffices;
    std::array<std::unique_ptr<CHouse>, 2> m_houses;
    std::array<ObjectModel, slotCount> m_models;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The provider hands the bytes over as a vector, which the reader then
    // walks front to back.
    FuzzedDataProvider provider(data, size);
    Session session(provider.ConsumeRemainingBytes<std::uint8_t>());
    session.Run();
    return 0;
}
