// Saving objects as JSON and reading them back: ToJson, FromJson, FromJsonAs
// and nlohmann's own hooks.
#include "model/Json.h"

#include "CaseName.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

constexpr uint32_t lastUnsigned = 4294967295U;
constexpr int32_t firstSigned = -2147483647 - 1;
constexpr int32_t lastSigned = 2147483647;

CHouse HouseOf(const CDate& founded, const std::vector<CRoom>& rooms)
{
    CHouse house(founded);
    for (const CRoom& room : rooms) {
        house.AddRoom(room);
    }
    return house;
}

// The documents of one object of each class, as the format writes them.
const std::string dateDocument =
    R"({"format":"house-object","version":1,"class":"CDate","object":)"
    R"({"day":27,"month":12,"year":1978,"hour":0,"minute":0,"second":0}})";
const std::string roomDocument =
    R"({"format":"house-object","version":1,"class":"CRoom","object":{"number":10,"area":20}})";
const std::string cashOfficeDocument =
    R"({"format":"house-object","version":1,"class":"CCashOffice","object":)"
    R"({"number":10,"area":20,"counter":1}})";
const std::string houseDocument =
    R"({"format":"house-object","version":1,"class":"CHouse","object":{"dateOfFoundation":)"
    R"({"day":27,"month":12,"year":1978,"hour":0,"minute":0,"second":0},)"
    R"("rooms":[{"number":10,"area":20},{"number":11,"area":21}]}})";

// The demo's first house, founded on 27.12.1978 with rooms 10/20 and 11/21.
CHouse DemoHouse()
{
    return HouseOf(CDate(27, 12, 1978, 0, 0, 0), {CRoom(10, 20), CRoom(11, 21)});
}

// Each class writes exactly its document, compact or indented.
TEST(JsonTest, WritesTheFormatsDocuments)
{
    EXPECT_EQ(ToJson(CDate(27, 12, 1978, 0, 0, 0)), dateDocument);
    EXPECT_EQ(ToJson(CRoom(10, 20)), roomDocument);
    EXPECT_EQ(ToJson(CCashOffice(10, 20, 1)), cashOfficeDocument);
    EXPECT_EQ(ToJson(DemoHouse()), houseDocument);
    EXPECT_EQ(ToJson(CHouse(CDate(1, 2, 3, 4, 5, 6)), 2), "{\n"
                                                          "  \"format\": \"house-object\",\n"
                                                          "  \"version\": 1,\n"
                                                          "  \"class\": \"CHouse\",\n"
                                                          "  \"object\": {\n"
                                                          "    \"dateOfFoundation\": {\n"
                                                          "      \"day\": 1,\n"
                                                          "      \"month\": 2,\n"
                                                          "      \"year\": 3,\n"
                                                          "      \"hour\": 4,\n"
                                                          "      \"minute\": 5,\n"
                                                          "      \"second\": 6\n"
                                                          "    },\n"
                                                          "    \"rooms\": []\n"
                                                          "  }\n"
                                                          "}");
    // Any negative indent is compact; an indent past the limit is refused.
    EXPECT_EQ(ToJson(CRoom(10, 20), -7), roomDocument);
    EXPECT_EQ(ToJson(CRoom(10, 20), jsonIndentLimit).size(), 9316U); // 9,216 of them spaces
    EXPECT_THROW((void)ToJson(CRoom(10, 20), jsonIndentLimit + 1), std::invalid_argument);
    // A cash office seen as a room is still written as what it is.
    const CCashOffice cashOffice(10, 20, 1);
    const CRoom& asRoom = cashOffice;
    EXPECT_EQ(ToJson(asRoom), cashOfficeDocument);
}

// A class derived from one of the library's has no name in the format.
TEST(JsonTest, RefusesToWriteAClassTheFormatDoesNotName)
{
    class CKitchen : public CRoom {
    public:
        CKitchen() : CRoom(1, 2) {}
    };
    try {
        (void)ToJson(CKitchen());
        ADD_FAILURE() << "a kitchen was written";
    } catch (const CJsonError& error) {
        EXPECT_EQ(error.Where(), "/class");
    }
}

