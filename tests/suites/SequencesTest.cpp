// Many documents in one stream, in both forms: every object in turn however
// the stream comes, and bad records among good ones, named by their line or
// offset and passed over where their end is known.
#include "DocumentForms.h"
#include "PausingPipe.h"
#include "TestObjects.h"

#include "model/files/StreamBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <sstream>
#include <streambuf>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using document_forms::CborForm;
using document_forms::InBothForms;
using document_forms::JsonForm;
using document_forms::TrickleBuffer;
using pausing_pipe::PausingPipe;
using test_objects::EdgeObjects;

TEST(DocumentSequences, GiveBackEveryObjectInTurnHoweverTheStreamComes)
{
    InBothForms([](auto form) {
        using Form = decltype(form);
        // Eight times over, so that the stream is longer than a reader's blocks.
        std::vector<std::unique_ptr<CBasicClass>> objects;
        for (int round = 0; round < 8; ++round) {
            for (auto& object : EdgeObjects()) {
                objects.push_back(std::move(object));
            }
        }
        std::stringstream written;
        for (const auto& object : objects) {
            Form::WriteItem(written, *object);
        }
        ASSERT_GT(written.str().size(), std::size_t{4} * house_files::streamBlock);
        // Whole, and a few bytes at a time with nothing ever ready.
        for (const std::size_t trickle : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
            SCOPED_TRACE(trickle);
            std::istringstream whole(written.str());
            TrickleBuffer buffer(written.str(), trickle);
            std::istream trickled(&buffer);
            typename Form::SequenceReader reader(trickle == 0 ? static_cast<std::istream&>(whole)
                                                              : trickled);
            for (const auto& object : objects) {
                const std::unique_ptr<CBasicClass> read = reader.Next();
                ASSERT_NE(read, nullptr);
                EXPECT_TRUE(read->IsEqual(object.get())) << object->ToString();
            }
            EXPECT_EQ(reader.Next(), nullptr);
            EXPECT_EQ(reader.Next(), nullptr);
        }
    });
}

// A copy of a reader that has read two records goes on with the third, from
// the bytes read ahead, with the records' places counted on: a refused
// record's, in its words too, and the next one's. The reader copied from
// stays where it was.
TEST(DocumentSequences, GoOnInACopyFromWhereItsReaderHasCome)
{
    InBothForms([](auto form) {
        using Form = decltype(form);
        constexpr bool json = std::is_same_v<Form, JsonForm>;
        const CRoom room(10, 20);
        const CDate date(1, 2, 3, 4, 5, 6);
        const CCashOffice office(11, 21, 3);
        const std::string first = Form::Item(room);
        const std::string second = Form::Item(date);
        // A document with a key the format has not, which both forms pass over.
        const std::string unknownKey = json ? "{\"x\":1}\n" : "\xa1\x61x\x01";
        const std::uint64_t third = first.size() + second.size();
        const std::uint64_t fourth = third + unknownKey.size();
        std::istringstream stream(first + second + unknownKey + Form::Item(office));
        typename Form::SequenceReader reader(stream);
        ASSERT_TRUE(reader.Next()->IsEqual(&room));
        ASSERT_TRUE(reader.Next()->IsEqual(&date));
        typename Form::SequenceReader copy(reader);
        const auto expectRecordAt = [](const auto& at, std::uint64_t offset,
                                       [[maybe_unused]] std::uint64_t line) {
            EXPECT_EQ(at.Offset(), offset);
            if constexpr (json) {
                EXPECT_EQ(at.Line(), line);
            }
        };
        expectRecordAt(copy, first.size(), 2);
        try {
            (void)copy.Next();
            ADD_FAILURE() << "the record with an unknown key was read";
        } catch (const typename Form::Error& error) {
            EXPECT_EQ(error.Offset(), third + 1);
            EXPECT_EQ(std::string(error.what()),
                      json ? "house JSON at \"\" (line 3, column 2): a house-object document has "
                             "no key \"x\""
                           : "house CBOR at \"\" (byte " + std::to_string(third + 1) +
                                 ", in the record at byte " + std::to_string(third) +
                                 "): a house-object document has no key \"x\"");
        }
        expectRecordAt(copy, third, 3);
        const std::unique_ptr<CBasicClass> read = copy.Next();
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->IsEqual(&office));
        expectRecordAt(copy, fourth, 4);
        EXPECT_EQ(copy.Next(), nullptr);
        expectRecordAt(reader, first.size(), 2);
    });
}

