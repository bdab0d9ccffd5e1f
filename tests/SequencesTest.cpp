// Many documents in one stream, in both forms: every object in turn however
// the stream comes, and bad records among good ones, named by their line or
// offset and passed over where their end is known.
#include "DocumentForms.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

using document_forms::CborForm;
using document_forms::InBothForms;
using document_forms::JsonForm;
using document_forms::TrickleBuffer;
using test_objects::EdgeObjects;

// Writes the objects to one stream in the form's own framing, then reads that same text three
// times with a fresh reader, so a failure in just one pass points to how the bytes arrived rather
// than to what was written.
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
        // Keeps the test meaningful: should the objects shrink to four blocks or less, it fails
        // here instead of passing without records that cross block borders.
        ASSERT_GT(written.str().size(), std::size_t{4} * house_files::streamBlock);
        // Whole, and a few bytes at a time with nothing ever ready.
        for (const std::size_t trickle : {std::size_t{0}, std::size_t{1}, std::size_t{7}}) {
            SCOPED_TRACE(trickle);
            std::istringstream whole(written.str());
            TrickleBuffer buffer(written.str(), trickle);
            std::istream trickled(&buffer);
            // Trickle 0 reads the plain string stream and leaves the buffer untouched; 1 and 7
            // read through the buffer. The conditional gives a std::istream lvalue, so no stream
            // is copied.
            typename Form::SequenceReader reader(trickle == 0 ? static_cast<std::istream&>(whole)
                                                              : trickled);
            for (const auto& object : objects) {
                const std::unique_ptr<CBasicClass> read = reader.Next();
                ASSERT_NE(read, nullptr);
                EXPECT_TRUE(read->IsEqual(object.get())) << object->ToString();
            }
            // Asked twice, because the end must stay the end: a null result may not turn into an
            // error or an object on a further call.
            EXPECT_EQ(reader.Next(), nullptr);
            EXPECT_EQ(reader.Next(), nullptr);
        }
    });
}

// A sequence with a bad record between two good ones: what the reader says of
// it, and whether it goes on past it.
struct BadRecord {
    const char* name;
    // Goes into the stream as it stands, so a JSON row brings its own newline and a row without
    // one is a last line cut short.
    std::string bytes;
    // Where in the record the refusal is, and its words.
    std::size_t at;
    // Looked for as a substring of the message, so a row may give only part of the wording.
    const char* problem;
    // Whether a good record follows it, and whether the reader reads it.
    bool followed;
    // Counts only when a good record follows. If it is false then, the reader must report the end
    // although that record is still unread.
    bool goesOn;
};

// Expects a good room first, then a refusal, then either the date or the end. The place is passed
// in because the two forms name a record differently.
template <typename Form>
void ReadAroundBadRecord(const BadRecord& bad, const std::string& placeOfRecord)
{
    SCOPED_TRACE(bad.name);
    const CRoom room(10, 20);
    const CDate date(1, 2, 3, 4, 5, 6);
    const std::string first = Form::Item(room);
    std::istringstream stream(first + bad.bytes + (bad.followed ? Form::Item(date) : ""));
    typename Form::SequenceReader reader(stream);
    EXPECT_TRUE(reader.Next()->IsEqual(&room));
    try {
        (void)reader.Next();
        ADD_FAILURE() << "the bad record was read";
    } catch (const typename Form::Error& error) {
        // The offset counts from the start of the stream, while the row counts from the start of
        // its record, so the length of the good room before it is added.
        EXPECT_EQ(error.Offset(), first.size() + bad.at);
        const std::string message = error.what();
        EXPECT_NE(message.find(placeOfRecord), std::string::npos) << message;
        EXPECT_NE(message.find(bad.problem), std::string::npos) << message;
    }
    if (bad.followed && bad.goesOn) {
        const std::unique_ptr<CBasicClass> after = reader.Next();
        ASSERT_NE(after, nullptr);
        EXPECT_TRUE(after->IsEqual(&date));
    }
    // Holds in all three cases: after the date was read, after a cut last record, and after a
    // record whose end cannot be found.
    EXPECT_EQ(reader.Next(), nullptr);
}

// A newline ends a record whatever stands before it, so even a line that is no JSON leaves the
// reader a known place to resume.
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
            // Checked before a block is handed out: 4,096 blocks of 65,536 bytes reach the limit
            // exactly, so one more is given before the stream ends.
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
    // The inner handler checks the message and rethrows, so that EXPECT_THROW still sees the
    // exception and fails if none came.
    EXPECT_THROW(
        {
            try {
                (void)reader.Next();
            } catch (const CJsonError& error) {
                // The refusal names the start of the line, whereas FromJson names the first byte
                // past the limit.
                EXPECT_EQ(std::string(error.what()),
                          "house JSON at byte 0 (line 1, column 1), in \"\": the line is longer "
                          "than the limit of 268435456 bytes");
                throw;
            }
        },
        CJsonError);
    // The stream holds no second line, so passing over the long one must lead straight to the end.
    EXPECT_EQ(reader.Next(), nullptr);
}

TEST(CborSequences, NameTheOffsetOfABadRecordAndGoOnPastItWhereItsEndIsKnown)
{
    const std::string room = CborForm::Bytes(CRoom(10, 20));
    std::string otherClass = room;
    // The new name has the same five bytes, so the length in the string's head still fits and the
    // item stays well formed; only the class is unknown.
    otherClass.replace(otherClass.find("CRoom"), 5, "CRaam");
    // A record can be passed over when its heads tell where it ends, even if the format refuses
    // it, as with the tag around an empty map. A lone break or a reserved head gives no such end,
    // so those rows expect the reader to stop.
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
    };
    for (const BadRecord& bad : records) {
        // The message names where the record starts, which is the same for all rows; the row's own
        // position is checked through Offset().
        ReadAroundBadRecord<CborForm>(bad, "in the record at byte " + std::to_string(room.size()));
    }
}

} // namespace
