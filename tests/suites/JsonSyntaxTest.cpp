// The JSON texts the readers take, checked against nlohmann's json::parse:
// every lexical form, put into a valid document, is read or refused alike by
// both, and where both read it, to the same values.
#include "model/Json.h"

#include "CaseName.h"
#include "JsonDocuments.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <memory>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace {

using json_documents::cashOfficeDocument;
using json_documents::dateDocument;
using json_documents::Edit;
using json_documents::houseDocument;
using json_documents::roomDocument;

// What happens to a text.
enum class Verdict {
    // Both read it: the reader gives an object whose document is, as a tree,
    // what json::parse reads.
    Read,
    // Both take it as JSON; the reader refuses it as no document of the
    // format, where a tree of it is refused too.
    FormatRefused,
    // Neither takes it: the reader refuses it as no JSON.
    NotJson,
    // json::parse takes it, reading no further than a NUL byte; the reader
    // refuses it as no JSON.
    ReaderAloneRefuses,
};

struct SyntaxCase {
    const char* name;
    std::string text;
    Verdict verdict;
};

std::ostream& operator<<(std::ostream& out, const SyntaxCase& syntax)
{
    return out << syntax.name;
}

// A room's document with `area` for the area's value.
std::string Area(std::string_view area)
{
    return Edit(roomDocument, "\"area\":20", "\"area\":" + std::string(area));
}

// A room's document whose class is the string `name` (its JSON text).
std::string ClassNamed(std::string_view name)
{
    return Edit(roomDocument, "\"CRoom\"", name);
}

// A room's document with an unknown key, written as `key`, before "number".
std::string KeyNamed(std::string_view key)
{
    return Edit(roomDocument, "\"number\"", std::string(key) + ":1,\"number\"");
}

// A room's document with `space` between the object's members.
std::string Spaced(std::string_view space)
{
    return Edit(roomDocument, ",\"area\"", std::string(space) + ",\"area\"");
}

class JsonSyntaxTest : public testing::TestWithParam<SyntaxCase> {};

// The reader and json::parse agree on the row, as its verdict says.
TEST_P(JsonSyntaxTest, AgreesWithNlohmann)
{
    const std::string& text = GetParam().text;
    std::optional<nlohmann::json> tree;
    try {
        tree = nlohmann::json::parse(text);
    } catch (const nlohmann::json::parse_error&) {
    }
    std::unique_ptr<CBasicClass> read;
    std::optional<CJsonError> refusal;
    try {
        read = FromJson(text);
    } catch (const CJsonError& error) {
        refusal = error;
    }
    // A refusal of a text that is no JSON says where by its offset.
    const bool notJson = refusal && refusal->Where() != refusal->Pointer();
    switch (GetParam().verdict) {
    case Verdict::Read:
        ASSERT_TRUE(tree.has_value()) << "json::parse refused it";
        ASSERT_NE(read, nullptr) << (refusal ? refusal->what() : "");
        EXPECT_EQ(nlohmann::json::parse(ToJson(*read)), *tree);
        break;
    case Verdict::FormatRefused: {
        ASSERT_TRUE(tree.has_value()) << "json::parse refused it";
        ASSERT_TRUE(refusal && !notJson) << (refusal ? refusal->what() : "read");
        try {
            (void)tree->get<CRoom>();
            ADD_FAILURE() << "a tree of it was read";
        } catch (const CJsonError& error) {
            EXPECT_EQ(error.Pointer(), refusal->Pointer());
        }
        break;
    }
    case Verdict::NotJson:
        EXPECT_FALSE(tree.has_value()) << "json::parse read it";
        EXPECT_TRUE(notJson) << (refusal ? refusal->what() : "read");
        break;
    case Verdict::ReaderAloneRefuses:
        EXPECT_TRUE(tree.has_value()) << "json::parse refused it";
        EXPECT_TRUE(notJson) << (refusal ? refusal->what() : "read");
        break;
    }
}

const std::string nul(1, '\0');

