// Running out of memory while writing or reading documents, JSON and CBOR:
// the 1st, 2nd, ...
// allocation fails in turn until the operation completes. Each failure must
// throw std::bad_alloc and nothing else, leak nothing and leave the target as
// it was; the run that completes must give the fault-free result. The text
// functions build no tree of the document; nlohmann's hooks do, and a tree's
// destructor allocates (nlohmann/json issues 4653 and 5135), so that a failure
// there ends the program: they are left out. Then what the readers of
// streams, files and sequences take: a file in one block of its size, no more
// of a stream than the limit however much it claims, and a document of a
// sequence read once.
#include "model/Cbor.h"
#include "model/CborFiles.h"
#include "model/Json.h"

#include "AllocationCounter.h"
#include "DocumentForms.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <new>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace {

CHouse SomeHouse()
{
    CHouse house(CDate(27, 12, 1978, 0, 0, 0));
    for (int32_t number = 1; number <= 30; ++number) {
        house.AddRoom(CRoom(number, 20));
    }
    return house;
}

// The operation's result, or empty where it threw std::bad_alloc, after
// checking that no block leaked.
std::optional<std::string> RunWithFailure(const std::function<std::string()>& operation,
                                          std::size_t failing)
{
    const std::ptrdiff_t liveBefore = allocation_counter::Live();
    allocation_counter::FailAllocation(failing);
    try {
        std::string result = operation();
        allocation_counter::FailAllocation(0);
        return result;
    } catch (const std::bad_alloc&) {
        allocation_counter::FailAllocation(0);
        EXPECT_EQ(allocation_counter::Live(), liveBefore) << "leak after allocation " << failing;
        return std::nullopt;
    }
}

