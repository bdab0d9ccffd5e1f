#include "model/JsonFiles.h"

#include "model/document/Descriptions.h"
#include "model/document/Limits.h"
#include "model/document/Refusals.h"
#include "model/files/StreamBlocks.h"
#include "model/json/JsonParser.h"
#include "model/json/JsonRefusal.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

void WriteJson(std::ostream& stream, const CBasicClass& object, int indent)
{
    const std::string text = ToJson(object, indent);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

std::unique_ptr<CBasicClass> ReadJson(std::istream& stream)
{
    std::string text;
    if (!house_files::ReadToEnd(stream, house_limits::jsonText, text)) {
        throw CJsonError::AtByte(house_limits::jsonText,
                                 house_json::PastTheLimit("stream", house_limits::jsonText));
    }
    return FromJson(text);
}

namespace house_files {

// Whether a text that begins so is refused at its first value, whatever
// follows: a document begins with '{', and a value that is no string or
// number is refused at its first byte, in words that need no more of it.
bool JsonRefusedFromStart(std::string_view firstBytes) noexcept
{
    constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
    if (firstBytes.substr(0, byteOrderMark.size()) == byteOrderMark) {
        firstBytes.remove_prefix(byteOrderMark.size());
    }
    // A literal is named once its five bytes at most are read.
    constexpr std::size_t longestLiteral = 5;
    const std::size_t first = firstBytes.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos || firstBytes.size() - first < longestLiteral) {
        return false;
    }
    const char byte = firstBytes[first];
    return byte != '{' && byte != '"' && byte != '-' && !house_json::IsDigit(byte);
}

} // namespace house_files

namespace house_json {
namespace {

// The text of a file at `path`, refused past the readers' limit.
std::string FileText(const std::filesystem::path& path)
{
    std::string text;
    if (!house_files::ReadContents(path, house_limits::jsonText, text,
                                   house_files::JsonRefusedFromStart)) {
        throw CJsonError::AtByte(house_limits::jsonText,
                                 PastTheLimit("file", house_limits::jsonText));
    }
    return text;
}

} // namespace
} // namespace house_json

void SaveJsonFile(const std::filesystem::path& path, const CBasicClass& object, int indent)
{
    house_files::ReplaceContents(path, ToJson(object, indent));
}

std::unique_ptr<CBasicClass> LoadJsonFile(const std::filesystem::path& path)
{
    return FromJson(house_json::FileText(path));
}

template <typename Class> Class LoadJsonFileAs(const std::filesystem::path& path)
{
    return FromJsonAs<Class>(house_json::FileText(path));
}

namespace house_json {
namespace {

// A line of JSON Lines: the compact document and its line feed.
std::string LineOf(const CBasicClass& object)
{
    std::string text = ToJson(object);
    text += '\n';
    return text;
}

} // namespace
} // namespace house_json

void WriteJsonLine(std::ostream& stream, const CBasicClass& object)
{
    const std::string text = house_json::LineOf(object);
    stream.write(text.data(), static_cast<std::streamsize>(text.size()));
}

void WriteJsonLine(house_files::CPendingFile& file, const CBasicClass& object)
{
    file.Write(house_json::LineOf(object));
}

template CDate LoadJsonFileAs<CDate>(const std::filesystem::path& path);
template CRoom LoadJsonFileAs<CRoom>(const std::filesystem::path& path);
template CCashOffice LoadJsonFileAs<CCashOffice>(const std::filesystem::path& path);
template CHouse LoadJsonFileAs<CHouse>(const std::filesystem::path& path);

CJsonLinesReader::CJsonLinesReader(std::istream& stream) noexcept : m_stream(stream) {}

CJsonLinesReader::CJsonLinesReader(const CJsonLinesReader& other)
    : m_stream(other.m_stream),
      m_pBlocks(other.m_pBlocks ? std::make_unique<house_files::StreamBlocks>(*other.m_pBlocks)
                                : nullptr),
      m_nLine(other.m_nLine), m_nLineOffset(other.m_nLineOffset)
{
}

CJsonLinesReader::CJsonLinesReader(CJsonLinesReader&& other) noexcept = default;

CJsonLinesReader::~CJsonLinesReader() = default;

// The most bytes a reader holds: a line of the limit, and the blocks read
// around it.
house_files::StreamBlocks& CJsonLinesReader::Blocks()
{
    if (!m_pBlocks) {
        m_pBlocks = std::make_unique<house_files::StreamBlocks>(
            m_stream, house_limits::jsonText + 2 * house_files::streamBlock);
    }
    return *m_pBlocks;
}

std::unique_ptr<CBasicClass> CJsonLinesReader::Next()
{
    house_files::StreamBlocks& blocks = Blocks();
    // The line's end, read up to as far as the limit allows.
    std::size_t searched = 0;
    std::size_t feed = blocks.AtHand().find('\n');
    while (feed == std::string_view::npos && searched <= house_limits::jsonText) {
        searched = blocks.AtHand().size();
        if (!blocks.ReadMore(1, house_files::streamBlock)) {
            break;
        }
        feed = blocks.AtHand().find('\n', searched);
    }
    const std::string_view atHand = blocks.AtHand();
    if (atHand.empty()) {
        return nullptr;
    }
    m_nLineOffset = blocks.Offset();
    const house_json::Origin origin{++m_nLine, m_nLineOffset, true};
    if (feed == std::string_view::npos && atHand.size() > house_limits::jsonText) {
        // Passed over up to its line feed, keeping no more than a block.
        blocks.Use(atHand.size());
        while (blocks.ReadMore(1, house_files::streamBlock)) {
            const std::size_t end = blocks.AtHand().find('\n');
            blocks.Use(end == std::string_view::npos ? blocks.AtHand().size() : end + 1);
            if (end != std::string_view::npos) {
                break;
            }
        }
        throw house_json::Refusal::InText(
            {}, 0, "", house_json::PastTheLimit("line", house_limits::jsonText), true, origin);
    }
    const std::string_view line = atHand.substr(0, feed);
    // Used before it is read, so that the next call goes on past a line
    // refused; the bytes stay at hand until the next read.
    blocks.Use(feed == std::string_view::npos ? line.size() : line.size() + 1);
    return house_format::OwnedObject(
        house_json::ReadText(line, house_format::DocumentClasses(), origin));
}
