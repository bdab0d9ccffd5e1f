// One document in a stream or a file, in both forms: round trips, refusals as
// the in-memory readers give them, saves cut short by a full disk or a killed
// program, saves of one file at once, failures of the file system, and files
// saved as they are written.
#include "DocumentForms.h"
#include "FileFixture.h"
#include "PausingPipe.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using document_forms::InBothForms;
using document_forms::JsonForm;
using document_forms::RefusalOf;
using file_fixture::Calls;
using file_fixture::CallsOf;
using file_fixture::DocumentFiles;
using file_fixture::FaultyCalls;
using file_fixture::InChild;
using file_fixture::ModeOf;
using file_fixture::RunSaver;
using file_fixture::Saved;
using file_fixture::StartProgram;
using file_fixture::StatusOf;
using file_fixture::TalkingSaver;
using file_fixture::Unprivileged;
using pausing_pipe::PausingPipe;
using test_objects::EdgeObjects;
using test_objects::NumberedHouse;

TEST(DocumentStreams, GiveBackEveryObjectAsTheBytesInMemory)
{
    InBothForms([](auto form) {
        using Form = decltype(form);
        for (const auto& object : EdgeObjects()) {
            std::stringstream stream;
            Form::Write(stream, *object);
            ASSERT_EQ(stream.str(), Form::Bytes(*object));
            const std::unique_ptr<CBasicClass> read = Form::Read(stream);
            EXPECT_EQ(read->ClassName(), object->ClassName());
            EXPECT_TRUE(read->IsEqual(object.get())) << object->ToString();
            EXPECT_TRUE(stream.eof());
        }
    });
}

TEST(DocumentStreams, RefuseWhatTheReaderInMemoryRefuses)
{
    InBothForms([](auto form) {
        using Form = decltype(form);
        using Error = typename Form::Error;
        const std::string room = Form::Bytes(CRoom(10, 20));
        // None, half a document, two, and one of another format.
        const std::vector<std::string> refused = {"", room.substr(0, room.size() / 2), room + room,
                                                  Form::Bytes(CDate(1, 2, 3, 4, 5, 6)).substr(1)};
        for (const std::string& bytes : refused) {
            std::istringstream stream(bytes);
            const std::string inMemory =
                RefusalOf<Error>([&bytes] { (void)Form::FromBytes(bytes); });
            ASSERT_FALSE(inMemory.empty());
            EXPECT_EQ(RefusalOf<Error>([&stream] { (void)Form::Read(stream); }), inMemory);
        }
        std::istringstream failed(room);
        failed.setstate(std::ios_base::failbit);
        EXPECT_THROW((void)Form::Read(failed), std::ios_base::failure);
    });
}

// A document's members, each key with the bytes of its value, put together
// as either form writes them.
using Members = std::vector<std::pair<std::string, std::string>>;

struct JsonMembers {
    static std::string Text(const std::string& text) { return '"' + text + '"'; }
    static std::string Integer(unsigned number) { return std::to_string(number); }
    static std::string Object(const Members& members)
    {
        std::string object = "{";
        for (const auto& [key, value] : members) {
            object += (object.size() > 1 ? "," : "") + Text(key) + ":" + value;
        }
        return object + "}";
    }
    // A byte that no document is followed by.
    static std::string Stray() { return "x"; }
};

// Heads of one byte: the format's texts and these numbers are short.
struct CborMembers {
    static std::string Head(unsigned major, std::size_t argument)
    {
        return {static_cast<char>(major << 5U | argument)};
    }
    static std::string Text(const std::string& text) { return Head(3, text.size()) + text; }
    static std::string Integer(unsigned number) { return Head(0, number); }
    static std::string Object(const Members& members)
    {
        std::string object = Head(5, members.size());
        for (const auto& [key, value] : members) {
            object += Text(key) + value;
        }
        return object;
    }
    static std::string Stray() { return {'\0'}; }
};

// A room's document with the keys of its envelope and of its object in the
// orders given.
template <typename Build>
std::string RoomDocument(const std::vector<std::string>& envelope,
                         const std::vector<std::string>& object)
{
    const std::map<std::string, std::string> values = {{"format", Build::Text("house-object")},
                                                       {"version", Build::Integer(1)},
                                                       {"class", Build::Text("CRoom")},
                                                       {"number", Build::Integer(10)},
                                                       {"area", Build::Integer(20)}};
    Members members;
    for (const std::string& key : object) {
        members.emplace_back(key, values.at(key));
    }
    const std::string room = Build::Object(members);
    members.clear();
    for (const std::string& key : envelope) {
        members.emplace_back(key, key == "object" ? room : values.at(key));
    }
    return Build::Object(members);
}

// A document is read the same whatever the order of its keys (its class
// before its object), the quick way where they are in its writer's order and
// member by member where they are not: and whichever way it was read, a byte
// after it, or another document, is refused where the document ends, by the
// readers of one document in memory and in a stream, and by JSON Lines on
// one line. A CBOR sequence reads each document, the next one beginning
// where the one before it ends.
TEST(DocumentStreams, RefuseBytesAfterADocumentWhateverTheOrderOfItsKeys)
{
    const CRoom room(10, 20);
    const std::vector<std::vector<std::string>> envelopes = {
        {"format", "version", "class", "object"}, {"class", "format", "object", "version"}};
    const std::vector<std::vector<std::string>> objects = {{"number", "area"}, {"area", "number"}};
    InBothForms([&](auto form) {
        using Form = decltype(form);
        constexpr bool json = std::is_same_v<Form, JsonForm>;
        using Build = std::conditional_t<json, JsonMembers, CborMembers>;
        bool asWritten = false;
        for (const auto& envelope : envelopes) {
            for (const auto& object : objects) {
                const std::string document = RoomDocument<Build>(envelope, object);
                SCOPED_TRACE(envelope.front() + " first, " + object.front() + " first");
                asWritten = asWritten || document == Form::Bytes(room);
                const std::unique_ptr<CBasicClass> alone = Form::FromBytes(document);
                ASSERT_NE(alone, nullptr);
                EXPECT_TRUE(alone->IsEqual(&room));
                for (const std::string& after : {Build::Stray(), document}) {
                    const std::string bytes = document + after;
                    const std::string at = std::to_string(document.size());
                    const std::string refusal =
                        json ? "house JSON at byte " + at + " (line 1, column " +
                                   std::to_string(document.size() + 1) +
                                   "), in \"\": syntax error, expected the end of the text after "
                                   "the document, found '" +
                                   after.front() + "'"
                             : "house CBOR at byte " + at +
                                   ", in \"\": more bytes after the "
                                   "document";
                    using Error = typename Form::Error;
                    EXPECT_EQ(RefusalOf<Error>([&bytes] { (void)Form::FromBytes(bytes); }),
                              refusal);
                    std::istringstream stream(bytes);
                    EXPECT_EQ(RefusalOf<Error>([&stream] { (void)Form::Read(stream); }), refusal);
                    if constexpr (json) {
                        std::istringstream lines(bytes + "\n");
                        CJsonLinesReader reader(lines);
                        EXPECT_EQ(RefusalOf<Error>([&reader] { (void)reader.Next(); }), refusal);
                    }
                }
                if constexpr (!json) {
                    std::istringstream items(document + document);
                    CCborSequenceReader reader(items);
                    for (const std::uint64_t offset : {std::size_t{0}, document.size()}) {
                        const std::unique_ptr<CBasicClass> read = reader.Next();
                        ASSERT_NE(read, nullptr);
                        EXPECT_TRUE(read->IsEqual(&room));
                        EXPECT_EQ(reader.Offset(), offset);
                    }
                    EXPECT_EQ(reader.Next(), nullptr);
                }
            }
        }
        // One of the orders is the writer's, which the quick way reads.
        EXPECT_TRUE(asWritten);
    });
}

