// The readers' limit of 256 MiB, in both forms, wherever they read: a stream,
// a file (a regular one or a pipe) and a sequence take exactly the limit and
// refuse a byte more, naming what they read. The bytes are made as they are
// read, white space after a JSON document and zeros after a CBOR one (which
// the readers refuse, cheaply, as bytes after the document), and files of
// zeros are sparse, so that no test holds much more than the readers do.
#include "DocumentForms.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using document_forms::CborForm;
using document_forms::InBothForms;
using document_forms::JsonForm;
using document_forms::MadeBytes;
using document_forms::RefusalOf;
using test_objects::DemoHouse;

// 256 MiB, the limit of every reader.
constexpr std::size_t limit = 268435456;
// What a reader takes of a stream at once, if the stream has it.
constexpr std::size_t blockSize = 65536;

// The byte after a form's document that makes a stream as long as a test
// needs: JSON's white space, or for CBOR a zero.
template <typename Form> constexpr char filler = std::is_same_v<Form, JsonForm> ? ' ' : '\0';

// The demo's house and filler after it, `size` bytes in all.
template <typename Form> std::vector<MadeBytes::Piece> Padded(std::size_t size)
{
    const std::string document = Form::Bytes(DemoHouse());
    return {{document}, MadeBytes::Run(filler<Form>, size - document.size())};
}

// Checks what a read of the demo's house with filler after it gives: the
// house in JSON; in CBOR, where the document ends before its bytes do, the
// refusal of the bytes after it, which is no refusal of their size.
template <typename Form>
void ExpectThePaddedHouse(const std::function<std::unique_ptr<CBasicClass>()>& read)
{
    const CHouse house = DemoHouse();
    std::unique_ptr<CBasicClass> object;
    const std::string refusal =
        RefusalOf<typename Form::Error>([&read, &object] { object = read(); });
    if constexpr (std::is_same_v<Form, JsonForm>) {
        EXPECT_EQ(refusal, "");
        ASSERT_NE(object, nullptr);
        EXPECT_TRUE(object->IsEqual(&house)) << object->ToString();
    } else {
        EXPECT_EQ(refusal, "house CBOR at byte " + std::to_string(Form::Bytes(house).size()) +
                               ", in \"\": more bytes after the document");
    }
}

// The refusal of more than the limit, by a reader that names what it read.
template <typename Form> std::string RefusedPastTheLimit(const std::string& what)
{
    return std::string(std::is_same_v<Form, JsonForm> ? "house JSON at byte 268435456: "
                                                      : "house CBOR at byte 268435456, in \"\": ") +
           "the " + what + " is longer than the limit of 268435456 bytes";
}

// What the next call of a sequence's reader gives: its object, or its
// refusal and the refusal's offset.
struct NextRecord {
    std::unique_ptr<CBasicClass> object;
    std::string refusal;
    std::optional<std::size_t> offset;
};

template <typename Reader> NextRecord ReadNext(Reader& reader)
{
    NextRecord next;
    try {
        next.object = reader.Next();
    } catch (const CReadError& error) {
        next.refusal = error.what();
        next.offset = error.Offset();
    }
    return next;
}

TEST(DocumentStreams, TakeExactlyTheLimitAndRefuseAByteMoreAsAStream)
{
    InBothForms([](auto form) {
        using Form = decltype(form);
        MadeBytes atTheLimit(Padded<Form>(limit));
        std::istream whole(&atTheLimit);
        ExpectThePaddedHouse<Form>([&whole] { return Form::Read(whole); });
        EXPECT_EQ(atTheLimit.Taken(), limit);

        MadeBytes pastIt(Padded<Form>(limit + 1));
        std::istream longer(&pastIt);
        EXPECT_EQ(RefusalOf<typename Form::Error>([&longer] { (void)Form::Read(longer); }),
                  RefusedPastTheLimit<Form>("stream"));
    });
}

// A folder of its own for each test, removed after it.
class DocumentFilesAtTheLimit : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "house-limits-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    [[nodiscard]] const fs::path& Folder() const { return m_folder; }

private:
    fs::path m_folder;
};

// Writes the pieces to a file at `path`; zeros at their end are left to the
// file system, as a sparse file's hole that takes no disk.
void WriteFile(const fs::path& path, std::vector<MadeBytes::Piece> pieces)
{
    std::size_t hole = 0;
    if (!pieces.empty() && pieces.back().text == std::string(1, '\0')) {
        hole = pieces.back().repeats;
        pieces.pop_back();
    }
    MadeBytes made(std::move(pieces));
    {
        std::ofstream file(path, std::ios::binary);
        file << &made;
    }
    fs::resize_file(path, fs::file_size(path) + hole);
}

TEST_F(DocumentFilesAtTheLimit, LoadARegularFileOfExactlyTheLimit)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path path = Folder() / Form::name;
        WriteFile(path, Padded<Form>(limit));
        ASSERT_EQ(fs::file_size(path), limit);
        ExpectThePaddedHouse<Form>([&path] { return Form::Load(path); });
    });
}