// A copy of a sequence's reader that has ended at a record whose end cannot
// be known ends there too, though bytes follow: it gives null, and so does
// the reader copied from.
TEST(CborSequences, GiveNothingMoreFromACopyOfAReaderThatHasEnded)
{
    const std::string room = CborForm::Item(CRoom(10, 20));
    std::istringstream stream(room + "\xff" + room);
    CCborSequenceReader reader(stream);
    ASSERT_NE(reader.Next(), nullptr);
    EXPECT_THROW((void)reader.Next(), CCborError);
    CCborSequenceReader copy(reader);
    EXPECT_EQ(copy.Offset(), room.size());
    std::unique_ptr<CBasicClass> read;
    EXPECT_NO_THROW(read = copy.Next());
    EXPECT_EQ(read, nullptr);
    EXPECT_NO_THROW(read = reader.Next());
    EXPECT_EQ(read, nullptr);
}

// The bytes of a string written out as numbers.
std::string Bytes(std::initializer_list<unsigned char> bytes)
{
    return {bytes.begin(), bytes.end()};
}

// A sequence with a bad record between two good ones: what the reader says of
// it, and whether it goes on past it.
struct BadRecord {
    const char* name;
    std::string bytes;
    // Where in the record the refusal is, and its words.
    std::size_t at;
    const char* problem;
    // Whether a good record follows it, and whether the reader goes on past
    // it: reads the record after it, where one follows, and in a CBOR
    // sequence, whose reader finds where the record ends, does not say that
    // the rest of the stream is not read.
    bool followed;
    bool goesOn;
};

template <typename Form>
void ReadAroundBadRecord(const BadRecord& bad, const std::string& placeOfRecord)
{
    SCOPED_TRACE(bad.name);
    const CRoom room(10, 20);
    const CDate date(1, 2, 3, 4, 5, 6);
    const std::string first = Form::Item(room);
    std::istringstream stream(first + bad.bytes + (bad.followed ? Form::Item(date) : ""));
    typename Form::SequenceReader reader(stream);
    // Where each record began, and for JSON Lines its line: a refused one's
    // too, where a program would cut the stream back to.
    const auto expectRecordAt = [&reader](std::uint64_t offset, std::uint64_t line) {
        EXPECT_EQ(reader.Offset(), offset);
        if constexpr (std::is_same_v<Form, JsonForm>) {
            EXPECT_EQ(reader.Line(), line);
        }
    };
    EXPECT_TRUE(reader.Next()->IsEqual(&room));
    expectRecordAt(0, 1);
    try {
        (void)reader.Next();
        ADD_FAILURE() << "the bad record was read";
    } catch (const typename Form::Error& error) {
        EXPECT_EQ(error.Offset(), first.size() + bad.at);
        const std::string message = error.what();
        EXPECT_NE(message.find(placeOfRecord), std::string::npos) << message;
        EXPECT_NE(message.find(bad.problem), std::string::npos) << message;
        if constexpr (std::is_same_v<Form, CborForm>) {
            const std::string last = "; the rest of the stream is not read";
            const bool saysLast =
                message.size() > last.size() &&
                message.compare(message.size() - last.size(), last.size(), last) == 0;
            EXPECT_EQ(saysLast, !bad.goesOn) << message;
        }
    }
    expectRecordAt(first.size(), 2);
    // A refusal past the bad record fails the test within the record's trace.
    if (bad.followed && bad.goesOn) {
        std::unique_ptr<CBasicClass> after;
        EXPECT_NO_THROW(after = reader.Next());
        ASSERT_NE(after, nullptr);
        EXPECT_TRUE(after->IsEqual(&date));
        expectRecordAt(first.size() + bad.bytes.size(), 3);
    }
    std::unique_ptr<CBasicClass> end;
    EXPECT_NO_THROW(end = reader.Next());
    EXPECT_EQ(end, nullptr);
}