TEST_F(DocumentFiles, SaveExactlyTheDocumentAndLoadIt)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        const fs::path path = folder / "house";
        const CHouse house = NumberedHouse(3, 1);
        Form::Save(path, house);
        EXPECT_EQ(Contents(path), Form::Bytes(house));
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"house"});
        EXPECT_TRUE(Form::Load(path)->IsEqual(&house));
        EXPECT_EQ(Form::template LoadAs<CHouse>(path), house);
        EXPECT_THROW((void)Form::template LoadAs<CRoom>(path), typename Form::Error);

        // Saved again over it, keeping its permissions.
        fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
        const CCashOffice office(10, 20, 3);
        Form::Save(path, office);
        EXPECT_EQ(Contents(path), Form::Bytes(office));
        EXPECT_EQ(fs::status(path).permissions(), fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"house"});
    });
}

// A count of this process's reads so far, by the kernel (which holds reads of
// any file, this count's own included): "rchar", the bytes read, or "syscr",
// the calls that read.
std::size_t ReadsSoFar(const std::string& count)
{
    std::ifstream counts("/proc/self/io");
    std::string name;
    std::size_t value = 0;
    while (counts >> name >> value) {
        if (name == count + ":") {
            return value;
        }
    }
    ADD_FAILURE() << "/proc/self/io gives no " << count;
    return 0;
}

std::size_t BytesReadSoFar()
{
    return ReadsSoFar("rchar");
}

TEST_F(DocumentFiles, RefuseADocumentAsTheReaderInMemoryDoes)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        using Error = typename Form::Error;
        const fs::path path = folder / "refused";
        const std::string bytes = Form::Bytes(CRoom(10, 20)) + Form::Bytes(CRoom(10, 20));
        Put(path, bytes);
        const std::string inMemory = RefusalOf<Error>([&bytes] { (void)Form::FromBytes(bytes); });
        ASSERT_FALSE(inMemory.empty());
        EXPECT_EQ(RefusalOf<Error>([&path] { (void)Form::Load(path); }), inMemory);

        // A file past the readers' limit is refused unread; a sparse one takes no
        // disk.
        const fs::path large = folder / "large";
        Put(large, "");
        fs::resize_file(large, std::size_t{256} << 20U | 1U);
        const std::size_t readBefore = BytesReadSoFar();
        EXPECT_NE(RefusalOf<Error>([&large] {
                      (void)Form::Load(large);
                  }).find("the file is longer than the limit of 268435456 bytes"),
                  std::string::npos);
        EXPECT_LT(BytesReadSoFar() - readBefore, std::size_t{4096});
    });
}

// std::cin, synced with stdio as it is unless a program says otherwise, says
// nothing of what it holds; the readers read a file behind it in blocks all
// the same, not a byte at a time.
TEST_F(DocumentFiles, ReadStandardInputSyncedWithStdioInBlocks)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        const CHouse house = NumberedHouse(10000, 1);
        std::string many;
        for (int record = 0; record < 10; ++record) {
            many += Form::Item(NumberedHouse(1000, 1));
        }
        Put(folder / "one", Form::Bytes(house));
        Put(folder / "many", many);
        // At most a call for every 16 KiB, and a few to spare. libc++'s
        // std::cin hands out a character a call and says nothing of what
        // stdio holds: there it is read at stdio's pace, and only what it
        // gives is checked.
        const auto fewCalls = [](std::size_t calls, std::size_t bytes) {
#if defined(__GLIBCXX__)
            return calls <= bytes / 16384 + 8;
#else
            return calls > 0 && bytes > 0;
#endif
        };
        EXPECT_TRUE(InChild([&] {
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's flags
            const int file = open((folder / "one").c_str(), O_RDONLY | O_CLOEXEC);
            if (file < 0 || dup2(file, STDIN_FILENO) < 0) {
                return false;
            }
            close(file);
            const std::size_t before = ReadsSoFar("syscr");
            const bool same = Form::Read(std::cin)->IsEqual(&house);
            return same && fewCalls(ReadsSoFar("syscr") - before, Form::Bytes(house).size());
        })) << "one document";
        EXPECT_TRUE(InChild([&] {
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's flags
            const int file = open((folder / "many").c_str(), O_RDONLY | O_CLOEXEC);
            if (file < 0 || dup2(file, STDIN_FILENO) < 0) {
                return false;
            }
            close(file);
            const std::size_t before = ReadsSoFar("syscr");
            typename Form::SequenceReader reader(std::cin);
            std::size_t records = 0;
            while (reader.Next() != nullptr) {
                ++records;
            }
            return records == 10 && fewCalls(ReadsSoFar("syscr") - before, many.size());
        })) << "many documents";
    });
}

