// The words of the JSON readers' refusals, as a user reads them in what():
// the rooms that repeat, keys and strings shown with their escapes decoded
// and control characters, quotes and backslashes escaped again (a tree's
// bytes of no UTF-8 as U+FFFD), numbers named as they stand, the classes
// listed, from a text and from a tree through nlohmann's hooks.
#include "model/Json.h"

#include "CaseName.h"
#include "JsonDocuments.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

using json_documents::Edit;
using json_documents::houseDocument;
using json_documents::roomDocument;

// A room's document with an unknown key, written as `key` (its JSON text),
// before "number".
std::string KeyNamed(std::string_view key)
{
    return Edit(roomDocument, "\"number\"", std::string(key) + ":1,\"number\"");
}

// A room's document whose class is the string `name` (its JSON text).
std::string ClassNamed(std::string_view name)
{
    return Edit(roomDocument, "\"CRoom\"", name);
}

// A room's document with `area` for the area's value.
std::string Area(std::string_view area)
{
    return Edit(roomDocument, "\"area\":20", "\"area\":" + std::string(area));
}

// A house's document with `rooms` for its array of rooms.
std::string Rooms(std::string_view rooms)
{
    return Edit(houseDocument, R"([{"number":10,"area":20},{"number":11,"area":21}])", rooms);
}

// The message of a refusal, after checking that it can be shown.
std::string Checked(const CJsonError& error)
{
    std::string message = error.what();
    EXPECT_TRUE(test_objects::IsPrintableUtf8(message)) << message;
    return message;
}

// The message of FromJson's refusal of the text, or "accepted".
std::string TextMessage(const std::string& text)
{
    try {
        (void)FromJson(text);
    } catch (const CJsonError& error) {
        return Checked(error);
    }
    return "accepted";
}

// The message of the tree read through the hooks as `Class`, or "accepted".
template <typename Class> std::string MessageOfTree(const nlohmann::json& tree)
{
    try {
        (void)tree.get<Class>();
    } catch (const CJsonError& error) {
        return Checked(error);
    }
    return "accepted";
}

// The message of a tree of the text read through the hooks as `Class`.
template <typename Class> std::string TreeMessage(const std::string& text)
{
    return MessageOfTree<Class>(nlohmann::json::parse(text));
}

struct MessageCase {
    const char* name;
    std::string text;
    // What FromJson says of the text.
    std::string message;
    // What the hooks say of a tree of it, where json::parse takes it: a tree
    // has no lines, and is read as a room or a house.
    std::string (*throughATree)(const std::string&) = nullptr;
    std::string treeMessage;
};

// A text that json::parse refuses, or whose tree names its value otherwise.
MessageCase TextAlone(const char* name, std::string text, std::string message)
{
    return {name, std::move(text), std::move(message), nullptr, ""};
}

std::ostream& operator<<(std::ostream& out, const MessageCase& row)
{
    return out << row.name;
}

class JsonMessagesTest : public testing::TestWithParam<MessageCase> {};

TEST_P(JsonMessagesTest, SayWhatIsWrongInAUsersWords)
{
    const MessageCase& row = GetParam();
    EXPECT_EQ(TextMessage(row.text), row.message);
    if (row.throughATree != nullptr) {
        EXPECT_EQ(row.throughATree(row.text), row.treeMessage) << "through a tree";
    }
}

const std::string classList = R"(one of the class names "CDate", "CRoom", "CCashOffice" and )"
                              R"("CHouse")";
const std::string areaRange = "an integer from -2147483648 to 2147483647";