INSTANTIATE_TEST_SUITE_P(
    Forms, JsonSyntaxTest,
    testing::Values(
        // Numbers: only JSON's own forms, and an integer of the member's type.
        SyntaxCase{"LeadingZero", Area("01"), Verdict::NotJson},
        SyntaxCase{"MinusLeadingZero", Area("-01"), Verdict::NotJson},
        SyntaxCase{"TwoZeros", Area("00"), Verdict::NotJson},
        SyntaxCase{"WholeFraction", Area("1.0"), Verdict::FormatRefused},
        SyntaxCase{"Exponent", Area("1e2"), Verdict::FormatRefused},
        SyntaxCase{"CapitalExponent", Area("1E+2"), Verdict::FormatRefused},
        SyntaxCase{"NegativeExponent", Area("1e-2"), Verdict::FormatRefused},
        SyntaxCase{"MinusAlone", Area("-"), Verdict::NotJson},
        SyntaxCase{"PlusSign", Area("+1"), Verdict::NotJson},
        SyntaxCase{"Hexadecimal", Area("0x10"), Verdict::NotJson},
        SyntaxCase{"PointWithoutDigits", Area("1."), Verdict::NotJson},
        SyntaxCase{"PointFirst", Area(".5"), Verdict::NotJson},
        SyntaxCase{"ExponentWithoutDigits", Area("1e"), Verdict::NotJson},
        SyntaxCase{"MinusZero", Area("-0"), Verdict::Read},
        SyntaxCase{"TwentyDigits", Area("12345678901234567890"), Verdict::FormatRefused},
        SyntaxCase{"LargestArea", Area("2147483647"), Verdict::Read},
        SyntaxCase{"SmallestArea", Area("-2147483648"), Verdict::Read},
        // Escapes: a key or string is what they decode to.
        SyntaxCase{"EscapedKey", Edit(dateDocument, "\"day\"", "\"\\u0064ay\""), Verdict::Read},
        SyntaxCase{"EscapedClassName", ClassNamed("\"C\\u0052oo\\u006d\""), Verdict::Read},
        SyntaxCase{"EscapedSolidus",
                   Edit(roomDocument, "\"house-object\"", "\"house\\u002dobject\""), Verdict::Read},
        SyntaxCase{"EveryEscapeInAKey", KeyNamed(R"("\"\\\/\b\f\n\r\tx")"), Verdict::FormatRefused},
        SyntaxCase{"EscapedNulInAKey", KeyNamed(R"("a\u0000b")"), Verdict::FormatRefused},
        SyntaxCase{"UnknownEscape", ClassNamed(R"("C\xRoom")"), Verdict::NotJson},
        SyntaxCase{"BellEscape", ClassNamed(R"("C\aRoom")"), Verdict::NotJson},
        SyntaxCase{"QuoteEscape", ClassNamed(R"("C\'Room")"), Verdict::NotJson},
        SyntaxCase{"CapitalUnicodeEscape", ClassNamed(R"("\U0043Room")"), Verdict::NotJson},
        SyntaxCase{"ShortUnicodeEscape", ClassNamed(R"("\u43Room")"), Verdict::NotJson},
        SyntaxCase{"NonHexUnicodeEscape", ClassNamed(R"("\u00G3Room")"), Verdict::NotJson},
        // Surrogates: a pair is one character; one alone is none.
        SyntaxCase{"SurrogatePair", ClassNamed(R"("\ud83d\ude00")"), Verdict::FormatRefused},
        SyntaxCase{"LoneHighSurrogate", ClassNamed(R"("\ud83dRoom")"), Verdict::NotJson},
        SyntaxCase{"LoneLowSurrogate", ClassNamed(R"("\ude00")"), Verdict::NotJson},
        SyntaxCase{"HighSurrogateThenOther", ClassNamed(R"("\ud83d\u0041")"), Verdict::NotJson},
        SyntaxCase{"TwoHighSurrogates", ClassNamed(R"("\ud83d\ud83d")"), Verdict::NotJson},
        // Control characters go into strings escaped only; DEL needs none.
        SyntaxCase{"RawControlCharacter", ClassNamed("\"C\x01Room\""), Verdict::NotJson},
        SyntaxCase{"RawUnitSeparator", ClassNamed("\"C\x1FRoom\""), Verdict::NotJson},
        SyntaxCase{"RawLineFeed", ClassNamed("\"C\nRoom\""), Verdict::NotJson},
        SyntaxCase{"RawDelete", ClassNamed("\"C\x7FRoom\""), Verdict::FormatRefused},
        // UTF-8: well formed, or no JSON.
        SyntaxCase{"TwoByteCharacter", ClassNamed("\"CR\xC3\xB6om\""), Verdict::FormatRefused},
        SyntaxCase{"FourByteCharacter", ClassNamed("\"C\xF0\x9F\x98\x80\""),
                   Verdict::FormatRefused},
        SyntaxCase{"LoneLeadByte", ClassNamed("\"CR\xC3om\""), Verdict::NotJson},
        SyntaxCase{"LoneContinuationByte", ClassNamed("\"CR\x80om\""), Verdict::NotJson},
        SyntaxCase{"OverlongSlash", ClassNamed("\"C\xC0\xAFRoom\""), Verdict::NotJson},
        SyntaxCase{"OverlongThreeBytes", ClassNamed("\"C\xE0\x80\xAFRoom\""), Verdict::NotJson},
        SyntaxCase{"EncodedSurrogate", ClassNamed("\"C\xED\xA0\x80Room\""), Verdict::NotJson},
        SyntaxCase{"PastTheLastCharacter", ClassNamed("\"C\xF4\x90\x80\x80\""), Verdict::NotJson},
        SyntaxCase{"CutCharacter", ClassNamed("\"C\xE2\x82\""), Verdict::NotJson},
        SyntaxCase{"ByteFF", ClassNamed("\"C\xFFRoom\""), Verdict::NotJson},
        // White space: the four of JSON, and no other.
        SyntaxCase{"Space", Spaced(" "), Verdict::Read},
        SyntaxCase{"Tab", Spaced("\t"), Verdict::Read},
        SyntaxCase{"LineFeed", Spaced("\n"), Verdict::Read},
        SyntaxCase{"CarriageReturn", Spaced("\r"), Verdict::Read},
        SyntaxCase{"AllAround", " \t\r\n" + Edit(roomDocument, ":10", " :\n10 ") + "\n",
                   Verdict::Read},
        SyntaxCase{"VerticalTab", Spaced("\v"), Verdict::NotJson},
        SyntaxCase{"FormFeed", Spaced("\f"), Verdict::NotJson},
        SyntaxCase{"NoBreakSpace", Spaced("\xC2\xA0"), Verdict::NotJson},
        // A byte order mark before the document, and nowhere else.
        SyntaxCase{"ByteOrderMark", "\xEF\xBB\xBF" + roomDocument, Verdict::Read},
        SyntaxCase{"ByteOrderMarkAfterSpace", " \xEF\xBB\xBF" + roomDocument, Verdict::NotJson},
        SyntaxCase{"ByteOrderMarkInside", Spaced("\xEF\xBB\xBF"), Verdict::NotJson},
        // What other dialects take.
        SyntaxCase{"LineComment", Spaced("// a comment\n"), Verdict::NotJson},
        SyntaxCase{"BlockComment", Spaced("/* a comment */"), Verdict::NotJson},
        SyntaxCase{"TrailingComma", Edit(roomDocument, "20}", "20,}"), Verdict::NotJson},
        SyntaxCase{"SingleQuotes", Edit(roomDocument, "\"area\"", "'area'"), Verdict::NotJson},
        SyntaxCase{"BareKey", Edit(roomDocument, "\"area\"", "area"), Verdict::NotJson},
        SyntaxCase{"CapitalTrue", Area("True"), Verdict::NotJson},
        SyntaxCase{"CutTrue", Area("tru"), Verdict::NotJson},
        SyntaxCase{"NaN", Area("NaN"), Verdict::NotJson},
        // A NUL byte anywhere: json::parse reads no further than one outside a
        // string, the reader takes it for the byte it is.
        SyntaxCase{"NulAfterTheDocument", roomDocument + nul, Verdict::ReaderAloneRefuses},
        SyntaxCase{"NulAndMoreAfterTheDocument", roomDocument + nul + "{}",
                   Verdict::ReaderAloneRefuses},
        SyntaxCase{"NulFirst", nul + roomDocument, Verdict::NotJson},
        SyntaxCase{"NulBetweenMembers", Spaced(nul), Verdict::NotJson},
        SyntaxCase{"NulInAString", ClassNamed("\"CR" + nul + "oom\""), Verdict::NotJson}),
    CaseName());

// A text one edit away from a document, and what the edit was.
struct Edited {
    std::string text;
    std::size_t at;
    std::string edit;
};

// A byte as an edit's description shows it.
std::string Shown(char byte)
{
    const auto value = static_cast<unsigned char>(byte);
    if (value > 0x20 && value < 0x7F) {
        return std::string("'") + byte + "'";
    }
    constexpr std::string_view hex = "0123456789ABCDEF";
    return std::string("0x") + hex.at(value >> 4U) + hex.at(value & 15U);
}

// Every text one edit away from `document`: each byte deleted or doubled,
// replaced by each of `bytes`, or with each of them put before it.
std::vector<Edited> OneEditAway(const std::string& document, std::string_view bytes)
{
    std::vector<Edited> edited;
    for (std::size_t at = 0; at < document.size(); ++at) {
        const std::string place = "byte " + std::to_string(at);
        edited.push_back({std::string(document).erase(at, 1), at, place + " deleted"});
        edited.push_back(
            {std::string(document).insert(at, 1, document[at]), at, place + " doubled"});
        for (const char byte : bytes) {
            if (byte != document[at]) {
                edited.push_back({std::string(document).replace(at, 1, 1, byte), at,
                                  place + " replaced by " + Shown(byte)});
            }
            edited.push_back({std::string(document).insert(at, 1, byte), at,
                              Shown(byte) + " put before " + place});
        }
    }
    return edited;
}

// The text of what the hooks read from a tree as `Class`, or nothing where
// they refuse it.
template <typename Class> std::optional<std::string> ThroughTheHooks(const nlohmann::json& tree)
{
    try {
        return ToJson(tree.get<Class>());
    } catch (const CJsonError&) {
        return std::nullopt;
    }
}

struct EditedDocument {
    const char* name;
    std::string text;
    std::optional<std::string> (*throughTheHooks)(const nlohmann::json&);
};

// Every edit of a byte in a document of each class, by JSON's structural
// bytes and a few that begin numbers, escapes and broken UTF-8, is judged by
// the reader as json::parse judges it: where json::parse refuses the text,
// the reader refuses it, as no JSON at the edit or past it, or at a value
// before that which the format has no place for; where json::parse takes it,
// the reader and the hooks read it alike, to the object whose document is the
// tree, or both refuse it as no document of the format.
TEST(JsonEdits, EveryTextOneEditAwayIsJudgedAsNlohmannJudgesIt)
{
    const std::vector<EditedDocument> documents = {
        {"date", dateDocument, ThroughTheHooks<CDate>},
        {"room", roomDocument, ThroughTheHooks<CRoom>},
        {"cash office", cashOfficeDocument, ThroughTheHooks<CCashOffice>},
        {"house", houseDocument, ThroughTheHooks<CHouse>},
    };
    constexpr std::string_view bytes = "{}[],:\"\\ 0-.eu\x01\x7F\x80\xC3";
    std::size_t read = 0;
    std::size_t formatRefused = 0;
    std::size_t notJson = 0;
    std::vector<std::string> disagreements;
    for (const EditedDocument& document : documents) {
        for (const Edited& edited : OneEditAway(document.text, bytes)) {
            const auto disagree = [&](const std::string& how) {
                disagreements.push_back(std::string(document.name) + ", " + edited.edit + ": " +
                                        how);
            };
            std::optional<nlohmann::json> tree;
            // JSON, with a number past every double, which no tree holds.
            bool pastEveryDouble = false;
            try {
                tree = nlohmann::json::parse(edited.text);
            } catch (const nlohmann::json::parse_error&) {
            } catch (const nlohmann::json::out_of_range&) {
                pastEveryDouble = true;
            }
            std::unique_ptr<CBasicClass> object;
            std::optional<CJsonError> refusal;
            try {
                object = FromJson(edited.text);
            } catch (const CJsonError& error) {
                refusal = error;
            }
            if (pastEveryDouble) {
                ++formatRefused;
                if (!refusal || refusal->Where() != refusal->Pointer()) {
                    disagree(refusal ? std::string("refused as no JSON: ") + refusal->what()
                                     : "read a number past every double");
                }
            } else if (!tree) {
                ++notJson;
                // A value the format has no place for, before the place where
                // the text breaks, is refused as such: the reader reads no
                // further than the first fault.
                if (!refusal) {
                    disagree("read, where json::parse refuses it");
                } else if (refusal->Where() != refusal->Pointer() &&
                           (refusal->Offset() < edited.at ||
                            refusal->Where() != std::to_string(refusal->Offset().value_or(0)))) {
                    disagree(std::string("refused before the edit: ") + refusal->what());
                }
            } else if (object) {
                ++read;
                if (nlohmann::json::parse(ToJson(*object)) != *tree) {
                    disagree("read to " + ToJson(*object));
                }
                if (document.throughTheHooks(*tree) != ToJson(*object)) {
                    disagree("read otherwise through the hooks");
                }
            } else {
                ++formatRefused;
                if (refusal->Where() != refusal->Pointer()) {
                    disagree(std::string("refused as no JSON: ") + refusal->what());
                }
                if (document.throughTheHooks(*tree)) {
                    disagree("read through the hooks");
                }
            }
        }
    }
    EXPECT_TRUE(disagreements.empty())
        << disagreements.size()
        << " edits, the first: " << (disagreements.empty() ? "" : disagreements.front());
    // The edits reach every verdict.
    EXPECT_GT(read, 0U);
    EXPECT_GT(formatRefused, 0U);
    EXPECT_GT(notJson, 0U);
}

} // namespace
