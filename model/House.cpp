#include "model/House.h"

#include "model/HashMixing.h"
#include "model/TextReader.h"

#include <algorithm>
#include <cstddef>
#include <iterator>
#include <limits>
#include <new>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

CHouse::CHouse() = default;

// A date is six integers: moving one copies them all the same, so taking it by
// value and moving it would save nothing.
// NOLINTNEXTLINE(modernize-pass-by-value)
CHouse::CHouse(const CDate& dateOfFoundation) : m_dtDateOfFoundation(dateOfFoundation) {}

CHouse& CHouse::operator=(const CHouse& other)
{
    if (&other == this) {
        return *this;
    }
    // Only the copies of the rooms this house lacks can fail, so they are made
    // first, aside, from the other list's tail (reached from its end); what
    // follows cannot fail, and a house of the same size copies without
    // allocating at all.
    const RoomList::size_type missingCount =
        other.m_vecSet.size() - std::min(m_vecSet.size(), other.m_vecSet.size());
    RoomList missing(std::prev(other.m_vecSet.end(), static_cast<std::ptrdiff_t>(missingCount)),
                     other.m_vecSet.end());

    m_dtDateOfFoundation = other.m_dtDateOfFoundation;
    auto target = m_vecSet.begin();
    for (auto source = other.m_vecSet.begin();
         target != m_vecSet.end() && source != other.m_vecSet.end(); ++target, ++source) {
        *target = *source;
    }
    m_vecSet.erase(target, m_vecSet.end());
    m_vecSet.splice(m_vecSet.end(), missing);
    return *this;
}