INSTANTIATE_TEST_SUITE_P(
    Words, JsonMessagesTest,
    testing::Values(
        // The first room that repeats an earlier one, and which one it repeats.
        MessageCase{"ThreeEqualRooms",
                    Rooms(R"([{"number":10,"area":20},{"number":10,"area":20},)"
                          R"({"number":10,"area":20}])"),
                    R"(house JSON at "/object/rooms/1" (line 1, column 182): the room equals )"
                    "room 0, and a house holds no two equal rooms",
                    TreeMessage<CHouse>,
                    R"(house JSON at "/object/rooms/1": the room equals room 0, and a house )"
                    "holds no two equal rooms"},
        MessageCase{"FirstRoomRepeatedAfterAnother",
                    Rooms(R"([{"number":1,"area":1},{"number":5,"area":5},)"
                          R"({"number":1,"area":1}])"),
                    R"(house JSON at "/object/rooms/2" (line 1, column 202): the room equals )"
                    "room 0, and a house holds no two equal rooms",
                    TreeMessage<CHouse>,
                    R"(house JSON at "/object/rooms/2": the room equals room 0, and a house )"
                    "holds no two equal rooms"},
        // Control characters and DEL shown as JSON's escapes, in lower-case
        // hexadecimal; every other character as itself.
        MessageCase{"DeleteInAKey", KeyNamed("\"a\x7F\""),
                    R"(house JSON at "/object" (line 1, column 64): a room object has no key )"
                    R"("a\u007f")",
                    TreeMessage<CRoom>,
                    R"(house JSON at "/object": a room object has no key "a\u007f")"},
        MessageCase{"ControlCharactersOfHighLowNibbles", KeyNamed(R"("\u0018\u001A\u001f")"),
                    R"(house JSON at "/object" (line 1, column 64): a room object has no key )"
                    R"("\u0018\u001a\u001f")",
                    TreeMessage<CRoom>,
                    R"(house JSON at "/object": a room object has no key "\u0018\u001a\u001f")"},
        // U+0000 as JSON's escape, like every control character; a quote
        // and a backslash escaped, a solidus as itself.
        MessageCase{"NulInAKey", KeyNamed(R"("a\u0000b")"),
                    R"(house JSON at "/object" (line 1, column 64): a room object has no key )"
                    R"("a\u0000b")",
                    TreeMessage<CRoom>,
                    R"(house JSON at "/object": a room object has no key "a\u0000b")"},
        MessageCase{"QuoteBackslashAndSolidusInAKey", KeyNamed(R"("a\"b\\c\/d")"),
                    R"(house JSON at "/object" (line 1, column 64): a room object has no key )"
                    R"("a\"b\\c/d")",
                    TreeMessage<CRoom>,
                    R"(house JSON at "/object": a room object has no key "a\"b\\c/d")"},
        MessageCase{"EscapesDecodedInOrder", KeyNamed(R"("a\nb\rc")"),
                    R"(house JSON at "/object" (line 1, column 64): a room object has no key )"
                    R"("a\u000ab\u000dc")",
                    TreeMessage<CRoom>,
                    R"(house JSON at "/object": a room object has no key "a\u000ab\u000dc")"},
        MessageCase{"CharactersFromTheirEscapes", ClassNamed(R"("\uD83D\uDE00\u0800")"),
                    R"(house JSON at "/class" (line 1, column 46): expected )" + classList +
                        ", found the string \"\xF0\x9F\x98\x80\xE0\xA0\x80\"",
                    TreeMessage<CRoom>,
                    R"(house JSON at "/class": expected the class name "CRoom", found the )"
                    "string \"\xF0\x9F\x98\x80\xE0\xA0\x80\""},
        // Controls past ASCII, format characters such as the invisible and the
        // right-to-left ones, and the line and paragraph separators escaped
        // too, so that a name that only looks like another shows what it
        // holds and a log line stays one line; their neighbours shown as
        // themselves.
        MessageCase{"NextLineInAClassName", ClassNamed(R"("C\u0085Room")"),
                    R"(house JSON at "/class" (line 1, column 46): expected )" + classList +
                        R"(, found the string "C\u0085Room")",
                    TreeMessage<CRoom>,
                    R"(house JSON at "/class": expected the class name "CRoom", found the )"
                    R"(string "C\u0085Room")"},
        MessageCase{"FormatCharactersAndSeparators",
                    KeyNamed(R"("\u200B\u202E\u2028\u2029\uFEFF\u00AD\u009F")"),
                    R"(house JSON at "/object" (line 1, column 64): a room object has no key )"
                    R"("\u200b\u202e\u2028\u2029\ufeff\u00ad\u009f")",
                    TreeMessage<CRoom>,
                    R"(house JSON at "/object": a room object has no key )"
                    R"("\u200b\u202e\u2028\u2029\ufeff\u00ad\u009f")"},
        MessageCase{"FormatCharacterPastTheFirstPlane", KeyNamed(R"("\uDB40\uDC01x")"),
                    R"(house JSON at "/object" (line 1, column 64): a room object has no key )"
                    R"("\udb40\udc01x")",
                    TreeMessage<CRoom>,
                    R"(house JSON at "/object": a room object has no key "\udb40\udc01x")"},
        MessageCase{"NeighboursShownAsThemselves", KeyNamed(R"("\u00A0\u00AE\u2027\u2030")"),
                    R"(house JSON at "/object" (line 1, column 64): a room object has no key )"
                    "\"\xC2\xA0\xC2\xAE\xE2\x80\xA7\xE2\x80\xB0\"",
                    TreeMessage<CRoom>,
                    R"(house JSON at "/object": a room object has no key )"
                    "\"\xC2\xA0\xC2\xAE\xE2\x80\xA7\xE2\x80\xB0\""},
        // Cut before a character that would end past the 40th byte.
        MessageCase{"KeyCutBeforeACharacter", KeyNamed('"' + std::string(39, 'k') + "\xC3\xA9\""),
                    R"(house JSON at "/object" (line 1, column 64): a room object has no key ")" +
                        std::string(39, 'k') + "\"...",
                    TreeMessage<CRoom>,
                    R"(house JSON at "/object": a room object has no key ")" +
                        std::string(39, 'k') + "\"..."},
        // A syntax error names the byte it stops at.
        TextAlone("SpaceWhereASyntaxErrorStops", Area("- 1"),
                  R"(house JSON at byte 83 (line 1, column 84), in "/object/area": syntax )"
                  "error, expected a digit, found the byte 0x20"),
        TextAlone("DeleteWhereAValueShouldBe", Area("\x7F"),
                  R"(house JSON at byte 82 (line 1, column 83), in "/object/area": syntax )"
                  "error, expected a value, found the byte 0x7F"),
        TextAlone("RawUnitSeparator", ClassNamed("\"C\x1F\""),
                  R"(house JSON at byte 47 (line 1, column 48), in "/class": syntax error, )"
                  "a control character, which a string holds only escaped, found the byte "
                  "0x1F"),
        TextAlone("HighSurrogateBeforeAnotherEscape",
                  ClassNamed('"' + std::string(38, 'C') + R"(\uD800\u0041")"),
                  R"(house JSON at byte 90 (line 1, column 91), in "/class": syntax error, a )"
                  R"(high surrogate with no low one after it, found '\')"),
        // Numbers: as they stand up to 40 bytes, then cut and marked; an
        // integer as its value.
        TextAlone("NumberOf40Bytes", Area(std::string(38, '1') + ".5"),
                  R"(house JSON at "/object/area" (line 1, column 83): expected )" + areaRange +
                      ", found the number " + std::string(38, '1') + ".5"),
        TextAlone("NumberOf41Bytes", Area(std::string(39, '1') + ".5"),
                  R"(house JSON at "/object/area" (line 1, column 83): expected )" + areaRange +
                      ", found the number " + std::string(39, '1') + "...."),
        MessageCase{"LargestIntegerOf64Bits", Area("18446744073709551615"),
                    R"(house JSON at "/object/area" (line 1, column 83): expected )" + areaRange +
                        ", found 18446744073709551615",
                    TreeMessage<CRoom>,
                    R"(house JSON at "/object/area": expected )" + areaRange +
                        ", found 18446744073709551615"},
        MessageCase{"VersionMinusZero", Edit(roomDocument, "\"version\":1", "\"version\":-0"),
                    R"(house JSON at "/version" (line 1, column 36): expected the format's )"
                    "version, a whole number from 1, found 0",
                    TreeMessage<CRoom>,
                    R"(house JSON at "/version": expected the format's version, a whole number )"
                    "from 1, found 0"},
        // Values named as they are: the classes the reader knows, the truth
        // values.
        MessageCase{"UnknownClass", ClassNamed(R"("CKitchen")"),
                    R"(house JSON at "/class" (line 1, column 46): expected one of the class )"
                    R"(names "CDate", "CRoom", "CCashOffice" and "CHouse", found the string )"
                    R"("CKitchen")",
                    TreeMessage<CHouse>,
                    R"(house JSON at "/class": expected the class name "CHouse", found the )"
                    R"(string "CKitchen")"},
        // A document with no class names the key missing; one whose class
        // comes after its object says so.
        MessageCase{"NoClassAtAll", Edit(roomDocument, R"("class":"CRoom",)", ""),
                    R"(house JSON at "" (line 1, column 70): the key "class" is missing)",
                    TreeMessage<CRoom>, R"(house JSON at "": the key "class" is missing)"},
        TextAlone("ClassAfterTheObject",
                  Edit(Edit(roomDocument, R"("class":"CRoom",)", ""), "}}",
                       R"(},"class":"CRoom"})"),
                  R"(house JSON at "/object" (line 1, column 38): the object comes before its )"
                  "class"),
        MessageCase{"True", Area("true"),
                    R"(house JSON at "/object/area" (line 1, column 83): expected )" + areaRange +
                        ", found true",
                    TreeMessage<CRoom>,
                    R"(house JSON at "/object/area": expected )" + areaRange + ", found true"},
        MessageCase{"False", Area("false"),
                    R"(house JSON at "/object/area" (line 1, column 83): expected )" + areaRange +
                        ", found false",
                    TreeMessage<CRoom>,
                    R"(house JSON at "/object/area": expected )" + areaRange + ", found false"}),
    CaseName());

