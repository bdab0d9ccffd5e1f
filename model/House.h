#pragma once

#include "model/BasicClass.h"
#include "model/Date.h"
#include "model/Room.h"

#include <cstddef>
#include <functional>
#include <list>
#include <optional>
#include <string>
#include <string_view>

// A house: a founding date and the rooms it was given, in the order they were
// added, no two of them equal. The house keeps its own plain room copies: a
// cash office put into a house enters it as an ordinary room.
class HOUSE_MODEL_EXPORT CHouse : public CBasicClass {
public:
    using RoomList = std::list<CRoom>;

    // Founded at the current local date and time (see CDate()); no rooms.
    CHouse();

    // Founded on a copy of `dateOfFoundation`; no rooms.
    explicit CHouse(const CDate& dateOfFoundation);

    CHouse(const CHouse&) = default;
    CHouse(CHouse&&) = default;
    CHouse& operator=(CHouse&&) = default;
    ~CHouse() override = default;

    // Takes over the other house's founding date and rooms, in their order.
    // Rooms already here are overwritten in place, so houses of equal size
    // copy without allocating. When memory runs out, std::bad_alloc
    // propagates and the house is as it was.
    CHouse& operator=(const CHouse& other);

    // A house founded on `dateOfFoundation` that holds `rooms` in their order:
    // the house AddRoom would build from them one by one, in N log N steps
    // for N rooms instead of N * N. Empty when two of the rooms are equal or
    // there are more than MaxRoomCount(). When memory runs out,
    // std::bad_alloc propagates. The rooms are its own: pass a list with
    // std::move to spare their copy.
    [[nodiscard]] static std::optional<CHouse> FromRooms(const CDate& dateOfFoundation,
                                                         RoomList rooms);

    // Reads back a text that ToString wrote: the founding line, with the date
    // as CDate::FromString reads it and the number of rooms, then each room's
    // text as CRoom::FromString reads it, indented and followed by an empty
    // line. Gives the house whose ToString is `text`; empty for every other
    // text, and where the count is not the number of rooms or two rooms are
    // equal, which no house holds. N log N steps for N rooms; throws nothing
    // but std::bad_alloc.
    //   CHouse::FromString(house.ToString()) == house
    [[nodiscard]] static std::optional<CHouse> FromString(std::string_view text);

    // The founding date.
    [[nodiscard]] const CDate& GetDateOfFoundation() const noexcept { return m_dtDateOfFoundation; }

    // The rooms as plain rooms, in the order they were added:
    //   for (const CRoom& room : house.GetRooms()) { ... }
    [[nodiscard]] const RoomList& GetRooms() const noexcept { return m_vecSet; }

    // How many rooms the house holds.
    [[nodiscard]] RoomList::size_type GetRoomCount() const noexcept { return m_vecSet.size(); }

    // True when the founding dates are equal, the houses hold the same number
    // of rooms and every room of `other` is one of this house's rooms. Room
    // order plays no part. About N log N steps for houses of N rooms. It never
    // throws: where memory runs short it takes longer instead.
    bool operator==(const CHouse& other) const;
    bool operator!=(const CHouse& other) const { return !(*this == other); }

    // Appends a plain copy of the room (a cash office gives its number and
    // area only). False, and the house unchanged, when an equal room is
    // already here or the house is full (see MaxRoomCount). When memory runs
    // out, std::bad_alloc propagates and the house is as it was.
    bool AddRoom(const CRoom& room);

    // True when a room with the same number and area is here.
    [[nodiscard]] bool FindRoom(const CRoom& room) const;

    // The most rooms a house can hold: the largest room count divided by the
    // size of one room. AddRoom also stops where the list itself is full.
    [[nodiscard]] static RoomList::size_type MaxRoomCount();

    // "The house was founded on <date> and consists of <n> rooms: " and a line
    // feed, then each room's line indented by three spaces and followed by an
    // empty line.
    [[nodiscard]] std::string ToString() const override;

    // "DEBUG info for 'CHouse'", the founding date, the room count and
    // "  m_vecSet=", then each room's line indented by eight spaces and
    // followed by an empty line.
    [[nodiscard]] std::string DebugInfo() const override;

    // "CHouse".
    [[nodiscard]] std::string ClassName() const override;

    // Copies another house; false for null, any other class, or this very
    // house.
    bool Assign(const CBasicClass* other) override;

    // The equality operator with another house; false for null or any other
    // class.
    [[nodiscard]] bool IsEqual(const CBasicClass* other) const override;

    // A valid founding date and no two equal rooms. The rooms' own ranges are
    // not consulted. About N log N steps for N rooms, and it never throws, as
    // equality.
    [[nodiscard]] bool IsValid() const override;

private:
    CDate m_dtDateOfFoundation;
    RoomList m_vecSet;
};

// Hashes the founding date and the set of rooms, whatever their order, as the
// equality operator compares them.
namespace std {
template <> struct HOUSE_MODEL_EXPORT hash<CHouse> {
    [[nodiscard]] std::size_t operator()(const CHouse& house) const noexcept;
};
} // namespace std
