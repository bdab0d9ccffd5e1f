/*
 * Builds the list of text cases, where a case holds a name, an expected text and two callables
 * that make it: one asks a model object, the other formats the same values with snprintf. The
 * helpers write plain structs through a FormatBuffer, which collects the pieces on the stack and
 * yields one std::string at the end. Values, expected texts and format strings must agree to the
 * byte, because the benchmark compares each side with the expected text before timing it. The list
 * is built once, at the first request, and then shared by reference.
 */
#include "TextCases.h"
#include "PlainValues.h"

#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// The values the baselines format, the same as the model objects hold.
using bench::PlainDate;
using bench::PlainRoom;

// The room comes first, so {{11, 21}, 2} sets number 11, area 21 and counter 2.
struct PlainCashOffice {
    PlainRoom room;
    int32_t counter;
};

struct PlainHouse {
    PlainDate founded;
    std::vector<PlainRoom> rooms;
};

// A stack buffer that snprintf appends to, and the std::string made of it.
// The buffer is left unfilled, as a C buffer would be: snprintf writes before
// anything reads, and filling it would add work the model does not do.
class FormatBuffer { // NOLINT(cppcoreguidelines-pro-type-member-init)
public:
    // Writes at m_used, over the terminator left by the previous call, so successive pieces join
    // without a gap. Precondition: the whole text and its terminator fit in the 512 characters,
    // since snprintf returns the length the full piece needs, not the length stored. The format's
    // conversions must match the argument types, as the call passes them on as varargs.
    template <typename... Fields> void Append(const char* format, Fields... fields)
    {
        // snprintf is the baseline being measured.
        // NOLINTBEGIN(cppcoreguidelines-pro-type-vararg)
        const int written =
            std::snprintf(&m_text.at(m_used), m_text.size() - m_used, format, fields...);
        // NOLINTEND(cppcoreguidelines-pro-type-vararg)
        if (written > 0) {
            // The count excludes the terminator. For the house text of two rooms, m_used goes from
            // 0 to 73 after the heading, then to 123 and 173, at 50 characters a room. An error
            // result, which is negative, leaves it unchanged.
            m_used += static_cast<std::size_t>(written);
        }
    }

    // Passing the length spares a search for the terminator and keeps it out of the string. With
    // nothing appended, the result is empty and the unfilled buffer is not read.
    [[nodiscard]] std::string Text() const { return {m_text.data(), m_used}; }

private:
    std::array<char, 512> m_text;
    std::size_t m_used = 0;
};

// The date as "DD.MM.YYYY - hh:mm:ss"; used on its own and inside house texts.
constexpr const char* dateFormat = "%02u.%02u.%u - %02u:%02u:%02u";

// %02u is a minimum width: day 5 gives "05", while a longer value is printed in full. HouseText
// and HouseDump repeat this date pattern within their own formats, so a change to it has to be
// made there too.
std::string DateText(const PlainDate& date)
{
    FormatBuffer text;
    text.Append(dateFormat, date.day, date.month, date.year, date.hour, date.minute, date.second);
    return text.Text();
}

std::string DateDump(const PlainDate& date)
{
    FormatBuffer text;
    text.Append("DEBUG info for 'CDate'\n"
                "      m_nDay    = %u\n"
                "      m_nMonth  = %u\n"
                "      m_nYear   = %u\n"
                "      m_nHour   = %u\n"
                "      m_nMinute = %u\n"
                "      m_nSecond = %u\n",
                date.day, date.month, date.year, date.hour, date.minute, date.second);
    return text.Text();
}

std::string RoomText(const PlainRoom& room)
{
    FormatBuffer text;
    text.Append("Room no. %d covers an area of %d square feet.\n", room.number, room.area);
    return text.Text();
}

// Area is printed before number, the reverse of the struct's order and of RoomText. Both are
// int32_t, so the compiler would not notice a swap; only the comparison with the expected text
// would.
std::string RoomDump(const PlainRoom& room)
{
    FormatBuffer text;
    text.Append("DEBUG info for 'CRoom'\n"
                "      m_nArea         = %d\n"
                "      m_nNumberOfRoom = %d\n",
                room.area, room.number);
    return text.Text();
}

std::string CashOfficeText(const PlainCashOffice& office)
{
    FormatBuffer text;
    // One call covers both lines, and the second starts with a space that belongs to the expected
    // text.
    text.Append("Room no. %d covers an area of %d square feet.\n Counter no. %d.\n",
                office.room.number, office.room.area, office.counter);
    return text.Text();
}

std::string CashOfficeDump(const PlainCashOffice& office)
{
    FormatBuffer text;
    text.Append("DEBUG info for 'CRoom'\n"
                "      m_nArea         = %d\n"
                "      m_nNumberOfRoom = %d\n"
                "DEBUG info for 'CCashOffice'\n"
                "      m_nNumberOfCounter = %d\n",
                office.room.area, office.room.number, office.counter);
    return text.Text();
}