// A tree can hold keys and strings that no text holds: each byte of them
// that begins no UTF-8 character, or ends one too soon, shows as U+FFFD,
// and counts as the one byte it is towards the 40 a message shows.
TEST(JsonTreeMessages, ShowEachByteOfNoUtf8AsTheReplacementCharacter)
{
    const std::string replacement = "\xEF\xBF\xBD";
    const auto replacements = [&replacement](std::size_t count) {
        std::string text;
        for (std::size_t at = 0; at < count; ++at) {
            text += replacement;
        }
        return text;
    };
    struct Bytes {
        const char* name;
        std::string bytes;
        // Shown in the message, its quotes included.
        std::string shown;
    };
    const std::vector<Bytes> cases = {
        {"LoneContinuationByte", "a\x80z", '"' + ("a" + replacement) + "z\""},
        {"LeadAtTheEnd", "k\xC3", "\"k" + replacement + '"'},
        {"LeadBeforeAnAsciiByte", "\xC3(", '"' + replacement + "(\""},
        {"OverlongSolidus", "\xC0\xAF", '"' + replacements(2) + '"'},
        {"Surrogate", "\xED\xA0\x80", '"' + replacements(3) + '"'},
        {"PastTheLastCodePoint", "\xF4\x90\x80\x80", '"' + replacements(4) + '"'},
        {"BesideABackslashAndAControl", "\xFF\\\x01", '"' + replacement + R"(\\\u0001")"},
        {"CutAfter40Bytes", std::string(41, '\xFF'), '"' + replacements(40) + "\"..."},
    };
    for (const Bytes& row : cases) {
        SCOPED_TRACE(row.name);
        nlohmann::json tree = nlohmann::json::parse(roomDocument);
        tree["object"][row.bytes] = 1;
        EXPECT_EQ(MessageOfTree<CRoom>(tree),
                  R"(house JSON at "/object": a room object has no key )" + row.shown);
        tree = nlohmann::json::parse(roomDocument);
        tree["class"] = row.bytes;
        EXPECT_EQ(MessageOfTree<CRoom>(tree),
                  R"(house JSON at "/class": expected the class name "CRoom", found the string )" +
                      row.shown);
    }
}