// Objects of every class with values at the edges of their types, valid or
// not, and houses of none to thousands of rooms.
std::vector<std::unique_ptr<CBasicClass>> EdgeObjects()
{
    std::vector<std::unique_ptr<CBasicClass>> objects;
    const std::vector<uint32_t> fields = {0, 1, 12, 13, 59, 60, lastUnsigned};
    for (const uint32_t value : fields) {
        objects.push_back(std::make_unique<CDate>(value, value, value, value, value, value));
        objects.push_back(std::make_unique<CDate>(29, 2, value, 23, 59, value));
    }
    const std::vector<int32_t> values = {firstSigned, -4, -1, 0, 1, 100, 101, lastSigned};
    for (const int32_t value : values) {
        objects.push_back(std::make_unique<CRoom>(value, -value - 1));
        objects.push_back(std::make_unique<CCashOffice>(-value - 1, value, value));
    }
    // A fixed seed, so that every run checks the same houses.
    std::mt19937 generator(20261223); // NOLINT(cert-msc32-c,cert-msc51-cpp)
    std::uniform_int_distribution<int32_t> anyValue(firstSigned, lastSigned);
    for (const std::size_t rooms : {0U, 1U, 2U, 25U, 2000U}) {
        CHouse house(CDate(31, 13, lastUnsigned, 0, 60, 0));
        while (house.GetRoomCount() < rooms) {
            house.AddRoom(CRoom(anyValue(generator), anyValue(generator) % 3));
        }
        objects.push_back(std::make_unique<CHouse>(house));
    }
    return objects;
}

// Reading back what was written gives an object of the same run-time class,
// equal to the original, with the same text and room order; writing it again
// gives the same bytes, which are those of nlohmann's dump of the document.
TEST(JsonTest, EveryObjectSurvivesItsDocument)
{
    for (const auto& object : EdgeObjects()) {
        for (const int indent : {-1, 0, 4}) {
            const std::string text = ToJson(*object, indent);
            const std::unique_ptr<CBasicClass> back = FromJson(text);
            ASSERT_NE(back, nullptr);
            const CBasicClass& original = *object;
            const CBasicClass& read = *back;
            EXPECT_EQ(typeid(read), typeid(original)) << text;
            EXPECT_TRUE(back->IsEqual(object.get()) && object->IsEqual(back.get())) << text;
            EXPECT_EQ(back->ToString(), object->ToString());
            EXPECT_EQ(ToJson(*back, indent), text);
            EXPECT_EQ(nlohmann::ordered_json::parse(text).dump(indent), text);
        }
    }
}

// FromJsonAs reads exactly its class.
TEST(JsonTest, FromJsonAsReadsItsOwnClass)
{
    EXPECT_EQ(FromJsonAs<CDate>(dateDocument), CDate(27, 12, 1978, 0, 0, 0));
    EXPECT_EQ(FromJsonAs<CRoom>(roomDocument), CRoom(10, 20));
    EXPECT_EQ(FromJsonAs<CCashOffice>(cashOfficeDocument), CCashOffice(10, 20, 1));
    const auto house = FromJsonAs<CHouse>(houseDocument);
    EXPECT_EQ(house.ToString(), DemoHouse().ToString());
}

// A refusal's message is for people and logs: valid UTF-8 with no control
// character, however the input was broken.
bool IsPrintableUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        const auto lead = static_cast<unsigned char>(text[at]);
        const std::size_t length = lead < 0x80                   ? 1
                                   : lead >= 0xC2 && lead < 0xE0 ? 2
                                   : lead >= 0xE0 && lead < 0xF0 ? 3
                                   : lead >= 0xF0 && lead < 0xF5 ? 4
                                                                 : 0;
        if (length == 0 || lead < 0x20 || lead == 0x7F || at + length > text.size()) {
            return false;
        }
        for (std::size_t next = 1; next < length; ++next) {
            if ((static_cast<unsigned char>(text[at + next]) & 0xC0U) != 0x80) {
                return false;
            }
        }
        at += length;
    }
    return true;
}

// Where() of a refusal, after checking that its message can be shown.
std::string WhereOf(const CJsonError& error)
{
    EXPECT_TRUE(IsPrintableUtf8(error.what())) << error.what();
    return std::string(error.Where());
}

