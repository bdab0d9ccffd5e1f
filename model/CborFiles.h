#pragma once

// CBOR documents (model/Cbor.h) in streams and files, one or many:
//   SaveCborFile("house.cbor", house);                   // the old file or the new, whole
//   const CHouse same = LoadCborFileAs<CHouse>("house.cbor");
//
//   for (const CHouse& house : houses) {
//       WriteCborItem(stream, house);                    // a CBOR sequence (RFC 8742)
//   }
//   CCborSequenceReader reader(stream);
//   while (const std::unique_ptr<CBasicClass> object = reader.Next()) { ... }
// The readers refuse what FromCbor refuses, with CCborError, and take no
// more memory than the longest document needs.

#include "model/BasicClass.h"
#include "model/Cbor.h"
#include "model/FileContents.h"
#include "model/cbor/CborExtent.h"
#include "model/files/StreamBlocks.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Writes ToCbor(object) to the stream. As with any output, a stream that
// fails says so by its state (and throws, if its exceptions() ask). Throws
// what ToCbor throws, having written nothing.
void WriteCbor(std::ostream& stream, const CBasicClass& object);

// The object of the one document that the stream holds from where it is to
// its end. Throws CCborError for what FromCbor refuses, and for a stream of
// more than cborSizeLimit bytes, past which it reads no further;
// std::ios_base::failure for a stream that has failed.
[[nodiscard]] std::unique_ptr<CBasicClass> ReadCbor(std::istream& stream);

// Saves ToCbor(object) in the file at `path`, replacing it as
// house_files::ReplaceContents does: whenever the program dies or the disk
// fills, the path holds the old document or the new one, whole. Throws
// std::filesystem::filesystem_error naming the path for a file that cannot be
// saved, and what ToCbor throws, before touching the file.
void SaveCborFile(const std::filesystem::path& path, const CBasicClass& object);

// The object of the document in the file at `path`. Throws
// std::filesystem::filesystem_error naming the path for a file that cannot be
// read (no such file, no permission, a folder); CCborError for what FromCbor
// refuses, and for a file longer than cborSizeLimit, which is not read.
[[nodiscard]] std::unique_ptr<CBasicClass> LoadCborFile(const std::filesystem::path& path);

// The same, for a document that holds exactly a `Class`, as FromCborAs.
template <typename Class> [[nodiscard]] Class LoadCborFileAs(const std::filesystem::path& path);

// Writes ToCbor(object): one item of a CBOR sequence, which is its items one
// after another. Throws what ToCbor throws, having written nothing.
void WriteCborItem(std::ostream& stream, const CBasicClass& object);

// Reads a CBOR sequence: documents one after another, with nothing between.
// The stream is read in blocks as the reader needs them, so that it stands
// past the last item read, or at its end.
class CCborSequenceReader {
public:
    explicit CCborSequenceReader(std::istream& stream) noexcept
        : m_blocks(stream, cborSizeLimit + 2 * house_files::streamBlock)
    {
    }

    // The object of the next item, or null after the last. Throws CCborError
    // for an item the format refuses, with offsets counted from where reading
    // began and the item's own offset in the message; the next call goes on
    // with the item after it, so that a program may pass over it or stop.
    // Where an item's end cannot be found (bytes that are not CBOR, an item
    // that the stream ends inside or that is longer than cborSizeLimit), the
    // refusal is the sequence's last, and says that the rest of the stream is
    // not read; Next() gives null after it. A well-formed item is passed over
    // however deep it nests.
    // Throws std::ios_base::failure for a stream that has failed.
    [[nodiscard]] std::unique_ptr<CBasicClass> Next();

    // Where the item that Next() read last begins (also one it refused),
    // counted from where reading began.
    [[nodiscard]] std::uint64_t Offset() const noexcept { return m_nItemOffset; }

private:
    house_files::StreamBlocks m_blocks;
    std::uint64_t m_nItemOffset = 0;
    bool m_bEnded = false;
};

// ---------------------------------------------------------------------------

namespace house_cbor {

inline void WriteBytes(std::ostream& stream, const std::vector<std::uint8_t>& bytes)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): bytes written as chars
    stream.write(reinterpret_cast<const char*>(bytes.data()),
                 static_cast<std::streamsize>(bytes.size()));
}