// An envelope that differs in one place from the bytes ToJson writes, which
// the readers take the quick way, is read member by member: read as the same
// house, or refused in the same words, from FromJsonAs and from FromJson.
struct EnvelopeCase {
    const char* name;
    std::string text;
    // The refusal's words from FromJsonAs<CHouse> and from FromJson, or ""
    // where the text reads as the house of houseDocument.
    std::string asHouse;
    std::string asAny;
};

std::ostream& operator<<(std::ostream& out, const EnvelopeCase& row)
{
    return out << row.name;
}

// The text read by `read`: "" where it is the house of houseDocument, else
// the refusal's words.
template <typename Read> std::string EnvelopeReading(const Read& read)
{
    CHouse house(CDate(27, 12, 1978, 0, 0, 0));
    house.AddRoom(CRoom(10, 20));
    house.AddRoom(CRoom(11, 21));
    try {
        const std::unique_ptr<CBasicClass> object = read();
        return object->IsEqual(&house) ? "" : "another object: " + object->ToString();
    } catch (const CJsonError& error) {
        return Checked(error);
    }
}

class JsonEnvelopeTest : public testing::TestWithParam<EnvelopeCase> {};

TEST_P(JsonEnvelopeTest, ReadsAnEnvelopeOffTheWritersBytesAsBefore)
{
    const EnvelopeCase& row = GetParam();
    EXPECT_EQ(EnvelopeReading([&row] {
                  return std::unique_ptr<CBasicClass>(
                      std::make_unique<CHouse>(FromJsonAs<CHouse>(row.text)));
              }),
              row.asHouse);
    EXPECT_EQ(EnvelopeReading([&row] { return FromJson(row.text); }), row.asAny);
}