TEST(JsonLines, NameTheLineOfABadRecordAndGoOnPastIt)
{
    const std::string room = ToJson(CRoom(10, 20));
    const std::vector<BadRecord> records = {
        {"an unknown key", "{\"x\":1}\n", 1, "a house-object document has no key \"x\"", true,
         true},
        {"no JSON", "{]\n", 1, "syntax error", true, true},
        {"an empty line", "\n", 0, "syntax error, expected a value", true, true},
        {"a cut document", room.substr(0, 40) + "\n", 40, "syntax error", true, true},
        {"two documents", room + room + "\n", room.size(), "expected the end of the text", true,
         true},
        {"a cut last line", room.substr(0, 40), 40, "found the end of the text", false, false},
    };
    for (const BadRecord& bad : records) {
        ReadAroundBadRecord<JsonForm>(bad, "line 2, column " + std::to_string(bad.at + 1));
    }
}

TEST(JsonLines, RefuseALineLongerThanTheLimitAndPassOverIt)
{
    // A line of 256 MiB and one byte, made as it is read.
    class LongLine : public std::streambuf {
    protected:
        int_type underflow() override
        {
            if (m_nGiven > jsonTextLimit) {
                return traits_type::eof();
            }
            m_nGiven += m_block.size();
            setg(m_block.data(), m_block.data(),
                 std::next(m_block.data(), static_cast<std::ptrdiff_t>(m_block.size())));
            return ' ';
        }

    private:
        std::array<char, 1U << 16U> m_block{};
        std::size_t m_nGiven = 0;
    };
    LongLine spaces;
    std::istream spaced(&spaces);
    CJsonLinesReader reader(spaced);
    EXPECT_THROW(
        {
            try {
                (void)reader.Next();
            } catch (const CJsonError& error) {
                EXPECT_EQ(std::string(error.what()),
                          "house JSON at byte 0 (line 1, column 1), in \"\": the line is longer "
                          "than the limit of 268435456 bytes");
                throw;
            }
        },
        CJsonError);
    EXPECT_EQ(reader.Next(), nullptr);
}

// A first line of more than 4 GiB, which the reader passes over unread, then
// a room's line: its bytes are never written out (the reader looks at no
// byte of a line it refuses but for line feeds, and these hold none), so that
// 4 GiB cost no more than the calls that count them.
class PastFourGibibytes : public std::streambuf {
public:
    static constexpr std::uint64_t lineLength = (std::uint64_t{1} << 32U) + 1000;

    explicit PastFourGibibytes(std::string tail) : m_tail(std::move(tail)) {}

protected:
    std::streamsize showmanyc() override
    {
        constexpr std::uint64_t most = std::uint64_t{1} << 20U;
        return static_cast<std::streamsize>(m_nLeft > 0 ? std::min(m_nLeft, most)
                                                        : m_tail.size() - m_nTail);
    }

    int_type underflow() override
    {
        if (m_nLeft > 0) {
            --m_nLeft;
            setg(&m_space, &m_space, std::next(&m_space));
            return traits_type::to_int_type(m_space);
        }
        if (m_nTail == m_tail.size()) {
            return traits_type::eof();
        }
        char* const next = &m_tail.at(m_nTail);
        setg(next, next, std::next(next, static_cast<std::ptrdiff_t>(m_tail.size() - m_nTail)));
        m_nTail = m_tail.size();
        return traits_type::to_int_type(*next);
    }

    std::streamsize xsgetn(char* into, std::streamsize count) override
    {
        std::streamsize given = std::min<std::streamsize>(count, egptr() - gptr());
        std::copy_n(gptr(), given, into);
        gbump(static_cast<int>(given));
        if (m_nLeft > 0 && given < count) {
            const auto passed = std::min(m_nLeft, static_cast<std::uint64_t>(count - given));
            m_nLeft -= passed;
            return given + static_cast<std::streamsize>(passed);
        }
        // The tail, as any buffer gives it.
        return given + std::streambuf::xsgetn(std::next(into, given), count - given);
    }

private:
    std::uint64_t m_nLeft = lineLength;
    char m_space = ' ';
    std::string m_tail;
    std::size_t m_nTail = 0;
};