// Which reader a refusal row goes through: FromJson, or FromJsonAs of a class.
enum class Reading { Any, Date, Room, CashOffice, House };

struct RefusalCase {
    const char* name;
    Reading reading;
    std::string text;
    // What Where() must give.
    std::string where;
    // Whether a tree of the text (nlohmann::json) is refused the same way
    // through nlohmann's hooks: not for a text that is no JSON, too long, or
    // whose keys the tree merges or sorts.
    bool sameThroughATree = true;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& refusal)
{
    return out << refusal.name;
}

// `text` with its one occurrence of `from` replaced by `to`. The table is
// built before any test runs, so a row whose `from` is not there once stops
// the program.
std::string Edit(std::string text, std::string_view from, std::string_view to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
        throw std::invalid_argument("a refusal row edits \"" + std::string(from) +
                                    "\", which its document does not hold once");
    }
    return text.replace(at, from.size(), to);
}

// Reads `read` into a target that holds `prefilled`, expecting a refusal:
// the target must be as it was. Gives Where(), or "accepted".
template <typename Class>
std::string RefusalInto(const Class& prefilled, const std::function<Class()>& read)
{
    Class target = prefilled;
    std::string where = "accepted";
    try {
        target = read();
    } catch (const CJsonError& error) {
        where = WhereOf(error);
    }
    EXPECT_EQ(target.ToString(), prefilled.ToString()) << "a refused read changed its target";
    return where;
}

template <typename Class>
std::string RefusalAs(const Class& prefilled, const std::string& text, bool throughATree)
{
    if (throughATree) {
        const nlohmann::json tree = nlohmann::json::parse(text);
        return RefusalInto<Class>(prefilled, [&tree] {
            auto read = tree.get<Class>();
            return read;
        });
    }
    return RefusalInto<Class>(prefilled, [&text] { return FromJsonAs<Class>(text); });
}

// Where the row's text is refused, read from the text or through a tree.
std::string RefusalOf(const RefusalCase& refusal, bool throughATree)
{
    switch (refusal.reading) {
    case Reading::Any:
        try {
            (void)FromJson(refusal.text);
            return "accepted";
        } catch (const CJsonError& error) {
            return WhereOf(error);
        }
    case Reading::Date:
        return RefusalAs(CDate(1, 1, 2000, 0, 0, 0), refusal.text, throughATree);
    case Reading::Room:
        return RefusalAs(CRoom(1, 1), refusal.text, throughATree);
    case Reading::CashOffice:
        return RefusalAs(CCashOffice(1, 1, 1), refusal.text, throughATree);
    case Reading::House:
        return RefusalAs(DemoHouse(), refusal.text, throughATree);
    }
    return "no reading";
}

class JsonRefusalTest : public testing::TestWithParam<RefusalCase> {};

