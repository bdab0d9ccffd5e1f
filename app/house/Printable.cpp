#include "app/house/Printable.h"

#include <cstddef>
#include <cstdint>

namespace house_tool {

namespace {

// The length of the UTF-8 character that begins at `at`, or 0 where the bytes
// there are not one (a stray continuation byte, an overlong form, a
// surrogate, past U+10FFFF, cut short).
std::size_t CharacterLength(std::string_view text, std::size_t at) noexcept
{
    const auto byte = [&text](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    std::size_t length = 0;
    std::uint32_t least = 0;
    std::uint32_t code = 0;
    if (lead < 0x80U) {
        return 1;
    }
    if ((lead & 0xE0U) == 0xC0U) {
        length = 2;
        least = 0x80U;
        code = lead & 0x1FU;
    } else if ((lead & 0xF0U) == 0xE0U) {
        length = 3;
        least = 0x800U;
        code = lead & 0x0FU;
    } else if ((lead & 0xF8U) == 0xF0U) {
        length = 4;
        least = 0x10000U;
        code = lead & 0x07U;
    } else {
        return 0;
    }
    if (text.size() - at < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0U) != 0x80U) {
            return 0;
        }
        code = (code << 6U) | (byte(at + i) & 0x3FU);
    }
    const bool surrogate = code >= 0xD800U && code <= 0xDFFFU;
    return code < least || code > 0x10FFFFU || surrogate ? 0 : length;
}

// Whether the character of `length` bytes at `at` is a control character:
// C0, DEL, or C1 (U+0080 to U+009F, two bytes from 0xC2 0x80).
bool IsControl(std::string_view text, std::size_t at, std::size_t length) noexcept
{
    const auto lead = static_cast<std::uint8_t>(text[at]);
    if (length == 1) {
        return lead < 0x20U || lead == 0x7FU;
    }
    return length == 2 && lead == 0xC2U && static_cast<std::uint8_t>(text[at + 1]) < 0xA0U;
}

bool NeedsEscapes(std::string_view name) noexcept
{
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = CharacterLength(name, at);
        if (length == 0 || IsControl(name, at, length)) {
            return true;
        }
        at += length;
    }
    return false;
}

// A byte of a control character, or one that is not UTF-8.
void AppendEscaped(std::string& escaped, char byte)
{
    switch (byte) {
    case '\a':
        escaped += "\\a";
        return;
    case '\b':
        escaped += "\\b";
        return;
    case '\t':
        escaped += "\\t";
        return;
    case '\n':
        escaped += "\\n";
        return;
    case '\v':
        escaped += "\\v";
        return;
    case '\f':
        escaped += "\\f";
        return;
    case '\r':
        escaped += "\\r";
        return;
    default:
        break;
    }
    constexpr std::string_view digits = "0123456789abcdef";
    const auto value = static_cast<std::uint8_t>(byte);
    escaped += "\\x";
    escaped += digits[value >> 4U];
    escaped += digits[value & 0x0FU];
}

} // namespace

std::string Printable(std::string_view name)
{
    if (!NeedsEscapes(name)) {
        return std::string(name);
    }
    std::string escaped;
    escaped.reserve(name.size() + name.size() / 2);
    for (std::size_t at = 0; at < name.size();) {
        const std::size_t length = CharacterLength(name, at);
        if (length == 0 || IsControl(name, at, length)) {
            // Every byte of a control character or of bytes that are not
            // UTF-8, each escaped alone.
            const std::size_t bytes = length == 0 ? 1 : length;
            for (std::size_t i = 0; i < bytes; ++i) {
                AppendEscaped(escaped, name[at + i]);
            }
            at += bytes;
        } else if (name[at] == '\\') {
            escaped += "\\\\";
            ++at;
        } else {
            escaped.append(name, at, length);
            at += length;
        }
    }
    return escaped;
}

} // namespace house_tool