TEST(JsonLines, CountOffsetsAndLinesIn64BitsWhateverTheWordSize)
{
    static_assert(
        std::is_same_v<decltype(std::declval<CJsonLinesReader&>().Offset()), std::uint64_t>);
    static_assert(
        std::is_same_v<decltype(std::declval<CJsonLinesReader&>().Line()), std::uint64_t>);
    static_assert(
        std::is_same_v<decltype(std::declval<CCborSequenceReader&>().Offset()), std::uint64_t>);
    static_assert(std::is_same_v<decltype(std::declval<CReadError&>().Offset()),
                                 std::optional<std::uint64_t>>);
    const CRoom room(10, 20);
    PastFourGibibytes bytes("\n" + ToJson(room) + "\nx\n");
    std::istream stream(&bytes);
    CJsonLinesReader reader(stream);
    EXPECT_THROW((void)reader.Next(), CJsonError);
    const std::uint64_t second = PastFourGibibytes::lineLength + 1;
    const std::unique_ptr<CBasicClass> read = reader.Next();
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(read->IsEqual(&room));
    EXPECT_EQ(reader.Offset(), second);
    EXPECT_EQ(reader.Line(), 2U);
    try {
        (void)reader.Next();
        ADD_FAILURE() << "the third line was read";
    } catch (const CJsonError& error) {
        const std::uint64_t third = second + ToJson(room).size() + 1;
        EXPECT_EQ(error.Offset(), third);
        EXPECT_EQ(std::string(error.what()),
                  "house JSON at byte " + std::to_string(third) +
                      " (line 3, column 1), in \"\": syntax error, expected a value, found 'x'");
    }
    EXPECT_EQ(reader.Offset(), second + ToJson(room).size() + 1);
    EXPECT_EQ(reader.Line(), 3U);
}

TEST(CborSequences, NameTheOffsetOfABadRecordAndGoOnPastItWhereItsEndIsKnown)
{
    const std::string room = CborForm::Bytes(CRoom(10, 20));
    std::string otherClass = room;
    otherClass.replace(otherClass.find("CRoom"), 5, "CRaam");
    const std::vector<BadRecord> records = {
        {"an unknown key", "\xa1\x61x\x01", 1, "a house-object document has no key \"x\"", true,
         true},
        {"another class", otherClass, 7, "expected one of the class names", true, true},
        {"not a map", std::string("\x01", 1), 0, "expected a house-object document", true, true},
        {"an indefinite map", "\xbf\x61x\x01\xff", 0, "indefinite", true, true},
        {"a tag", "\xc1\xa0", 0, "a tag", true, true},
        {"a break where no item is", "\xff", 0, "a break, where no item of indefinite length ends",
         true, false},
        {"a reserved head", "\x1c", 0, "a head of reserved additional information", true, false},
        {"a cut last item", room.substr(0, 20), 20, "the bytes end where a value begins", false,
         false},
        // Whole, and the stream's last: refused as any other record, the end
        // of each found where the stream ends.
        {"an integer of three bytes, last", Bytes({0x19, 0x01, 0x00}), 0,
         "expected a house-object document, found 256", false, true},
        {"a string, last", Bytes({0x62, 0x41, 0x42}), 0,
         "expected a house-object document, found the string \"AB\"", false, true},
        {"an array of two, last", Bytes({0x82, 0x01, 0x02}), 0,
         "expected a house-object document, found an array", false, true},
        {"a map with an unknown key, last", Bytes({0xa1, 0x61, 'x', 0x01}), 1,
         "a house-object document has no key \"x\"", false, true},
        {"an indefinite array, last", Bytes({0x9f, 0x01, 0xff}), 0,
         "an indefinite length, which the format does not use", false, true},
    };
    for (const BadRecord& bad : records) {
        ReadAroundBadRecord<CborForm>(bad, "in the record at byte " + std::to_string(room.size()));
    }
}

std::string Repeated(const std::string& bytes, std::size_t times)
{
    std::string repeated;
    for (std::size_t time = 0; time < times; ++time) {
        repeated += bytes;
    }
    return repeated;
}

// Nested `depth` levels: `open` that many times, a zero, then `close` as many
// times.
std::string Nested(const std::string& open, std::size_t depth, const std::string& close = "")
{
    return Repeated(open, depth) + std::string(1, '\0') + Repeated(close, depth);
}

