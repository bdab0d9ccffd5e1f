// Saving objects in CBOR and reading them back: ToCbor, FromCbor and
// FromCborAs, checked against nlohmann's CBOR reader and writer.
#include "model/Cbor.h"
#include "model/Json.h"

#include "CaseName.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using namespace test_objects;
using Bytes = std::vector<uint8_t>;

// Bytes written in hexadecimal, with spaces where they help the eye.
Bytes FromHex(std::string_view hex)
{
    Bytes bytes;
    std::string digits;
    for (const char digit : hex) {
        if (std::isxdigit(static_cast<unsigned char>(digit)) != 0) {
            digits += digit;
        }
    }
    for (std::size_t at = 0; at + 1 < digits.size(); at += 2) {
        bytes.push_back(static_cast<uint8_t>(std::stoul(digits.substr(at, 2), nullptr, 16)));
    }
    return bytes;
}

std::string ToHex(const Bytes& bytes)
{
    constexpr std::string_view hex = "0123456789abcdef";
    std::string text;
    for (const uint8_t byte : bytes) {
        text += hex.at(byte >> 4U);
        text += hex.at(byte & 15U);
    }
    return text;
}

// The documents of a room and of the demo's house, as the format writes them:
// each map's keys in the order of their encodings, by length, then bytes.
const std::string roomHex = "a4 65 636c617373 65 43526f6f6d"               // "class": "CRoom"
                            " 66 666f726d6174 6c 686f7573652d6f626a656374" // "format"
                            " 66 6f626a656374 a2"                          // "object": {
                            " 64 61726561 14"                              //   "area": 20
                            " 66 6e756d626572 0a"                          //   "number": 10 }
                            " 67 76657273696f6e 01";                       // "version": 1
const std::string dateHex = "a6 63 646179 18 1b"                           // "day": 27
                            " 64 686f7572 00"                              // "hour": 0
                            " 64 79656172 19 07ba"                         // "year": 1978
                            " 65 6d6f6e7468 0c"                            // "month": 12
                            " 66 6d696e757465 00"                          // "minute": 0
                            " 66 7365636f6e64 00";                         // "second": 0
const std::string houseHex = "a4 65 636c617373 66 43486f757365"
                             " 66 666f726d6174 6c 686f7573652d6f626a656374"
                             " 66 6f626a656374 a2"
                             " 65 726f6f6d73 82" // "rooms": [
                             " a2 64 61726561 14 66 6e756d626572 0a"
                             " a2 64 61726561 15 66 6e756d626572 0b"
                             " 70 646174654f66466f756e646174696f6e " + // "dateOfFoundation"
                             dateHex +
                             " 67 76657273696f6e 01";

// Each class writes exactly its document, the shortest head for each integer.
TEST(CborTest, WritesTheFormatsDocuments)
{
    EXPECT_EQ(ToHex(ToCbor(CRoom(10, 20))), ToHex(FromHex(roomHex)));
    EXPECT_EQ(ToHex(ToCbor(DemoHouse())), ToHex(FromHex(houseHex)));
    // The area's head at the edges of each length: a room's document holds
    // its area right after the key "area".
    struct Head {
        int32_t area;
        const char* hex;
    };
    const std::vector<Head> heads = {{0, "00"},
                                     {23, "17"},
                                     {24, "1818"},
                                     {255, "18ff"},
                                     {256, "190100"},
                                     {65535, "19ffff"},
                                     {65536, "1a00010000"},
                                     {lastSigned, "1a7fffffff"},
                                     {-1, "20"},
                                     {-24, "37"},
                                     {-25, "3818"},
                                     {-256, "38ff"},
                                     {-257, "390100"},
                                     {firstSigned, "3a7fffffff"}};
    for (const Head& head : heads) {
        const std::string written = ToHex(ToCbor(CRoom(10, head.area)));
        EXPECT_NE(written.find("6461726561" + std::string(head.hex) + "666e756d626572"),
                  std::string::npos)
            << head.area << ": " << written;
    }
    EXPECT_NE(ToHex(ToCbor(CDate(lastUnsigned, 1, 1, 1, 1, 1))).find("636461791affffffff"),
              std::string::npos);
}

// Objects whose integers all take their longest heads, between and after
// short ones, write exactly their bytes, in a block of the most their
// members can take, and read back: the writer takes room for the longest
// encoding of every room, and checks none as it writes. A house of
// thousands of rooms that all take their longest heads fills that block to
// its last byte, so that a room's most bytes counted short by one would be
// written past it.
TEST(CborTest, WritesTheLongestHeadsExactlyInTheRoomTheyCanTake)
{
    const CDate widest(lastUnsigned, lastUnsigned, lastUnsigned, lastUnsigned, lastUnsigned,
                       lastUnsigned);
    CHouse house(widest);
    for (const auto& [roomNumber, roomArea] :
         std::vector<std::pair<int32_t, int32_t>>{{firstSigned, firstSigned},
                                                  {0, 0},
                                                  {firstSigned, lastSigned},
                                                  {lastSigned, firstSigned}}) {
        ASSERT_TRUE(house.AddRoom(CRoom(roomNumber, roomArea)));
    }
    const CRoom room(firstSigned, firstSigned);
    const CCashOffice office(firstSigned, firstSigned, firstSigned);
    const auto document = [](const std::string& classHex, const std::string& objectHex) {
        return "a4 65 636c617373 " + classHex + " 66 666f726d6174 6c 686f7573652d6f626a656374" +
               " 66 6f626a656374 " + objectHex + " 67 76657273696f6e 01";
    };
    const std::string widestDate = "a6 63 646179 1affffffff"      // "day"
                                   " 64 686f7572 1affffffff"      // "hour"
                                   " 64 79656172 1affffffff"      // "year"
                                   " 65 6d6f6e7468 1affffffff"    // "month"
                                   " 66 6d696e757465 1affffffff"  // "minute"
                                   " 66 7365636f6e64 1affffffff"; // "second"
    // 2,000 rooms, under the array's head of three bytes; each number's
    // head 3a and the four bytes of 2147483647 less its room's index.
    CHouse::RoomList widestRooms;
    std::string widestRoomsHex = "99 07d0";
    for (int32_t index = 0; index < 2000; ++index) {
        widestRooms.emplace_back(firstSigned + index, firstSigned);
        const auto less = static_cast<unsigned>(index);
        widestRoomsHex += " a2 64 61726561 3a7fffffff 66 6e756d626572 3a" +
                          ToHex(Bytes{0x7f, 0xff, static_cast<uint8_t>(0xffU - (less >> 8U)),
                                      static_cast<uint8_t>(0xffU - (less & 0xffU))});
    }
    const CHouse widestHouse = *CHouse::FromRooms(widest, std::move(widestRooms));
    // The bytes, and how many they fall short of the most they can take:
    // the house's by four for each zero of its room.
    const std::vector<std::tuple<const CBasicClass*, std::string, std::size_t>> cases = {
        {&widest, document("65 4344617465", widestDate), 0},
        {&room, document("65 43526f6f6d", "a2 64 61726561 3a7fffffff 66 6e756d626572 3a7fffffff"),
         0},
        {&office,
         document("6b 43436173684f6666696365",
                  "a3 64 61726561 3a7fffffff 66 6e756d626572 3a7fffffff"
                  " 67 636f756e746572 3a7fffffff"),
         0},
        {&house,
         document("66 43486f757365", "a2 65 726f6f6d73 84"
                                     " a2 64 61726561 3a7fffffff 66 6e756d626572 3a7fffffff"
                                     " a2 64 61726561 00 66 6e756d626572 00"
                                     " a2 64 61726561 1a7fffffff 66 6e756d626572 3a7fffffff"
                                     " a2 64 61726561 3a7fffffff 66 6e756d626572 1a7fffffff"
                                     " 70 646174654f66466f756e646174696f6e " +
                                         widestDate),
         8},
        {&widestHouse,
         document("66 43486f757365", "a2 65 726f6f6d73 " + widestRoomsHex +
                                         " 70 646174654f66466f756e646174696f6e " + widestDate),
         0},
    };
    for (const auto& [object, expected, slack] : cases) {
        const Bytes bytes = ToCbor(*object);
        EXPECT_EQ(ToHex(bytes), ToHex(FromHex(expected)));
        EXPECT_EQ(bytes.capacity(), bytes.size() + slack) << expected;
        const std::unique_ptr<CBasicClass> back = FromCbor(bytes);
        EXPECT_TRUE(back->IsEqual(object)) << back->ToString();
    }
}

