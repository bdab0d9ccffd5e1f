#pragma once

// JSON documents (model/JsonText.h) in streams and files, one or many:
//   SaveJsonFile("house.json", house);                   // the old file or the new, whole
//   const CHouse same = LoadJsonFileAs<CHouse>("house.json");
//
//   for (const CHouse& house : houses) {
//       WriteJsonLine(stream, house);                    // JSON Lines: a document a line
//   }
//   CJsonLinesReader reader(stream);
//   while (const std::unique_ptr<CBasicClass> object = reader.Next()) { ... }
// The readers refuse what FromJson refuses, with CJsonError, and take no
// more memory than the longest document needs.

#include "model/BasicClass.h"
#include "model/FileContents.h"
#include "model/JsonText.h"
#include "model/files/StreamBlocks.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>

// Writes ToJson(object, indent) to the stream. As with any output, a stream
// that fails says so by its state (and throws, if its exceptions() ask).
// Throws what ToJson throws, having written nothing.
void WriteJson(std::ostream& stream, const CBasicClass& object, int indent = -1);

// The object of the one document that the stream holds from where it is to
// its end. Throws CJsonError for what FromJson refuses, and for a stream of
// more than jsonTextLimit bytes, past which it reads no further;
// std::ios_base::failure for a stream that has failed.
[[nodiscard]] std::unique_ptr<CBasicClass> ReadJson(std::istream& stream);

// Saves the object as ToJson(object, indent) in the file at `path`, replacing
// it as house_files::ReplaceContents does: whenever the program dies or the
// disk fills, the path holds the old document or the new one, whole. Throws
// std::filesystem::filesystem_error naming the path for a file that cannot be
// saved, and what ToJson throws, before touching the file.
void SaveJsonFile(const std::filesystem::path& path, const CBasicClass& object, int indent = -1);

// The object of the document in the file at `path`. Throws
// std::filesystem::filesystem_error naming the path for a file that cannot be
// read (no such file, no permission, a folder); CJsonError for what FromJson
// refuses, and for a file longer than jsonTextLimit, which is not read.
[[nodiscard]] std::unique_ptr<CBasicClass> LoadJsonFile(const std::filesystem::path& path);

// The same, for a document that holds exactly a `Class`, as FromJsonAs.
template <typename Class> [[nodiscard]] Class LoadJsonFileAs(const std::filesystem::path& path);

// Writes ToJson(object) and a line feed: one line of JSON Lines. Throws what
// ToJson throws, having written nothing.
void WriteJsonLine(std::ostream& stream, const CBasicClass& object);

// Reads JSON Lines: a compact document on each line, each line ended by a
// line feed (the last may end with the stream). A "\r" before the line feed is
// the document's white space. The stream is read in blocks as the reader
// needs them, so that it stands past the last line read, or at its end.
class CJsonLinesReader {
public:
    explicit CJsonLinesReader(std::istream& stream) noexcept
        : m_blocks(stream, jsonTextLimit + 2 * house_files::streamBlock)
    {
    }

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
    house_files::StreamBlocks m_blocks;
    std::uint64_t m_nLine = 0;
    std::uint64_t m_nLineOffset = 0;
};

// ---------------------------------------------------------------------------

inline void WriteJson(std::ostream& stream, const CBasicClass& object, int indent)
{
    const std::string text = ToJson(object, indent);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::unique_ptr<CBasicClass> ReadJson(std::istream& stream)
{
    std::string text;
    if (!house_files::ReadToEnd(stream, jsonTextLimit, text)) {
        throw CJsonError::AtByte(jsonTextLimit, house_json::PastTheLimit("stream", jsonTextLimit));
    }
    return FromJson(text);
}

namespace house_json {

// Whether a text that begins so is refused at its first value, whatever
// follows: a document begins with '{', and a value that is no string or
// number is refused at its first byte, in words that need no more of it.
inline bool RefusedFromStart(std::string_view text) noexcept
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, byteOrderMark.size()) == byteOrderMark) {
        text.remove_prefix(byteOrderMark.size());
    }
    // A literal is named once its five bytes at most are read.
    constexpr std::size_t longestLiteral = 5;
    const std::size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || text.size() - first < longestLiteral) {
        return false;
    }
    const char byte = text[first];
    return byte != '{' && byte != '"' && byte != '-' && !IsDigit(byte);
}

// The text of a file at `path`, refused past the readers' limit.
inline std::string FileText(const std::filesystem::path& path)
{
    std::string text;
    if (!house_files::ReadContents(path, jsonTextLimit, text, RefusedFromStart)) {
        throw CJsonError::AtByte(jsonTextLimit, PastTheLimit("file", jsonTextLimit));
    }
    return text;
}

} // namespace house_json

inline void SaveJsonFile(const std::filesystem::path& path, const CBasicClass& object, int indent)
{
    house_files::ReplaceContents(path, ToJson(object, indent));
}

inline std::unique_ptr<CBasicClass> LoadJsonFile(const std::filesystem::path& path)
{
    return FromJson(house_json::FileText(path));
}

template <typename Class> Class LoadJsonFileAs(const std::filesystem::path& path)
{
    return FromJsonAs<Class>(house_json::FileText(path));
}

inline void WriteJsonLine(std::ostream& stream, const CBasicClass& object)
{
    std::string text = ToJson(object);
    text += '\n';
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

inline std::unique_ptr<CBasicClass> CJsonLinesReader::Next()
{
    // The line's end, read up to as far as the limit allows.
    std::size_t searched = 0;
    std::size_t feed = m_blocks.AtHand().find('\n');
    while (feed == std::string_view::npos && searched <= jsonTextLimit) {
        searched = m_blocks.AtHand().size();
        if (!m_blocks.ReadMore(1, house_files::streamBlock)) {
            break;
        }
        feed = m_blocks.AtHand().find('\n', searched);
    }
    const std::string_view atHand = m_blocks.AtHand();
    if (atHand.empty()) {
        return nullptr;
    }
    m_nLineOffset = m_blocks.Offset();
    const house_json::Origin origin{++m_nLine, m_nLineOffset, true};
    if (feed == std::string_view::npos && atHand.size() > jsonTextLimit) {
        // Passed over up to its line feed, keeping no more than a block.
        m_blocks.Use(atHand.size());
        while (m_blocks.ReadMore(1, house_files::streamBlock)) {
            const std::size_t end = m_blocks.AtHand().find('\n');
            m_blocks.Use(end == std::string_view::npos ? m_blocks.AtHand().size() : end + 1);
            if (end != std::string_view::npos) {
                break;
            }
        }
        throw house_json::Refusal::InText(
            {}, 0, "", house_json::PastTheLimit("line", jsonTextLimit), true, origin);
    }
    const std::string_view line = atHand.substr(0, feed);
    // Used before it is read, so that the next call goes on past a line
    // refused; the bytes stay at hand until the next read.
    m_blocks.Use(feed == std::string_view::npos ? line.size() : line.size() + 1);
    return house_format::OwnedObject(
        house_json::ReadText(line, house_format::DocumentClasses(), origin));
}