TEST(CborSequences, EndAtARecordWhoseEndCannotBeKnown)
{
    // Each is refused for what it holds first, and then measured: a break
    // inside a definite array, a chunk itself of indefinite length, a chunk
    // of another major type than its string's.
    const std::vector<BadRecord> records = {
        {"a break in a definite array", Bytes({0x81, 0xff}), 0,
         "expected a house-object document, found an array; the rest of the stream is not read",
         true, false},
        {"an indefinite chunk", Bytes({0x5f, 0x5f, 0xff, 0xff}), 0,
         "an indefinite length, which the format does not use; the rest of the stream is not "
         "read",
         true, false},
        {"a byte string's chunk in a text string", Bytes({0x7f, 0x41, 0x00, 0xff}), 0,
         "an indefinite length, which the format does not use; the rest of the stream is not "
         "read",
         true, false},
        // A break where the definite array inside an indefinite one still
        // needs its element, and one where an indefinite map has a key and
        // no value.
        {"a break inside a definite array", Bytes({0x9f, 0x81, 0xff}), 0,
         "an indefinite length, which the format does not use; the rest of the stream is not "
         "read",
         true, false},
        {"an indefinite map with a key and no value", Bytes({0xbf, 0x01, 0xff}), 0,
         "an indefinite length, which the format does not use; the rest of the stream is not "
         "read",
         true, false},
        // More indefinite-length items open inside one another than the
        // reader keeps track of: well-formed, but too deep to measure.
        {"65,537 indefinite arrays", Nested("\x9f", 65537, "\xff"), 0,
         "an indefinite length, which the format does not use; the rest of the stream is not "
         "read",
         true, false},
    };
    const std::size_t room = CborForm::Bytes(CRoom(10, 20)).size();
    for (const BadRecord& bad : records) {
        ReadAroundBadRecord<CborForm>(bad, "in the record at byte " + std::to_string(room));
    }
}

TEST(CborSequences, PassOverARecordHoweverDeepItNests)
{
    // Deeper than a document may go, however deep: the reader counts the
    // items a record has still to come, not its levels.
    const std::string array = "\x81";
    const std::string map("\xa1\x00", 2);
    const std::string indefinite = "\x9f";
    const std::string breakAndZero("\xff\x00", 2);
    const char* const anArray = "expected a house-object document, found an array";
    const char* const notText = "a map's key that is not a text string";
    const char* const notUsed = "an indefinite length, which the format does not use";
    const std::vector<BadRecord> records = {
        {"16 arrays", Nested(array, 16), 0, anArray, true, true},
        {"16 maps", Nested(map, 16), 1, notText, true, true},
        {"255 arrays", Nested(array, 255), 0, anArray, true, true},
        {"256 arrays", Nested(array, 256), 0, anArray, true, true},
        {"256 maps", Nested(map, 256), 1, notText, true, true},
        {"256 tags", Nested("\xc1", 256), 0, "expected a house-object document, found a tag", true,
         true},
        {"256 indefinite arrays", Nested(indefinite, 256, "\xff"), 0, notUsed, true, true},
        // Each pair of levels a definite array of an indefinite one and a
        // zero after it, so that each break ends one level of two.
        {"128 definite arrays of indefinite ones", Nested("\x82\x9f", 128, breakAndZero), 0,
         anArray, true, true},
        {"257 arrays", Nested(array, 257), 0, anArray, true, true},
        {"258 arrays", Nested(array, 258), 0, anArray, true, true},
        {"100,000 arrays", Nested(array, 100000), 0, anArray, true, true},
        {"100,000 maps", Nested(map, 100000), 1, notText, true, true},
        {"100,000 tags", Nested("\xc1", 100000), 0, "expected a house-object document, found a tag",
         true, true},
        {"65,536 indefinite arrays", Nested(indefinite, 65536, "\xff"), 0, notUsed, true, true},
        // A document whose unknown key holds data 1,000 deep: refused at the
        // key, and passed over whole.
        {"a document with deep data under an unknown key",
         Bytes({0xa1, 0x61, 'x'}) + Nested(array, 1000), 1,
         "a house-object document has no key \"x\"", true, true},
    };
    const std::size_t room = CborForm::Bytes(CRoom(10, 20)).size();
    for (const BadRecord& bad : records) {
        ReadAroundBadRecord<CborForm>(bad, "in the record at byte " + std::to_string(room));
    }
}

