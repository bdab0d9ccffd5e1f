// Saving objects as JSON and reading them back: ToJson, FromJson, FromJsonAs
// and nlohmann's own hooks.
#include "model/Json.h"

#include "CaseName.h"
#include "JsonDocuments.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using json_documents::cashOfficeDocument;
using json_documents::dateDocument;
using json_documents::Edit;
using json_documents::houseDocument;
using json_documents::roomDocument;
using namespace test_objects;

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

// A program's own refusals say where as the readers' do: a byte offset has
// no pointer, a value's pointer no offset.
TEST(JsonTest, ErrorsMadeByAProgramSayWhere)
{
    const CJsonError atByte = CJsonError::AtByte(17, "a stray byte");
    EXPECT_EQ(atByte.Where(), "17");
    EXPECT_EQ(atByte.Pointer(), "");
    EXPECT_EQ(atByte.Offset(), std::optional<std::size_t>(17));
    EXPECT_STREQ(atByte.what(), "house JSON at byte 17: a stray byte");
    const CJsonError atValue = CJsonError::AtValue("/object/rooms/3/area", "too large");
    EXPECT_EQ(atValue.Where(), "/object/rooms/3/area");
    EXPECT_EQ(atValue.Pointer(), "/object/rooms/3/area");
    EXPECT_EQ(atValue.Offset(), std::nullopt);
    EXPECT_STREQ(atValue.what(), "house JSON at \"/object/rooms/3/area\": too large");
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

// Objects whose integers all take their longest text, between and after
// short ones, write exactly their bytes, into a text of no more than the
// most their members can take, and read back: the writer takes room for the
// longest text of every room, and checks none as it writes. A house of
// thousands of rooms that all take their longest text fills that room to
// its last byte, so that a room's most text counted short by a byte would be
// written past it.
TEST(JsonTest, WritesTheLongestIntegersExactlyInTheRoomTheyCanTake)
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
    const std::string prefix = R"({"format":"house-object","version":1,"class":)";
    const std::string widestDate = R"({"day":4294967295,"month":4294967295,"year":4294967295,)"
                                   R"("hour":4294967295,"minute":4294967295,"second":4294967295})";
    CHouse::RoomList widestRooms;
    std::string widestRoomsText;
    for (int32_t index = 0; index < 2000; ++index) {
        widestRooms.emplace_back(firstSigned + index, firstSigned);
        widestRoomsText += std::string(index == 0 ? "" : ",") + R"({"number":)" +
                           std::to_string(firstSigned + index) + R"(,"area":-2147483648})";
    }
    const CHouse widestHouse = *CHouse::FromRooms(widest, std::move(widestRooms));
    // The text, and the bytes it falls short of the most it can take: the
    // house's by ten digits for each zero of its room, and the comma its last
    // room has none of.
    const std::vector<std::tuple<const CBasicClass*, std::string, std::size_t>> cases = {
        {&widest, prefix + R"("CDate","object":)" + widestDate + "}", 0},
        {&room, prefix + R"("CRoom","object":{"number":-2147483648,"area":-2147483648}})", 0},
        {&office,
         prefix + R"("CCashOffice","object":)"
                  R"({"number":-2147483648,"area":-2147483648,"counter":-2147483648}})",
         0},
        {&house,
         prefix + R"("CHouse","object":{"dateOfFoundation":)" + widestDate +
             R"(,"rooms":[{"number":-2147483648,"area":-2147483648},)"
             R"({"number":0,"area":0},{"number":-2147483648,"area":2147483647},)"
             R"({"number":2147483647,"area":-2147483648}]}})",
         21},
        {&widestHouse,
         prefix + R"("CHouse","object":{"dateOfFoundation":)" + widestDate + R"(,"rooms":[)" +
             widestRoomsText + "]}}",
         1},
    };
    for (const auto& [object, expected, slack] : cases) {
        const std::string text = ToJson(*object);
        EXPECT_EQ(text, expected);
        // The most it can take, but for what the allocator rounds a block up
        // to.
        EXPECT_LE(text.capacity(), text.size() + slack + 15) << expected;
        const std::unique_ptr<CBasicClass> back = FromJson(text);
        EXPECT_TRUE(back->IsEqual(object)) << back->ToString();
    }
}

// Integers of every digit count that a member's type holds, 1 to 10: the
// least and the greatest of each count, negated too where the type is
// signed, and 0 and the type's edges.
template <typename Integer> std::vector<int64_t> EveryDigitCount()
{
    constexpr auto greatestOfType = static_cast<uint64_t>(std::numeric_limits<Integer>::max());
    std::vector<int64_t> values = {0};
    if constexpr (std::is_signed_v<Integer>) {
        values.push_back(std::numeric_limits<Integer>::min());
    }
    uint64_t least = 1;
    for (int digits = 1; digits <= 10; ++digits, least *= 10) {
        for (const uint64_t magnitude : {least, std::min(least * 10 - 1, greatestOfType)}) {
            values.push_back(static_cast<int64_t>(magnitude));
            if constexpr (std::is_signed_v<Integer>) {
                values.push_back(-static_cast<int64_t>(magnitude));
            }
        }
    }
    return values;
}