std::string HouseText(const PlainHouse& house)
{
    const PlainDate& date = house.founded;
    FormatBuffer text;
    // The count is a std::size_t, hence %zu.
    text.Append("The house was founded on %02u.%02u.%u - %02u:%02u:%02u and consists of %zu "
                "rooms: \n",
                date.day, date.month, date.year, date.hour, date.minute, date.second,
                house.rooms.size());
    // Rooms are written in vector order, each followed by a blank line. A house without rooms
    // gives just the heading.
    for (const PlainRoom& room : house.rooms) {
        text.Append("   Room no. %d covers an area of %d square feet.\n\n", room.number, room.area);
    }
    return text.Text();
}

std::string HouseDump(const PlainHouse& house)
{
    const PlainDate& date = house.founded;
    FormatBuffer text;
    text.Append("DEBUG info for 'CHouse'\n"
                "  m_dtDateOfFoundation=%02u.%02u.%u - %02u:%02u:%02u\n"
                "   m_nCount=%zu\n"
                "  m_vecSet=\n",
                date.day, date.month, date.year, date.hour, date.minute, date.second,
                house.rooms.size());
    for (const PlainRoom& room : house.rooms) {
        // Indented by eight spaces, where HouseText uses three.
        text.Append("        Room no. %d covers an area of %d square feet.\n\n", room.number,
                    room.area);
    }
    return text.Text();
}

std::vector<bench::TextCase> MakeTextCases()
{
    // Each model object is paired with a plain one of equal values. Changing one means changing
    // the other and the literals in the expected texts below.
    const CDate date(5, 3, 2024, 7, 8, 9);
    const PlainDate plainDate{5, 3, 2024, 7, 8, 9};
    const CRoom room(10, 20);
    const PlainRoom plainRoom{10, 20};
    const CCashOffice office(11, 21, 2);
    const PlainCashOffice plainOffice{{11, 21}, 2};
    CHouse house(CDate(27, 12, 1978, 0, 0, 0));
    house.AddRoom(CRoom(10, 20));
    house.AddRoom(CRoom(11, 21));
    // The rooms stand in the order in which the expected texts list them, because the baselines do
    // not sort.
    const PlainHouse plainHouse{{27, 12, 1978, 0, 0, 0}, {{10, 20}, {11, 21}}};

    // The lambdas capture by value because the objects above end with this function, while the
    // callables run later. The copies are made here, outside the timed loops.
    return {
        {"CDate::ToString", "05.03.2024 - 07:08:09", [date] { return date.ToString(); },
         [plainDate] { return DateText(plainDate); }},
        {"CDate::DebugInfo",
         "DEBUG info for 'CDate'\n"
         "      m_nDay    = 5\n"
         "      m_nMonth  = 3\n"
         "      m_nYear   = 2024\n"
         "      m_nHour   = 7\n"
         "      m_nMinute = 8\n"
         "      m_nSecond = 9\n",
         [date] { return date.DebugInfo(); }, [plainDate] { return DateDump(plainDate); }},
        {"CRoom::ToString", "Room no. 10 covers an area of 20 square feet.\n",
         [room] { return room.ToString(); }, [plainRoom] { return RoomText(plainRoom); }},
        {"CRoom::DebugInfo",
         "DEBUG info for 'CRoom'\n"
         "      m_nArea         = 20\n"
         "      m_nNumberOfRoom = 10\n",
         [room] { return room.DebugInfo(); }, [plainRoom] { return RoomDump(plainRoom); }},
        {"CCashOffice::ToString",
         "Room no. 11 covers an area of 21 square feet.\n Counter no. 2.\n",
         [office] { return office.ToString(); },
         [plainOffice] { return CashOfficeText(plainOffice); }},
        {"CCashOffice::DebugInfo",
         "DEBUG info for 'CRoom'\n"
         "      m_nArea         = 21\n"
         "      m_nNumberOfRoom = 11\n"
         "DEBUG info for 'CCashOffice'\n"
         "      m_nNumberOfCounter = 2\n",
         [office] { return office.DebugInfo(); },
         [plainOffice] { return CashOfficeDump(plainOffice); }},
        {"CHouse::ToString",
         "The house was founded on 27.12.1978 - 00:00:00 and consists of 2 rooms: \n"
         "   Room no. 10 covers an area of 20 square feet.\n"
         "\n"
         "   Room no. 11 covers an area of 21 square feet.\n"
         "\n",
         [house] { return house.ToString(); }, [plainHouse] { return HouseText(plainHouse); }},
        {"CHouse::DebugInfo",
         "DEBUG info for 'CHouse'\n"
         "  m_dtDateOfFoundation=27.12.1978 - 00:00:00\n"
         "   m_nCount=2\n"
         "  m_vecSet=\n"
         "        Room no. 10 covers an area of 20 square feet.\n"
         "\n"
         "        Room no. 11 covers an area of 21 square feet.\n"
         "\n",
         [house] { return house.DebugInfo(); }, [plainHouse] { return HouseDump(plainHouse); }},
    };
}

} // namespace

// The static list lives on after the call, which the benchmark registration relies on: its lambdas
// keep references to the elements and use them when the benchmarks run.
const std::vector<bench::TextCase>& bench::TextCases()
{
    static const std::vector<TextCase> cases = MakeTextCases();
    return cases;
}