namespace {

// Equality and IsValid sort the rooms' keys in a temporary array, in N log N
// steps, for a house of more than this many rooms; a smaller house, or one for
// whose keys there is no memory, takes a walk inside a walk, which needs none.
// Up to about this size the walk is as fast (measured: sorting pays from about
// 12 rooms for IsValid and from about 28 for equality).
constexpr CHouse::RoomList::size_type plainWalkLimit = 24;

// A room's number and area as one sortable key: equal keys, equal rooms.
uint64_t KeyOf(const CRoom& room) noexcept
{
    return house_hashing::Pack(static_cast<uint32_t>(room.GetNumberOfRoom()),
                               static_cast<uint32_t>(room.GetArea()));
}

// The rooms' keys in ascending order.
std::vector<uint64_t> SortedKeysOf(const CHouse::RoomList& rooms)
{
    std::vector<uint64_t> keys;
    keys.reserve(rooms.size());
    std::transform(rooms.begin(), rooms.end(), std::back_inserter(keys), KeyOf);
    std::sort(keys.begin(), keys.end());
    return keys;
}

// The same, or empty when there is no memory for them, for the operations
// that cannot fail.
std::optional<std::vector<uint64_t>> SortedKeys(const CHouse::RoomList& rooms) noexcept
{
    try {
        return SortedKeysOf(rooms);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

} // namespace

bool CHouse::operator==(const CHouse& other) const
{
    // Rooms within a house are distinct, so equal counts plus every room of
    // `other` being found here is set equality.
    if (!(m_dtDateOfFoundation == other.m_dtDateOfFoundation) ||
        m_vecSet.size() != other.m_vecSet.size()) {
        return false;
    }
    // A large house is searched through its sorted keys: N log N, not N * N.
    // Without memory for them, the plain walk gives the same answer.
    if (m_vecSet.size() > plainWalkLimit) {
        if (const std::optional<std::vector<uint64_t>> keys = SortedKeys(m_vecSet)) {
            return std::all_of(
                other.m_vecSet.begin(), other.m_vecSet.end(), [&keys](const CRoom& room) {
                    return std::binary_search(keys->begin(), keys->end(), KeyOf(room));
                });
        }
    }
    return std::all_of(other.m_vecSet.begin(), other.m_vecSet.end(),
                       [this](const CRoom& room) { return FindRoom(room); });
}

std::optional<CHouse> CHouse::FromRooms(const CDate& dateOfFoundation, RoomList rooms)
{
    if (rooms.size() > MaxRoomCount()) {
        return std::nullopt;
    }
    // Two equal rooms are neighbours among the sorted keys.
    const std::vector<uint64_t> keys = SortedKeysOf(rooms);
    if (std::adjacent_find(keys.begin(), keys.end()) != keys.end()) {
        return std::nullopt;
    }
    CHouse house(dateOfFoundation);
    house.m_vecSet = std::move(rooms);
    return house;
}

std::optional<CHouse> CHouse::FromString(std::string_view text)
{
    house_text::TextReader reader(text);
    reader.Literal("The house was founded on ");
    const std::optional<CDate> dateOfFoundation =
        CDate::FromString(reader.Until(" and consists of "));
    reader.Literal(" and consists of ");
    const auto count = reader.Number<RoomList::size_type>();
    reader.Literal(" rooms: \n");
    if (!dateOfFoundation) {
        return std::nullopt;
    }
    // Each room's line as ToString writes it; no more of them than the count
    // says, so that a text cannot make the house read on.
    RoomList rooms;
    while (!reader.AtEnd() && rooms.size() < count) {
        reader.Literal("   ");
        const std::optional<CRoom> room = CRoom::FromString(reader.Line());
        reader.Literal("\n");
        if (!room) {
            return std::nullopt;
        }
        rooms.push_back(*room);
    }
    if (!reader.Complete() || rooms.size() != count) {
        return std::nullopt;
    }
    return FromRooms(*dateOfFoundation, std::move(rooms));
}

bool CHouse::AddRoom(const CRoom& room)
{
    const auto count = m_vecSet.size();
    if (count >= MaxRoomCount() || count >= m_vecSet.max_size() || FindRoom(room)) {
        return false;
    }
    // Slices a cash office down to its room part, as documented.
    m_vecSet.push_back(room);
    return true;
}

bool CHouse::FindRoom(const CRoom& room) const
{
    return std::find(m_vecSet.begin(), m_vecSet.end(), room) != m_vecSet.end();
}

CHouse::RoomList::size_type CHouse::MaxRoomCount()
{
    return std::numeric_limits<RoomList::size_type>::max() / sizeof(CRoom);
}

std::string CHouse::ToString() const
{
    std::ostringstream text = NewTextStream();
    text << "The house was founded on " << m_dtDateOfFoundation.ToString() << " and consists of "
         << m_vecSet.size() << " rooms: \n";
    for (const CRoom& room : m_vecSet) {
        text << "   " << room.ToString() << '\n';
    }
    return TextOf(text);
}

std::string CHouse::DebugInfo() const
{
    std::ostringstream text = NewTextStream();
    text << "DEBUG info for 'CHouse'\n  m_dtDateOfFoundation=" << m_dtDateOfFoundation.ToString()
         << "\n   m_nCount=" << m_vecSet.size() << "\n  m_vecSet=\n";
    for (const CRoom& room : m_vecSet) {
        text << "        " << room.ToString() << '\n';
    }
    return TextOf(text);
}

std::string CHouse::ClassName() const
{
    return "CHouse";
}

bool CHouse::Assign(const CBasicClass* other)
{
    return AssignAs(*this, other);
}

bool CHouse::IsEqual(const CBasicClass* other) const
{
    return IsEqualAs(*this, other);
}

bool CHouse::IsValid() const
{
    if (!m_dtDateOfFoundation.IsValid()) {
        return false;
    }
    // Two equal rooms are neighbours among the sorted keys of a large house.
    if (m_vecSet.size() > plainWalkLimit) {
        if (const std::optional<std::vector<uint64_t>> keys = SortedKeys(m_vecSet)) {
            return std::adjacent_find(keys->begin(), keys->end()) == keys->end();
        }
    }
    for (auto room = m_vecSet.begin(); room != m_vecSet.end(); ++room) {
        if (std::find(std::next(room), m_vecSet.end(), *room) != m_vecSet.end()) {
            return false;
        }
    }
    return true;
}

std::size_t std::hash<CHouse>::operator()(const CHouse& house) const noexcept
{
    // A sum does not depend on the order of its terms.
    uint64_t rooms = 0;
    for (const CRoom& room : house.GetRooms()) {
        rooms += house_hashing::Mix(std::hash<CRoom>{}(room));
    }
    const uint64_t founded = std::hash<CDate>{}(house.GetDateOfFoundation());
    return house_hashing::ToSize(
        house_hashing::Combine(house_hashing::Combine(founded, house.GetRoomCount()), rooms));
}