// An object's integers, in the order its document holds them.
using Fields = std::vector<int64_t>;

std::string Field(const Fields& fields, std::size_t index)
{
    return std::to_string(fields.at(index));
}

uint32_t Unsigned(const Fields& fields, std::size_t index)
{
    return static_cast<uint32_t>(fields.at(index));
}

int32_t Signed(const Fields& fields, std::size_t index)
{
    return static_cast<int32_t>(fields.at(index));
}

const std::string envelope = R"({"format":"house-object","version":1,"class":)";

// The date of fields from `first` on, and its text.
CDate DateOf(const Fields& fields, std::size_t first)
{
    return {Unsigned(fields, first),     Unsigned(fields, first + 1), Unsigned(fields, first + 2),
            Unsigned(fields, first + 3), Unsigned(fields, first + 4), Unsigned(fields, first + 5)};
}

std::string DateText(const Fields& fields, std::size_t first)
{
    return R"({"day":)" + Field(fields, first) + R"(,"month":)" + Field(fields, first + 1) +
           R"(,"year":)" + Field(fields, first + 2) + R"(,"hour":)" + Field(fields, first + 3) +
           R"(,"minute":)" + Field(fields, first + 4) + R"(,"second":)" + Field(fields, first + 5) +
           "}";
}

// Each field of the object in turn takes every value of every digit count,
// the others keeping theirs: the compact text is the document spelled out
// with std::to_string, the indented one nlohmann's dump of it, and both read
// back as the object.
template <typename Class>
void WriteEveryDigitCount(const Fields& others, const std::vector<bool>& signedFields,
                          const std::function<Class(const Fields&)>& make,
                          const std::function<std::string(const Fields&)>& text)
{
    for (std::size_t field = 0; field < others.size(); ++field) {
        const std::vector<int64_t> values =
            signedFields.at(field) ? EveryDigitCount<int32_t>() : EveryDigitCount<uint32_t>();
        for (const int64_t value : values) {
            Fields fields = others;
            fields.at(field) = value;
            SCOPED_TRACE("field " + std::to_string(field) + " = " + std::to_string(value));
            const Class object = make(fields);
            const std::string compact = ToJson(object);
            ASSERT_EQ(compact, text(fields));
            EXPECT_EQ(FromJsonAs<Class>(compact), object);
            const std::string indented = ToJson(object, 2);
            EXPECT_EQ(indented, nlohmann::ordered_json::parse(compact).dump(2));
            EXPECT_EQ(FromJsonAs<Class>(indented), object);
        }
    }
}

