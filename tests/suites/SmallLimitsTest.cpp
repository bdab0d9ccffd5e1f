// The documents' limits in a build of the library's sources that makes them
// small (tests/CMakeLists.txt), so that documents of a few KiB reach them.
// The compact writers take room for the most text or bytes that an object's
// rooms can take, and count the exact length only where that most passes
// the limit: a house whose most passes the limit is still written wherever
// its own document does not, up to exactly the limit, and refused a byte
// past it, as the readers refuse that document.
#include "model/document/Limits.h"

#include "DocumentForms.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using document_forms::CborForm;
using document_forms::InBothForms;
using document_forms::JsonForm;
using document_forms::RefusalOf;
using test_objects::firstSigned;
using test_objects::lastUnsigned;

static_assert(house_limits::jsonText < jsonTextLimit && house_limits::cborSize < cborSizeLimit,
              "the tests' own build of the library's sources has small limits");

// The test's own writing of a house's document in either form, byte for
// byte as the format has it, to compare the writers' with.
std::string JsonDocument(const CDate& founded, const CHouse::RoomList& rooms)
{
    const auto member = [](std::string_view key, auto value) {
        return '"' + std::string(key) + "\":" + std::to_string(value);
    };
    std::string text = R"({"format":"house-object","version":1,"class":"CHouse","object":)"
                       R"({"dateOfFoundation":{)" +
                       member("day", founded.GetDay()) + ',' + member("month", founded.GetMonth()) +
                       ',' + member("year", founded.GetYear()) + ',' +
                       member("hour", founded.GetHour()) + ',' +
                       member("minute", founded.GetMinute()) + ',' +
                       member("second", founded.GetSecond()) + R"(},"rooms":[)";
    for (const CRoom& room : rooms) {
        text += (&room == &rooms.front() ? "{" : ",{") + member("number", room.GetNumberOfRoom()) +
                ',' + member("area", room.GetArea()) + '}';
    }
    return text + "]}}";
}

// The shortest head of RFC 8949 for the major type and the argument, of
// which the format's integers need no more than four bytes.
std::string Head(unsigned major, uint64_t argument)
{
    const auto type = static_cast<unsigned char>(major << 5U);
    if (argument < 24) {
        return {static_cast<char>(type | argument)};
    }
    const unsigned length = argument <= 0xFF ? 1 : argument <= 0xFFFF ? 2 : 4;
    std::string head(1, static_cast<char>(type | (length == 1 ? 24U : length == 2 ? 25U : 26U)));
    for (unsigned byte = length; byte > 0; --byte) {
        head += static_cast<char>((argument >> (8 * (byte - 1))) & 0xFFU);
    }
    return head;
}

std::string Integer(int64_t value)
{
    return value < 0 ? Head(1, static_cast<uint64_t>(-1 - value))
                     : Head(0, static_cast<uint64_t>(value));
}

std::string Text(std::string_view text)
{
    return Head(3, text.size()) + std::string(text);
}

// Each map's keys in the order of their encodings: by length, then bytes.
std::string CborDocument(const CDate& founded, const CHouse::RoomList& rooms)
{
    std::string bytes = "\xA4" + Text("class") + Text("CHouse") + Text("format") +
                        Text("house-object") + Text("object") + "\xA2" + Text("rooms") +
                        Head(4, rooms.size());
    for (const CRoom& room : rooms) {
        bytes += "\xA2" + Text("area") + Integer(room.GetArea()) + Text("number") +
                 Integer(room.GetNumberOfRoom());
    }
    return bytes + Text("dateOfFoundation") + "\xA6" + Text("day") + Integer(founded.GetDay()) +
           Text("hour") + Integer(founded.GetHour()) + Text("year") + Integer(founded.GetYear()) +
           Text("month") + Integer(founded.GetMonth()) + Text("minute") +
           Integer(founded.GetMinute()) + Text("second") + Integer(founded.GetSecond()) +
           Text("version") + Integer(1);
}

// What a form's tests need beside its functions: its limit, its document as
// the test writes it, the most a room can take in it, and the refusals.
template <typename Form> struct Limited;

template <> struct Limited<JsonForm> {
    static constexpr std::size_t limit = house_limits::jsonText;
    static std::string Document(const CDate& founded, const CHouse::RoomList& rooms)
    {
        return JsonDocument(founded, rooms);
    }
    // {"number":-2147483648,"area":-2147483648} and the comma before it.
    static constexpr std::size_t widestRoom = 42;
    // Areas of every length from 2 to 11 characters, the longest first.
    static std::vector<int32_t> WiderAreas()
    {
        std::vector<int32_t> areas = {-1000000000};
        for (int32_t area = 1000000000; area >= 10; area /= 10) {
            areas.push_back(area);
        }
        return areas;
    }
    static std::string WritersRefusal()
    {
        return "house JSON at \"\": the text would be longer than the readers' limit of " +
               std::to_string(limit) + " bytes";
    }
    static std::string ReadersRefusal()
    {
        return "house JSON at byte " + std::to_string(limit) + " (line 1, column " +
               std::to_string(limit + 1) + "), in \"\": the text is longer than the limit of " +
               std::to_string(limit) + " bytes";
    }
};