// Each rule of the format refuses a valid document changed in one place, with
// CJsonError alone, saying where, and the target left as it was.
TEST_P(JsonRefusalTest, RefusesTheDocumentAndSaysWhere)
{
    EXPECT_EQ(RefusalOf(GetParam(), false), GetParam().where);
    if (GetParam().sameThroughATree && GetParam().reading != Reading::Any) {
        EXPECT_EQ(RefusalOf(GetParam(), true), GetParam().where) << "through a tree";
    }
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
    Rules, JsonRefusalTest,
    testing::Values(
        // Not JSON, JSON with more after it, too long, nested deeper than the
        // format: Where() is the byte offset of a syntax error.
        RefusalCase{"SyntaxError", Reading::Any, Edit(roomDocument, "\"area\":20", "\"area\":2 0"),
                    "84", false},
        RefusalCase{"CutShort", Reading::Any, roomDocument.substr(0, 30), "30", false},
        RefusalCase{"NothingAtAll", Reading::Any, "", "0", false},
        RefusalCase{"MoreAfterTheValue", Reading::Room, roomDocument + " {}", "87", false},
        RefusalCase{"TwoDocuments", Reading::Any, roomDocument + roomDocument, "86", false},
        RefusalCase{"NulAfterTheValue", Reading::Room, roomDocument + std::string("\0x", 2), "86",
                    false},
        RefusalCase{"BrokenUtf8", Reading::Any, Edit(roomDocument, "CRoom", "CRo\xC3om"), "50",
                    false},
        RefusalCase{
            "NestedDeeper", Reading::House,
            Edit(houseDocument, "[{\"number\":10", "[" + Repeated("[", 100000) + "{\"number\":10"),
            "/object/rooms/0", false},
        RefusalCase{"ObjectInANumber", Reading::Room,
                    Edit(roomDocument, "\"area\":20", "\"area\":{\"area\":20}"), "/object/area"},
        RefusalCase{"NotADocument", Reading::Any, "[1,2]", ""},
        // Keys missing, unknown, repeated, or the object before its class.
        RefusalCase{"MissingKey", Reading::House, Edit(houseDocument, ",\"area\":21", ""),
                    "/object/rooms/1"},
        RefusalCase{"MissingEnvelopeKey", Reading::Any, Edit(roomDocument, "\"version\":1,", ""),
                    ""},
        RefusalCase{"UnknownKey", Reading::Room,
                    Edit(roomDocument, "\"area\":20", "\"area\":20,\"x\":1"), "/object/x"},
        RefusalCase{"UnknownEnvelopeKey", Reading::Any,
                    Edit(roomDocument, "\"version\":1", "\"version\":1,\"comment\":\"\""),
                    "/comment"},
        RefusalCase{"ControlCharacterInKey", Reading::Room,
                    Edit(roomDocument, "\"number\"", "\"a\\u0000b\":1,\"number\""),
                    "/object/a\\u0000b"},
        RefusalCase{"UnitSeparatorInKey", Reading::Room,
                    Edit(roomDocument, "\"number\"", "\"a\\u001fb\":1,\"number\""),
                    "/object/a\\u001fb"},
        RefusalCase{"LongKeyCutInsideACharacter", Reading::Room,
                    Edit(roomDocument, "\"number\"",
                         "\"" + std::string(39, 'k') + "\u00e9tage\":1,\"number\""),
                    "/object/" + std::string(39, 'k') + "\u00e9tage"},
        RefusalCase{"UnknownKeyAfterTheRooms", Reading::House,
                    Edit(houseDocument, "]}}", "],\"x\":1}}"), "/object/x"},
        RefusalCase{"EscapedUnknownKey", Reading::Any,
                    Edit(roomDocument, "\"number\"", "\"a/b~c\":1,\"number\""), "/object/a~1b~0c"},
        RefusalCase{"RepeatedKey", Reading::House,
                    Edit(houseDocument, "\"number\":11", "\"number\":11,\"number\":11"),
                    "/object/rooms/1/number", false},
        RefusalCase{"RepeatedEnvelopeKey", Reading::Any,
                    Edit(roomDocument, "\"version\":1", "\"version\":1,\"version\":1"), "/version",
                    false},
        RefusalCase{
            "ObjectBeforeClass", Reading::Any,
            Edit(Edit(roomDocument, ",\"class\":\"CRoom\"", ""), "}}", "},\"class\":\"CRoom\"}"),
            "/object", false},
        // The format's name, its version and the class.
        RefusalCase{"WrongFormatName", Reading::Room, Edit(roomDocument, "house-object", "house"),
                    "/format"},
        RefusalCase{"NewerVersion", Reading::House,
                    Edit(houseDocument, "\"version\":1", "\"version\":2"), "/version"},
        RefusalCase{"NewerVersionWithNewKeys", Reading::Room,
                    Edit(Edit(roomDocument, "\"version\":1", "\"version\":2"), "\"area\":20",
                         "\"area\":20,\"floor\":3"),
                    "/version"},
        RefusalCase{"VersionZero", Reading::Any,
                    Edit(roomDocument, "\"version\":1", "\"version\":0"), "/version"},
        RefusalCase{"VersionMinusTwo", Reading::Any,
                    Edit(roomDocument, "\"version\":1", "\"version\":-2"), "/version"},
        RefusalCase{"VersionAsText", Reading::Any,
                    Edit(roomDocument, "\"version\":1", "\"version\":\"1\""), "/version"},
        RefusalCase{"UnknownClass", Reading::Any, Edit(roomDocument, "CRoom", "CKitchen"),
                    "/class"},
        RefusalCase{"CashOfficeAsRoom", Reading::Room, cashOfficeDocument, "/class"},
        RefusalCase{"RoomAsCashOffice", Reading::CashOffice, roomDocument, "/class"},
        RefusalCase{"HouseAsDate", Reading::Date, houseDocument, "/class"},
        // Numbers that are not integers of the member's own type.
        RefusalCase{"WholeFloat", Reading::Date, Edit(dateDocument, "\"day\":27", "\"day\":27.0"),
                    "/object/day"},
        RefusalCase{"Exponent", Reading::Date, Edit(dateDocument, "\"year\":1978", "\"year\":1e3"),
                    "/object/year"},
        RefusalCase{"NegativeUnsigned", Reading::Date,
                    Edit(dateDocument, "\"second\":0", "\"second\":-1"), "/object/second"},
        RefusalCase{"PastUnsigned", Reading::House,
                    Edit(houseDocument, "\"second\":0", "\"second\":4294967296"),
                    "/object/dateOfFoundation/second"},
        RefusalCase{"PastSigned", Reading::Room,
                    Edit(roomDocument, "\"area\":20", "\"area\":2147483648"), "/object/area"},
        RefusalCase{"BelowSigned", Reading::CashOffice,
                    Edit(cashOfficeDocument, "\"counter\":1", "\"counter\":-2147483649"),
                    "/object/counter"},
        RefusalCase{"PastEveryDouble", Reading::Date,
                    Edit(dateDocument, "\"day\":27", "\"day\":1e400"), "/object/day", false},
        RefusalCase{"PastEveryInteger", Reading::Room,
                    Edit(roomDocument, "\"area\":20", "\"area\":18446744073709551616"),
                    "/object/area"},
        RefusalCase{"TruthValue", Reading::Room, Edit(roomDocument, "\"area\":20", "\"area\":true"),
                    "/object/area"},
        RefusalCase{"NumberAsText", Reading::Room,
                    Edit(roomDocument, "\"area\":20", "\"area\":\"20\""), "/object/area"},
        RefusalCase{"Null", Reading::House, Edit(houseDocument, "\"area\":21", "\"area\":null"),
                    "/object/rooms/1/area"},
        // A house holds no two equal rooms.
        RefusalCase{"TwoEqualRooms", Reading::House,
                    Edit(houseDocument, "{\"number\":11,\"area\":21}",
                         "{\"number\":11,\"area\":21},{\"number\":9,\"area\":9},"
                         "{\"number\":10,\"area\":20}"),
                    "/object/rooms/3"},
        RefusalCase{"RepeatAmongRoomsOfOneNumber", Reading::House,
                    Edit(houseDocument, "{\"number\":11,\"area\":21}",
                         "{\"number\":10,\"area\":21},{\"number\":10,\"area\":20}"),
                    "/object/rooms/2"},
        RefusalCase{"RepeatOfTheSmallestRoom", Reading::House,
                    Edit(houseDocument, "[{\"number\":10,\"area\":20},{\"number\":11,\"area\":21}]",
                         "[{\"number\":1,\"area\":1},{\"number\":5,\"area\":5},"
                         "{\"number\":1,\"area\":1}]"),
                    "/object/rooms/2"},
        RefusalCase{"RoomsNotAnArray", Reading::House,
                    Edit(houseDocument, "[{\"number\":10,\"area\":20},{\"number\":11,\"area\":21}]",
                         "{\"number\":10,\"area\":20}"),
                    "/object/rooms"}),
    CaseName());