TEST(DocumentAllocationTest, EveryAllocationFailureThrowsBadAllocAlone)
{
    const CHouse house = SomeHouse();
    const std::string text = ToJson(house, 2);
    const std::vector<uint8_t> bytes = ToCbor(house);
    // The last room made equal to the first: 1/20 in place of 30/20.
    std::vector<uint8_t> repeatingBytes = bytes;
    const std::vector<uint8_t> lastRoom = {0x66, 'n', 'u', 'm', 'b', 'e', 'r', 0x18, 30};
    const auto last =
        std::search(repeatingBytes.begin(), repeatingBytes.end(), lastRoom.begin(), lastRoom.end());
    ASSERT_NE(last, repeatingBytes.end());
    repeatingBytes.erase(std::next(last, 7), std::next(last, 9));
    repeatingBytes.insert(std::next(last, 7), 1);
    CHouse target(CDate(1, 1, 2000, 0, 0, 0));
    const std::string targetBefore = target.ToString();
    const std::vector<std::pair<const char*, std::function<std::string()>>> operations = {
        {"ToJson", [&] { return ToJson(house, 2); }},
        {"FromJson", [&] { return FromJson(text)->ToString(); }},
        {"FromJsonAs",
         [&] {
             auto read = FromJsonAs<CHouse>(text);
             std::string result = read.ToString();
             target = std::move(read);
             return result;
         }},
        {"Refusal",
         [&] {
             try {
                 target = FromJsonAs<CHouse>(text.substr(0, text.size() - 1));
             } catch (const CJsonError& error) {
                 return std::string(error.what());
             }
             return std::string("accepted");
         }},
        {"ToCbor", [&] { return std::to_string(ToCbor(house).size()); }},
        {"FromCbor", [&] { return FromCbor(bytes)->ToString(); }},
        {"FromCborAs",
         [&] {
             auto read = FromCborAs<CHouse>(bytes);
             std::string result = read.ToString();
             target = std::move(read);
             return result;
         }},
        {"CborRefusal",
         [&] {
             try {
                 target = FromCborAs<CHouse>(bytes.data(), bytes.size() - 1);
             } catch (const CCborError& error) {
                 return std::string(error.what());
             }
             return std::string("accepted");
         }},
        {"CborRepeatedRoom",
         [&] {
             try {
                 target = FromCborAs<CHouse>(repeatingBytes);
             } catch (const CCborError& error) {
                 return std::string(error.what());
             }
             return std::string("accepted");
         }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        target = CHouse(CDate(1, 1, 2000, 0, 0, 0));
        const std::optional<std::string> faultFree = RunWithFailure(operation, 0);
        ASSERT_TRUE(faultFree.has_value());
        std::size_t failing = 1;
        std::optional<std::string> completed;
        for (; !completed; ++failing) {
            target = CHouse(CDate(1, 1, 2000, 0, 0, 0));
            completed = RunWithFailure(operation, failing);
            if (!completed) {
                EXPECT_EQ(target.ToString(), targetBefore) << "after allocation " << failing;
            }
            ASSERT_LT(failing, 2000U) << "the operation never completed";
        }
        EXPECT_GT(failing - 2, 0U) << "no allocation failed";
        EXPECT_EQ(*completed, *faultFree);
    }
}

// A refusal takes no more memory than its short message: a text that would
// pass the readers' limit (the 359 MB that a house of 25,000 rooms is at the
// widest indent) is refused before any of it is made, and a key, string or
// number of a mebibyte is named without being copied.
TEST(DocumentAllocationTest, RefusalsTakeNoMemoryForWhatTheyRefuse)
{
    CHouse::RoomList rooms;
    for (int32_t number = 0; number < 25000; ++number) {
        rooms.emplace_back(number, 0);
    }
    const CHouse house = *CHouse::FromRooms(CDate(27, 12, 1978, 0, 0, 0), std::move(rooms));
    constexpr std::size_t mebibyte = std::size_t{1} << 20U;
    std::string escapes;
    for (std::size_t escape = 0; escape < mebibyte / 6; ++escape) {
        escapes += "\\u0001";
    }
    const std::string room = ToJson(CRoom(10, 20)).substr(1);
    const std::vector<std::pair<const char*, std::string>> texts = {
        {"LongKey", "{\"" + std::string(mebibyte, 'k') + "\":1," + room},
        {"KeyOfEscapes", "{\"" + escapes + "\":1," + room},
        {"LongVersion",
         R"({"format":"house-object","version":)" + std::string(mebibyte, '7') + "}"},
    };
    // A count of four thousand million rooms, and a string of as many bytes,
    // in a few bytes: the reader reserves nothing for what a length claims.
    std::vector<uint8_t> claims = ToCbor(CHouse(CDate(27, 12, 1978, 0, 0, 0)));
    const std::vector<uint8_t> noRooms = {0x65, 'r', 'o', 'o', 'm', 's', 0x80};
    const auto roomsKey = std::search(claims.begin(), claims.end(), noRooms.begin(), noRooms.end());
    ASSERT_NE(roomsKey, claims.end());
    *std::next(roomsKey, 6) = 0x9a;
    claims.insert(std::next(roomsKey, 7), {0xff, 0xff, 0xff, 0xff});
    const std::vector<uint8_t> longString = {0x7a, 0xff, 0xff, 0xff, 0xff, 'C'};
    const auto bytesTakenBy = [](const std::function<void()>& refused) {
        const std::size_t before = allocation_counter::Bytes();
        EXPECT_THROW(refused(), CReadError);
        return allocation_counter::Bytes() - before;
    };
    EXPECT_LT(bytesTakenBy([&house] { (void)ToJson(house, jsonIndentLimit); }), 4096U);
    for (const auto& [name, text] : texts) {
        EXPECT_LT(bytesTakenBy([&text = text] { (void)FromJson(text); }), 4096U) << name;
    }
    EXPECT_LT(bytesTakenBy([&claims] { (void)FromCbor(claims); }), 4096U);
    EXPECT_LT(bytesTakenBy([&longString] { (void)FromCbor(longString); }), 4096U);
    // From a stream, the reader of a sequence waits for the bytes claimed,
    // and takes room for them only as they come.
    const std::vector<const std::vector<uint8_t>*> streamed = {&claims, &longString};
    for (const std::vector<uint8_t>* bytes : streamed) {
        std::istringstream stream(std::string(bytes->begin(), bytes->end()));
        CCborSequenceReader reader(stream);
        EXPECT_LT(bytesTakenBy([&reader] { (void)reader.Next(); }), mebibyte);
    }
}

// 256 MiB, the limit of every reader, and a block of 64 KiB, what a reader
// may take of a stream at once.
constexpr std::size_t limit = 268435456;
constexpr std::size_t block = 65536;

TEST(DocumentReaderMemory, ReadAFileIntoOneBlockOfItsSize)
{
    std::string pattern = ::testing::TempDir() + "house-memory-XXXXXX";
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const std::filesystem::path folder = pattern;
    // Megabytes of rooms, each held in a small block of its own, so that the
    // largest block is the file's.
    const CHouse house = test_objects::NumberedHouse(100000, 2);
    document_forms::InBothForms([&folder, &house](auto form) {
        using Form = decltype(form);
        const std::filesystem::path path = folder / Form::name;
        Form::Save(path, house);
        const auto size = static_cast<std::size_t>(std::filesystem::file_size(path));
        ASSERT_GT(size, std::size_t{2} << 20U);
        allocation_counter::StartPeaks();
        const auto read = Form::template LoadAs<CHouse>(path);
        const std::size_t largest = allocation_counter::LargestAllocation();
        EXPECT_EQ(read, house);
        EXPECT_GE(largest, size);
        EXPECT_LT(largest, size + block);
    });
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST(DocumentReaderMemory, TakeNoMoreOfAStreamThanTheLimitWhateverItClaims)
{
    // Streams that have bytes ready whenever they are asked, and that end a
    // mebibyte past the limit: a reader that does not stop at the limit shows
    // it by the bytes it takes, rather than by taking gibibytes.
    using document_forms::MadeBytes;
    const std::string json = ToJson(CRoom(10, 20));
    const std::string stringOf4GiB = {'\x7a', '\xff', '\xff', '\xff', '\xff'};
    const std::string bytesOf4GiB = {'\x5a', '\xff', '\xff', '\xff', '\xff'};
    const auto readJson = [](std::istream& stream) { (void)ReadJson(stream); };
    const auto readCbor = [](std::istream& stream) { (void)ReadCbor(stream); };
    const auto readCborItem = [](std::istream& stream) {
        CCborSequenceReader reader(stream);
        (void)reader.Next();
    };
    const std::string itemPastTheLimit =
        "house CBOR at byte 268435456, in the record at byte 0, in "
        "\"\": the item is longer than the limit of 268435456 bytes; the rest of the stream is "
        "not read";
    const std::string cborStreamPastTheLimit =
        "house CBOR at byte 268435456, in \"\": the stream is longer than the limit of 268435456 "
        "bytes";
    // Far less, at its peak, than the gibibytes claimed: a buffer of the
    // limit, and the one it grew from, of half. No buffer is larger than the
    // limit: a text's, with its terminating NUL and the rounding of the
    // standard library's strings; in a sequence's reader, the limit and the
    // blocks read around an item.
    const std::size_t peak = limit + limit / 2 + (std::size_t{1} << 20U);
    const std::size_t past = limit + (std::size_t{1} << 20U);
    const std::size_t text = limit + 16;
    // A stream of a byte short of the limit, read in blocks of an odd size,
    // from which a buffer that doubles comes to just short of the limit; the
    // document in it is refused at the byte after it.
    const std::size_t odd = block - 1;
    struct LongStream {
        const char* name;
        std::string head;
        char filler;
        // The stream's length after its head, and what each read of it
        // takes at most.
        std::size_t length;
        std::size_t readSize;
        std::function<void(std::istream&)> read;
        std::string refusal;
        std::size_t largest;
    };
    const std::vector<LongStream> streams = {
        {"a JSON document and white space past the limit", json, ' ', past, block, readJson,
         "house JSON at byte 268435456: the stream is longer than the limit of 268435456 bytes",
         text},
        {"a JSON document, a byte and white space to a byte short of the limit, in odd blocks",
         json + "x", ' ', limit - 2 - json.size(), odd, readJson,
         "house JSON at byte " + std::to_string(json.size()) + " (line 1, column " +
             std::to_string(json.size() + 1) +
             "), in \"\": syntax error, expected the end of the text after the document, found "
             "'x'",
         text},
        {"a text string of 4 GiB, as one document", stringOf4GiB, 'a', past, block, readCbor,
         cborStreamPastTheLimit, limit},
        {"a byte string of 4 GiB, as one document", bytesOf4GiB, '\0', past, block, readCbor,
         cborStreamPastTheLimit, limit},
        {"a text string of 4 GiB, in a sequence", stringOf4GiB, 'a', past, block, readCborItem,
         itemPastTheLimit, limit + 2 * block},
        {"a byte string of 4 GiB, in a sequence", bytesOf4GiB, '\0', past, block, readCborItem,
         itemPastTheLimit, limit + 2 * block},
    };
    for (const LongStream& longStream : streams) {
        SCOPED_TRACE(longStream.name);
        MadeBytes made({{longStream.head}, MadeBytes::Run(longStream.filler, longStream.length)},
                       longStream.readSize);
        std::istream stream(&made);
        allocation_counter::StartPeaks();
        std::string refusal;
        try {
            longStream.read(stream);
        } catch (const CReadError& error) {
            refusal = error.what();
        }
        EXPECT_EQ(refusal, longStream.refusal);
        EXPECT_LE(made.Taken(), limit + 2 * block);
        EXPECT_LT(allocation_counter::PeakBytes(), peak);
        EXPECT_LE(allocation_counter::LargestAllocation(), longStream.largest);
    }
}

// The allocations that reading the first item of a sequence takes, from a
// stream that has all its bytes ready or that trickles them out a few at a
// time, checking that the item is the house.
template <typename Form>
std::size_t AllocationsOfReading(const std::string& bytes, std::size_t trickle, const CHouse& house)
{
    std::istringstream whole(bytes);
    document_forms::TrickleBuffer buffer(bytes, trickle);
    std::istream trickled(&buffer);
    typename Form::SequenceReader reader(trickle == 0 ? static_cast<std::istream&>(whole)
                                                      : trickled);
    const std::size_t before = allocation_counter::Count();
    const std::unique_ptr<CBasicClass> read = reader.Next();
    const std::size_t allocations = allocation_counter::Count() - before;
    EXPECT_TRUE(read != nullptr && read->IsEqual(&house));
    return allocations;
}

// The allocations of an operation.
std::size_t AllocationsOf(const std::function<void()>& operation)
{
    const std::size_t before = allocation_counter::Count();
    operation();
    return allocation_counter::Count() - before;
}

// A house of megabytes, a block for each of its rooms: reading it twice
// would show.
CHouse HouseOfMegabytes()
{
    return test_objects::NumberedHouse(200000, 3);
}

TEST(DocumentReaderMemory, ReadALineOfMegabytesOnce)
{
    const CHouse house = HouseOfMegabytes();
    const std::string json = ToJson(house);
    ASSERT_GT(json.size(), std::size_t{5} << 20U);
    const std::size_t once = AllocationsOf([&json] { (void)FromJson(json); });
    ASSERT_GE(once, house.GetRoomCount());
    // Read once its line feed has come, whole or trickled.
    for (const std::size_t trickle : {std::size_t{0}, std::size_t{4096}}) {
        SCOPED_TRACE(trickle);
        EXPECT_LE(AllocationsOfReading<document_forms::JsonForm>(json + "\n", trickle, house),
                  once + once / 10 + 64);
    }
}

TEST(DocumentReaderMemory, ReadAnItemOfMegabytesOnce)
{
    const CHouse house = HouseOfMegabytes();
    const std::vector<uint8_t> cbor = ToCbor(house);
    ASSERT_GT(cbor.size(), std::size_t{4} << 20U);
    const std::size_t once = AllocationsOf([&cbor] { (void)FromCbor(cbor); });
    ASSERT_GE(once, house.GetRoomCount());
    // An item that the bytes at hand end inside is measured as its bytes
    // come, and read again only once it is whole, from a stream that has
    // them all ready or one that gives them a block or a page at a time.
    for (const std::size_t trickle : {std::size_t{0}, std::size_t{65536}, std::size_t{4096}}) {
        SCOPED_TRACE(trickle);
        EXPECT_LE(AllocationsOfReading<document_forms::CborForm>(
                      std::string(cbor.begin(), cbor.end()), trickle, house),
                  once + once / 10 + 64);
    }
}

} // namespace