// Runs house_standard_input with a pipe of `input` for its standard input,
// written whole before it starts: gives its status and what it printed.
struct ProgramRun {
    int status = -1;
    std::string output;
};
ProgramRun ReadFromAPipe(const std::string& reader, const std::string& input)
{
    std::array<int, 2> in{};
    std::array<int, 2> out{};
    ProgramRun run;
    if (pipe(in.data()) != 0 || pipe(out.data()) != 0) {
        ADD_FAILURE() << "no pipes";
        return run;
    }
    // Far less than a pipe holds, so that the write ends at once.
    EXPECT_EQ(write(in[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(in[1]);
    const pid_t child =
        StartProgram(HOUSE_STANDARD_INPUT_PROGRAM, {reader}, {}, STDERR_FILENO, in[0], out[1]);
    close(in[0]);
    close(out[1]);
    std::array<char, 256> bytes{};
    for (ssize_t got = 0; (got = read(out[0], bytes.data(), bytes.size())) > 0;) {
        run.output.append(bytes.data(), static_cast<std::size_t>(got));
    }
    close(out[0]);
    run.status = StatusOf(child);
    return run;
}

// From a pipe, stdio reads a page at a time, and std::cin, synced with it,
// says nothing of what it holds: the readers take what stdio has read ahead
// in one read of std::cin, not a byte a call, and so make a read or two for
// each page of the pipe.
TEST(DocumentStreams, ReadStandardInputFromAPipeInWhatStdioHasReadAhead)
{
    std::string lines;
    std::string items;
    for (int32_t number = 0; number < 600; ++number) {
        lines += document_forms::JsonForm::Item(CRoom(number, 20));
        items += document_forms::CborForm::Item(CRoom(number, 20));
    }
    const CHouse house = NumberedHouse(2000, 1);
    struct PipeCase {
        const char* reader;
        std::string input;
        std::size_t objects;
    };
    const std::vector<PipeCase> cases = {
        {"json", ToJson(house), 1},
        {"cbor", document_forms::CborForm::Bytes(house), 1},
        {"json-lines", lines, 600},
        {"cbor-sequence", items, 600},
    };
    for (const PipeCase& pipeCase : cases) {
        SCOPED_TRACE(pipeCase.reader);
        ASSERT_GT(pipeCase.input.size(), std::size_t{16} << 10U);
        ASSERT_LT(pipeCase.input.size(), std::size_t{60} << 10U);
        const ProgramRun run = ReadFromAPipe(pipeCase.reader, pipeCase.input);
        EXPECT_EQ(run.status, 0);
        const std::string objects = std::to_string(pipeCase.objects) + " objects in ";
        ASSERT_EQ(run.output.substr(0, objects.size()), objects) << run.output;
        const std::size_t reads = std::stoul(run.output.substr(objects.size()));
        // libc++'s std::cin hands out a character a call and says nothing of
        // what stdio holds: there it is read at stdio's pace.
#if defined(__GLIBCXX__)
        EXPECT_LE(reads, pipeCase.input.size() / 1024 + 8) << run.output;
#else
        EXPECT_GT(reads, 0U);
#endif
    }
}

// A device that never ends, whose first byte is no document, is refused there
// rather than read to the limit.
TEST_F(DocumentFiles, RefuseADeviceAtItsFirstBytes)
{
    struct DeviceCase {
        const char* form;
        std::function<std::string()> load;
        std::string message;
    };
    const std::vector<DeviceCase> devices = {
        {"JSON", [] { return RefusalOf<CJsonError>([] { (void)LoadJsonFile("/dev/zero"); }); },
         "house JSON at byte 0 (line 1, column 1), in \"\": syntax error, expected a value, "
         "found the byte 0x00"},
        {"CBOR", [] { return RefusalOf<CCborError>([] { (void)LoadCborFile("/dev/zero"); }); },
         "house CBOR at \"\" (byte 0): expected a house-object document, found 0"},
    };
    for (const DeviceCase& device : devices) {
        SCOPED_TRACE(device.form);
        const std::size_t readBefore = BytesReadSoFar();
        EXPECT_EQ(device.load(), device.message);
        EXPECT_LT(BytesReadSoFar() - readBefore, std::size_t{1} << 20U);
    }
}

// The first bytes that each form says settle a refusal: the reader refuses
// every text that begins so in the words it gives those bytes alone, and the
// start of a document it takes never settles one, however much of it is read.
TEST(DocumentStarts, SettleARefusalOnlyWhereWhateverFollowsIsRefusedAlike)
{
    struct StartCase {
        const char* form;
        house_files::RefusedFromStart settles;
        std::function<std::string(const std::string&)> refusal;
        std::string document;
        std::vector<std::string> settled;
        std::vector<std::string> unsettled;
    };
    const std::string json = ToJson(NumberedHouse(3, 1));
    const std::vector<std::uint8_t> cborBytes = ToCbor(NumberedHouse(3, 1));
    const std::string cbor(cborBytes.begin(), cborBytes.end());
    const std::vector<StartCase> cases = {
        {"JSON",
         house_files::JsonRefusedFromStart,
         [](const std::string& text) {
             return RefusalOf<CJsonError>([&text] { (void)FromJson(text); });
         },
         json,
         {std::string(5, '\0'), "[1, 2", "  true,", "\xEF\xBB\xBF null]", "\n\tfalse"},
         {"", "tru", " \"abcdef", "-1234567", "7e100", std::string(4, '\0')}},
        {"CBOR",
         house_files::CborRefusedFromStart,
         [](const std::string& text) {
             return RefusalOf<CCborError>(
                 [&text] { (void)FromCbor(std::vector<std::uint8_t>(text.begin(), text.end())); });
         },
         cbor,
         {std::string(9, '\0'), std::string(1, '\x20') + std::string(8, 'x'),
          "\xC0\xA1" + std::string(7, 'a'), "\xF6" + std::string(8, '\xFF')},
         {"", std::string(8, '\0'), std::string(1, '\x61') + std::string(8, 'a'),
          "\x81" + std::string(8, '\0')}},
    };
    for (const StartCase& start : cases) {
        SCOPED_TRACE(start.form);
        for (const std::string& bytes : start.settled) {
            EXPECT_TRUE(start.settles(bytes)) << testing::PrintToString(bytes);
            const std::string alone = start.refusal(bytes);
            ASSERT_NE(alone, "");
            for (const std::string& tail :
                 {std::string("}"), std::string(300, ' '), start.document}) {
                EXPECT_EQ(start.refusal(bytes + tail), alone) << testing::PrintToString(bytes);
            }
        }
        for (const std::string& bytes : start.unsettled) {
            EXPECT_FALSE(start.settles(bytes)) << testing::PrintToString(bytes);
        }
        for (std::size_t length = 0; length <= start.document.size(); ++length) {
            EXPECT_FALSE(start.settles(start.document.substr(0, length))) << length;
        }
    }
}

// A pipe whose first bytes come in parts, each written once the loader has
// read those before it: a value is named whole, never as the part at hand,
// and a value whose first bytes settle the refusal (a literal of five bytes,
// a head of nine) is refused as soon as they have come, while the writer
// still holds the pipe open.
TEST_F(DocumentFiles, NameTheWholeValueOfAPipeThatComesInParts)
{
    const auto loadJson = [](const fs::path& path) {
        return RefusalOf<CJsonError>([&path] { (void)LoadJsonFile(path); });
    };
    const auto loadCbor = [](const fs::path& path) {
        return RefusalOf<CCborError>([&path] { (void)LoadCborFile(path); });
    };
    const std::string notADocument = " expected a house-object document, found ";
    struct PipeCase {
        const char* name;
        std::function<std::string(const fs::path&)> load;
        std::vector<std::string> parts;
        // Whether the refusal comes before the writer closes the pipe.
        bool early;
        std::string message;
    };
    const std::vector<PipeCase> cases = {
        {"false",
         loadJson,
         {"fals", "e"},
         true,
         "house JSON at \"\" (line 1, column 1):" + notADocument + "false"},
        {"true after white space",
         loadJson,
         {" \n tru", "e"},
         false,
         "house JSON at \"\" (line 2, column 2):" + notADocument + "true"},
        {"null after a byte order mark",
         loadJson,
         {"\xEF\xBB\xBFnul", "l"},
         false,
         "house JSON at \"\" (line 1, column 2):" + notADocument + "null"},
        {"a string",
         loadJson,
         {"\"abcdef", "ghi\""},
         false,
         "house JSON at \"\" (line 1, column 1):" + notADocument + "the string \"abcdefghi\""},
        {"a negative number",
         loadJson,
         {"-1234", "5"},
         false,
         "house JSON at \"\" (line 1, column 1):" + notADocument + "-12345"},
        {"a number",
         loadJson,
         {"12345", "6"},
         false,
         "house JSON at \"\" (line 1, column 1):" + notADocument + "123456"},
        {"a head of nine bytes",
         loadCbor,
         {"\x1b", std::string("\0\0\0\x01\0\0\0", 7), std::string(1, '\0')},
         true,
         "house CBOR at \"\" (byte 0):" + notADocument + "4294967296"},
        {"a head of three bytes",
         loadCbor,
         {"\x19", std::string("\x01\0", 2)},
         false,
         "house CBOR at \"\" (byte 0):" + notADocument + "256"},
    };
    for (const PipeCase& pipeCase : cases) {
        SCOPED_TRACE(pipeCase.name);
        const fs::path path = Folder() / "pipe";
        std::vector<PausingPipe::Part> parts;
        for (const std::string& part : pipeCase.parts) {
            parts.push_back({part, false});
        }
        if (pipeCase.early) {
            parts.push_back({"", true});
        }
        {
            PausingPipe pipe(path, std::move(parts));
            EXPECT_EQ(pipeCase.load(path), pipeCase.message);
            if (pipeCase.early) {
                EXPECT_TRUE(pipe.Answered()) << "refused only once the writer closed the pipe";
            }
        }
        fs::remove(path);
    }
}

// What a file operation throws, run as a user without privileges (a child
// process, where the tests run as root, whom permissions do not stop).
struct FailureCase {
    const char* name;
    bool unprivileged;
    std::errc error;
    // Prepares the folder it is given and gives the path to save to or
    // load from.
    std::function<fs::path(const fs::path& folder)> prepare;
    bool save;
};

// Whether the operation throws filesystem_error for `path` with `error`,
// its message naming the path.
template <typename Form> bool FailsWith(const FailureCase& failure, const fs::path& path)
{
    try {
        if (failure.save) {
            Form::Save(path, CRoom(10, 20));
        } else {
            (void)Form::Load(path);
        }
    } catch (const fs::filesystem_error& error) {
        return error.path1() == path && error.code() == std::make_error_code(failure.error) &&
               std::string(error.what()).find(path.string()) != std::string::npos;
    }
    return false;
}

TEST_F(DocumentFiles, ThrowFileSystemErrorsNamingThePathAndLeaveNothingBehind)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        const std::vector<FailureCase> failures = {
            {"no such file", false, std::errc::no_such_file_or_directory,
             [](const fs::path& in) { return in / "missing"; }, false},
            {"a folder to load", false, std::errc::is_a_directory,
             [](const fs::path& in) { return in; }, false},
            {"no such folder", false, std::errc::no_such_file_or_directory,
             [](const fs::path& in) { return in / "missing" / "house"; }, true},
            {"a folder to save to", false, std::errc::is_a_directory,
             [](const fs::path& in) {
                 fs::create_directory(in / "house");
                 return in / "house";
             },
             true},
            {"a file no one may read", true, std::errc::permission_denied,
             [](const fs::path& in) {
                 std::ofstream(in / "private") << "{}";
                 fs::permissions(in / "private", fs::perms::none);
                 return in / "private";
             },
             false},
            // A shell's > refuses to replace a file no one may write; a folder
            // that cannot be read cannot be synced once the new file is in
            // place: both are refused before anything changes.
            {"a file no one may write", true, std::errc::permission_denied,
             [](const fs::path& in) {
                 fs::permissions(in, fs::perms::all);
                 std::ofstream(in / "read-only") << "{}";
                 fs::permissions(in / "read-only", fs::perms::owner_read | fs::perms::group_read |
                                                       fs::perms::others_read);
                 return in / "read-only";
             },
             true},
            {"a folder no one may read", true, std::errc::permission_denied,
             [](const fs::path& in) {
                 fs::create_directory(in / "unreadable");
                 fs::permissions(in / "unreadable",
                                 fs::perms::owner_write | fs::perms::owner_exec |
                                     fs::perms::group_write | fs::perms::group_exec |
                                     fs::perms::others_write | fs::perms::others_exec);
                 return in / "unreadable" / "house";
             },
             true},
            {"a folder no one may write to", true, std::errc::permission_denied,
             [](const fs::path& in) {
                 fs::create_directory(in / "locked");
                 fs::permissions(in / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                                    fs::perms::others_read |
                                                    fs::perms::others_exec);
                 return in / "locked" / "house";
             },
             true},
        };
        for (const FailureCase& failure : failures) {
            SCOPED_TRACE(failure.name);
            const fs::path caseFolder = folder / failure.name;
            fs::create_directory(caseFolder);
            fs::permissions(caseFolder, fs::status(folder).permissions());
            const fs::path path = failure.prepare(caseFolder);
            const std::vector<std::string> before = NamesIn(caseFolder);
            const std::string contentsBefore = fs::is_regular_file(path) ? Contents(path) : "";
            const bool existed = fs::exists(path);
            if (failure.unprivileged) {
                EXPECT_TRUE(
                    Unprivileged([&failure, &path] { return FailsWith<Form>(failure, path); }));
            } else {
                EXPECT_TRUE(FailsWith<Form>(failure, path));
            }
            EXPECT_EQ(NamesIn(caseFolder), before);
            EXPECT_EQ(fs::exists(path), existed);
            if (fs::is_regular_file(path)) {
                EXPECT_EQ(Contents(path), contentsBefore);
            }
        }
    });
}

