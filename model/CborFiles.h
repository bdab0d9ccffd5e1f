#pragma once

// CBOR documents (model/Cbor.h) in streams and files, one or many:
//   SaveCborFile("house.cbor", house);                   // the old file or the new, whole
//   const CHouse same = LoadCborFileAs<CHouse>("house.cbor");
//
//   for (const CHouse& house : houses) {
//       WriteCborItem(stream, house);                    // a CBOR sequence (RFC 8742)
//   }                                                    // (or to a house_files::CPendingFile)
//   CCborSequenceReader reader(stream);
//   while (const std::unique_ptr<CBasicClass> object = reader.Next()) { ... }
// The readers refuse what FromCbor refuses, with CCborError, and take no
// more memory than the longest document needs.

#include "model/BasicClass.h"
#include "model/Cbor.h"
#include "model/Export.h"
#include "model/FileContents.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <string_view>
#include <vector>

namespace house_files {
class StreamBlocks;

// Whether CBOR bytes that begin with `firstBytes` are refused whatever
// follows, exactly as FromCbor refuses those bytes alone (a RefusedFromStart):
// LoadCborFile reads a pipe or a device no further once they are, and so may
// any reader of one document.
[[nodiscard]] HOUSE_MODEL_EXPORT bool CborRefusedFromStart(std::string_view firstBytes) noexcept;
} // namespace house_files

// Writes ToCbor(object) to the stream. As with any output, a stream that
// fails says so by its state (and throws, if its exceptions() ask). Throws
// what ToCbor throws, having written nothing.
HOUSE_MODEL_EXPORT void WriteCbor(std::ostream& stream, const CBasicClass& object);

// The object of the one document that the stream holds from where it is to
// its end. Throws CCborError for what FromCbor refuses, and for a stream of
// more than cborSizeLimit bytes, past which it reads no further;
// std::ios_base::failure for a stream that has failed.
[[nodiscard]] HOUSE_MODEL_EXPORT std::unique_ptr<CBasicClass> ReadCbor(std::istream& stream);

// Saves ToCbor(object) in the file at `path`, replacing it as
// house_files::ReplaceContents does: whenever the program dies or the disk
// fills, the path holds the old document or the new one, whole. Throws
// std::filesystem::filesystem_error naming the path for a file that cannot be
// saved, and what ToCbor throws, before touching the file.
HOUSE_MODEL_EXPORT void SaveCborFile(const std::filesystem::path& path, const CBasicClass& object);

// The object of the document in the file at `path`. Throws
// std::filesystem::filesystem_error naming the path for a file that cannot be
// read (no such file, no permission, a folder); CCborError for what FromCbor
// refuses, and for a file longer than cborSizeLimit, which is not read.
[[nodiscard]] HOUSE_MODEL_EXPORT std::unique_ptr<CBasicClass>
LoadCborFile(const std::filesystem::path& path);

// The same, for a document that holds exactly a `Class`, as FromCborAs.
template <typename Class>
[[nodiscard]] HOUSE_MODEL_EXPORT Class LoadCborFileAs(const std::filesystem::path& path);

// Writes ToCbor(object): one item of a CBOR sequence, which is its items one
// after another. Throws what ToCbor throws, having written nothing.
HOUSE_MODEL_EXPORT void WriteCborItem(std::ostream& stream, const CBasicClass& object);

// The same, to a file saved as it is written, so that a sequence of any
// length is saved in the memory of one item:
//   house_files::CPendingFile file("houses.cbors");
//   for (const CHouse& house : houses) {
//       WriteCborItem(file, house);
//   }
//   file.Commit();
// Throws what ToCbor throws, having written nothing, and what
// CPendingFile::Write throws.
HOUSE_MODEL_EXPORT void WriteCborItem(house_files::CPendingFile& file, const CBasicClass& object);

// Reads a CBOR sequence: documents one after another, with nothing between.
// The stream is read in blocks as the reader needs them, so that it stands
// past the last item read, or at its end.
class HOUSE_MODEL_EXPORT CCborSequenceReader {
public:
    // Takes nothing of the stream, nor any memory, before the first Next().
    explicit CCborSequenceReader(std::istream& stream) noexcept;

    // A copy goes on from where this reader has come to, with the bytes it
    // has read ahead; both read the one stream.
    CCborSequenceReader(const CCborSequenceReader& other);
    CCborSequenceReader(CCborSequenceReader&& other) noexcept;
    CCborSequenceReader& operator=(const CCborSequenceReader&) = delete;
    CCborSequenceReader& operator=(CCborSequenceReader&&) = delete;
    ~CCborSequenceReader();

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
    house_files::StreamBlocks& Blocks();

    std::istream& m_stream;
    // The stream's bytes read ahead, from the first Next() on.
    std::unique_ptr<house_files::StreamBlocks> m_pBlocks;
    std::uint64_t m_nItemOffset = 0;
    bool m_bEnded = false;
};
