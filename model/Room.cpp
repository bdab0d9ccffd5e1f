/*
 * Turns a room's number and area into text, a debug listing and a hash, and parses the text back.
 * FromString and ToString spell out the same wording separately, so a change to one must be made
 * in the other or saved rooms no longer read back. Any int32_t pair can be built or parsed; only
 * IsValid applies the range.
 */
#include "model/Room.h"

#include "model/HashMixing.h"
#include "model/TextReader.h"

#include <sstream>

namespace {

constexpr int32_t minimumValue = 1;
constexpr int32_t maximumValue = 100;

} // namespace

CRoom::CRoom(int32_t number, int32_t area) : m_nNumberOfRoom(number), m_nArea(area) {}

std::optional<CRoom> CRoom::FromString(std::string_view text) noexcept
{
    house_text::TextReader reader(text);
    reader.Literal("Room no. ");
    // Needs no check here, because a failed read sticks: "07" fails for its leading zero, gives 0,
    // and Complete() then returns false.
    const int32_t number = reader.Signed();
    reader.Literal(" covers an area of ");
    const int32_t area = reader.Signed();
    reader.Literal(" square feet.\n");
    if (!reader.Complete()) {
        return std::nullopt;
    }
    return CRoom(number, area);
}

std::string CRoom::ToString() const
{
    std::ostringstream text = NewTextStream();
    text << "Room no. " << m_nNumberOfRoom << " covers an area of " << m_nArea << " square feet.\n";
    return TextOf(text);
}

std::string CRoom::DebugInfo() const
{
    std::ostringstream text = NewTextStream();
    text << "DEBUG info for 'CRoom'\n      m_nArea         = " << m_nArea
         << "\n      m_nNumberOfRoom = " << m_nNumberOfRoom << '\n';
    return TextOf(text);
}

std::string CRoom::ClassName() const
{
    return "CRoom";
}

bool CRoom::Assign(const CBasicClass* other)
{
    return AssignAs(*this, other);
}

bool CRoom::IsEqual(const CBasicClass* other) const
{
    return IsEqualAs(*this, other);
}

bool CRoom::IsValid() const
{
    // Both bounds are inclusive: CRoom(100, 1) passes, CRoom(0, 20) fails on its number.
    return m_nArea >= minimumValue && m_nArea <= maximumValue && m_nNumberOfRoom >= minimumValue &&
           m_nNumberOfRoom <= maximumValue;
}

// Negative values wrap to distinct unsigned ones (-1 becomes 4294967295), so the casts merge no
// rooms.
std::size_t std::hash<CRoom>::operator()(const CRoom& room) const noexcept
{
    // Number and area fill one word, and mixing it is a bijection: distinct
    // rooms never collide where size_t has 64 bits.
    return house_hashing::ToSize(house_hashing::Mix(house_hashing::Pack(
        static_cast<uint32_t>(room.GetNumberOfRoom()), static_cast<uint32_t>(room.GetArea()))));
}