const std::string endOfHouse = "]}}";

INSTANTIATE_TEST_SUITE_P(
    OneEdit, JsonEnvelopeTest,
    testing::Values(
        EnvelopeCase{"AsWritten", houseDocument, "", ""},
        EnvelopeCase{"ByteOrderMark", "\xEF\xBB\xBF" + houseDocument, "", ""},
        EnvelopeCase{"SpaceAfterTheBrace", Edit(houseDocument, "{\"format\"", "{ \"format\""), "",
                     ""},
        EnvelopeCase{"VersionBeforeFormat",
                     Edit(houseDocument, R"("format":"house-object","version":1,)",
                          R"("version":1,"format":"house-object",)"),
                     "", ""},
        EnvelopeCase{"ClassEscaped", Edit(houseDocument, R"("CHouse")", R"("CHo\u0075se")"), "",
                     ""},
        EnvelopeCase{"SpaceBeforeTheEnd", Edit(houseDocument, endOfHouse, "]} }"), "", ""},
        EnvelopeCase{"AnotherClass", Edit(houseDocument, R"("CHouse")", R"("CRoom")"),
                     R"(house JSON at "/class" (line 1, column 46): expected the class name )"
                     R"("CHouse", found the string "CRoom")",
                     R"(house JSON at "/object" (line 1, column 64): a room object has no key )"
                     R"("dateOfFoundation")"},
        EnvelopeCase{"LongerClass", Edit(houseDocument, R"("CHouse")", R"("CHouses")"),
                     R"(house JSON at "/class" (line 1, column 46): expected the class name )"
                     R"("CHouse", found the string "CHouses")",
                     R"(house JSON at "/class" (line 1, column 46): expected one of the class )"
                     R"(names "CDate", "CRoom", "CCashOffice" and "CHouse", found the string )"
                     R"("CHouses")"},
        EnvelopeCase{"Version10", Edit(houseDocument, R"("version":1)", R"("version":10)"),
                     R"(house JSON at "/version" (line 1, column 36): version 10 is newer than )"
                     "this reader's version 1",
                     R"(house JSON at "/version" (line 1, column 36): version 10 is newer than )"
                     "this reader's version 1"},
        EnvelopeCase{"FormatLonger", Edit(houseDocument, "house-object", "house-objects"),
                     R"(house JSON at "/format" (line 1, column 11): expected the format's name )"
                     R"("house-object", found the string "house-objects")",
                     R"(house JSON at "/format" (line 1, column 11): expected the format's name )"
                     R"("house-object", found the string "house-objects")"},
        EnvelopeCase{"KeyRepeatedAfterTheObject",
                     Edit(houseDocument, endOfHouse, R"(]},"version":1})"),
                     R"(house JSON at "" (line 1, column 208): the key "version" is repeated)",
                     R"(house JSON at "" (line 1, column 208): the key "version" is repeated)"},
        EnvelopeCase{"UnknownKeyAfterTheObject",
                     Edit(houseDocument, endOfHouse, R"(]},"extra":1})"),
                     R"(house JSON at "" (line 1, column 208): a house-object document has no )"
                     R"(key "extra")",
                     R"(house JSON at "" (line 1, column 208): a house-object document has no )"
                     R"(key "extra")"},
        EnvelopeCase{"EndsAfterTheObjectsKey",
                     houseDocument.substr(0, houseDocument.find(R"({"dateOf)")),
                     R"(house JSON at byte 63 (line 1, column 64), in "/object": syntax error, )"
                     "expected a value, found the end of the text",
                     R"(house JSON at byte 63 (line 1, column 64), in "/object": syntax error, )"
                     "expected a value, found the end of the text"},
        EnvelopeCase{"MoreAfterTheDocument", houseDocument + "x",
                     R"(house JSON at byte 207 (line 1, column 208), in "": syntax error, )"
                     "expected the end of the text after the document, found 'x'",
                     R"(house JSON at byte 207 (line 1, column 208), in "": syntax error, )"
                     "expected the end of the text after the document, found 'x'"},
        EnvelopeCase{"AreaTrue", Edit(houseDocument, R"("area":20)", R"("area":true)"),
                     R"(house JSON at "/object/rooms/0/area" (line 1, column 178): expected )" +
                         areaRange + ", found true",
                     R"(house JSON at "/object/rooms/0/area" (line 1, column 178): expected )" +
                         areaRange + ", found true"}),
    CaseName());

} // namespace