// Whether bytes that begin so are refused at their first item, whatever
// follows: a document is a map, and an integer, a tag or a simple value in its
// place is refused in words that need no more than its head, of 9 bytes at
// most.
inline bool RefusedFromStart(std::string_view bytes) noexcept
{
    constexpr std::size_t longestHead = 9;
    if (bytes.size() < longestHead) {
        return false;
    }
    const auto major = static_cast<unsigned char>(bytes.front()) >> 5U;
    return major == 0 || major == 1 || major == 6 || major == 7;
}

// The bytes of a file at `path`, refused past the reader's limit.
inline std::vector<std::uint8_t> FileBytes(const std::filesystem::path& path)
{
    std::vector<std::uint8_t> bytes;
    if (!house_files::ReadContents(path, cborSizeLimit, bytes, RefusedFromStart)) {
        throw Refusal::InBytes(cborSizeLimit, "", house_json::PastTheLimit("file", cborSizeLimit),
                               true);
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

} // namespace house_cbor

inline void WriteCbor(std::ostream& stream, const CBasicClass& object)
{
    house_cbor::WriteBytes(stream, ToCbor(object));
}

inline std::unique_ptr<CBasicClass> ReadCbor(std::istream& stream)
{
    std::vector<std::uint8_t> bytes;
    if (!house_files::ReadToEnd(stream, cborSizeLimit, bytes)) {
        throw house_cbor::Refusal::InBytes(cborSizeLimit, "",
                                           house_json::PastTheLimit("stream", cborSizeLimit), true);
    }
    return FromCbor(bytes);
}

inline void SaveCborFile(const std::filesystem::path& path, const CBasicClass& object)
{
    house_files::ReplaceContents(path, ToCbor(object));
}

inline std::unique_ptr<CBasicClass> LoadCborFile(const std::filesystem::path& path)
{
    return FromCbor(house_cbor::FileBytes(path));
}

template <typename Class> Class LoadCborFileAs(const std::filesystem::path& path)
{
    return FromCborAs<Class>(house_cbor::FileBytes(path));
}

inline void WriteCborItem(std::ostream& stream, const CBasicClass& object)
{
    WriteCbor(stream, object);
}

inline std::unique_ptr<CBasicClass> CCborSequenceReader::Next()
{
    if (m_bEnded) {
        return nullptr;
    }
    // A block at hand, where the stream has it, so that most items are read
    // in one go.
    m_blocks.TopUp();
    if (m_blocks.AtHand().empty()) {
        m_bEnded = true;
        return nullptr;
    }
    m_nItemOffset = m_blocks.Offset();
    const house_cbor::Origin origin{1, m_nItemOffset, true};
    // The bytes at hand, as many as an item may take.
    const auto bytesAtHand = [this] {
        const std::string_view atHand = m_blocks.AtHand();
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): chars read as bytes
        return std::make_pair(reinterpret_cast<const std::uint8_t*>(atHand.data()),
                              std::min(atHand.size(), cborSizeLimit));
    };
    for (;;) {
        const auto [bytes, size] = bytesAtHand();
        try {
            std::size_t length = 0;
            std::unique_ptr<CBasicClass> object =
                house_cbor::ReadItem(bytes, size, origin, length, house_format::DocumentClasses());
            m_blocks.Use(length);
            return object;
        } catch (const CCborError& refusal) {
            // An item the bytes at hand end inside is measured on as the
            // bytes it needs at least come, with as many as the stream has
            // ready, and read again only once it is whole, or the stream or
            // the limit ends it: a large item is read twice at most.
            house_cbor::ItemMeasure measure(bytes, size);
            house_cbor::Extent extent = measure.Measure();
            bool grown = false;
            for (std::size_t held = size;
                 extent.kind == house_cbor::Extent::Kind::partial && held < cborSizeLimit;) {
                const std::size_t least = std::min(extent.length, cborSizeLimit - held);
                const std::size_t most = std::max({least, held, house_files::streamBlock});
                if (!m_blocks.ReadMore(least, most)) {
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
                m_blocks.Use(extent.length);
                throw;
            }
            m_bEnded = true;
            if (extent.kind == house_cbor::Extent::Kind::partial && size == cborSizeLimit) {
                throw house_cbor::Refusal::Last(house_cbor::Refusal::InBytes(
                    size, "", house_json::PastTheLimit("item", cborSizeLimit), true, origin));
            }
            throw house_cbor::Refusal::Last(refusal);
        }
    }
}