// Writes all the bytes into the file at `path`, a block at a time: false if
// it cannot.
bool WriteAll(const fs::path& path, std::streambuf& bytes, std::vector<char>& block)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's flags
    const int file = open(path.c_str(), O_WRONLY | O_CLOEXEC);
    const auto size = static_cast<std::streamsize>(block.size());
    for (std::streamsize got = 0; file >= 0 && (got = bytes.sgetn(block.data(), size)) > 0;) {
        for (std::streamsize written = 0; written < got;) {
            const ssize_t count = write(file, std::next(block.data(), written),
                                        static_cast<std::size_t>(got - written));
            if (count <= 0 && errno != EINTR) {
                return false;
            }
            written += std::max<ssize_t>(count, 0);
        }
    }
    return file >= 0 && close(file) == 0;
}

// A child process that writes the pieces into the pipe at `path`, as a
// program at the other end of a FIFO does, once a reader has opened it.
class PipeWriter {
public:
    PipeWriter(fs::path path, std::vector<MadeBytes::Piece> pieces)
        : m_path(std::move(path)), m_bytes(std::move(pieces)), m_child(fork())
    {
        if (m_child == 0) {
            _exit(WriteAll(m_path, m_bytes, m_block) ? 0 : 1);
        }
    }
    PipeWriter(const PipeWriter&) = delete;
    PipeWriter& operator=(const PipeWriter&) = delete;
    ~PipeWriter()
    {
        // A writer still waiting for its reader is let through, to find that
        // none is left.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's flags
        const int reader = open(m_path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (reader >= 0) {
            close(reader);
        }
        int status = 0;
        if (m_child > 0) {
            (void)waitpid(m_child, &status, 0);
        }
    }

private:
    fs::path m_path;
    MadeBytes m_bytes;
    // Made before the fork, so that the child allocates nothing.
    std::vector<char> m_block = std::vector<char>(std::size_t{1} << 16U);
    pid_t m_child;
};

TEST_F(DocumentFilesAtTheLimit, LoadAPipeOfExactlyTheLimitAndRefuseAByteMoreAsAFile)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path path = Folder() / Form::name;
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        {
            const PipeWriter writer(path, Padded<Form>(limit));
            ExpectThePaddedHouse<Form>([&path] { return Form::Load(path); });
        }
        // Refused for its length, and with nothing but the form's error.
        const PipeWriter writer(path, Padded<Form>(limit + 1));
        EXPECT_EQ(RefusalOf<typename Form::Error>([&path] { (void)Form::Load(path); }),
                  RefusedPastTheLimit<Form>("file"));
    });
}

TEST(JsonLines, ReadALastLineOfExactlyTheLimitAndRefuseAByteMore)
{
    const CRoom room(10, 20);
    const std::string first = JsonForm::Item(room);
    const CHouse house = DemoHouse();
    // The house on a last line without a line feed, after a room.
    struct LastLine {
        std::size_t length;
        std::string refusal;
    };
    const std::vector<LastLine> lines = {
        {limit, ""},
        {limit + 1, "house JSON at byte " + std::to_string(first.size()) +
                        " (line 2, column 1), in \"\": the line is longer than the limit of "
                        "268435456 bytes"},
    };
    for (const LastLine& line : lines) {
        SCOPED_TRACE(line.length);
        std::vector<MadeBytes::Piece> pieces = Padded<JsonForm>(line.length);
        pieces.insert(pieces.begin(), {first});
        MadeBytes made(std::move(pieces));
        std::istream stream(&made);
        CJsonLinesReader reader(stream);
        const std::unique_ptr<CBasicClass> read = reader.Next();
        ASSERT_NE(read, nullptr);
        EXPECT_TRUE(read->IsEqual(&room));
        const NextRecord last = ReadNext(reader);
        EXPECT_EQ(last.refusal, line.refusal);
        if (line.refusal.empty()) {
            ASSERT_NE(last.object, nullptr);
            EXPECT_TRUE(last.object->IsEqual(&house)) << last.object->ToString();
        } else {
            EXPECT_EQ(last.offset, first.size());
        }
        EXPECT_EQ(reader.Line(), 2U);
        EXPECT_EQ(reader.Next(), nullptr);
    }
}