TEST(CborSequences, PassOverAWellFormedRecordOfAnyShape)
{
    const char* const aTag = "expected a house-object document, found a tag";
    const char* const anArray = "expected a house-object document, found an array";
    const char* const aFloat = "expected a house-object document, found a floating-point number";
    const char* const notUsed = "an indefinite length, which the format does not use";
    const std::vector<BadRecord> records = {
        {"a tag of an array", Bytes({0xc6, 0x82, 0x01, 0x02}), 0, aTag, true, true},
        {"a tag of a tag, its number in a byte", Bytes({0xd8, 0x20, 0xc1, 0x82, 0x01, 0x02}), 0,
         aTag, true, true},
        {"an indefinite map of arrays",
         Bytes({0xbf, 0x01, 0x82, 0x02, 0x03, 0x81, 0x04, 0x05, 0xff}), 0, notUsed, true, true},
        {"an indefinite byte string of chunks", Bytes({0x5f, 0x42, 0x01, 0x02, 0x41, 0x03, 0xff}),
         0, notUsed, true, true},
        {"an indefinite text with an empty chunk", Bytes({0x7f, 0x62, 0x41, 0x42, 0x60, 0xff}), 0,
         notUsed, true, true},
        {"an indefinite byte string of no chunks", Bytes({0x5f, 0xff}), 0, notUsed, true, true},
        {"a map of arrays, with an array for a key",
         Bytes({0xa2, 0x01, 0x82, 0x02, 0x03, 0x81, 0x04, 0x05}), 1,
         "a map's key that is not a text string", true, true},
        {"undefined, the last simple value in its first byte", Bytes({0xf7}), 0,
         "expected a house-object document, found undefined", true, true},
        {"a simple value in a byte", Bytes({0xf8, 0x20}), 0,
         "expected a house-object document, found the simple value 32", true, true},
        {"a half float", Bytes({0xf9, 0x3c, 0x00}), 0, aFloat, true, true},
        {"a single float", Bytes({0xfa, 0x3f, 0x80, 0x00, 0x00}), 0, aFloat, true, true},
        {"a double float", Bytes({0xfb, 0x3f, 0xf0, 0, 0, 0, 0, 0, 0}), 0, aFloat, true, true},
        {"an array of 25", Bytes({0x98, 0x19}) + std::string(25, '\0'), 0, anArray, true, true},
        {"a byte string of 258", Bytes({0x59, 0x01, 0x02}) + std::string(258, 'b'), 0,
         "expected a house-object document, found a byte string", true, true},
        // Longer than a read takes at once: measured again as more comes.
        {"a byte string of 65538", Bytes({0x5a, 0x00, 0x01, 0x00, 0x02}) + std::string(65538, 'b'),
         0, "expected a house-object document, found a byte string", true, true},
        {"a map of one, its count in eight bytes",
         Bytes({0xbb, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x01, 0x02}), 0,
         "a head longer than its value needs", true, true},
        {"an empty array", Bytes({0x80}), 0, anArray, true, true},
        {"an empty map", Bytes({0xa0}), 1, "the key \"format\" is missing", true, true},
        {"an array of empty containers", Bytes({0x83, 0x80, 0xa0, 0x9f, 0xff}), 0, anArray, true,
         true},
        {"indefinite and definite containers in each other",
         Bytes({0x9f, 0x82, 0xbf, 0x01, 0x9f, 0xff, 0xff, 0x00, 0xff}), 0, notUsed, true, true},
        {"indefinite containers in a definite array",
         Bytes({0x83, 0x9f, 0x01, 0xff, 0x5f, 0x41, 0x00, 0xff, 0x02}), 0, anArray, true, true},
    };
    const std::size_t room = CborForm::Bytes(CRoom(10, 20)).size();
    for (const BadRecord& bad : records) {
        ReadAroundBadRecord<CborForm>(bad, "in the record at byte " + std::to_string(room));
    }
}

// What a reader's Next() gives for a record: its object, or else a refusal
// at an offset in these words; and whether the writer pauses after the
// record, so that the answer must come before it writes on.
struct Answer {
    const CBasicClass* object;
    std::size_t offset;
    const char* problem;
    bool paused;
};

template <typename Form>
void ReadThroughPauses(std::vector<PausingPipe::Part> parts, const std::vector<Answer>& answers)
{
    PausingPipe pipe(std::move(parts));
    typename Form::SequenceReader reader(pipe.Stream());
    for (const Answer& answer : answers) {
        if (answer.object != nullptr) {
            const std::unique_ptr<CBasicClass> read = reader.Next();
            ASSERT_NE(read, nullptr);
            EXPECT_TRUE(read->IsEqual(answer.object)) << read->ToString();
        } else {
            try {
                (void)reader.Next();
                ADD_FAILURE() << "the record was read: " << answer.problem;
            } catch (const typename Form::Error& error) {
                EXPECT_EQ(error.Offset(), answer.offset);
                const std::string message = error.what();
                EXPECT_NE(message.find(answer.problem), std::string::npos) << message;
            }
        }
        if (answer.paused) {
            EXPECT_TRUE(pipe.Answered()) << "the answer came only once the writer went on";
        }
    }
    EXPECT_EQ(reader.Next(), nullptr);
}