// Every object reads back as itself, of its own class, from the same bytes
// every time; nlohmann reads them as the tree of the object's JSON, and its
// own CBOR of that tree, in any key order, reads back as the object too.
TEST(CborTest, EveryObjectSurvivesItsBytes)
{
    for (const auto& object : EdgeObjects()) {
        const Bytes bytes = ToCbor(*object);
        const std::unique_ptr<CBasicClass> back = FromCbor(bytes);
        ASSERT_NE(back, nullptr);
        const CBasicClass& original = *object;
        const CBasicClass& read = *back;
        EXPECT_EQ(typeid(read), typeid(original));
        EXPECT_TRUE(back->IsEqual(object.get()) && object->IsEqual(back.get()));
        EXPECT_EQ(ToCbor(*back), bytes);
        const nlohmann::json tree = nlohmann::json::parse(ToJson(*object));
        EXPECT_EQ(nlohmann::json::from_cbor(bytes), tree);
        EXPECT_TRUE(FromCbor(nlohmann::json::to_cbor(tree))->IsEqual(object.get()));
        const nlohmann::ordered_json ordered = nlohmann::ordered_json::parse(ToJson(*object));
        EXPECT_TRUE(FromCbor(nlohmann::ordered_json::to_cbor(ordered))->IsEqual(object.get()));
        EXPECT_LT(bytes.size(), ToJson(*object).size());
    }
    EXPECT_EQ(FromCborAs<CHouse>(FromHex(houseHex)), DemoHouse());
    EXPECT_EQ(FromCborAs<CRoom>(FromHex(roomHex)), CRoom(10, 20));
}

// Which reader a refusal row goes through.
enum class Reading { Any, Room, House };

struct RefusalCase {
    const char* name;
    Reading reading;
    Bytes bytes;
    std::string pointer;
    std::size_t offset;
    // Whether the bytes are not as the format writes CBOR at `offset`, rather
    // than a value the format has no place for.
    bool malformed;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& refusal)
{
    return out << refusal.name;
}

// Where `part` first stands in `text`, both hexadecimal, at a whole byte.
std::size_t ByteAt(const std::string& text, const std::string& part, std::size_t from = 0)
{
    std::size_t at = text.find(part, from);
    while (at != std::string::npos && at % 2 != 0) {
        at = text.find(part, at + 1);
    }
    return at;
}

// `hex` with its one occurrence of `from` replaced by `to`, all in
// hexadecimal; the table is built before any test runs, so that a row whose
// edit is not in its document stops the program.
Bytes Edit(const std::string& hex, std::string_view from, std::string_view to)
{
    const std::string text = ToHex(FromHex(hex));
    const std::string cut = ToHex(FromHex(from));
    const std::size_t at = ByteAt(text, cut);
    if (at == std::string::npos || ByteAt(text, cut, at + 2) != std::string::npos) {
        throw std::invalid_argument("a CBOR row edits " + std::string(from) +
                                    ", which its document does not hold once");
    }
    return FromHex(text.substr(0, at) + ToHex(FromHex(to)) + text.substr(at + cut.size()));
}

// A row refused at the first byte of `place` (hexadecimal) in its bytes.
RefusalCase At(const char* name, Reading reading, Bytes bytes, std::string pointer,
               std::string_view place, bool malformed)
{
    const std::string text = ToHex(bytes);
    const std::size_t at = ByteAt(text, ToHex(FromHex(place)));
    if (at == std::string::npos) {
        throw std::invalid_argument("a CBOR row's place " + std::string(place) +
                                    " is not in its bytes");
    }
    return {name, reading, std::move(bytes), std::move(pointer), at / 2, malformed};
}

// A row refused at byte `offset`.
RefusalCase AtByte(const char* name, Reading reading, Bytes bytes, std::string pointer,
                   std::size_t offset, bool malformed)
{
    return {name, reading, std::move(bytes), std::move(pointer), offset, malformed};
}

class CborRefusalTest : public testing::TestWithParam<RefusalCase> {};

// Each rule of the format refuses a valid document changed in one place, with
// CCborError alone, saying where, and the target left as it was.
TEST_P(CborRefusalTest, RefusesTheBytesAndSaysWhere)
{
    const RefusalCase& row = GetParam();
    std::optional<CCborError> refused;
    CRoom room(1, 1);
    CHouse house(CDate(1, 1, 2000, 0, 0, 0));
    const std::string roomBefore = room.ToString();
    const std::string houseBefore = house.ToString();
    try {
        switch (row.reading) {
        case Reading::Any:
            (void)FromCbor(row.bytes);
            break;
        case Reading::Room:
            room = FromCborAs<CRoom>(row.bytes);
            break;
        case Reading::House:
            house = FromCborAs<CHouse>(row.bytes);
            break;
        }
    } catch (const CCborError& error) {
        refused = error;
    }
    ASSERT_TRUE(refused.has_value()) << "accepted";
    EXPECT_EQ(refused->Pointer(), row.pointer) << refused->what();
    EXPECT_EQ(refused->Offset(), row.offset) << refused->what();
    const std::string message = refused->what();
    EXPECT_EQ(message.rfind("house CBOR at byte ", 0) == 0, row.malformed) << message;
    EXPECT_TRUE(IsPrintableUtf8(message)) << message;
    EXPECT_LT(message.size(), 1024U);
    EXPECT_EQ(room.ToString(), roomBefore);
    EXPECT_EQ(house.ToString(), houseBefore);
}

// The value of a room's area, in hexadecimal, as the edits below find it.
constexpr std::string_view area = "64 61726561 14";

Bytes RoomWithArea(std::string_view value)
{
    return Edit(roomHex, area, "64 61726561" + std::string(value));
}

std::string Repeated(std::string_view text, std::size_t times)
{
    std::string repeated;
    for (std::size_t time = 0; time < times; ++time) {
        repeated += text;
    }
    return repeated;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, CborRefusalTest,
    testing::Values(
        // Bytes that are not as the format writes CBOR.
        AtByte("Nothing", Reading::Any, {}, "", 0, true),
        AtByte("CutShort", Reading::Any, FromHex(roomHex.substr(0, roomHex.find(" 6c "))),
               "/format", 20, true),
        At("StringPastTheEnd", Reading::Room, Edit(roomHex, "65 43526f6f6d", "78 64 43526f6f6d"),
           "/class", "78 64", true),
        At("CountPastTheEnd", Reading::House,
           Edit(houseHex, "65 726f6f6d73 82", "65 726f6f6d73 9a ffffffff"), "/object/rooms",
           "9a ffffffff", true),
        At("HeadLongerThanNeeded", Reading::Any,
           Edit(roomHex, "67 76657273696f6e 01", "67 76657273696f6e 18 01"), "/version", "18 01",
           true),
        At("CountLongerThanNeeded", Reading::Room,
           Edit(roomHex, "66 6f626a656374 a2", "66 6f626a656374 b8 02"), "/object", "b8 02", true),
        At("IndefiniteMap", Reading::Room,
           Edit(roomHex, "66 6f626a656374 a2 64 61726561 14 66 6e756d626572 0a",
                "66 6f626a656374 bf 64 61726561 14 66 6e756d626572 0a ff"),
           "/object", "bf", true),
        At("IndefiniteString", Reading::Room, Edit(roomHex, "65 43526f6f6d", "7f 65 43526f6f6d ff"),
           "/class", "7f", true),
        At("ReservedInformation", Reading::Room, RoomWithArea("1c"), "/object/area", "1c 66", true),
        At("Break", Reading::Room, RoomWithArea("ff"), "/object/area", "ff 66", true),
        At("SimpleValueWrittenLong", Reading::Room, RoomWithArea("f8 10"), "/object/area", "f8 10",
           true),
        At("KeyNotUtf8", Reading::Room, Edit(roomHex, "64 61726561", "64 6172ff61"), "/object",
           "ff", true),
        At("StringNotUtf8", Reading::Room, Edit(roomHex, "65 43526f6f6d", "65 4352ff6f6d"),
           "/class", "ff", true),
        At("KeyNotAString", Reading::Room, Edit(roomHex, "64 61726561 14", "01 14"), "/object",
           "01 14", true),
        AtByte("MoreAfterTheDocument", Reading::Room, FromHex(roomHex + " 00"), "", 64, true),
        // Values the format has no place for.
        At("Tag", Reading::Room, RoomWithArea("c1 14"), "/object/area", "c1 14", false),
        At("FloatingPoint", Reading::Room, RoomWithArea("f9 3c00"), "/object/area", "f9", false),
        At("True", Reading::Room, RoomWithArea("f5"), "/object/area", "f5", false),
        At("Null", Reading::Room, RoomWithArea("f6"), "/object/area", "f6", false),
        At("Undefined", Reading::Room, RoomWithArea("f7"), "/object/area", "f7", false),
        At("SimpleValue", Reading::Room, RoomWithArea("f8 20"), "/object/area", "f8 20", false),
        At("ByteString", Reading::Room, Edit(roomHex, "65 43526f6f6d", "45 43526f6f6d"), "/class",
           "45", false),
        At("PastSigned", Reading::Room, RoomWithArea("1a 80000000"), "/object/area", "1a 80000000",
           false),
        At("BelowSigned", Reading::Room, RoomWithArea("3a 80000000"), "/object/area", "3a 80000000",
           false),
        At("BelowEveryInteger", Reading::Room, RoomWithArea("3b ffffffffffffffff"), "/object/area",
           "3b ffffffffffffffff", false),
        At("NegativeUnsigned", Reading::House, Edit(houseHex, "63 646179 18 1b", "63 646179 20"),
           "/object/dateOfFoundation/day", "20 64 686f7572", false),
        At("NestedDeeper", Reading::Room, RoomWithArea(Repeated("81", 100000) + "00"),
           "/object/area", "81", false),
        At("RepeatedKey", Reading::Room,
           Edit(roomHex, "a2 64 61726561 14", "a3 64 61726561 14 64 61726561 14"), "/object",
           "64 61726561 14 66", false),
        At("UnknownKey", Reading::Room,
           Edit(roomHex, "a2 64 61726561 14", "a3 64 61726561 14 61 78 01"), "/object", "61 78",
           false),
        At("MissingKey", Reading::Room, Edit(roomHex, "a2 64 61726561 14", "a1"), "/object",
           "67 76657273696f6e", false),
        At("NewerVersion", Reading::Any,
           Edit(roomHex, "67 76657273696f6e 01", "67 76657273696f6e 02"), "/version", "02", false),
        At("OtherClass", Reading::Room, ToCbor(CCashOffice(10, 20, 1)), "/class",
           "6b 43436173684f6666696365", false),
        At("ObjectBeforeClass", Reading::Any,
           FromHex("a4 66 6f626a656374 a2 64 61726561 14 66 6e756d626572 0a"
                   " 65 636c617373 65 43526f6f6d 66 666f726d6174 6c 686f7573652d6f626a656374"
                   " 67 76657273696f6e 01"),
           "/object", "66 6f626a656374", false),
        At("TwoEqualRooms", Reading::House,
           Edit(houseHex, "a2 64 61726561 15 66 6e756d626572 0b",
                "a2 64 61726561 14 66 6e756d626572 0a"),
           "/object/rooms/1", "a2 64 61726561 14 66 6e756d626572 0a 70", false)),
    CaseName());