// A text of up to 256 MiB goes to the parser, which here refuses its first
// byte; one byte more is refused before any of it is parsed, at the first
// byte past the limit.
TEST(JsonTest, RefusesTextsPastTheSizeLimit)
{
    std::string text;
    text.reserve(jsonTextLimit + 1);
    text.append("x").append(jsonTextLimit - 1, ' ');
    const auto whereRefused = [&text] {
        try {
            (void)FromJson(text);
        } catch (const CJsonError& error) {
            return std::string(error.Where());
        }
        return std::string("accepted");
    };
    EXPECT_EQ(whereRefused(), "0");
    text += ' ';
    EXPECT_EQ(whereRefused(), "268435456");
}

// The refusals say what is wrong, besides where: a newer version names both.
TEST(JsonTest, RefusalsSayWhatIsWrong)
{
    try {
        (void)FromJson(Edit(roomDocument, "\"version\":1", "\"version\":7"));
        ADD_FAILURE() << "version 7 was read";
    } catch (const CJsonError& error) {
        EXPECT_STREQ(error.what(), "house JSON at \"/version\": version 7 is newer than this "
                                   "reader's version 1");
    }
    try {
        (void)FromJson(Edit(roomDocument, "\"version\":1", "\"version\":-2"));
        ADD_FAILURE() << "version -2 was read";
    } catch (const CJsonError& error) {
        EXPECT_STREQ(error.what(), "house JSON at \"/version\": expected the format's version, a "
                                   "whole number from 1, found -2");
    }
    try {
        (void)FromJson(roomDocument.substr(0, 30));
        ADD_FAILURE() << "a text cut short was read";
    } catch (const CJsonError& error) {
        EXPECT_EQ(std::string(error.what()).rfind("house JSON at byte 30: syntax error", 0), 0U)
            << error.what();
    }
}