TEST_F(DocumentFiles, KeepAFilesModeAndGiveANewOneWhatTheUmaskLeaves)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        const fs::path path = folder / "house";
        // Besides 0644, modes that a new file under the usual umask (022)
        // would not get, the sticky bit among them.
        for (const mode_t mode : {0644U, 0640U, 0400U, 01644U}) {
            SCOPED_TRACE(::testing::Message() << std::oct << mode);
            Put(path, "old");
            ASSERT_EQ(chmod(path.c_str(), mode), 0);
            Form::Save(path, CRoom(10, 20));
            EXPECT_EQ(Contents(path), Form::Bytes(CRoom(10, 20)));
            EXPECT_EQ(ModeOf(path), mode);
        }
        struct NewFileCase {
            mode_t mask;
            mode_t mode;
        };
        const std::vector<NewFileCase> newFiles = {
            {027, 0640}, {002, 0664}, {077, 0600}, {0, 0666}};
        for (const NewFileCase& newFile : newFiles) {
            SCOPED_TRACE(::testing::Message() << "umask " << std::oct << newFile.mask);
            fs::remove(path);
            EXPECT_TRUE(InChild([&newFile, &path] {
                (void)umask(newFile.mask);
                Form::Save(path, CRoom(10, 20));
                return true;
            }));
            EXPECT_EQ(ModeOf(path), newFile.mode);
            EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"house"});
        }
    });
}

