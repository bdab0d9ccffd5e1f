#include "model/CborFiles.h"

#include "model/cbor/CborExtent.h"
#include "model/cbor/CborRefusal.h"
#include "model/cbor/CborSource.h"
#include "model/document/Descriptions.h"
#include "model/document/DocumentReader.h"
#include "model/document/Limits.h"
#include "model/document/Refusals.h"
#include "model/files/StreamBlocks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <utility>

namespace house_files {

// Whether bytes that begin so are refused at their first item, whatever
// follows: a document is a map, and an integer, a tag or a simple value in its
// place is refused in words that need no more than its head, of 9 bytes at
// most.
bool CborRefusedFromStart(std::string_view firstBytes) noexcept
{
    constexpr std::size_t longestHead = 9;
    if (firstBytes.size() < longestHead) {
        return false;
    }
    const auto major = static_cast<unsigned char>(firstBytes.front()) >> 5U;
    return major == 0 || major == 1 || major == 6 || major == 7;
}

} // namespace house_files

namespace house_cbor {
namespace {

void WriteBytes(std::ostream& stream, const std::vector<std::uint8_t>& bytes)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): bytes written as chars
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
}

// The bytes of a file at `path`, refused past the reader's limit.
std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::vector<std::uint8_t> bytes;
    if (!house_files::ReadContents(path, house_limits::cborSize, bytes,
                                   house_files::CborRefusedFromStart)) {
        throw Refusal::InBytes(house_limits::cborSize, "",
                               house_json::PastTheLimit("file", house_limits::cborSize), true);
    }
    return bytes;
}

// Reads the item at the start of the bytes, a record of a sequence at
// `origin`, and says how long it was.
template <typename... Classes>
std::unique_ptr<CBasicClass> ReadItem(const std::uint8_t* data, std::size_t size,
                                      const Origin& origin, std::size_t& length,
                                      house_format::ClassList<Classes...> /*classes*/)
{
    Path path;
    Source source(data, size, path, origin);
    std::unique_ptr<CBasicClass> object =
        house_format::OwnedObject(house_json::ReadDocument<Classes...>(source, path));
    length = source.At();
    return object;
}

} // namespace
} // namespace house_cbor

void WriteCbor(std::ostream& stream, const CBasicClass& object)
{
    house_cbor::WriteBytes(stream, ToCbor(object));
}

std::unique_ptr<CBasicClass> ReadCbor(std::istream& stream)
{
    std::vector<std::uint8_t> bytes;
    if (!house_files::ReadToEnd(stream, house_limits::cborSize, bytes)) {
        throw house_cbor::Refusal::InBytes(
            house_limits::cborSize, "", house_json::PastTheLimit("stream", house_limits::cborSize),
            true);
    }
    return FromCbor(bytes);
}

void SaveCborFile(const std::filesystem::path& path, const CBasicClass& object)
{
    house_files::ReplaceContents(path, ToCbor(object));
}

std::unique_ptr<CBasicClass> LoadCborFile(const std::filesystem::path& path)
{
    return FromCbor(house_cbor::FileBytes(path));
}

template <typename Class> Class LoadCborFileAs(const std::filesystem::path& path)
{
    return FromCborAs<Class>(house_cbor::FileBytes(path));
}

void WriteCborItem(std::ostream& stream, const CBasicClass& object)
{
    WriteCbor(stream, object);
}

void WriteCborItem(house_files::CPendingFile& file, const CBasicClass& object)
{
    file.Write(ToCbor(object));
}

template CDate LoadCborFileAs<CDate>(const std::filesystem::path& path);
template CRoom LoadCborFileAs<CRoom>(const std::filesystem::path& path);
template CCashOffice LoadCborFileAs<CCashOffice>(const std::filesystem::path& path);
template CHouse LoadCborFileAs<CHouse>(const std::filesystem::path& path);

CCborSequenceReader::CCborSequenceReader(std::istream& stream) noexcept : m_stream(stream) {}

CCborSequenceReader::CCborSequenceReader(const CCborSequenceReader& other)
    : m_stream(other.m_stream),
      m_pBlocks(other.m_pBlocks ? std::make_unique<house_files::StreamBlocks>(*other.m_pBlocks)
                                : nullptr),
      m_nItemOffset(other.m_nItemOffset), m_bEnded(other.m_bEnded)
{
}

CCborSequenceReader::CCborSequenceReader(CCborSequenceReader&& other) noexcept = default;

CCborSequenceReader::~CCborSequenceReader() = default;

// The most bytes a reader holds: an item of the limit, and the blocks read
// around it.
house_files::StreamBlocks& CCborSequenceReader::Blocks()
{
    if (!m_pBlocks) {
        m_pBlocks = std::make_unique<house_files::StreamBlocks>(
            m_stream, house_limits::cborSize + 2 * house_files::streamBlock);
    }
    return *m_pBlocks;
}

std::unique_ptr<CBasicClass> CCborSequenceReader::Next()
{
    if (m_bEnded) {
        return nullptr;
    }
    house_files::StreamBlocks& blocks = Blocks();
    // A block at hand, where the stream has it, so that most items are read
    // in one go.
    blocks.TopUp();
    if (blocks.AtHand().empty()) {
        m_bEnded = true;
        return nullptr;
    }
    m_nItemOffset = blocks.Offset();
    const house_cbor::Origin origin{1, m_nItemOffset, true};
    // The bytes at hand, as many as an item may take.
    const auto bytesAtHand = [&blocks] {
        const std::string_view atHand = blocks.AtHand();
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): chars read as bytes
        return std::make_pair(reinterpret_cast<const std::uint8_t*>(atHand.data()),
                              std::min(atHand.size(), house_limits::cborSize));
    };
    for (;;) {
        const auto [bytes, size] = bytesAtHand();
        try {
            std::size_t length = 0;
            std::unique_ptr<CBasicClass> object =
                house_cbor::ReadItem(bytes, size, origin, length, house_format::DocumentClasses());
            blocks.Use(length);
            return object;
        } catch (const CCborError& refusal) {
            // An item the bytes at hand end inside is measured on as the
            // bytes it needs at least come, with as many as the stream has
            // ready, and read again only once it is whole, or the stream or
            // the limit ends it: a large item is read twice at most. No read
            // goes past the limit, however little the item needs.
            house_cbor::ItemMeasure measure(bytes, size);
            house_cbor::Extent extent = measure.Measure();
            bool grown = false;
            for (std::size_t held = size; extent.kind == house_cbor::Extent::Kind::partial &&
                                          held < house_limits::cborSize;) {
                const std::size_t least = std::min(extent.length, house_limits::cborSize - held);
                const std::size_t most = std::min(std::max({least, held, house_files::streamBlock}),
                                                  house_limits::cborSize - held);
                if (!blocks.ReadMore(least, most)) {
                    break;
                }
                grown = true;
                const auto [more, moreSize] = bytesAtHand();
                held = moreSize;
                extent = measure.Continue(more, moreSize);
            }
            if (grown) {
                continue;
            }
            if (extent.kind == house_cbor::Extent::Kind::whole) {
                blocks.Use(extent.length);
                throw;
            }
            m_bEnded = true;
            if (extent.kind == house_cbor::Extent::Kind::partial &&
                size == house_limits::cborSize) {
                throw house_cbor::Refusal::Last(house_cbor::Refusal::InBytes(
                    size, "", house_json::PastTheLimit("item", house_limits::cborSize), true,
                    origin));
            }
            throw house_cbor::Refusal::Last(refusal);
        }
    }
}