// The bytes of an input past the size limit are refused before any is read;
// up to the limit, they are read.
TEST(CborTest, RefusesInputPastTheSizeLimit)
{
    Bytes bytes(cborSizeLimit + 1, 0);
    try {
        (void)FromCbor(bytes);
        ADD_FAILURE() << "read";
    } catch (const CCborError& error) {
        EXPECT_EQ(error.Offset(), cborSizeLimit);
        EXPECT_NE(std::string(error.what()).find("limit"), std::string::npos);
    }
    bytes.pop_back();
    try {
        (void)FromCbor(bytes);
        ADD_FAILURE() << "read";
    } catch (const CCborError& error) {
        // 00 is the integer 0, where the document's map is expected.
        EXPECT_EQ(error.Offset(), 0U) << error.what();
    }
}

// The messages say what is wrong, where: a newer version names both.
TEST(CborTest, RefusalsSayWhatIsWrong)
{
    const std::vector<std::pair<Bytes, std::string>> messages = {
        {Edit(roomHex, "67 76657273696f6e 01", "67 76657273696f6e 02"),
         "house CBOR at \"/version\" (byte 63): version 2 is newer than this reader's version 1"},
        {RoomWithArea("f9 3c00"), "house CBOR at \"/object/area\" (byte 46): expected an integer "
                                  "from -2147483648 to 2147483647, found a floating-point number"},
        {Edit(roomHex, "67 76657273696f6e 01", "67 76657273696f6e 18 01"),
         "house CBOR at byte 63, in \"/version\": a head longer than its value needs"},
    };
    for (const auto& [bytes, message] : messages) {
        try {
            (void)FromCbor(bytes);
            ADD_FAILURE() << message;
        } catch (const CCborError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

// Either form's refusal can be caught as a CReadError.
TEST(CborTest, RefusalsShareTheReadersBase)
{
    const auto pointerOf = [](const auto& read) {
        try {
            read();
        } catch (const CReadError& error) {
            return std::string(error.Pointer());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(pointerOf([] { (void)FromCborAs<CRoom>(ToCbor(CCashOffice(1, 2, 3))); }), "/class");
    EXPECT_EQ(pointerOf([] { (void)FromJsonAs<CRoom>(ToJson(CCashOffice(1, 2, 3))); }), "/class");
}

// The refusal of the bytes by the reader named, or nothing where they are
// read.
std::optional<CCborError> RefusalOf(Reading reading, const Bytes& bytes)
{
    try {
        switch (reading) {
        case Reading::Any:
            (void)FromCbor(bytes);
            break;
        case Reading::Room:
            (void)FromCborAs<CRoom>(bytes);
            break;
        case Reading::House:
            (void)FromCborAs<CHouse>(bytes);
            break;
        }
    } catch (const CCborError& error) {
        return error;
    }
    return std::nullopt;
}

// A row refused in exactly these words, at this byte and pointer.
struct WordsCase {
    const char* name;
    Reading reading;
    Bytes bytes;
    std::string pointer;
    std::size_t offset;
    std::string message;
};

std::ostream& operator<<(std::ostream& out, const WordsCase& refusal)
{
    return out << refusal.name;
}

class CborRefusalWordsTest : public testing::TestWithParam<WordsCase> {};

TEST_P(CborRefusalWordsTest, RefusesInTheseWordsAtThisByte)
{
    const WordsCase& row = GetParam();
    const std::optional<CCborError> refused = RefusalOf(row.reading, row.bytes);
    ASSERT_TRUE(refused.has_value()) << "accepted";
    EXPECT_EQ(std::string(refused->what()), row.message);
    EXPECT_EQ(refused->Pointer(), row.pointer);
    EXPECT_EQ(refused->Offset(), row.offset);
}

// The room's document with its object's keys the other way round, the area's
// value given: the number comes first, so that the flat reading of the
// writer's order fails at once.
Bytes RoomWithAreaLast(std::string_view value)
{
    return Edit(roomHex, "a2 64 61726561 14 66 6e756d626572 0a",
                "a2 66 6e756d626572 0a 64 61726561" + std::string(value));
}

// The room's document with "format" as its last key, its value's head given:
// the string "house-object" then ends the bytes.
Bytes RoomWithFormatLast(std::string_view head)
{
    return FromHex("a4 65 636c617373 65 43526f6f6d"
                   " 66 6f626a656374 a2 64 61726561 14 66 6e756d626572 0a"
                   " 67 76657273696f6e 01 66 666f726d6174" +
                   std::string(head) + "686f7573652d6f626a656374");
}

// What a room's area is refused as, in the messages' words.
std::string AreaFound(std::string_view found)
{
    return "house CBOR at \"/object/area\" (byte 46): expected an integer from -2147483648 to "
           "2147483647, found " +
           std::string(found);
}

// The document of the date above, 27.12.1978 - 00:00:00.
const std::string dateDocumentHex = "a4 65 636c617373 65 4344617465"
                                    " 66 666f726d6174 6c 686f7573652d6f626a656374"
                                    " 66 6f626a656374 " +
                                    dateHex + " 67 76657273696f6e 01";

INSTANTIATE_TEST_SUITE_P(
    Edges, CborRefusalWordsTest,
    testing::Values(
        // A head longer than it needs, where the flat reading of the writer's
        // order must not take it and where the key order sends the reader the
        // long way.
        WordsCase{"AreaInALongerHead", Reading::Room, RoomWithArea("18 14"), "/object/area", 46,
                  "house CBOR at byte 46, in \"/object/area\": a head longer than its value needs"},
        WordsCase{"AreaInALongerHeadAfterTheNumber", Reading::Room, RoomWithAreaLast("18 14"),
                  "/object/area", 54,
                  "house CBOR at byte 54, in \"/object/area\": a head longer than its value needs"},
        // UTF-8: the first byte that begins no character within the string.
        WordsCase{"KeyEndingInALoneLead", Reading::Room,
                  Edit(roomHex, "67 76657273696f6e", "62 76 c3"), "", 57,
                  "house CBOR at byte 57, in \"\": a text string that is not UTF-8"},
        // a2, the map after the key, would end the character were the string
        // read past its end.
        WordsCase{"KeyEndingInALoneLeadBeforeAContinuationByte", Reading::Room,
                  Edit(roomHex, "66 6f626a656374", "66 6f626a6563 c3"), "", 39,
                  "house CBOR at byte 39, in \"\": a text string that is not UTF-8"},
        WordsCase{"KeyEndingInACutFourByteCharacter", Reading::Room,
                  Edit(roomHex, "66 6f626a656374", "66 6f626a f09f8f"), "", 37,
                  "house CBOR at byte 37, in \"\": a text string that is not UTF-8"},
        WordsCase{"OneByteKeyOfAContinuationByte", Reading::Room,
                  Edit(roomHex, "a2 64 61726561 14", "a3 64 61726561 14 61 80 01"), "/object", 48,
                  "house CBOR at byte 48, in \"/object\": a text string that is not UTF-8"},
        WordsCase{"OneByteKeyOfTheLastAsciiByte", Reading::Room,
                  Edit(roomHex, "a2 64 61726561 14", "a3 64 61726561 14 61 7f 01"), "/object", 47,
                  "house CBOR at \"/object\" (byte 47): a room object has no key \"\\u007f\""},
        WordsCase{"ClassNameWithAFourByteCharacter", Reading::Room,
                  Edit(roomHex, "65 43526f6f6d", "69 43526f6f6d f09f8fa0"), "/class", 7,
                  "house CBOR at \"/class\" (byte 7): expected the class name \"CRoom\", found the "
                  "string \"CRoom\xF0\x9F\x8F\xA0\""},
        WordsCase{"ClassNameWithTheLastCharacter", Reading::Room,
                  Edit(roomHex, "65 43526f6f6d", "69 43526f6f6d f48fbfbf"), "/class", 7,
                  "house CBOR at \"/class\" (byte 7): expected the class name \"CRoom\", found the "
                  "string \"CRoom\xF4\x8F\xBF\xBF\""},
        WordsCase{"ClassNamePastTheLastCharacter", Reading::Room,
                  Edit(roomHex, "65 43526f6f6d", "69 43526f6f6d f4908080"), "/class", 13,
                  "house CBOR at byte 13, in \"/class\": a text string that is not UTF-8"},
        // Counts against the bytes left: an array's element takes one byte at
        // least, a map's entry two.
        WordsCase{"RoomsThatSayOneAndHoldTwo", Reading::House,
                  Edit(houseHex, "65 726f6f6d73 82", "65 726f6f6d73 81"), "/object", 64,
                  "house CBOR at byte 64, in \"/object\": a map's key that is not a text string"},
        WordsCase{"RoomsThatSayThreeAndHoldTwo", Reading::House,
                  Edit(houseHex, "65 726f6f6d73 82", "65 726f6f6d73 83"), "/object/rooms/2", 79,
                  "house CBOR at \"/object/rooms/2\" (byte 79): expected a room object, found the "
                  "string \"dateOfFoundation\""},
        WordsCase{"MapOfMoreEntriesThanHalfTheBytes", Reading::Any, FromHex("a4 60 00 60 00 60 00"),
                  "", 0, "house CBOR at byte 0, in \"\": a count of 4, where 6 bytes are left"},
        WordsCase{"MapOfEntriesFillingTheBytes", Reading::Any, FromHex("a3 60 00 60 00 60 00"), "",
                  1, "house CBOR at \"\" (byte 1): a house-object document has no key \"\""},
        WordsCase{"ArrayOfMoreElementsThanBytes", Reading::Any, FromHex("84 00 00 00"), "", 0,
                  "house CBOR at byte 0, in \"\": a count of 4, where 3 bytes are left"},
        WordsCase{"ArrayOfElementsFillingTheBytes", Reading::Any, FromHex("83 00 00 00"), "", 0,
                  "house CBOR at \"\" (byte 0): expected a house-object document, found an array"},
        WordsCase{"StringOfOneByteMoreThanLeft", Reading::Room, RoomWithFormatLast("6d"), "/format",
                  51,
                  "house CBOR at byte 51, in \"/format\": a string of 13 bytes, where 12 are left"},
        // A simple value in a byte of its own is one from 32 on.
        WordsCase{"SimpleValue24InAByteOfItsOwn", Reading::Room, RoomWithArea("f8 18"),
                  "/object/area", 46,
                  "house CBOR at byte 46, in \"/object/area\": a simple value below 32 in a byte "
                  "of its own"},
        WordsCase{"SimpleValue31InAByteOfItsOwn", Reading::Room, RoomWithArea("f8 1f"),
                  "/object/area", 46,
                  "house CBOR at byte 46, in \"/object/area\": a simple value below 32 in a byte "
                  "of its own"},
        // Each kind of value the format has no place for, by its name.
        WordsCase{"False", Reading::Room, RoomWithArea("f4"), "/object/area", 46,
                  AreaFound("false")},
        WordsCase{"True", Reading::Room, RoomWithArea("f5"), "/object/area", 46, AreaFound("true")},
        WordsCase{"Null", Reading::Room, RoomWithArea("f6"), "/object/area", 46, AreaFound("null")},
        WordsCase{"Undefined", Reading::Room, RoomWithArea("f7"), "/object/area", 46,
                  AreaFound("undefined")},
        WordsCase{"SimpleValue0", Reading::Room, RoomWithArea("e0"), "/object/area", 46,
                  AreaFound("the simple value 0")},
        WordsCase{"SimpleValue19", Reading::Room, RoomWithArea("f3"), "/object/area", 46,
                  AreaFound("the simple value 19")},
        WordsCase{"SimpleValue32", Reading::Room, RoomWithArea("f8 20"), "/object/area", 46,
                  AreaFound("the simple value 32")},
        WordsCase{"SimpleValue255", Reading::Room, RoomWithArea("f8 ff"), "/object/area", 46,
                  AreaFound("the simple value 255")},
        WordsCase{"HalfPrecision", Reading::Room, RoomWithArea("f9 3c00"), "/object/area", 46,
                  AreaFound("a floating-point number")},
        WordsCase{"DoublePrecision", Reading::Room, RoomWithArea("fb 3ff0000000000000"),
                  "/object/area", 46, AreaFound("a floating-point number")},
        WordsCase{"ByteString", Reading::Room, RoomWithArea("41 14"), "/object/area", 46,
                  AreaFound("a byte string")},
        WordsCase{"Tag", Reading::Room, RoomWithArea("c1 14"), "/object/area", 46,
                  AreaFound("a tag")},
        WordsCase{"Map", Reading::Room, RoomWithArea("a0"), "/object/area", 46, AreaFound("a map")},
        WordsCase{"Array", Reading::Room, RoomWithArea("80"), "/object/area", 46,
                  AreaFound("an array")},
        WordsCase{"String", Reading::Room, RoomWithArea("61 78"), "/object/area", 46,
                  AreaFound("the string \"x\"")},
        // The flat reading takes a key only of exactly its bytes.
        WordsCase{"KeyOfTheFlatLengthButOtherBytes", Reading::Any,
                  Edit(dateDocumentHex, "64 686f7572", "64 686f7573"), "/object", 47,
                  "house CBOR at \"/object\" (byte 47): a date object has no key \"hous\""}),
    CaseName());

// A row read as this object.
struct ReadCase {
    const char* name;
    Bytes bytes;
    std::shared_ptr<const CBasicClass> object;
};

std::ostream& operator<<(std::ostream& out, const ReadCase& read)
{
    return out << read.name;
}

class CborReadTest : public testing::TestWithParam<ReadCase> {};

TEST_P(CborReadTest, ReadsTheBytesAsThisObject)
{
    const ReadCase& row = GetParam();
    const std::unique_ptr<CBasicClass> read = FromCbor(row.bytes);
    ASSERT_NE(read, nullptr);
    const CBasicClass& object = *read;
    const CBasicClass& expected = *row.object;
    EXPECT_EQ(typeid(object), typeid(expected));
    EXPECT_TRUE(read->IsEqual(row.object.get())) << read->ToString();
}

INSTANTIATE_TEST_SUITE_P(
    Edges, CborReadTest,
    testing::Values(
        // A string may end the bytes.
        ReadCase{"StringFillingTheBytes", RoomWithFormatLast("6c"),
                 std::make_shared<CRoom>(10, 20)},
        // Keys out of the writer's order, of the same lengths as the keys
        // expected there, so that only their bytes tell them apart.
        ReadCase{"DateWithKeysOfEqualLengthSwapped",
                 FromHex("a4 65 636c617373 65 4344617465"
                         " 66 666f726d6174 6c 686f7573652d6f626a656374"
                         " 66 6f626a656374 a6 63 646179 18 1b"
                         " 64 79656172 19 07ba 64 686f7572 05" // "year" before "hour"
                         " 65 6d6f6e7468 0c"
                         " 66 7365636f6e64 07 66 6d696e757465 06" // "second" before "minute"
                         " 67 76657273696f6e 01"),
                 std::make_shared<CDate>(27, 12, 1978, 5, 6, 7)},
        ReadCase{"HouseWithARoomsKeysReversed",
                 Edit(houseHex, "a2 64 61726561 15 66 6e756d626572 0b",
                      "a2 66 6e756d626572 0b 64 61726561 15"),
                 std::make_shared<CHouse>(DemoHouse())},
        ReadCase{"RoomWithItsKeysReversed", RoomWithAreaLast("14"),
                 std::make_shared<CRoom>(10, 20)}),
    CaseName());

// An envelope that differs in one place from the bytes ToCbor writes, which
// the reader takes the quick way, is read member by member: read as the same
// house, or refused in the same words, at the same place.
const std::string formatHex = "66 666f726d6174 6c 686f7573652d6f626a656374";
const std::string versionHex = " 67 76657273696f6e 01";

INSTANTIATE_TEST_SUITE_P(
    EnvelopeOffTheWritersBytes, CborReadTest,
    testing::Values(ReadCase{"AsWritten", FromHex(houseHex), std::make_shared<CHouse>(DemoHouse())},
                    ReadCase{"FormatFirst",
                             Edit(ToHex(Edit(houseHex, " " + formatHex, "")), "a4 65 636c617373",
                                  "a4 " + formatHex + " 65 636c617373"),
                             std::make_shared<CHouse>(DemoHouse())},
                    ReadCase{"VersionBeforeTheObject",
                             Edit(ToHex(Edit(houseHex, versionHex, "")), "66 6f626a656374 a2",
                                  versionHex + " 66 6f626a656374 a2"),
                             std::make_shared<CHouse>(DemoHouse())}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    EnvelopeOffTheWritersBytes, CborRefusalWordsTest,
    testing::Values(
        WordsCase{"AnotherClass", Reading::House,
                  Edit(houseHex, "66 43486f757365", "65 43526f6f6d"), "/class", 7,
                  "house CBOR at \"/class\" (byte 7): expected the class name \"CHouse\", found "
                  "the string \"CRoom\""},
        WordsCase{"AnotherClassForAny", Reading::Any,
                  Edit(houseHex, "66 43486f757365", "65 43526f6f6d"), "/object", 41,
                  "house CBOR at \"/object\" (byte 41): a room object has no key \"rooms\""},
        WordsCase{"ClassKeyInALongerHead", Reading::House,
                  Edit(houseHex, "a4 65 636c617373", "a4 78 05 636c617373"), "", 1,
                  "house CBOR at byte 1, in \"\": a head longer than its value needs"},
        WordsCase{"AnotherFormat", Reading::House,
                  Edit(houseHex, "6c 686f7573652d6f626a656374", "6c 686f7573652d6f626a656375"),
                  "/format", 21,
                  "house CBOR at \"/format\" (byte 21): expected the format's name "
                  "\"house-object\", found the string \"house-objecu\""},
        WordsCase{"Version2", Reading::House, Edit(houseHex, versionHex, " 67 76657273696f6e 02"),
                  "/version", 148,
                  "house CBOR at \"/version\" (byte 148): version 2 is newer than this reader's "
                  "version 1"},
        WordsCase{"VersionInALongerHead", Reading::House,
                  Edit(houseHex, versionHex, " 67 76657273696f6e 18 01"), "/version", 148,
                  "house CBOR at byte 148, in \"/version\": a head longer than its value needs"},
        WordsCase{"NoVersionInAMapOfFour", Reading::House, Edit(houseHex, versionHex, ""), "", 140,
                  "house CBOR at byte 140, in \"\": the bytes end where a value begins"},
        WordsCase{"NoVersionInAMapOfThree", Reading::House,
                  Edit(ToHex(Edit(houseHex, versionHex, "")), "a4 65", "a3 65"), "", 140,
                  "house CBOR at \"\" (byte 140): the key \"version\" is missing"},
        WordsCase{"KeyRepeatedAfterTheVersion", Reading::House,
                  Edit(ToHex(Edit(houseHex, "a4 65", "a5 65")), versionHex,
                       versionHex + " 65 636c617373 66 43486f757365"),
                  "", 149, "house CBOR at \"\" (byte 149): the key \"class\" is repeated"},
        WordsCase{"MoreAfterTheDocument", Reading::House, FromHex(houseHex + " 00"), "", 149,
                  "house CBOR at byte 149, in \"\": more bytes after the document"},
        WordsCase{"AreaTrue", Reading::House, Edit(houseHex, "64 61726561 14", "64 61726561 f5"),
                  "/object/rooms/0/area", 55,
                  "house CBOR at \"/object/rooms/0/area\" (byte 55): expected an integer from "
                  "-2147483648 to 2147483647, found true"},
        WordsCase{"EndsAfterTheObjectsKey", Reading::House,
                  FromHex(houseHex.substr(0, houseHex.find(" a2 65 726f6f6d73"))), "/object", 41,
                  "house CBOR at byte 41, in \"/object\": the bytes end where a value begins"}),
    CaseName());

// A house object that differs in one place from the bytes ToCbor writes, in
// its map's head, its keys, its rooms' array head or its date, which the
// reader takes the quick way, is read member by member from the object's
// start: read as this house, or refused in these words, at this place. In the
// written house, the object's map begins at byte 41, its rooms at 48, the key
// "dateOfFoundation" at 79 and the date's map at 96.
const std::string roomsHex = "65 726f6f6d73 82 a2 64 61726561 14 66 6e756d626572 0a"
                             " a2 64 61726561 15 66 6e756d626572 0b";
const std::string dateKeyHex = "70 646174654f66466f756e646174696f6e";

INSTANTIATE_TEST_SUITE_P(
    HouseOffTheWritersBytes, CborReadTest,
    testing::Values(ReadCase{"NoRooms", Edit(houseHex, roomsHex, "65 726f6f6d73 80"),
                             std::make_shared<CHouse>(DemoFounding())},
                    ReadCase{"DateBeforeTheRooms",
                             Edit(ToHex(Edit(houseHex, roomsHex + " ", "")), "67 76657273696f6e",
                                  roomsHex + " 67 76657273696f6e"),
                             std::make_shared<CHouse>(DemoHouse())},
                    ReadCase{"DateWithYearBeforeHour",
                             Edit(houseHex, "64 686f7572 00 64 79656172 19 07ba",
                                  "64 79656172 19 07ba 64 686f7572 05"),
                             std::make_shared<CHouse>(HouseOf(CDate(27, 12, 1978, 5, 0, 0),
                                                              {CRoom(10, 20), CRoom(11, 21)}))},
                    ReadCase{"DateOfLongerHeads",
                             Edit(ToHex(Edit(houseHex, "63 646179 18 1b", "63 646179 17")),
                                  "19 07ba", "1a 00010000"),
                             std::make_shared<CHouse>(HouseOf(CDate(23, 12, 65536, 0, 0, 0),
                                                              {CRoom(10, 20), CRoom(11, 21)}))}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    HouseOffTheWritersBytes, CborRefusalWordsTest,
    testing::Values(
        WordsCase{"MapInALongerHead", Reading::House,
                  Edit(houseHex, "a2 65 726f6f6d73", "b8 02 65 726f6f6d73"), "/object", 41,
                  "house CBOR at byte 41, in \"/object\": a head longer than its value needs"},
        WordsCase{"AThirdKey", Reading::House,
                  Edit(ToHex(Edit(houseHex, "a2 65 726f6f6d73", "a3 65 726f6f6d73")),
                       "67 76657273696f6e", "65 6f74686572 00 67 76657273696f6e"),
                  "/object", 140,
                  "house CBOR at \"/object\" (byte 140): a house object has no key \"other\""},
        WordsCase{"NoDate", Reading::House,
                  Edit(ToHex(Edit(houseHex, "a2 65 726f6f6d73", "a1 65 726f6f6d73")),
                       dateKeyHex + " " + dateHex, ""),
                  "/object", 79,
                  "house CBOR at \"/object\" (byte 79): the key \"dateOfFoundation\" is missing"},
        WordsCase{"RoomsKeyOfOtherBytes", Reading::House,
                  Edit(houseHex, "65 726f6f6d73", "65 726f6f6d74"), "/object", 42,
                  "house CBOR at \"/object\" (byte 42): a house object has no key \"roomt\""},
        WordsCase{"RoomsKeyInALongerHead", Reading::House,
                  Edit(houseHex, "65 726f6f6d73", "78 05 726f6f6d73"), "/object", 42,
                  "house CBOR at byte 42, in \"/object\": a head longer than its value needs"},
        WordsCase{"RoomsInALongerHead", Reading::House,
                  Edit(houseHex, "65 726f6f6d73 82", "65 726f6f6d73 98 02"), "/object/rooms", 48,
                  "house CBOR at byte 48, in \"/object/rooms\": a head longer than its value "
                  "needs"},
        WordsCase{"RoomsAMap", Reading::House,
                  Edit(houseHex, "65 726f6f6d73 82", "65 726f6f6d73 a2"), "/object/rooms", 48,
                  "house CBOR at \"/object/rooms\" (byte 48): expected an array of rooms, found a "
                  "map"},
        // More rooms than a house holds, and than the bytes do.
        WordsCase{"RoomsPastTheLargestHouse", Reading::House,
                  Edit(houseHex, "65 726f6f6d73 82", "65 726f6f6d73 9b 2000000000000000"),
                  "/object/rooms", 48,
                  "house CBOR at byte 48, in \"/object/rooms\": a count of 2305843009213693952, "
                  "where 100 bytes are left"},
        WordsCase{"DateKeyOfOtherBytesAtItsEnd", Reading::House,
                  Edit(houseHex, dateKeyHex, "70 646174654f66466f756e646174696f6f"), "/object", 79,
                  "house CBOR at \"/object\" (byte 79): a house object has no key "
                  "\"dateOfFoundatioo\""},
        WordsCase{"DateKeyOfOtherBytesInItsMiddle", Reading::House,
                  Edit(houseHex, dateKeyHex, "70 646174654f66466f756f646174696f6e"), "/object", 79,
                  "house CBOR at \"/object\" (byte 79): a house object has no key "
                  "\"dateOfFouodation\""},
        WordsCase{
            "DateOfFiveKeys", Reading::House,
            Edit(ToHex(Edit(houseHex, "a6 63 646179", "a5 63 646179")), "66 7365636f6e64 00", ""),
            "/object/dateOfFoundation", 132,
            "house CBOR at \"/object/dateOfFoundation\" (byte 132): the key \"second\" is "
            "missing"},
        WordsCase{"DateMapInALongerHead", Reading::House,
                  Edit(houseHex, "a6 63 646179", "b8 06 63 646179"), "/object/dateOfFoundation", 96,
                  "house CBOR at byte 96, in \"/object/dateOfFoundation\": a head longer than its "
                  "value needs"},
        WordsCase{"DateKeyOfOtherBytes", Reading::House,
                  Edit(houseHex, "64 686f7572", "64 686f7573"), "/object/dateOfFoundation", 103,
                  "house CBOR at \"/object/dateOfFoundation\" (byte 103): a date object has no "
                  "key \"hous\""},
        WordsCase{"DateLastKeyOfOtherBytes", Reading::House,
                  Edit(houseHex, "66 7365636f6e64", "66 7365636f6e65"), "/object/dateOfFoundation",
                  132,
                  "house CBOR at \"/object/dateOfFoundation\" (byte 132): a date object has no "
                  "key \"secone\""},
        WordsCase{"DayInALongerHead", Reading::House,
                  Edit(houseHex, "63 646179 18 1b", "63 646179 19 001b"),
                  "/object/dateOfFoundation/day", 101,
                  "house CBOR at byte 101, in \"/object/dateOfFoundation/day\": a head longer "
                  "than its value needs"},
        WordsCase{"YearInAnEightByteHead", Reading::House,
                  Edit(houseHex, "19 07ba", "1b 00000000000007ba"), "/object/dateOfFoundation/year",
                  114,
                  "house CBOR at byte 114, in \"/object/dateOfFoundation/year\": a head longer "
                  "than its value needs"},
        WordsCase{"YearNegative", Reading::House, Edit(houseHex, "19 07ba", "39 07b9"),
                  "/object/dateOfFoundation/year", 114,
                  "house CBOR at \"/object/dateOfFoundation/year\" (byte 114): expected an "
                  "integer from 0 to 4294967295, found -1978"},
        WordsCase{"YearPastItsType", Reading::House,
                  Edit(houseHex, "19 07ba", "1b 0000000100000000"), "/object/dateOfFoundation/year",
                  114,
                  "house CBOR at \"/object/dateOfFoundation/year\" (byte 114): expected an "
                  "integer from 0 to 4294967295, found 4294967296"},
        WordsCase{"SecondAString", Reading::House,
                  Edit(houseHex, "66 7365636f6e64 00", "66 7365636f6e64 60"),
                  "/object/dateOfFoundation/second", 139,
                  "house CBOR at \"/object/dateOfFoundation/second\" (byte 139): expected an "
                  "integer from 0 to 4294967295, found the string \"\""}),
    CaseName());

// The written house is read only from the bytes given: each shorter part of
// it is refused, however much of it the memory after it would complete.
TEST(CborTest, ReadsTheWrittenHouseOnlyFromItsBytes)
{
    const Bytes bytes = FromHex(houseHex);
    ASSERT_EQ(FromCborAs<CHouse>(bytes).ToString(), DemoHouse().ToString());
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        SCOPED_TRACE("the first " + std::to_string(size) + " bytes");
        EXPECT_THROW((void)FromCborAs<CHouse>(bytes.data(), size), CCborError);
    }
    // Cut inside the year's head, and inside the last key of the date.
    const std::vector<std::pair<std::size_t, std::string>> cuts = {
        {116, "house CBOR at byte 114, in \"/object/dateOfFoundation/year\": the bytes end inside "
              "a head"},
        {137, "house CBOR at byte 132, in \"/object/dateOfFoundation\": a string of 6 bytes, "
              "where 4 are left"}};
    for (const auto& [size, message] : cuts) {
        try {
            (void)FromCborAs<CHouse>(bytes.data(), size);
            ADD_FAILURE() << "the first " << size << " bytes accepted";
        } catch (const CCborError& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

// A class derived from one of the library's has no name in the format: ToCbor
// refuses it before any bytes, so the refusal has no offset.
TEST(CborTest, RefusesToWriteAClassTheFormatDoesNotName)
{
    class CKitchen : public CRoom {
    public:
        CKitchen() : CRoom(1, 2) {}
    };
    class CTicketHall : public CCashOffice {
    public:
        CTicketHall() : CCashOffice(1, 2, 3) {}
        using CCashOffice::operator=;
    };
    class CManor : public CHouse {
    public:
        CManor() : CHouse(DemoFounding()) {}
    };
    class CBirthday : public CDate {
    public:
        CBirthday() : CDate(DemoFounding()) {}
    };
    const std::vector<std::pair<std::shared_ptr<CBasicClass>, std::string>> derived = {
        {std::make_shared<CKitchen>(), "CRoom"},
        {std::make_shared<CTicketHall>(), "CCashOffice"},
        {std::make_shared<CManor>(), "CHouse"},
        {std::make_shared<CBirthday>(), "CDate"}};
    for (const auto& [object, base] : derived) {
        try {
            (void)ToCbor(*object);
            ADD_FAILURE() << "a class derived from " << base << " was written";
        } catch (const CCborError& error) {
            EXPECT_EQ(std::string(error.what()),
                      "house CBOR at \"/class\": the format has no class \"" + base +
                          "\" derived from the library's");
            EXPECT_EQ(error.Pointer(), "/class");
            EXPECT_EQ(error.Offset(), std::nullopt);
        }
    }
}

// The heads the test writes by itself, as RFC 8949 defines them: the major
// type in the top three bits; an argument below 24 in the same byte, or 24,
// 25, 26 or 27 there and the argument in the 1, 2, 4 or 8 bytes that follow,
// the most significant first.
std::string HeadHex(unsigned major, uint64_t argument, std::size_t length)
{
    const unsigned information = length == 1   ? static_cast<unsigned>(argument)
                                 : length == 2 ? 24U
                                 : length == 3 ? 25U
                                 : length == 5 ? 26U
                                               : 27U;
    Bytes bytes = {static_cast<uint8_t>(major << 5U | information)};
    for (std::size_t byte = length - 1; byte > 0; --byte) {
        bytes.push_back(static_cast<uint8_t>(argument >> (8U * (byte - 1))));
    }
    return ToHex(bytes);
}

std::size_t ShortestHeadLength(uint64_t argument)
{
    return argument < 24            ? 1
           : argument <= 0xFF       ? 2
           : argument <= 0xFFFF     ? 3
           : argument <= 0xFFFFFFFF ? 5
                                    : 9;
}

// An integer's argument: the value itself, or -1 minus a negative one.
uint64_t ArgumentOf(int64_t value)
{
    return value < 0 ? static_cast<uint64_t>(-(value + 1)) : static_cast<uint64_t>(value);
}

// An integer in a head of `length` bytes, by default the shortest.
std::string IntegerHex(int64_t value, std::size_t length = 0)
{
    const uint64_t argument = ArgumentOf(value);
    return HeadHex(value < 0 ? 1 : 0, argument,
                   length == 0 ? ShortestHeadLength(argument) : length);
}

std::string TextHex(std::string_view text)
{
    std::string hex = HeadHex(3, text.size(), ShortestHeadLength(text.size()));
    return hex + ToHex(Bytes(text.begin(), text.end()));
}

// A map of text keys, its values in hexadecimal, in the order given or the
// reverse.
std::string MapHex(std::vector<std::pair<std::string_view, std::string>> entries, bool reversed)
{
    if (reversed) {
        std::reverse(entries.begin(), entries.end());
    }
    std::string hex = HeadHex(5, entries.size(), 1);
    for (const auto& [key, value] : entries) {
        hex += TextHex(key) + value;
    }
    return hex;
}

// The documents of each class, the members' values in hexadecimal in the
// order of the classes' constructors, each map's keys in the order ToCbor
// writes them (by length, then bytes) or the reverse.
std::string DocumentHex(std::string_view className, const std::string& object)
{
    return HeadHex(5, 4, 1) + TextHex("class") + TextHex(className) + TextHex("format") +
           TextHex("house-object") + TextHex("object") + object + TextHex("version") +
           IntegerHex(1);
}

std::string DateHex(const std::array<std::string, 6>& values, bool reversed)
{
    return MapHex({{"day", values.at(0)},
                   {"hour", values.at(3)},
                   {"year", values.at(2)},
                   {"month", values.at(1)},
                   {"minute", values.at(4)},
                   {"second", values.at(5)}},
                  reversed);
}

std::string OfficeHex(const std::array<std::string, 3>& values, bool reversed)
{
    return MapHex({{"area", values.at(1)}, {"number", values.at(0)}, {"counter", values.at(2)}},
                  reversed);
}

std::string RoomHex(const std::array<std::string, 3>& values, bool reversed)
{
    return MapHex({{"area", values.at(1)}, {"number", values.at(0)}}, reversed);
}

std::string HouseHex(const std::string& date, const std::vector<std::string>& rooms, bool reversed)
{
    std::string list = HeadHex(4, rooms.size(), 1);
    for (const std::string& room : rooms) {
        list += room;
    }
    return MapHex({{"rooms", list}, {"dateOfFoundation", date}}, reversed);
}

// One integer member of one class's document, wherever it stands: the object
// with the member at a value and the others at fixed ones, and the document
// of that object with the member's value in hexadecimal.
struct IntegerMember {
    std::string name;
    std::string pointer;
    bool isSigned;
    std::function<std::shared_ptr<CBasicClass>(int64_t)> object;
    std::function<std::string(const std::string&, bool)> document;
};

// The fixed values, of heads of several lengths.
constexpr std::array<uint32_t, 6> fixedDate = {27, 12, 1978, 0, 30, 59};
constexpr std::array<int32_t, 3> fixedOffice = {10, -300, 70000};
// A house's other room, which differs from the room that varies in every
// member.
const CRoom otherRoom(11, 21);

template <typename Integer, std::size_t size>
std::array<std::string, size> HexOf(const std::array<Integer, size>& values)
{
    std::array<std::string, size> hex;
    for (std::size_t at = 0; at < size; ++at) {
        hex.at(at) = IntegerHex(values.at(at));
    }
    return hex;
}

CDate DateOf(const std::array<uint32_t, 6>& values)
{
    return {values.at(0), values.at(1), values.at(2), values.at(3), values.at(4), values.at(5)};
}

std::vector<IntegerMember> IntegerMembers()
{
    std::vector<IntegerMember> members;
    constexpr std::array<std::string_view, 6> dateKeys = {"day",  "month",  "year",
                                                          "hour", "minute", "second"};
    for (std::size_t field = 0; field < dateKeys.size(); ++field) {
        const auto date = [field](int64_t value) {
            std::array<uint32_t, 6> values = fixedDate;
            values.at(field) = static_cast<uint32_t>(value);
            return DateOf(values);
        };
        const auto dateMap = [field](const std::string& value, bool reversed) {
            std::array<std::string, 6> values = HexOf(fixedDate);
            values.at(field) = value;
            return DateHex(values, reversed);
        };
        const std::string key(dateKeys.at(field));
        members.push_back({"CDate." + key, "/object/" + key, false,
                           [date](int64_t value) { return std::make_shared<CDate>(date(value)); },
                           [dateMap](const std::string& value, bool reversed) {
                               return DocumentHex("CDate", dateMap(value, reversed));
                           }});
        members.push_back(
            {"CHouse.dateOfFoundation." + key, "/object/dateOfFoundation/" + key, false,
             [date](int64_t value) {
                 return std::make_shared<CHouse>(HouseOf(date(value), {CRoom(10, 20), otherRoom}));
             },
             [dateMap](const std::string& value, bool reversed) {
                 const std::array<std::string, 3> room = {IntegerHex(10), IntegerHex(20)};
                 const std::array<std::string, 3> other = {IntegerHex(11), IntegerHex(21)};
                 return DocumentHex("CHouse",
                                    HouseHex(dateMap(value, reversed),
                                             {RoomHex(room, reversed), RoomHex(other, reversed)},
                                             reversed));
             }});
    }
    constexpr std::array<std::string_view, 3> officeKeys = {"number", "area", "counter"};
    for (std::size_t field = 0; field < officeKeys.size(); ++field) {
        const auto office = [field](int64_t value) {
            std::array<int32_t, 3> values = fixedOffice;
            values.at(field) = static_cast<int32_t>(value);
            return values;
        };
        const auto officeHex = [field](const std::string& value) {
            std::array<std::string, 3> values = HexOf(fixedOffice);
            values.at(field) = value;
            return values;
        };
        const std::string key(officeKeys.at(field));
        members.push_back(
            {"CCashOffice." + key, "/object/" + key, true,
             [office](int64_t value) {
                 const std::array<int32_t, 3> values = office(value);
                 return std::make_shared<CCashOffice>(values.at(0), values.at(1), values.at(2));
             },
             [officeHex](const std::string& value, bool reversed) {
                 return DocumentHex("CCashOffice", OfficeHex(officeHex(value), reversed));
             }});
        if (key == "counter") {
            continue;
        }
        const auto room = [office](int64_t value) {
            const std::array<int32_t, 3> values = office(value);
            return CRoom(values.at(0), values.at(1));
        };
        members.push_back({"CRoom." + key, "/object/" + key, true,
                           [room](int64_t value) { return std::make_shared<CRoom>(room(value)); },
                           [officeHex](const std::string& value, bool reversed) {
                               return DocumentHex("CRoom", RoomHex(officeHex(value), reversed));
                           }});
        // The room that varies first in its house's rooms, then second.
        for (const std::size_t index : {0U, 1U}) {
            const std::string place = "rooms/" + std::to_string(index) + "/" + key;
            members.push_back(
                {"CHouse." + place, "/object/" + place, true,
                 [room, index](int64_t value) {
                     return std::make_shared<CHouse>(HouseOf(
                         DemoFounding(), index == 0 ? std::vector<CRoom>{room(value), otherRoom}
                                                    : std::vector<CRoom>{otherRoom, room(value)}));
                 },
                 [officeHex, index](const std::string& value, bool reversed) {
                     const std::string varied = RoomHex(officeHex(value), reversed);
                     const std::string other = RoomHex({IntegerHex(11), IntegerHex(21)}, reversed);
                     return DocumentHex(
                         "CHouse",
                         HouseHex(DateHex(HexOf(std::array<uint32_t, 6>{27, 12, 1978, 0, 0, 0}),
                                          reversed),
                                  index == 0 ? std::vector<std::string>{varied, other}
                                             : std::vector<std::string>{other, varied},
                                  reversed));
                 }});
        }
    }
    return members;
}

// Where a member's value stands in its document: where a mark put in its
// place is.
std::size_t ValueAt(const IntegerMember& member, bool reversed)
{
    return member.document("xx", reversed).find("xx") / 2;
}

// Values whose shortest heads take 1, 2, 3 and 5 bytes, at the edges of each
// length and of the members' types.
const std::vector<int64_t> unsignedValues = {0, 1, 23, 24, 255, 256, 65535, 65536, 4294967295};
const std::vector<int64_t> signedValues = {0,     1,     23,         24,     255,        256,
                                           65535, 65536, 2147483647, -1,     -24,        -25,
                                           -256,  -257,  -65536,     -65537, -2147483648};

// Each integer member of each class is written in its shortest head, read
// back from it in either key order, and refused in every longer head, at the
// head's first byte.
TEST(CborTest, WritesEachIntegerInItsShortestHeadAndRefusesEveryLongerOne)
{
    // The test's own heads and documents first, against RFC 8949's examples
    // and the documents above.
    const std::vector<std::pair<std::string, std::string>> examples = {
        {IntegerHex(0), "00"},
        {IntegerHex(23), "17"},
        {IntegerHex(24), "1818"},
        {IntegerHex(100), "1864"},
        {IntegerHex(1000), "1903e8"},
        {IntegerHex(1000000), "1a000f4240"},
        {IntegerHex(1000000000000), "1b000000e8d4a51000"},
        {IntegerHex(-1), "20"},
        {IntegerHex(-10), "29"},
        {IntegerHex(-100), "3863"},
        {IntegerHex(-1000), "3903e7"},
        {HeadHex(0, 18446744073709551615U, 9), "1bffffffffffffffff"},
        {TextHex(""), "60"},
        {TextHex("IETF"), "6449455446"},
        {DocumentHex("CRoom", RoomHex({IntegerHex(10), IntegerHex(20)}, false)),
         ToHex(FromHex(roomHex))},
        {DocumentHex("CHouse",
                     HouseHex(DateHex(HexOf(std::array<uint32_t, 6>{27, 12, 1978, 0, 0, 0}), false),
                              {RoomHex({IntegerHex(10), IntegerHex(20)}, false),
                               RoomHex({IntegerHex(11), IntegerHex(21)}, false)},
                              false)),
         ToHex(FromHex(houseHex))},
    };
    for (const auto& [written, expected] : examples) {
        ASSERT_EQ(written, expected);
    }
    for (const IntegerMember& member : IntegerMembers()) {
        for (const int64_t value : member.isSigned ? signedValues : unsignedValues) {
            SCOPED_TRACE(member.name + " = " + std::to_string(value));
            const std::shared_ptr<CBasicClass> object = member.object(value);
            EXPECT_EQ(ToHex(ToCbor(*object)), member.document(IntegerHex(value), false));
            for (const bool reversed : {false, true}) {
                const std::unique_ptr<CBasicClass> read =
                    FromCbor(FromHex(member.document(IntegerHex(value), reversed)));
                const CBasicClass& back = *read;
                const CBasicClass& original = *object;
                EXPECT_EQ(typeid(back), typeid(original));
                EXPECT_TRUE(read->IsEqual(object.get())) << read->ToString();
                const std::size_t at = ValueAt(member, reversed);
                for (const std::size_t length : {2U, 3U, 5U, 9U}) {
                    if (length <= ShortestHeadLength(ArgumentOf(value))) {
                        continue;
                    }
                    const std::optional<CCborError> refused =
                        RefusalOf(Reading::Any,
                                  FromHex(member.document(IntegerHex(value, length), reversed)));
                    ASSERT_TRUE(refused.has_value()) << "accepted in " << length << " bytes";
                    EXPECT_EQ(std::string(refused->what()),
                              "house CBOR at byte " + std::to_string(at) + ", in \"" +
                                  member.pointer + "\": a head longer than its value needs");
                    EXPECT_EQ(refused->Pointer(), member.pointer);
                    EXPECT_EQ(refused->Offset(), at);
                }
            }
        }
    }
}

// An integer past its member's type, down to CBOR's last, -2^64, is refused
// at its head, and named.
TEST(CborTest, RefusesEachIntegerPastItsMembersType)
{
    struct Past {
        const char* head;
        const char* found;
    };
    const std::vector<Past> pastUnsigned = {
        {"20", "-1"},
        {"1b 0000000100000000", "4294967296"},
        {"1b ffffffffffffffff", "18446744073709551615"},
        {"3b 7fffffffffffffff", "-9223372036854775808"},
        {"3b ffffffffffffffff", "the number -18446744073709551616"}};
    const std::vector<Past> pastSigned = {
        {"1a 80000000", "2147483648"},
        {"3a 80000000", "-2147483649"},
        {"1b ffffffffffffffff", "18446744073709551615"},
        {"3b 7fffffffffffffff", "-9223372036854775808"},
        {"3b ffffffffffffffff", "the number -18446744073709551616"}};
    for (const IntegerMember& member : IntegerMembers()) {
        for (const Past& past : member.isSigned ? pastSigned : pastUnsigned) {
            SCOPED_TRACE(member.name + " = " + past.head);
            for (const bool reversed : {false, true}) {
                const std::size_t at = ValueAt(member, reversed);
                const std::optional<CCborError> refused = RefusalOf(
                    Reading::Any, FromHex(member.document(ToHex(FromHex(past.head)), reversed)));
                ASSERT_TRUE(refused.has_value()) << "accepted";
                EXPECT_EQ(std::string(refused->what()),
                          "house CBOR at \"" + member.pointer + "\" (byte " + std::to_string(at) +
                              "): expected an integer from " +
                              (member.isSigned ? "-2147483648 to 2147483647" : "0 to 4294967295") +
                              ", found " + past.found);
                EXPECT_EQ(refused->Pointer(), member.pointer);
                EXPECT_EQ(refused->Offset(), at);
            }
        }
    }
}

// A house's document whose rooms end the bytes: the envelope's object last,
// and the house's rooms after its founding date, so that the reader takes the
// last rooms with no bytes to spare after them.
const std::string housePrefixHex = "a4 65 636c617373 66 43486f757365"
                                   " 66 666f726d6174 6c 686f7573652d6f626a656374"
                                   " 67 76657273696f6e 01"
                                   " 66 6f626a656374 a2"
                                   " 70 646174654f66466f756e646174696f6e " +
                                   dateHex + " 65 726f6f6d73 83";         // "rooms": [ of three
const std::string firstRoomHex = "a2 64 61726561 14 66 6e756d626572 0a";  // 10, area 20
const std::string secondRoomHex = "a2 64 61726561 15 66 6e756d626572 0b"; // 11, area 21

// A room that departs from the bytes ToCbor writes somewhere, in second or
// last place among three: the house it gives, or the refusal, its byte
// counted from the room's first.
struct DepartingRoom {
    const char* name;
    std::string hex;
    std::optional<CRoom> read;
    std::string pointer; // under the room's own
    std::size_t byte;
    bool malformed;
    std::string problem;
};

std::ostream& operator<<(std::ostream& out, const DepartingRoom& room)
{
    return out << room.name;
}

class CborDepartingRoomTest : public testing::TestWithParam<DepartingRoom> {};

// The house of the first room, the second and the room of the row, that one
// at `index`, 1 or 2, read or refused as the row says.
void CheckDepartingRoomAt(const DepartingRoom& row, std::size_t index)
{
    SCOPED_TRACE("room " + std::to_string(index));
    const std::string& middle = index == 1 ? row.hex : secondRoomHex;
    const std::string& last = index == 1 ? secondRoomHex : row.hex;
    const std::string before = housePrefixHex + firstRoomHex + (index == 1 ? "" : secondRoomHex);
    const std::size_t roomAt = FromHex(before).size();
    const Bytes bytes = FromHex(housePrefixHex + firstRoomHex + middle + last);
    const std::optional<CCborError> refused = RefusalOf(Reading::House, bytes);
    if (row.read) {
        ASSERT_FALSE(refused.has_value()) << refused->what();
        const CRoom third = index == 1 ? CRoom(11, 21) : *row.read;
        const CRoom second = index == 1 ? *row.read : CRoom(11, 21);
        EXPECT_EQ(FromCborAs<CHouse>(bytes).ToString(),
                  HouseOf(CDate(27, 12, 1978, 0, 0, 0), {CRoom(10, 20), second, third}).ToString());
        return;
    }
    ASSERT_TRUE(refused.has_value()) << "accepted";
    const std::string pointer = "/object/rooms/" + std::to_string(index) + row.pointer;
    const std::string at = std::to_string(roomAt + row.byte);
    EXPECT_EQ(std::string(refused->what()),
              row.malformed
                  ? "house CBOR at byte " + at + ", in \"" + pointer + "\": " + row.problem
                  : "house CBOR at \"" + pointer + "\" (byte " + at + "): " + row.problem);
    EXPECT_EQ(refused->Pointer(), pointer);
    EXPECT_EQ(refused->Offset(), roomAt + row.byte);
}

// The same house or refusal, wherever the room stands among the others and
// whatever bytes follow it.
TEST_P(CborDepartingRoomTest, ReadsOrRefusesTheRoomWhereverItStands)
{
    CheckDepartingRoomAt(GetParam(), 1);
    CheckDepartingRoomAt(GetParam(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Departures, CborDepartingRoomTest,
    testing::Values(
        DepartingRoom{"AreaInALongerHead", "a2 64 61726561 18 16 66 6e756d626572 0c", std::nullopt,
                      "/area", 6, true, "a head longer than its value needs"},
        DepartingRoom{"AreaInAnEightByteHead",
                      "a2 64 61726561 1b 0000000000000016 66 6e756d626572 0c", std::nullopt,
                      "/area", 6, true, "a head longer than its value needs"},
        DepartingRoom{"NumberInALongerHead", "a2 64 61726561 16 66 6e756d626572 1a 0000000c",
                      std::nullopt, "/number", 14, true, "a head longer than its value needs"},
        DepartingRoom{"KeysInTheOtherOrder", "a2 66 6e756d626572 0c 64 61726561 16", CRoom(12, 22),
                      "", 0, false, ""},
        DepartingRoom{"NegativeIntegers", "a2 64 61726561 38 63 66 6e756d626572 3a 7fffffff",
                      CRoom(-2147483647 - 1, -100), "", 0, false, ""},
        DepartingRoom{"IntegersInTheLongestHeads",
                      "a2 64 61726561 1a 7fffffff 66 6e756d626572 1a 00010000",
                      CRoom(65536, 2147483647), "", 0, false, ""},
        DepartingRoom{"AreaPastItsType", "a2 64 61726561 1a 80000000 66 6e756d626572 0c",
                      std::nullopt, "/area", 6, false,
                      "expected an integer from -2147483648 to 2147483647, found 2147483648"},
        DepartingRoom{"NumberPastItsType", "a2 64 61726561 16 66 6e756d626572 3a 80000000",
                      std::nullopt, "/number", 14, false,
                      "expected an integer from -2147483648 to 2147483647, found -2147483649"},
        DepartingRoom{"AThirdKey", "a3 64 61726561 16 66 6e756d626572 0c 67 636f756e746572 01",
                      std::nullopt, "", 15, false, "a room object has no key \"counter\""},
        DepartingRoom{"NoNumber", "a1 64 61726561 16", std::nullopt, "", 7, false,
                      "the key \"number\" is missing"},
        DepartingRoom{"AStringForTheNumber", "a2 64 61726561 16 66 6e756d626572 61 78",
                      std::nullopt, "/number", 14, false,
                      "expected an integer from -2147483648 to 2147483647, found the string "
                      "\"x\""},
        DepartingRoom{"AKeyOfOtherBytes", "a2 64 61726561 16 66 6e756d626571 0c", std::nullopt, "",
                      7, false, "a room object has no key \"numbeq\""},
        DepartingRoom{"ARepeatOfTheFirst", firstRoomHex, std::nullopt, "", 0, false,
                      "the room equals room 0, and a house holds no two equal rooms"}),
    CaseName());

// Rooms that end the bytes are read only from the bytes given: each shorter
// part of the document is refused, however much of it the memory after it
// would complete, and the whole is read.
TEST(CborTest, ReadsTheLastRoomsOfTheBytesOnlyFromThem)
{
    const std::string longestRoomHex = "a2 64 61726561 1a 7fffffff 66 6e756d626572 1a 7ffffffe";
    const Bytes bytes = FromHex(housePrefixHex + firstRoomHex + secondRoomHex + longestRoomHex);
    const std::size_t roomsAt = FromHex(housePrefixHex).size();
    EXPECT_EQ(FromCborAs<CHouse>(bytes).ToString(),
              HouseOf(CDate(27, 12, 1978, 0, 0, 0),
                      {CRoom(10, 20), CRoom(11, 21), CRoom(2147483646, 2147483647)})
                  .ToString());
    for (std::size_t size = roomsAt; size < bytes.size(); ++size) {
        SCOPED_TRACE("the first " + std::to_string(size) + " bytes");
        EXPECT_THROW((void)FromCborAs<CHouse>(bytes.data(), size), CCborError);
    }
    try {
        (void)FromCborAs<CHouse>(bytes.data(), bytes.size() - 1);
        ADD_FAILURE() << "accepted";
    } catch (const CCborError& error) {
        EXPECT_EQ(std::string(error.what()), "house CBOR at byte " +
                                                 std::to_string(bytes.size() - 5) +
                                                 ", in \"/object/rooms/2/number\": the bytes end "
                                                 "inside a head");
    }
}

} // namespace