// A house_save_file that saves forever, reporting each save done and making
// the next when told, so that a test chooses where in a save it is killed
// however slowly the machine runs. Its errors go to the test's own.
class ForeverSaver {
public:
    ForeverSaver(const std::string& form, const fs::path& path, std::size_t rooms)
        : m_saver({form, path.string(), std::to_string(rooms), "forever"}, {}, STDERR_FILENO)
    {
    }

    // Waits for the saver to report a save done: false if it ended instead.
    [[nodiscard]] bool AwaitSave() const { return m_saver.Hear() == "saved"; }

    // Tells the saver to make its next save.
    void SaveNext() const { m_saver.GoOn(); }

    // Kills the saver and gives its status; -1 if there is none to kill.
    int Kill() { return m_saver.Kill(); }

private:
    TalkingSaver m_saver;
};

// The environment in which a saver's writes to files fail as on a disk that
// is full past `budget` bytes, or with `kill`, end it by SIGKILL there.
std::vector<std::string> FailingWrites(std::size_t budget, bool kill = false)
{
    std::vector<std::string> environment =
        FaultyCalls({"HOUSE_WRITE_BUDGET=" + std::to_string(budget)});
    if (kill) {
        environment.emplace_back("HOUSE_WRITE_KILL=1");
    }
    return environment;
}

// Budgets that stop a save of `size` bytes before its first byte, after it,
// past the first block, halfway and before its last.
std::vector<std::size_t> WriteBudgets(std::size_t size)
{
    return {0, 1, 4096, size / 2, size - 1};
}

TEST_F(DocumentFiles, KeepTheOldDocumentWholeWhenTheDiskFills)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        const fs::path path = folder / "house";
        constexpr std::size_t rooms = 2000;
        const std::string old = Form::Bytes(CRoom(10, 20));
        const std::string saved = Form::Bytes(NumberedHouse(rooms, 1));
        for (const std::size_t budget : WriteBudgets(saved.size())) {
            SCOPED_TRACE(budget);
            Put(path, old);
            const Saved run =
                RunSaver({Form::name, path.string(), std::to_string(rooms)}, FailingWrites(budget));
            EXPECT_EQ(run.status, 1);
            EXPECT_NE(run.error.find("No space left on device"), std::string::npos) << run.error;
            EXPECT_NE(run.error.find(path.string()), std::string::npos) << run.error;
            EXPECT_EQ(Contents(path), old);
            EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"house"});
        }
        const Saved run = RunSaver({Form::name, path.string(), std::to_string(rooms)},
                                   FailingWrites(saved.size()));
        EXPECT_EQ(run.status, 0) << run.error;
        EXPECT_EQ(Contents(path), saved);
    });
}

// A pending file shows nothing of what it is given before it is committed:
// the old file stays as it was and no name appears beside it, however many
// blocks are written; committed, it holds exactly what the stream writers
// write, and keeps the old file's mode.
TEST_F(DocumentFiles, ShowAPendingFileOnlyOnceItIsCommitted)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        const std::vector<std::unique_ptr<CBasicClass>> objects = EdgeObjects();
        // Over an old file, and where there is none.
        for (const bool replacing : {true, false}) {
            SCOPED_TRACE(replacing ? "replacing" : "new");
            const fs::path path = folder / (replacing ? "old" : "new");
            if (replacing) {
                Put(path, "old");
                ASSERT_EQ(chmod(path.c_str(), 0640), 0);
            }
            const std::vector<std::string> before = NamesIn(folder);
            house_files::CPendingFile file(path);
            EXPECT_TRUE(file.ReplacesWhole());
            std::string written;
            while (written.size() < (std::size_t{1} << 20U)) {
                for (const auto& object : objects) {
                    Form::WriteItem(file, *object);
                    std::ostringstream item;
                    Form::WriteItem(item, *object);
                    written += item.str();
                }
            }
            EXPECT_EQ(NamesIn(folder), before);
            EXPECT_EQ(Contents(path), replacing ? "old" : "");
            file.Commit();
            EXPECT_TRUE(Contents(path) == written) << Contents(path).size() << " bytes saved";
            const mode_t mask = umask(0);
            (void)umask(mask);
            EXPECT_EQ(ModeOf(path), replacing ? 0640U : 0666U & ~mask);
            std::vector<std::string> after = before;
            if (!replacing) {
                after.insert(after.begin(), "new");
            }
            EXPECT_EQ(NamesIn(folder), after);
            // Done, it writes nothing more.
            EXPECT_THROW(file.Write(std::string_view("more")), std::logic_error);
            EXPECT_THROW(file.Commit(), std::logic_error);
            EXPECT_TRUE(Contents(path) == written);
        }
    });
}