TEST(JsonLines, GiveEachLineOfAPipeBeforeItsWriterGoesOn)
{
    const CRoom room(10, 20);
    const CDate date(1, 2, 3, 4, 5, 6);
    const std::string first = JsonForm::Item(room);
    const std::string bad = "{]\n";
    // The pause in the middle of a line.
    const std::string last = JsonForm::Item(date);
    ReadThroughPauses<JsonForm>(
        {{first + bad + last.substr(0, 10), false}, {last.substr(10), true}},
        {{&room, 0, "", false},
         {nullptr, first.size() + 1, "syntax error", true},
         {&date, 0, "", false}});
}

TEST(CborSequences, AnswerEachRecordOfAPipeBeforeItsWriterGoesOn)
{
    const CRoom room(10, 20);
    const CDate date(1, 2, 3, 4, 5, 6);
    // A room whose last head, its area's, takes three bytes.
    const CRoom wide(10, 300);
    const std::string first = CborForm::Item(room);
    const std::string last = CborForm::Item(date);
    const std::string cut = CborForm::Item(wide);
    // Each record after the room is answered before the date after it is
    // written; where it comes in parts, each is written once the reader has
    // taken the bytes before it, so that the reader must measure the record
    // on as its bytes come and answer as soon as it is whole, waiting for no
    // byte past it.
    struct PipeCase {
        const char* name;
        std::vector<PausingPipe::Part> parts;
        Answer answer;
    };
    const std::vector<PipeCase> cases = {
        {"a string, which ends where the bytes written end",
         {{first + Bytes({0x62, 0x41, 0x42}), false}},
         {nullptr, first.size(), "expected a house-object document, found the string \"AB\"",
          true}},
        {"an array of one array, which claims ten elements, its last five bytes apart",
         {{first + Bytes({0x81, 0x8a, 0, 0, 0, 0, 0}), false}, {std::string(5, '\0'), false}},
         {nullptr, first.size(), "expected a house-object document, found an array", true}},
        {"an integer's head, then its argument",
         {{first + Bytes({0x19}), false}, {Bytes({0x01, 0x00}), false}},
         {nullptr, first.size(), "expected a house-object document, found 256", true}},
        {"a room whose area's head comes in two parts",
         {{first + cut.substr(0, cut.size() - 2), false}, {cut.substr(cut.size() - 2), false}},
         {&wide, 0, "", true}},
        {"a room whose area's last byte comes alone",
         {{first + cut.substr(0, cut.size() - 1), false}, {cut.substr(cut.size() - 1), false}},
         {&wide, 0, "", true}},
        {"a room whose area, a byte, comes alone",
         {{first + first.substr(0, first.size() - 1), false},
          {first.substr(first.size() - 1), false}},
         {&room, 0, "", true}},
        {"an array in two indefinite arrays, then their breaks",
         {{first + Bytes({0x9f, 0x9f, 0x81, 0x00}), false}, {Bytes({0xff, 0xff}), false}},
         {nullptr, first.size(), "an indefinite length, which the format does not use", true}},
        {"an array in two indefinite arrays, then its element and their breaks",
         {{first + Bytes({0x9f, 0x9f, 0x81}), false}, {Bytes({0x00, 0xff, 0xff}), false}},
         {nullptr, first.size(), "an indefinite length, which the format does not use", true}},
        {"an indefinite map, its last value in two parts",
         {{first + Bytes({0xbf, 0x61, 0x78, 0x19}), false}, {Bytes({0x01, 0x00, 0xff}), false}},
         {nullptr, first.size(), "an indefinite length, which the format does not use", true}},
    };
    for (const PipeCase& pipeCase : cases) {
        SCOPED_TRACE(pipeCase.name);
        std::vector<PausingPipe::Part> parts = pipeCase.parts;
        parts.push_back({last, true});
        ReadThroughPauses<CborForm>(
            std::move(parts), {{&room, 0, "", false}, pipeCase.answer, {&date, 0, "", false}});
    }
}

} // namespace