TEST(JsonLines, RefuseALineLongerThanTheLimitAndReadEveryLineAfterIt)
{
    // Each refused as the reader refuses it: a line whose end it has found,
    // as a text too long, at the limit's byte; one whose end lies further on,
    // as a line too long, at its start.
    struct LongLine {
        std::size_t length;
        const char* refusal;
        std::size_t offset;
    };
    const std::vector<LongLine> lines = {
        // Just past the limit: by a block and ten bytes.
        {limit + 65546,
         "house JSON at byte 268435456 (line 1, column 268435457), in \"\": the text is longer "
         "than the limit of 268435456 bytes",
         limit},
        {limit + (std::size_t{1} << 20U),
         "house JSON at byte 0 (line 1, column 1), in \"\": the line is longer than the limit of "
         "268435456 bytes",
         0},
    };
    // A room, then lines enough to fill more than a block of the reader's.
    constexpr int32_t after = 3000;
    std::string rooms;
    for (int32_t number = 0; number <= after; ++number) {
        rooms += JsonForm::Item(CRoom(number, 20));
    }
    for (const LongLine& line : lines) {
        SCOPED_TRACE(line.length);
        MadeBytes made({MadeBytes::Run(' ', line.length), {"\n" + rooms}});
        std::istream stream(&made);
        CJsonLinesReader reader(stream);
        const NextRecord refused = ReadNext(reader);
        EXPECT_EQ(refused.object, nullptr);
        EXPECT_EQ(refused.refusal, line.refusal);
        EXPECT_EQ(refused.offset, line.offset);
        EXPECT_EQ(reader.Line(), 1U);
        for (int32_t number = 0; number <= after; ++number) {
            const NextRecord next = ReadNext(reader);
            ASSERT_EQ(next.refusal, "") << "room " << number;
            ASSERT_NE(next.object, nullptr) << "room " << number;
            const CRoom expected(number, 20);
            EXPECT_TRUE(next.object->IsEqual(&expected)) << next.object->ToString();
            EXPECT_EQ(reader.Line(), static_cast<std::size_t>(number) + 2);
        }
        EXPECT_EQ(reader.Next(), nullptr);
    }
}

// A CBOR head of a major type and a four-byte argument.
std::string HeadOfFourBytes(unsigned major, std::size_t argument)
{
    return {static_cast<char>(major << 5U | 26U), static_cast<char>(argument >> 24U),
            static_cast<char>((argument >> 16U) & 0xFFU),
            static_cast<char>((argument >> 8U) & 0xFFU), static_cast<char>(argument & 0xFFU)};
}

TEST(CborSequences, TakeAnItemOfExactlyTheLimitAndRefuseAByteMore)
{
    // Items that are no documents, each followed by rooms, more than the
    // blocks a reader reads around an item: a byte string, head and all as
    // long as the item is meant to be, of the limit, refused for what it is
    // and passed over to the rooms; a byte longer, refused for its length,
    // the sequence's last refusal, and nothing after it read. So is an
    // indefinite array of byte strings of a block, after a room, longer than
    // the limit by less than a reader's blocks: measured as its strings come.
    const CRoom room(10, 20);
    const std::string after = CborForm::Item(room);
    const std::size_t rooms = 4 * blockSize / after.size();
    const auto byteString = [](std::size_t length) -> std::vector<MadeBytes::Piece> {
        return {{HeadOfFourBytes(2, length - 5)}, MadeBytes::Run('\0', length - 5)};
    };
    const std::string blockString = HeadOfFourBytes(2, blockSize) + std::string(blockSize, '\0');
    const std::size_t strings = limit / blockString.size() + 1;
    const auto pastTheLimit = [](std::size_t record) {
        return "house CBOR at byte " + std::to_string(record + limit) + ", in the record at byte " +
               std::to_string(record) +
               ", in \"\": the item is longer than the limit of 268435456 bytes; the rest of the "
               "stream is not read";
    };
    struct LongItem {
        const char* name;
        std::string before;
        std::vector<MadeBytes::Piece> pieces;
        std::string refusal;
        bool goesOn;
    };
    const std::vector<LongItem> items = {
        {"a byte string of the limit", "", byteString(limit),
         "house CBOR at \"\" (byte 0, in the record at byte 0): expected a house-object document, "
         "found a byte string",
         true},
        {"a byte string a byte longer", "", byteString(limit + 1), pastTheLimit(0), false},
        {"an indefinite array of byte strings, after a room",
         after,
         {{"\x9f"}, {blockString, strings}, {"\xff"}},
         pastTheLimit(after.size()),
         false},
    };
    ASSERT_LT(1 + strings * blockString.size() + 1, limit + 2 * blockSize);
    for (const LongItem& item : items) {
        SCOPED_TRACE(item.name);
        std::vector<MadeBytes::Piece> pieces = item.pieces;
        pieces.insert(pieces.begin(), {item.before});
        pieces.push_back({after, rooms});
        MadeBytes made(std::move(pieces));
        std::istream stream(&made);
        CCborSequenceReader reader(stream);
        if (!item.before.empty()) {
            ASSERT_NE(reader.Next(), nullptr);
        }
        const NextRecord refused = ReadNext(reader);
        EXPECT_EQ(refused.object, nullptr);
        EXPECT_EQ(refused.refusal, item.refusal);
        if (item.goesOn) {
            for (std::size_t read = 0; read < rooms; ++read) {
                const std::unique_ptr<CBasicClass> next = reader.Next();
                ASSERT_NE(next, nullptr) << "room " << read;
                EXPECT_TRUE(next->IsEqual(&room));
                EXPECT_EQ(reader.Offset(), limit + read * after.size());
            }
        } else {
            EXPECT_LE(made.Taken(), item.before.size() + limit + 2 * blockSize);
        }
        EXPECT_EQ(reader.Next(), nullptr);
    }
}

} // namespace