// However a pending file is let go without a commit, the path stays as it was
// and nothing is left beside it; one moved from saves nothing, and the one it
// moved to saves what was written.
TEST_F(DocumentFiles, LeaveThePathAsItWasWhenAPendingFileIsNotCommitted)
{
    struct LetGoCase {
        const char* name;
        // Lets go of a pending file with three blocks and a byte written.
        std::function<void(house_files::CPendingFile& file, const fs::path& folder)> letGo;
    };
    const std::vector<LetGoCase> cases = {
        {"abandoned",
         [](house_files::CPendingFile& file, const fs::path& /*folder*/) {
             file.Abandon();
             EXPECT_THROW(file.Write(std::string_view("more")), std::logic_error);
             EXPECT_THROW(file.Commit(), std::logic_error);
             file.Abandon();
         }},
        {"destroyed", [](house_files::CPendingFile& /*file*/, const fs::path& /*folder*/) {}},
        {"assigned over, and the one assigned destroyed",
         [](house_files::CPendingFile& file, const fs::path& folder) {
             file = house_files::CPendingFile(folder / "other");
             file.Write(std::string_view("other"));
         }},
        {"moved from, and the one moved to destroyed",
         [](house_files::CPendingFile& file, const fs::path& /*folder*/) {
             {
                 const house_files::CPendingFile taker(std::move(file));
                 EXPECT_TRUE(taker.ReplacesWhole());
             }
             // NOLINTBEGIN(bugprone-use-after-move,hicpp-invalid-access-moved): what a moved-from
             // one does
             EXPECT_FALSE(file.ReplacesWhole());
             EXPECT_THROW(file.Write(std::string_view("more")), std::logic_error);
             EXPECT_THROW(file.Commit(), std::logic_error);
             // NOLINTEND(bugprone-use-after-move,hicpp-invalid-access-moved)
         }},
    };
    const fs::path folder = FolderFor("let-go");
    const fs::path path = folder / "house";
    const std::string bytes(3 * (std::size_t{64} << 10U) + 1, 'x');
    for (const bool replacing : {true, false}) {
        for (const LetGoCase& letGo : cases) {
            SCOPED_TRACE(std::string(letGo.name) + (replacing ? ", replacing" : ", new"));
            fs::remove(path);
            if (replacing) {
                Put(path, "old");
            }
            const std::vector<std::string> before = NamesIn(folder);
            {
                house_files::CPendingFile file(path);
                file.Write(bytes);
                letGo.letGo(file, folder);
            }
            EXPECT_EQ(NamesIn(folder), before);
            EXPECT_EQ(Contents(path), replacing ? "old" : "");
        }
    }
    house_files::CPendingFile file(path);
    file.Write(bytes);
    house_files::CPendingFile taker(std::move(file));
    taker.Commit();
    EXPECT_TRUE(Contents(path) == bytes);
}

// A save of a sequence as it is written holds a block of it at a time,
// whatever its length, and writes it in few calls: 64 MiB of houses of one
// room, a hundred bytes or so each.
TEST_F(DocumentFiles, SaveASequenceOfAnyLengthInLittleMemoryAndFewWrites)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        const fs::path path = folder / "houses";
        const fs::path log = Folder() / (std::string(Form::name) + "-calls");
        constexpr std::size_t mebibytes = 64;
        constexpr std::size_t bytes = mebibytes << 20U;
        std::vector<std::string> environment = FaultyCalls({"HOUSE_CALL_LOG=" + log.string()});
        // AddressSanitizer's quarantine would keep 256 MiB of freed records.
        environment.emplace_back("ASAN_OPTIONS=verify_asan_link_order=0:quarantine_size_mb=1");
        const Saved run = RunSaver(
            {Form::name, path.string(), "1", "stream", std::to_string(mebibytes)}, environment);
        ASSERT_EQ(run.status, 0) << run.error;

        const std::string item = Form::Item(NumberedHouse(1, 1));
        std::string expected;
        expected.reserve(bytes + item.size());
        while (expected.size() < bytes) {
            expected += item;
        }
        EXPECT_TRUE(Contents(path) == expected) << Contents(path).size() << " bytes saved";
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"houses"});
        std::istringstream printed(run.output);
        std::string word;
        std::size_t grew = 0;
        printed >> word >> grew;
        EXPECT_EQ(word, "grew") << run.output;
        // A quarter of what is written; a block, and the allocator's own,
        // are a few MiB at most.
        EXPECT_LT(grew, bytes / 4);
        // 16 KiB a write at the least.
        EXPECT_LE(CallsOf(log, path).writes.size(), bytes / 16384);
    });
}

// A streaming save cut short in its middle, by a full disk or a kill, leaves
// the old file as it was, or no file where there was none, and nothing
// beside it.
TEST_F(DocumentFiles, KeepTheOldFileWhenAStreamingSaveIsCutShort)
{
    struct CutCase {
        const char* name;
        bool kill;
        int status;
        std::vector<std::string> faults;
    };
    const std::vector<CutCase> cuts = {
        {"the disk full", false, 1, {}},
        {"the disk full without unnamed files", false, 1, {"HOUSE_NO_UNNAMED_FILES=1"}},
        {"killed", true, 128 + SIGKILL, {}}};
    InBothForms([this, &cuts](auto form) {
        using Form = decltype(form);
        for (const CutCase& cut : cuts) {
            for (const bool replacing : {true, false}) {
                SCOPED_TRACE(std::string(cut.name) + (replacing ? ", replacing" : ", new"));
                const fs::path folder =
                    FolderFor(std::string(Form::name) + "-" + std::to_string(&cut - cuts.data()) +
                              (replacing ? "-old" : "-new"));
                const fs::path path = folder / "houses";
                if (replacing) {
                    Put(path, "old");
                }
                const std::vector<std::string> before = NamesIn(folder);
                // A mebibyte into 8.
                std::vector<std::string> environment =
                    FailingWrites(std::size_t{1} << 20U, cut.kill);
                environment.insert(environment.end(), cut.faults.begin(), cut.faults.end());
                const Saved run =
                    RunSaver({Form::name, path.string(), "100", "stream", "8"}, environment);
                EXPECT_EQ(run.status, cut.status) << run.error;
                if (!cut.kill) {
                    EXPECT_NE(run.error.find("No space left on device"), std::string::npos)
                        << run.error;
                    EXPECT_NE(run.error.find(path.string()), std::string::npos) << run.error;
                }
                EXPECT_EQ(Contents(path), replacing ? "old" : "");
                EXPECT_EQ(NamesIn(folder), before);
            }
        }
    });
}

// A save under system calls that fail as file systems' do, and the error it
// ends in, or none where it saves all the same.
struct CallFaultCase {
    const char* name;
    std::vector<std::string> faults;
    const char* error;
};