TEST(JsonTest, WritesIntegersOfEveryDigitCountAndReadsThemBack)
{
    WriteEveryDigitCount<CDate>(
        {7, 7, 7, 7, 7, 7}, std::vector<bool>(6, false),
        [](const Fields& fields) { return DateOf(fields, 0); },
        [](const Fields& fields) {
            return envelope + R"("CDate","object":)" + DateText(fields, 0) + "}";
        });
    WriteEveryDigitCount<CRoom>(
        {7, 7}, {true, true},
        [](const Fields& fields) { return CRoom(Signed(fields, 0), Signed(fields, 1)); },
        [](const Fields& fields) {
            return envelope + R"("CRoom","object":{"number":)" + Field(fields, 0) + R"(,"area":)" +
                   Field(fields, 1) + "}}";
        });
    WriteEveryDigitCount<CCashOffice>(
        {7, 7, 7}, {true, true, true},
        [](const Fields& fields) {
            return CCashOffice(Signed(fields, 0), Signed(fields, 1), Signed(fields, 2));
        },
        [](const Fields& fields) {
            return envelope + R"("CCashOffice","object":{"number":)" + Field(fields, 0) +
                   R"(,"area":)" + Field(fields, 1) + R"(,"counter":)" + Field(fields, 2) + "}}";
        });
    // The house's second room, of area 8 or number 8 whatever the other
    // field, never equals its first, 7/7.
    WriteEveryDigitCount<CHouse>(
        {7, 7, 7, 7, 7, 7, 8, 8}, {false, false, false, false, false, false, true, true},
        [](const Fields& fields) {
            return *CHouse::FromRooms(DateOf(fields, 0),
                                      {CRoom(7, 7), CRoom(Signed(fields, 6), Signed(fields, 7))});
        },
        [](const Fields& fields) {
            return envelope + R"("CHouse","object":{"dateOfFoundation":)" + DateText(fields, 0) +
                   R"(,"rooms":[{"number":7,"area":7},{"number":)" + Field(fields, 6) +
                   R"(,"area":)" + Field(fields, 7) + "}]}}";
        });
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

// Which reader a refusal row goes through: FromJson, or FromJsonAs of a class.
enum class Reading { Any, Date, Room, CashOffice, House };

struct RefusalCase {
    const char* name;
    Reading reading;
    std::string text;
    // What Pointer() must give, and Offset().
    std::string pointer;
    std::size_t offset;
    // Whether the text is no JSON at `offset`: then Where() gives the offset,
    // and otherwise the pointer.
    bool notJson;
    // Whether a tree of the text (nlohmann::json) is refused the same way
    // through nlohmann's hooks: not for a text that json::parse refuses, or
    // whose keys a tree merges or sorts.
    bool sameThroughATree;
};

std::ostream& operator<<(std::ostream& out, const RefusalCase& refusal)
{
    return out << refusal.name;
}

// The table is built before any test runs, so that a row whose place is not
// in its text stops the program.
[[noreturn]] void BadRow(std::string_view what)
{
    throw std::invalid_argument("a refusal row's " + std::string(what) +
                                " is not in its document once");
}

// A value, key or object refused at the place that `place` marks: its first
// occurrence in the text, at the '|' in it if it has one ("11|}" is the brace
// after the first 11).
RefusalCase Value(const char* name, Reading reading, std::string text, std::string pointer,
                  std::string_view place, bool sameThroughATree = true)
{
    const std::size_t bar = place.find('|');
    const std::size_t mark = bar == std::string_view::npos ? 0 : bar;
    std::string marked(place);
    if (bar != std::string_view::npos) {
        marked.erase(bar, 1);
    }
    const std::size_t at = text.find(marked);
    if (at == std::string::npos) {
        BadRow(place);
    }
    return {name, reading, std::move(text), std::move(pointer), at + mark, false, sameThroughATree};
}

// A text that is no JSON at byte `offset`, while the value at `pointer` was
// read; json::parse refuses it, so no tree of it can be read.
RefusalCase Syntax(const char* name, Reading reading, std::string text, std::string pointer,
                   std::size_t offset)
{
    return {name, reading, std::move(text), std::move(pointer), offset, true, false};
}

// What a refusal said, after checking that its message can be shown.
struct Refused {
    std::string where;
    std::string pointer;
    std::optional<std::size_t> offset;
    std::string message;

    explicit Refused(const CJsonError& error)
        : where(error.Where()), pointer(error.Pointer()), offset(error.Offset()),
          message(error.what())
    {
        EXPECT_TRUE(IsPrintableUtf8(message)) << message;
        EXPECT_LT(message.size(), 1024U) << message.substr(0, 1024);
    }
};

// Reads `read` into a target that holds `prefilled`, expecting a refusal:
// the target must be as it was.
template <typename Class>
std::optional<Refused> RefusalInto(const Class& prefilled, const std::function<Class()>& read)
{
    Class target = prefilled;
    std::optional<Refused> refused;
    try {
        target = read();
    } catch (const CJsonError& error) {
        refused.emplace(error);
    }
    EXPECT_EQ(target.ToString(), prefilled.ToString()) << "a refused read changed its target";
    return refused;
}

template <typename Class>
std::optional<Refused> RefusalAs(const Class& prefilled, const std::string& text, bool throughATree)
{
    if (throughATree) {
        // Both hooks: get(), and get_to() into a target, which must keep its
        // value where the read is refused.
        const nlohmann::json tree = nlohmann::json::parse(text);
        std::optional<Refused> refused = RefusalInto<Class>(prefilled, [&tree] {
            auto read = tree.get<Class>();
            return read;
        });
        Class target = prefilled;
        std::optional<Refused> intoTarget;
        try {
            tree.get_to(target);
        } catch (const CJsonError& error) {
            intoTarget.emplace(error);
        }
        EXPECT_EQ(target.ToString(), prefilled.ToString()) << "get_to changed its target";
        EXPECT_EQ(intoTarget ? intoTarget->message : "accepted",
                  refused ? refused->message : "accepted")
            << "get_to";
        return refused;
    }
    return RefusalInto<Class>(prefilled, [&text] { return FromJsonAs<Class>(text); });
}

// How the row's text is refused, read from the text or through a tree.
std::optional<Refused> RefusalOf(const RefusalCase& refusal, bool throughATree)
{
    switch (refusal.reading) {
    case Reading::Any:
        try {
            (void)FromJson(refusal.text);
        } catch (const CJsonError& error) {
            return Refused(error);
        }
        return std::nullopt;
    case Reading::Date:
        return RefusalAs(CDate(1, 1, 2000, 0, 0, 0), refusal.text, throughATree);
    case Reading::Room:
        return RefusalAs(CRoom(1, 1), refusal.text, throughATree);
    case Reading::CashOffice:
        return RefusalAs(CCashOffice(1, 1, 1), refusal.text, throughATree);
    case Reading::House:
        return RefusalAs(DemoHouse(), refusal.text, throughATree);
    }
    return std::nullopt;
}

class JsonRefusalTest : public testing::TestWithParam<RefusalCase> {};

// Each rule of the format refuses a valid document changed in one place, with
// CJsonError alone, saying where, and the target left as it was.
TEST_P(JsonRefusalTest, RefusesTheDocumentAndSaysWhere)
{
    const RefusalCase& row = GetParam();
    const std::optional<Refused> refused = RefusalOf(row, false);
    ASSERT_TRUE(refused.has_value()) << "accepted";
    EXPECT_EQ(refused->where, row.notJson ? std::to_string(row.offset) : row.pointer);
    EXPECT_EQ(refused->pointer, row.pointer);
    EXPECT_EQ(refused->offset, row.offset);
    if (row.sameThroughATree && row.reading != Reading::Any) {
        const std::optional<Refused> throughATree = RefusalOf(row, true);
        ASSERT_TRUE(throughATree.has_value()) << "accepted through a tree";
        EXPECT_EQ(throughATree->where, row.pointer) << "through a tree";
        EXPECT_EQ(throughATree->pointer, row.pointer) << "through a tree";
        EXPECT_EQ(throughATree->offset, std::nullopt) << "through a tree";
    }
}

std::string Repeated(std::string_view text, std::size_t times)
{
    std::string repeated;
    repeated.reserve(text.size() * times);
    for (std::size_t time = 0; time < times; ++time) {
        repeated += text;
    }
    return repeated;
}

INSTANTIATE_TEST_SUITE_P(
    Rules, JsonRefusalTest,
    testing::Values(
        // Not JSON, JSON with more after it, nested deeper than the format:
        // Where() is the byte offset of a syntax error.
        Syntax("SyntaxError", Reading::Any, Edit(roomDocument, "\"area\":20", "\"area\":2 0"),
               "/object", 84),
        Syntax("CutShort", Reading::Any, roomDocument.substr(0, 30), "", 30),
        Syntax("CutShortInAValue", Reading::Any, roomDocument.substr(0, 48), "/class", 48),
        Syntax("ByteOrderMarkAfterSpace", Reading::Any, " \xEF\xBB\xBF" + roomDocument, "", 1),
        Syntax("NothingAtAll", Reading::Any, "", "", 0),
        Syntax("NoColon", Reading::Any, Edit(roomDocument, "\"area\":", "\"area\" "), "/object",
               82),
        Syntax("NoCommaBetweenRooms", Reading::House, Edit(houseDocument, "},{", "} {"),
               "/object/rooms", 181),
        Syntax("MoreAfterTheValue", Reading::Room, roomDocument + " {}", "", 87),
        Syntax("TwoDocuments", Reading::Any, roomDocument + roomDocument, "", 86),
        Syntax("NulAfterTheValue", Reading::Room, roomDocument + std::string("\0x", 2), "", 86),
        Syntax("BrokenUtf8", Reading::Any, Edit(roomDocument, "CRoom", "CRo\xC3om"), "/class", 49),
        Syntax("OverlongFourByteCharacter", Reading::Any,
               Edit(roomDocument, "CRoom", "\xF0\x80\x80\x80"), "/class", 46),
        Syntax("CommaBeforeTheFirstMember", Reading::Any,
               Edit(roomDocument, "{\"format\"", "{,\"format\""), "", 1),
        Syntax("NoCommaBetweenMembers", Reading::Room,
               Edit(roomDocument, "10,\"area\"", "10 \"area\""), "/object", 75),
        Syntax("CommaBeforeTheFirstRoom", Reading::House, Edit(houseDocument, "[{", "[,{"),
               "/object/rooms/0", 157),
        Syntax("LoneLowSurrogate", Reading::Any, Edit(roomDocument, "\"CRoom\"", R"("\uDC00")"),
               "/class", 46),
        // Refused at the escape that should have been the low surrogate: the
        // class name's quote is at 45, 38 letters and the high one come first.
        Syntax("HighSurrogateBeforeAnotherEscape", Reading::Any,
               Edit(roomDocument, "\"CRoom\"", '"' + std::string(38, 'C') + R"(\uD800\u0041")"),
               "/class", 90),
        Value("NestedDeeper", Reading::House,
              Edit(houseDocument, "{\"number\":10,\"area\":20}",
                   Repeated("[", 100000) + Repeated("]", 100000)),
              "/object/rooms/0", "[|["),
        Value("DayNestedDeeper", Reading::House,
              Edit(houseDocument, "\"day\":27",
                   "\"day\":" + Repeated("[", 100000) + Repeated("]", 100000)),
              "/object/dateOfFoundation/day", "\"day\":|["),
        Value("DocumentNestedDeeper", Reading::House, Repeated("[", 100000) + Repeated("]", 100000),
              "", "["),
        Value("ObjectInANumber", Reading::Room,
              Edit(roomDocument, "\"area\":20", "\"area\":{\"area\":20}"), "/object/area",
              "{\"area\""),
        Value("NotADocument", Reading::Any, "[1,2]", "", "["),
        // Keys missing, unknown, repeated, or the object before its class: the
        // object that holds them is at fault.
        Value("MissingKey", Reading::House, Edit(houseDocument, ",\"area\":21", ""),
              "/object/rooms/1", "11|}"),
        Value("MissingEnvelopeKey", Reading::Any, Edit(roomDocument, "\"version\":1,", ""), "",
              "}|}"),
        Value("UnknownKey", Reading::Room, Edit(roomDocument, "\"area\":20", "\"area\":20,\"x\":1"),
              "/object", "\"x\""),
        // The quick match of the key expected takes its bytes, no fewer and no
        // more: a key of its length or one it begins is another key.
        Value("UnknownKeyOfTheExpectedLength", Reading::Room,
              Edit(roomDocument, "\"number\"", "\"numbes\""), "/object", "\"numbes\""),
        Value("UnknownKeyThatTheExpectedBegins", Reading::Room,
              Edit(roomDocument, "\"number\"", "\"numberX\""), "/object", "\"numberX\""),
        Value("UnknownEnvelopeKeyOfTheExpectedLength", Reading::Room,
              Edit(roomDocument, "\"format\"", "\"formaT\""), "", "\"formaT\""),
        Value("MissingNumber", Reading::Room, Edit(roomDocument, "\"number\":10,", ""), "/object",
              "20|}"),
        Value("MissingFormat", Reading::Room,
              Edit(roomDocument, "\"format\":\"house-object\",", ""), "", "}|}"),
        // The envelope's keys belong to the document alone.
        Value("ClassKeyInTheObject", Reading::Room,
              Edit(roomDocument, "\"area\":20", "\"area\":20,\"class\":\"CRoom\""), "/object",
              "\"class\":\"CRoom\"}"),
        Value("FormatKeyInTheObject", Reading::Room,
              Edit(roomDocument, "\"number\"", "\"format\":\"house-object\",\"number\""), "/object",
              "\"format\":\"house-object\",\"number\""),
        Value("UnknownEnvelopeKey", Reading::Any,
              Edit(roomDocument, "\"version\":1", "\"version\":1,\"comment\":\"\""), "",
              "\"comment\""),
        Value("ControlCharacterInKey", Reading::Room,
              Edit(roomDocument, "\"number\"", "\"a\\u0000b\":1,\"number\""), "/object", "\"a\\"),
        Value("UnitSeparatorInKey", Reading::Room,
              Edit(roomDocument, "\"number\"", "\"a\\u001fb\":1,\"number\""), "/object", "\"a\\"),
        Value("LongKeyCutInsideACharacter", Reading::Room,
              Edit(roomDocument, "\"number\"",
                   "\"" + std::string(39, 'k') + "\u00e9tage\":1,\"number\""),
              "/object", "\"kkk"),
        Value("UnknownKeyAfterTheRooms", Reading::House, Edit(houseDocument, "]}}", "],\"x\":1}}"),
              "/object", "\"x\""),
        Value("EscapedUnknownKey", Reading::Any,
              Edit(roomDocument, "\"number\"", "\"a/b~c\":1,\"number\""), "/object", "\"a/b"),
        Value("RepeatedKey", Reading::House,
              Edit(houseDocument, "\"number\":11", "\"number\":11,\"number\":11"),
              "/object/rooms/1", "11,|\"number\"", false),
        Value("RepeatedEnvelopeKey", Reading::Any,
              Edit(roomDocument, "\"version\":1", "\"version\":1,\"version\":1"), "",
              "1,|\"version\"", false),
        Value("ObjectBeforeClass", Reading::Any,
              Edit(Edit(roomDocument, ",\"class\":\"CRoom\"", ""), "}}", "},\"class\":\"CRoom\"}"),
              "/object", "\"object\"", false),
        // The format's name, its version and the class.
        Value("WrongFormatName", Reading::Room, Edit(roomDocument, "house-object", "house"),
              "/format", "\"house\""),
        Value("NewerVersion", Reading::House, Edit(houseDocument, "\"version\":1", "\"version\":2"),
              "/version", "\"version\":|2"),
        Value("NewerVersionWithNewKeys", Reading::Room,
              Edit(Edit(roomDocument, "\"version\":1", "\"version\":2"), "\"area\":20",
                   "\"area\":20,\"floor\":3"),
              "/version", "\"version\":|2"),
        Value("VersionZero", Reading::Any, Edit(roomDocument, "\"version\":1", "\"version\":0"),
              "/version", "\"version\":|0"),
        Value("VersionMinusTwo", Reading::Any,
              Edit(roomDocument, "\"version\":1", "\"version\":-2"), "/version", "-2"),
        Value("WholeFractionVersion", Reading::Room,
              Edit(roomDocument, "\"version\":1", "\"version\":1.0"), "/version", "1.0"),
        Value("ExponentVersion", Reading::Room,
              Edit(roomDocument, "\"version\":1", "\"version\":1e0"), "/version", "1e0"),
        Value("VersionAsText", Reading::Any,
              Edit(roomDocument, "\"version\":1", "\"version\":\"1\""), "/version", "\"1\""),
        Value("UnknownClass", Reading::Any, Edit(roomDocument, "CRoom", "CKitchen"), "/class",
              "\"CKitchen\""),
        Value("CashOfficeAsRoom", Reading::Room, cashOfficeDocument, "/class", "\"CCashOffice\""),
        Value("RoomAsCashOffice", Reading::CashOffice, roomDocument, "/class", "\"CRoom\""),
        Value("HouseAsDate", Reading::Date, houseDocument, "/class", "\"CHouse\""),
        // Numbers that are not integers of the member's own type.
        Value("WholeFloat", Reading::Date, Edit(dateDocument, "\"day\":27", "\"day\":27.0"),
              "/object/day", "27.0"),
        Value("Exponent", Reading::Date, Edit(dateDocument, "\"year\":1978", "\"year\":1e3"),
              "/object/year", "1e3"),
        Value("NegativeUnsigned", Reading::Date,
              Edit(dateDocument, "\"second\":0", "\"second\":-1"), "/object/second", "-1"),
        Value("PastUnsigned", Reading::House,
              Edit(houseDocument, "\"second\":0", "\"second\":4294967296"),
              "/object/dateOfFoundation/second", "4294967296"),
        Value("PastSigned", Reading::Room, Edit(roomDocument, "\"area\":20", "\"area\":2147483648"),
              "/object/area", "2147483648"),
        Value("BelowSigned", Reading::CashOffice,
              Edit(cashOfficeDocument, "\"counter\":1", "\"counter\":-2147483649"),
              "/object/counter", "-2147483649"),
        Value("PastEveryDouble", Reading::Date, Edit(dateDocument, "\"day\":27", "\"day\":1e400"),
              "/object/day", "1e400", false),
        Value("PastEveryInteger", Reading::Room,
              Edit(roomDocument, "\"area\":20", "\"area\":18446744073709551616"), "/object/area",
              "18446744073709551616"),
        Value("TruthValue", Reading::Room, Edit(roomDocument, "\"area\":20", "\"area\":true"),
              "/object/area", "true"),
        Value("NumberAsText", Reading::Room, Edit(roomDocument, "\"area\":20", "\"area\":\"20\""),
              "/object/area", "\"20\""),
        Value("Null", Reading::House, Edit(houseDocument, "\"area\":21", "\"area\":null"),
              "/object/rooms/1/area", "null"),
        // A house holds no two equal rooms.
        Value("TwoEqualRooms", Reading::House,
              Edit(houseDocument, "{\"number\":11,\"area\":21}",
                   "{\"number\":11,\"area\":21},{\"number\":9,\"area\":9},"
                   "{\"number\":10,\"area\":20}"),
              "/object/rooms/3", "9},|{"),
        Value("RepeatAmongRoomsOfOneNumber", Reading::House,
              Edit(houseDocument, "{\"number\":11,\"area\":21}",
                   "{\"number\":10,\"area\":21},{\"number\":10,\"area\":20}"),
              "/object/rooms/2", "21},|{"),
        Value("RepeatOfTheSmallestRoom", Reading::House,
              Edit(houseDocument, "[{\"number\":10,\"area\":20},{\"number\":11,\"area\":21}]",
                   "[{\"number\":1,\"area\":1},{\"number\":5,\"area\":5},"
                   "{\"number\":1,\"area\":1}]"),
              "/object/rooms/2", "5},|{"),
        Value("RoomsNotAnArray", Reading::House,
              Edit(houseDocument, "[{\"number\":10,\"area\":20},{\"number\":11,\"area\":21}]",
                   "{\"number\":10,\"area\":20}"),
              "/object/rooms", "\"rooms\":|{")),
    CaseName());

// The message of a refusal of FromJson, or "accepted".
std::string MessageOf(const std::string& text)
{
    try {
        (void)FromJson(text);
    } catch (const CJsonError& error) {
        return Refused(error).message;
    }
    return "accepted";
}

// A text of up to 256 MiB goes to the parser, which here refuses its first
// byte; one byte more is refused before any of it is parsed, at the first
// byte past the limit.
TEST(JsonTest, RefusesTextsPastTheSizeLimit)
{
    std::string text;
    text.reserve(jsonTextLimit + 1);
    text.append("x");
    while (text.size() < jsonTextLimit) {
        text.append(std::min<std::size_t>(1023, jsonTextLimit - text.size() - 1), ' ').append("\n");
    }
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

// A house whose indented text is exactly as long as the readers take, and the
// same house with one digit more. Its length is worked out here from nlohmann's
// dump of a one-room house: every further room of a 5-digit number and area 0
// adds 14 * indent + 32 bytes, and one of 6 digits a byte more.
TEST(JsonTest, WritesWhatTheReadersTakeAndRefusesMore)
{
    constexpr int indent = jsonIndentLimit;
    constexpr std::size_t perRoom = 14 * std::size_t{indent} + 32;
    const CDate founded(27, 12, 1978, 0, 0, 0);
    const std::size_t oneRoom =
        nlohmann::ordered_json(*CHouse::FromRooms(founded, {CRoom(10000, 0)})).dump(indent).size();
    const std::size_t rooms = (jsonTextLimit - oneRoom) / perRoom + 1;
    const std::size_t longerRooms = (jsonTextLimit - oneRoom) % perRoom;
    ASSERT_LE(longerRooms, rooms);
    const auto houseOf = [&founded, rooms, longerRooms](int32_t lastNumber) {
        CHouse::RoomList list;
        for (std::size_t room = 0; room + 1 < rooms; ++room) {
            const auto base = static_cast<int32_t>(room < longerRooms ? 100000 : 10000);
            list.emplace_back(base + static_cast<int32_t>(room), 0);
        }
        list.emplace_back(lastNumber, 0);
        return *CHouse::FromRooms(founded, std::move(list));
    };
    const CHouse largest = houseOf(99999);
    const std::string text = ToJson(largest, indent);
    EXPECT_EQ(text.size(), jsonTextLimit);
    EXPECT_EQ(FromJsonAs<CHouse>(text), largest);
    try {
        (void)ToJson(houseOf(999999), indent);
        ADD_FAILURE() << "a text past the limit was written";
    } catch (const CJsonError& error) {
        EXPECT_EQ(error.Where(), "");
        EXPECT_EQ(error.Offset(), std::nullopt);
    }
}

// The refusals say what is wrong and where: a text's line and column (in
// characters), a newer version beside the reader's.
TEST(JsonTest, RefusalsSayWhatIsWrong)
{
    const std::vector<std::pair<std::string, std::string>> messages = {
        {Edit(roomDocument, "\"version\":1", "\"version\":7"),
         "house JSON at \"/version\" (line 1, column 36): version 7 is newer than this reader's "
         "version 1"},
        {Edit(roomDocument, "\"version\":1", "\"version\":-2"),
         "house JSON at \"/version\" (line 1, column 36): expected the format's version, a whole "
         "number from 1, found -2"},
        {Edit(ToJson(CRoom(10, 20), 2), "\"area\": 20", "\"area\": true"),
         "house JSON at \"/object/area\" (line 7, column 13): expected an integer from "
         "-2147483648 to 2147483647, found true"},
        {roomDocument.substr(0, 30),
         "house JSON at byte 30 (line 1, column 31), in \"\": syntax error, the text ends inside "
         "a string, found the end of the text"},
        {Edit(roomDocument, "\"CRoom\"", "\"CR\u00e9\x01\""),
         "house JSON at byte 50 (line 1, column 50), in \"/class\": syntax error, a control "
         "character, which a string holds only escaped, found the byte 0x01"},
    };
    for (const auto& [text, message] : messages) {
        EXPECT_EQ(MessageOf(text), message);
    }
}

// The messages name what is wrong, keys and strings cut short past 40 bytes
// and marked so, and never at a place where a shorter key would fit whole.
TEST(JsonTest, RefusalsNameKeysShortened)
{
    const auto messageOfKey = [](const std::string& key) {
        return MessageOf(Edit(roomDocument, R"("number")", '"' + key + R"(":1,"number")"));
    };
    const auto endsWith = [](const std::string& text, const std::string& end) {
        return text.size() >= end.size() &&
               text.compare(text.size() - end.size(), end.size(), end) == 0;
    };
    const std::string whole(40, 'k');
    EXPECT_TRUE(endsWith(messageOfKey(whole), "has no key \"" + whole + '"'))
        << messageOfKey(whole);
    EXPECT_TRUE(endsWith(messageOfKey(whole + 'x'), "has no key \"" + whole + "\"..."))
        << messageOfKey(whole + 'x');
}

// However long the key, string or number that a refusal names, its message
// shows at most 40 bytes of it and stays short, and it points at the value or
// the object at fault.
TEST(JsonTest, RefusalsStayShortWhateverTheInput)
{
    constexpr std::size_t mebibyte = std::size_t{1} << 20U;
    struct Hostile {
        const char* name;
        std::string text;
        const char* pointer;
        std::string named;
    };
    const std::vector<Hostile> hostile = {
        {"LongKey",
         Edit(roomDocument, R"("number")", '"' + std::string(mebibyte, 'k') + R"(":1,"number")"),
         "/object", "no key \"" + std::string(40, 'k') + "\"..."},
        {"KeyOfEscapes",
         Edit(roomDocument, "\"number\"",
              '"' + Repeated(R"(\u0001)", mebibyte / 6) + R"(":1,"number")"),
         "/object", "no key \"" + Repeated("\\u0001", 40) + "\"..."},
        {"LongVersion",
         Edit(roomDocument, "\"version\":1", "\"version\":" + std::string(mebibyte, '7')),
         "/version", "found the number " + std::string(40, '7') + "..."},
        {"LongClassName", Edit(roomDocument, "\"CRoom\"", "\"" + std::string(mebibyte, 'C') + "\""),
         "/class", "found the string \"" + std::string(40, 'C') + "\"..."},
        {"LongNumberInAHouse",
         Edit(houseDocument, "\"area\":21", "\"area\":-" + std::string(mebibyte, '9') + ".5"),
         "/object/rooms/1/area", "found the number -" + std::string(39, '9') + "..."},
        {"BrokenLongString",
         Edit(roomDocument, "\"CRoom\"", "\"" + std::string(mebibyte, 'C') + "\x01\""), "/class",
         "found the byte 0x01"},
    };
    for (const Hostile& text : hostile) {
        SCOPED_TRACE(text.name);
        try {
            (void)FromJson(text.text);
            ADD_FAILURE() << "accepted";
        } catch (const CJsonError& error) {
            const Refused refused(error);
            EXPECT_EQ(refused.pointer, text.pointer);
            EXPECT_NE(refused.message.find(text.named), std::string::npos) << refused.message;
        }
    }
}

// The readers take what nlohmann's json::parse takes beyond the RFC's bare
// grammar: a UTF-8 byte order mark before the document, and -0 as the
// integer 0, for any member; a byte order mark anywhere else is refused.
TEST(JsonTest, TakesAByteOrderMarkAndMinusZero)
{
    const std::string byteOrderMark = "\xEF\xBB\xBF";
    EXPECT_EQ(FromJsonAs<CRoom>(byteOrderMark + roomDocument), CRoom(10, 20));
    EXPECT_EQ(FromJsonAs<CDate>(Edit(dateDocument, "\"second\":0", "\"second\":-0")),
              CDate(27, 12, 1978, 0, 0, 0));
    EXPECT_EQ(FromJsonAs<CRoom>(Edit(roomDocument, "\"area\":20", "\"area\":-0")), CRoom(10, 0));
    EXPECT_THROW((void)FromJson(" " + byteOrderMark + roomDocument), CJsonError);
    EXPECT_THROW((void)FromJson(byteOrderMark + byteOrderMark + roomDocument), CJsonError);
}

// A tree can hold strings that no JSON text holds, such as bytes that are not
// UTF-8, and keys of any length; the hooks refuse them as any value the format
// has no place for.
TEST(JsonTest, HooksRefuseStringsNoTextHolds)
{
    const auto whereRefused = [](const nlohmann::json& tree) {
        const std::optional<Refused> refused =
            RefusalInto<CRoom>(CRoom(1, 1), [&tree] { return tree.get<CRoom>(); });
        return refused ? refused->where : "accepted";
    };
    nlohmann::json tree = nlohmann::json::parse(roomDocument);
    tree["format"] = "\xFF";
    EXPECT_EQ(whereRefused(tree), "/format");
    tree = nlohmann::json::parse(roomDocument);
    tree["class"] = "CRo\xC3";
    EXPECT_EQ(whereRefused(tree), "/class");
    tree = nlohmann::json::parse(roomDocument);
    tree["object"]["\xFF" + std::string(1000, 'k')] = 1;
    EXPECT_EQ(whereRefused(tree), "/object");
    tree = nlohmann::json::parse(roomDocument);
    tree["object"]["area"] = 20.0;
    EXPECT_EQ(whereRefused(tree), "/object/area");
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