template <> struct Limited<CborForm> {
    static constexpr std::size_t limit = house_limits::cborSize;
    static std::string Document(const CDate& founded, const CHouse::RoomList& rooms)
    {
        return CborDocument(founded, rooms);
    }
    // a2, "area", "number" and two heads of five bytes.
    static constexpr std::size_t widestRoom = 23;
    // Areas whose heads take 5, 3 and 2 bytes.
    static std::vector<int32_t> WiderAreas() { return {65536, 256, 24}; }
    static std::string WritersRefusal()
    {
        return "house CBOR at \"\": the document would be longer than the reader's limit of " +
               std::to_string(limit) + " bytes";
    }
    static std::string ReadersRefusal()
    {
        return "house CBOR at byte " + std::to_string(limit) +
               ", in \"\": the input is longer than the limit of " + std::to_string(limit) +
               " bytes";
    }
};

// A house of the demo's founding date whose document takes exactly `size`
// bytes: rooms numbered from 1 of area 0 while one more fits, then their
// areas widened, room by room, as far as what is left allows.
template <typename Form> CHouse HouseOfSize(std::size_t size)
{
    using Own = Limited<Form>;
    const CDate founded = test_objects::DemoFounding();
    CHouse::RoomList rooms;
    for (int32_t number = 1; Own::Document(founded, rooms).size() <= size; ++number) {
        rooms.emplace_back(number, 0);
    }
    rooms.pop_back();
    for (auto room = rooms.begin();
         room != rooms.end() && Own::Document(founded, rooms).size() < size; ++room) {
        for (const int32_t area : Own::WiderAreas()) {
            const CRoom narrower = *room;
            *room = CRoom(room->GetNumberOfRoom(), area);
            if (Own::Document(founded, rooms).size() <= size) {
                break;
            }
            *room = narrower;
        }
    }
    return *CHouse::FromRooms(founded, std::move(rooms));
}

// A house of `count` rooms whose every integer, the date's too, takes its
// longest text or head.
CHouse WidestHouse(std::size_t count)
{
    const CDate widest(lastUnsigned, lastUnsigned, lastUnsigned, lastUnsigned, lastUnsigned,
                       lastUnsigned);
    CHouse::RoomList rooms;
    for (std::size_t room = 0; room < count; ++room) {
        rooms.emplace_back(firstSigned + static_cast<int32_t>(room), firstSigned);
    }
    return *CHouse::FromRooms(widest, std::move(rooms));
}

template <typename Form> std::string DocumentOf(const CHouse& house)
{
    return Limited<Form>::Document(house.GetDateOfFoundation(), house.GetRooms());
}

// Writes the house in the form: its document, read back as the house, where
// that is within the limit; else the writer's refusal, and the readers'
// refusal of the document as the test writes it.
template <typename Form> void ExpectWrittenWithinTheLimit(const CHouse& house)
{
    using Own = Limited<Form>;
    const std::string expected = DocumentOf<Form>(house);
    std::string written;
    const std::string refusal =
        RefusalOf<typename Form::Error>([&house, &written] { written = Form::Bytes(house); });
    if (expected.size() <= Own::limit) {
        ASSERT_EQ(refusal, "");
        EXPECT_EQ(written, expected);
        const std::unique_ptr<CBasicClass> back = Form::FromBytes(written);
        ASSERT_NE(back, nullptr);
        EXPECT_TRUE(back->IsEqual(&house)) << back->ToString();
    } else {
        EXPECT_EQ(refusal, Own::WritersRefusal());
        EXPECT_EQ(written, "");
        EXPECT_EQ(RefusalOf<typename Form::Error>([&expected] { (void)Form::FromBytes(expected); }),
                  Own::ReadersRefusal());
    }
}

TEST(SmallLimits, WriteAHouseWhoseMostPassesTheLimitWhereItsDocumentDoesNot)
{
    InBothForms([](auto form) {
        using Form = decltype(form);
        using Own = Limited<Form>;
        for (const std::size_t size : {Own::limit - 1, Own::limit, Own::limit + 1}) {
            SCOPED_TRACE(size);
            const CHouse house = HouseOfSize<Form>(size);
            ASSERT_EQ(DocumentOf<Form>(house).size(), size);
            // Its rooms alone could take more than the limit.
            ASSERT_GT(house.GetRoomCount() * Own::widestRoom, Own::limit);
            ExpectWrittenWithinTheLimit<Form>(house);
        }
    });
}

TEST(SmallLimits, WriteTheWidestRoomsThatFitAndRefuseOneMore)
{
    InBothForms([](auto form) {
        using Form = decltype(form);
        using Own = Limited<Form>;
        std::size_t fit = 0;
        while (DocumentOf<Form>(WidestHouse(fit + 1)).size() <= Own::limit) {
            ++fit;
        }
        for (const std::size_t count : {fit, fit + 1}) {
            SCOPED_TRACE(count);
            ExpectWrittenWithinTheLimit<Form>(WidestHouse(count));
        }
    });
}

} // namespace