TEST_F(DocumentFiles, SaveWholeAndSyncedOrNotAtAllWhateverTheCallsReport)
{
    const std::vector<CallFaultCase> cases = {
        {"calls that all succeed", {}, nullptr},
        {"a write interrupted once", {"HOUSE_WRITE_INTERRUPT=1"}, nullptr},
        {"writes cut short to 16 bytes", {"HOUSE_WRITE_MOST=16"}, nullptr},
        {"an interrupted write, then short ones",
         {"HOUSE_WRITE_INTERRUPT=1", "HOUSE_WRITE_MOST=16"},
         nullptr},
        {"close failing", {"HOUSE_CLOSE_ERROR=1"}, "Input/output error"},
        {"close failing after short writes",
         {"HOUSE_CLOSE_ERROR=1", "HOUSE_WRITE_MOST=16"},
         "Input/output error"},
        {"no unnamed files", {"HOUSE_NO_UNNAMED_FILES=1"}, nullptr},
        {"close failing without unnamed files",
         {"HOUSE_NO_UNNAMED_FILES=1", "HOUSE_CLOSE_ERROR=1"},
         "Input/output error"},
    };
    InBothForms([this, &cases](auto form) {
        using Form = decltype(form);
        constexpr std::size_t rooms = 100;
        const std::string old = Form::Bytes(CRoom(10, 20));
        const std::string saved = Form::Bytes(NumberedHouse(rooms, 1));
        const fs::path log = Folder() / "calls";
        for (const CallFaultCase& fault : cases) {
            // Over an old file, and where there is none.
            for (const bool replacing : {true, false}) {
                SCOPED_TRACE(std::string(fault.name) + (replacing ? ", replacing" : ", new"));
                const fs::path folder =
                    FolderFor(std::string(Form::name) + (replacing ? "-old-" : "-new-") +
                              std::to_string(&fault - cases.data()));
                const fs::path path = folder / "house";
                if (replacing) {
                    Put(path, old);
                }
                const std::vector<std::string> before = NamesIn(folder);
                fs::remove(log);
                std::vector<std::string> environment = fault.faults;
                environment.push_back("HOUSE_CALL_LOG=" + log.string());
                environment.push_back("HOUSE_LISTED_FOLDER=" + folder.string());
                const Saved run = RunSaver({Form::name, path.string(), std::to_string(rooms)},
                                           FaultyCalls(environment));
                const Calls calls = CallsOf(log, path);
                std::string order;
                for (const std::string& call : calls.order) {
                    order += call + "; ";
                }
                SCOPED_TRACE("calls: " + order);

                // While the file is written, the folder shows no name of it but
                // a hidden one.
                EXPECT_EQ(calls.visible, std::set<std::string>(before.begin(), before.end()));
                const auto place = std::find(calls.order.begin(), calls.order.end(), "place");
                if (fault.error == nullptr) {
                    EXPECT_EQ(run.status, 0) << run.error;
                    EXPECT_EQ(Contents(path), saved);
                    // Its data on the disk before it takes the path, and the
                    // path on the disk after.
                    EXPECT_EQ(std::count(calls.order.begin(), calls.order.end(), "place"), 1);
                    EXPECT_TRUE(std::find(calls.order.begin(), place, "sync file") != place)
                        << "the file took the path unsynced";
                    EXPECT_TRUE(std::find(place, calls.order.end(), "sync folder") !=
                                calls.order.end())
                        << "the folder was not synced after the file took the path";
                } else {
                    EXPECT_EQ(run.status, 1);
                    EXPECT_NE(run.error.find(fault.error), std::string::npos) << run.error;
                    EXPECT_NE(run.error.find(path.string()), std::string::npos) << run.error;
                    EXPECT_TRUE(place == calls.order.end()) << "the file took the path";
                    if (replacing) {
                        EXPECT_EQ(Contents(path), old);
                    }
                }
                // No file left beside it, and none made where the save failed.
                const std::vector<std::string> after = replacing || fault.error == nullptr
                                                           ? std::vector<std::string>{"house"}
                                                           : std::vector<std::string>{};
                EXPECT_EQ(NamesIn(folder), after);
            }
        }
    });
}

TEST_F(DocumentFiles, RefuseAFolderAtThePathBeforeWritingAByte)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        const fs::path path = folder / "house";
        fs::create_directory(path);
        Put(path / "inside", "kept");
        // On a full disk, a write would fail first, with ENOSPC.
        const Saved run = RunSaver({Form::name, path.string(), "3"}, FailingWrites(0));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.error.find("Is a directory"), std::string::npos) << run.error;
        EXPECT_EQ(run.error.find("No space left on device"), std::string::npos) << run.error;
        EXPECT_NE(run.error.find(path.string()), std::string::npos) << run.error;
        EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"house"});
        EXPECT_EQ(NamesIn(path), std::vector<std::string>{"inside"});
        EXPECT_EQ(Contents(path / "inside"), "kept");
    });
}

TEST_F(DocumentFiles, HoldOneDocumentWholeWhereverTheSaverIsKilled)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        const fs::path path = folder / "house";
        constexpr std::size_t rooms = 20000;
        const std::string first = Form::Bytes(NumberedHouse(rooms, 1));
        const std::string second = Form::Bytes(NumberedHouse(rooms, 2));
        // Killed at a byte of its write, a saver leaves the old document.
        for (const std::size_t budget : WriteBudgets(first.size())) {
            SCOPED_TRACE(budget);
            Put(path, second);
            const Saved run = RunSaver({Form::name, path.string(), std::to_string(rooms)},
                                       FailingWrites(budget, true));
            EXPECT_EQ(run.status, 128 + SIGKILL) << run.error;
            EXPECT_EQ(Contents(path), second);
            EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"house"});
        }
        // Anywhere else, before its write or after it, it leaves the old one or
        // the new. Each saver saves the first house and then the second, half a
        // megabyte or so, and is killed during its third save (of the first
        // again) or just after it: at points spread from the save's start to a
        // quarter past the time the second save took.
        constexpr int points = 16;
        for (int point = 0; point < points; ++point) {
            Put(path, first);
            ForeverSaver saver(Form::name, path, rooms);
            ASSERT_TRUE(saver.AwaitSave()) << "the saver did not save";
            EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"house"});
            const auto started = std::chrono::steady_clock::now();
            saver.SaveNext();
            ASSERT_TRUE(saver.AwaitSave()) << "the saver did not save again";
            const auto took = std::chrono::steady_clock::now() - started;
            ASSERT_EQ(Contents(path), second);
            saver.SaveNext();
            std::this_thread::sleep_for(took * point / (points - 4));
            EXPECT_EQ(saver.Kill(), 128 + SIGKILL);
            const std::string contents = Contents(path);
            EXPECT_TRUE(contents == first || contents == second) << "killed at point " << point;
            // Nothing beside it, but for the file's hidden name where the kill
            // came between its link and its rename (which the next save
            // removes).
            const std::vector<std::string> names = NamesIn(folder);
            EXPECT_TRUE(names == std::vector<std::string>{"house"} ||
                        (names.size() == 2 && names.front().rfind(".house-", 0) == 0 &&
                         names.back() == "house"))
                << "killed at point " << point << ": " << names.front();
        }
    });
}

