/*
 * Builds a cash office's text, dump, equality, range check and hash from the room's own result
 * plus the counter, with FromString reading back the layout ToString writes, so the two must
 * change together.
 */
#include "model/CashOffice.h"

#include "model/HashMixing.h"
#include "model/TextReader.h"

#include <sstream>

CCashOffice::CCashOffice(int32_t number, int32_t area, int32_t counter)
    : CRoom(number, area), m_nNumberOfCounter(counter)
{
}

std::optional<CCashOffice> CCashOffice::FromString(std::string_view text) noexcept
{
    // The room's line first, as ToString writes it.
    house_text::TextReader reader(text);
    const std::optional<CRoom> room = CRoom::FromString(reader.Line());
    reader.Literal(" Counter no. ");
    const int32_t counter = reader.Signed();
    reader.Literal(".\n");
    // Both results are tested only here, after all the reading; the counter's range is not, so 101
    // gets through and only IsValid refuses it.
    if (!room || !reader.Complete()) {
        return std::nullopt;
    }
    return CCashOffice(room->GetNumberOfRoom(), room->GetArea(), counter);
}

bool CCashOffice::operator==(const CCashOffice& other) const
{
    return CRoom::operator==(other) && m_nNumberOfCounter == other.m_nNumberOfCounter;
}

std::string CCashOffice::ToString() const
{
    std::ostringstream text = NewTextStream();
    // The qualified call avoids virtual dispatch; a plain ToString() would call this function
    // again without end.
    text << CRoom::ToString() << " Counter no. " << m_nNumberOfCounter << ".\n";
    return TextOf(text);
}

std::string CCashOffice::DebugInfo() const
{
    std::ostringstream text = NewTextStream();
    text << CRoom::DebugInfo()
         << "DEBUG info for 'CCashOffice'\n      m_nNumberOfCounter = " << m_nNumberOfCounter
         << '\n';
    return TextOf(text);
}

std::string CCashOffice::ClassName() const
{
    return "CCashOffice";
}

bool CCashOffice::Assign(const CBasicClass* other)
{
    // Class is deduced from *this as CCashOffice, so a plain room fails the cast.
    return AssignAs(*this, other);
}

bool CCashOffice::IsEqual(const CBasicClass* other) const
{
    return IsEqualAs(*this, other);
}

bool CCashOffice::IsValid() const
{
    constexpr int32_t minimumCounter = 1;
    constexpr int32_t maximumCounter = 100;
    return CRoom::IsValid() && m_nNumberOfCounter >= minimumCounter &&
           m_nNumberOfCounter <= maximumCounter;
}

std::size_t std::hash<CCashOffice>::operator()(const CCashOffice& cashOffice) const noexcept
{
    // The cast wraps a negative counter, -1 to 4294967295, so equal counters still hash alike.
    return house_hashing::ToSize(house_hashing::Combine(
        std::hash<CRoom>{}(cashOffice), static_cast<uint32_t>(cashOffice.GetNumberOfCounter())));
}
