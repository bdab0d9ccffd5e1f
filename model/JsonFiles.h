#pragma once

// JSON documents (model/JsonText.h) in streams and files, one or many:
//   SaveJsonFile("house.json", house);                   // the old file or the new, whole
//   const CHouse same = LoadJsonFileAs<CHouse>("house.json");
//
//   for (const CHouse& house : houses) {
//       WriteJsonLine(stream, house);                    // JSON Lines: a document a line
//   }                                                    // (or to a house_files::CPendingFile)
//   CJsonLinesReader reader(stream);
//   while (const std::unique_ptr<CBasicClass> object = reader.Next()) { ... }
// The readers refuse what FromJson refuses, with CJsonError, and take no
// more memory than the longest document needs.

#include "model/BasicClass.h"
#include "model/Export.h"
#include "model/FileContents.h"
#include "model/JsonText.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <string_view>

namespace house_files {
class StreamBlocks;

// Whether a JSON document that begins with `firstBytes` is refused whatever
// follows, exactly as FromJson refuses those bytes alone (a RefusedFromStart):
// LoadJsonFile reads a pipe or a device no further once it is, and so may any
// reader of one document.
[[nodiscard]] HOUSE_MODEL_EXPORT bool JsonRefusedFromStart(std::string_view firstBytes) noexcept;
} // namespace house_files

// Writes ToJson(object, indent) to the stream. As with any output, a stream
// that fails says so by its state (and throws, if its exceptions() ask).
// Throws what ToJson throws, having written nothing.
HOUSE_MODEL_EXPORT void WriteJson(std::ostream& stream, const CBasicClass& object, int indent = -1);

// The object of the one document that the stream holds from where it is to
// its end. Throws CJsonError for what FromJson refuses, and for a stream of
// more than jsonTextLimit bytes, past which it reads no further;
// std::ios_base::failure for a stream that has failed.
[[nodiscard]] HOUSE_MODEL_EXPORT std::unique_ptr<CBasicClass> ReadJson(std::istream& stream);

// Saves the object as ToJson(object, indent) in the file at `path`, replacing
// it as house_files::ReplaceContents does: whenever the program dies or the
// disk fills, the path holds the old document or the new one, whole. Throws
// std::filesystem::filesystem_error naming the path for a file that cannot be
// saved, and what ToJson throws, before touching the file.
HOUSE_MODEL_EXPORT void SaveJsonFile(const std::filesystem::path& path, const CBasicClass& object,
                                     int indent = -1);

// The object of the document in the file at `path`. Throws
// std::filesystem::filesystem_error naming the path for a file that cannot be
// read (no such file, no permission, a folder); CJsonError for what FromJson
// refuses, and for a file longer than jsonTextLimit, which is not read.
[[nodiscard]] HOUSE_MODEL_EXPORT std::unique_ptr<CBasicClass>
LoadJsonFile(const std::filesystem::path& path);

// The same, for a document that holds exactly a `Class`, as FromJsonAs.
template <typename Class>
[[nodiscard]] HOUSE_MODEL_EXPORT Class LoadJsonFileAs(const std::filesystem::path& path);

// Writes ToJson(object) and a line feed: one line of JSON Lines. Throws what
// ToJson throws, having written nothing.
HOUSE_MODEL_EXPORT void WriteJsonLine(std::ostream& stream, const CBasicClass& object);

// The same, to a file saved as it is written, so that a file of any number of
// lines is saved in the memory of one:
//   house_files::CPendingFile file("houses.jsonl");
//   for (const CHouse& house : houses) {
//       WriteJsonLine(file, house);
//   }
//   file.Commit();
// Throws what ToJson throws, having written nothing, and what
// CPendingFile::Write throws.
HOUSE_MODEL_EXPORT void WriteJsonLine(house_files::CPendingFile& file, const CBasicClass& object);

// Reads JSON Lines: a compact document on each line, each line ended by a
// line feed (the last may end with the stream). A "\r" before the line feed is
// the document's white space. The stream is read in blocks as the reader
// needs them, so that it stands past the last line read, or at its end.
class HOUSE_MODEL_EXPORT CJsonLinesReader {
public:
    // Takes nothing of the stream, nor any memory, before the first Next().
    explicit CJsonLinesReader(std::istream& stream) noexcept;

    // A copy goes on from where this reader has come to, with the bytes it
    // has read ahead; both read the one stream.
    CJsonLinesReader(const CJsonLinesReader& other);
    CJsonLinesReader(CJsonLinesReader&& other) noexcept;
    CJsonLinesReader& operator=(const CJsonLinesReader&) = delete;
    CJsonLinesReader& operator=(CJsonLinesReader&&) = delete;
    ~CJsonLinesReader();

    // The object on the next line, or null after the last line. Throws
    // CJsonError for a line the format refuses (an empty one too), with the
    // places of the stream: the line's number, its column, and Offset() from
    // where reading began; the next call goes on with the line after it, so
    // that a program may pass over it or stop. A line longer than
    // jsonTextLimit is refused and passed over without being kept.
    // Throws std::ios_base::failure for a stream that has failed.
    [[nodiscard]] std::unique_ptr<CBasicClass> Next();

    // The number of the line that Next() read last (also one it refused),
    // counted from 1; 0 before the first.
    [[nodiscard]] std::uint64_t Line() const noexcept { return m_nLine; }

    // Where the line that Next() read last begins (also one it refused),
    // counted from where reading began: a program that cuts a log back to
    // its last good record cuts it there.
    [[nodiscard]] std::uint64_t Offset() const noexcept { return m_nLineOffset; }

private:
    house_files::StreamBlocks& Blocks();

    std::istream& m_stream;
    // The stream's bytes read ahead, from the first Next() on.
    std::unique_ptr<house_files::StreamBlocks> m_pBlocks;
    std::uint64_t m_nLine = 0;
    std::uint64_t m_nLineOffset = 0;
};