TEST_F(DocumentFiles, LeaveNoFileOnceTheSaveAfterAKilledOneIsDone)
{
    struct KillCase {
        const char* name;
        std::vector<std::string> faults;
        // Whether the killed save leaves the file under its hidden name.
        bool leavesHidden;
    };
    const std::vector<KillCase> kills = {
        {"killed writing", {"HOUSE_WRITE_BUDGET=4096", "HOUSE_WRITE_KILL=1"}, false},
        {"killed writing a file with a name",
         {"HOUSE_WRITE_BUDGET=4096", "HOUSE_WRITE_KILL=1", "HOUSE_NO_UNNAMED_FILES=1"},
         true},
        {"killed between the link and the rename", {"HOUSE_KILL_AFTER_LINK=1"}, true},
    };
    InBothForms([this, &kills](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        const fs::path path = folder / "house";
        constexpr std::size_t rooms = 2000;
        for (const KillCase& kill : kills) {
            SCOPED_TRACE(kill.name);
            Put(path, "old");
            const Saved killed = RunSaver({Form::name, path.string(), std::to_string(rooms)},
                                          FaultyCalls(kill.faults));
            EXPECT_EQ(killed.status, 128 + SIGKILL) << killed.error;
            EXPECT_EQ(Contents(path), "old");
            const std::vector<std::string> names = NamesIn(folder);
            EXPECT_EQ(names.size(), kill.leavesHidden ? 2U : 1U);
            EXPECT_EQ(names.back(), "house");
            const Saved next = RunSaver({Form::name, path.string(), std::to_string(rooms)}, {});
            EXPECT_EQ(next.status, 0) << next.error;
            EXPECT_EQ(Contents(path), Form::Bytes(NumberedHouse(rooms, 1)));
            EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"house"});
        }
    });
}

// A saver of NumberedHouse(rooms, 1) to `path`, held at `step` of its save
// until the test lets it go on, with the preload's further `faults`.
class HeldSaver {
public:
    HeldSaver(const std::string& form, const fs::path& path, std::size_t rooms,
              const std::string& step, std::vector<std::string> faults)
        : m_step(step), m_saver({form, path.string(), std::to_string(rooms)},
                                FaultyCalls(With(std::move(faults), "HOUSE_HOLD_AT=" + step)))
    {
    }

    // Waits for the saver to be held: false if it ended instead.
    [[nodiscard]] bool AwaitHold() const { return m_saver.Hear() == "held " + m_step; }

    [[nodiscard]] Saved Finish() { return m_saver.Finish(); }

private:
    static std::vector<std::string> With(std::vector<std::string> entries, std::string entry)
    {
        entries.push_back(std::move(entry));
        return entries;
    }

    std::string m_step;
    TalkingSaver m_saver;
};

// On a file system with unnamed files, and on one without.
struct FileSystemCase {
    const char* name;
    std::vector<std::string> faults;
};
const std::vector<FileSystemCase>& FileSystems()
{
    static const std::vector<FileSystemCase> fileSystems = {
        {"unnamed files", {}}, {"no unnamed files", {"HOUSE_NO_UNNAMED_FILES=1"}}};
    return fileSystems;
}

// Whether `names` are "house" and, beside it, `hidden` hidden names.
::testing::AssertionResult HiddenBesideTheHouse(const std::vector<std::string>& names,
                                                std::size_t hidden)
{
    std::size_t found = 0;
    for (const std::string& name : names) {
        if (name.rfind(".house-", 0) == 0) {
            ++found;
        } else if (name != "house") {
            return ::testing::AssertionFailure() << "a name not hidden: " << name;
        }
    }
    if (found != hidden || names.size() != hidden + 1) {
        return ::testing::AssertionFailure()
               << names.size() << " names, " << found << " hidden, not " << hidden;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(DocumentFiles, LeaveTheNewFileOfASaveBesideOneStillSyncingItsFolder)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        // A case of its own, which a save that cannot be held ends alone.
        const auto saveBoth = [this](const FileSystemCase& fileSystem) {
            const fs::path folder = FolderFor(std::string(Form::name) + "-" + fileSystem.name);
            const fs::path path = folder / "house";
            Put(path, "old");
            // The first save has put its file in place and is slow to sync the
            // folder; the second has its new file whole under a hidden name,
            // which it is about to rename over the path.
            HeldSaver first(Form::name, path, 1, "sync folder", fileSystem.faults);
            ASSERT_TRUE(first.AwaitHold());
            ASSERT_EQ(Contents(path), Form::Bytes(NumberedHouse(1, 1)))
                << "the folder was synced before the file took the path";
            HeldSaver second(Form::name, path, 2, "place house", fileSystem.faults);
            ASSERT_TRUE(second.AwaitHold());
            ASSERT_TRUE(HiddenBesideTheHouse(NamesIn(folder), 1));

            const Saved firstDone = first.Finish();
            EXPECT_EQ(firstDone.status, 0) << firstDone.error;
            EXPECT_TRUE(HiddenBesideTheHouse(NamesIn(folder), 1))
                << "the first save removed the second's new file";
            const Saved secondDone = second.Finish();
            EXPECT_EQ(secondDone.status, 0) << secondDone.error;
            EXPECT_EQ(Contents(path), Form::Bytes(NumberedHouse(2, 1)));
            EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"house"});
        };
        for (const FileSystemCase& fileSystem : FileSystems()) {
            SCOPED_TRACE(fileSystem.name);
            saveBoth(fileSystem);
        }
    });
}

TEST_F(DocumentFiles, SaveBesideLiveSavesOfTheSameFileUnderAnotherHiddenName)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        // One save, or two, hold their new files whole under hidden names,
        // about to rename them over the path, while another saves: the file's
        // own hidden name is taken, and then another too. A case of its own,
        // which a save that cannot be held ends alone.
        const auto saveBeside = [this](const FileSystemCase& fileSystem, std::size_t live) {
            const fs::path folder = FolderFor(std::string(Form::name) + "-" + fileSystem.name +
                                              "-" + std::to_string(live));
            const fs::path path = folder / "house";
            Put(path, "old");
            std::vector<std::unique_ptr<HeldSaver>> held;
            for (std::size_t rooms = 1; rooms <= live; ++rooms) {
                held.push_back(std::make_unique<HeldSaver>(Form::name, path, rooms, "place house",
                                                           fileSystem.faults));
                ASSERT_TRUE(held.back()->AwaitHold()) << "save " << rooms;
            }
            ASSERT_TRUE(HiddenBesideTheHouse(NamesIn(folder), live));

            const std::size_t rooms = live + 1;
            const Saved beside = RunSaver({Form::name, path.string(), std::to_string(rooms)},
                                          FaultyCalls(fileSystem.faults));
            EXPECT_EQ(beside.status, 0) << beside.error;
            EXPECT_EQ(Contents(path), Form::Bytes(NumberedHouse(rooms, 1)));
            EXPECT_TRUE(HiddenBesideTheHouse(NamesIn(folder), live))
                << "a live save's new file was taken for a stale one";
            // The first held renames last.
            for (auto saver = held.rbegin(); saver != held.rend(); ++saver) {
                const Saved done = (*saver)->Finish();
                EXPECT_EQ(done.status, 0) << done.error;
            }
            EXPECT_EQ(Contents(path), Form::Bytes(NumberedHouse(1, 1)));
            EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"house"});
        };
        for (const FileSystemCase& fileSystem : FileSystems()) {
            for (const std::size_t live : {1U, 2U}) {
                SCOPED_TRACE(::testing::Message() << fileSystem.name << ", " << live << " live");
                saveBeside(fileSystem, live);
            }
        }
    });
}

} // namespace