// The messages name what is wrong, keys and strings cut short past 40 bytes
// and marked so, and never at a place where a shorter key would fit whole.
TEST(JsonTest, RefusalsNameKeysShortened)
{
    const auto messageOf = [](const std::string& key) {
        try {
            (void)FromJson(Edit(roomDocument, "\"number\"", "\"" + key + "\":1,\"number\""));
        } catch (const CJsonError& error) {
            return std::string(error.what());
        }
        return std::string("accepted");
    };
    const auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    const std::string whole(40, 'k');
    EXPECT_TRUE(endsWith(messageOf(whole), "has no key \"" + whole + '"')) << messageOf(whole);
    EXPECT_TRUE(endsWith(messageOf(whole + 'x'), "has no key \"" + whole + "\"..."))
        << messageOf(whole + 'x');
}

// A tree can hold strings that no JSON text holds, such as bytes that are not
// UTF-8; the hooks refuse them as any value the format has no place for.
TEST(JsonTest, HooksRefuseStringsNoTextHolds)
{
    nlohmann::json tree = nlohmann::json::parse(roomDocument);
    tree["format"] = "\xFF";
    EXPECT_EQ(RefusalInto<CRoom>(CRoom(1, 1), [&tree] { return tree.get<CRoom>(); }), "/format");
    tree = nlohmann::json::parse(roomDocument);
    tree["class"] = "CRo\xC3";
    EXPECT_EQ(RefusalInto<CRoom>(CRoom(1, 1), [&tree] { return tree.get<CRoom>(); }), "/class");
}

// A program's own documents hold the objects in exactly their format, through
// nlohmann's hooks, and read them back.
TEST(JsonTest, ProgramsDocumentsHoldTheObjects)
{
    const CHouse house = DemoHouse();
    const CDate date(3, 4, 2024, 9, 5, 7);
    const nlohmann::json document = {{"home", house}, {"moved in", date}};
    EXPECT_EQ(document.at("home"), nlohmann::json::parse(houseDocument));
    EXPECT_EQ(document.at("home").get<CHouse>().ToString(), house.ToString());
    EXPECT_EQ(document.at("moved in").get<CDate>(), date);

    // An ordered tree keeps the format's key order, and so its bytes.
    const nlohmann::ordered_json ordered = CCashOffice(10, 20, 1);
    EXPECT_EQ(ordered.dump(), cashOfficeDocument);
    EXPECT_EQ(ordered.get<CCashOffice>(), CCashOffice(10, 20, 1));

    CRoom target(1, 1);
    nlohmann::json(CRoom(10, 20)).get_to(target);
    EXPECT_EQ(target, CRoom(10, 20));
    // The hooks write the run-time class, as ToJson does: a cash office held as
    // a room reads back as a cash office, and is refused as a room.
    const CCashOffice cashOffice(10, 20, 1);
    const CRoom& asRoom = cashOffice;
    const nlohmann::json asTree = asRoom;
    EXPECT_EQ(asTree, nlohmann::json::parse(cashOfficeDocument));
    EXPECT_EQ(asTree.get<CCashOffice>(), cashOffice);
    EXPECT_THROW((void)asTree.get<CRoom>(), CJsonError);
}

} // namespace
