#include "app/house/Refusal.h"

#include "app/house/Printable.h"

#include <algorithm>
#include <cstddef>
#include <utility>

namespace house_tool {

namespace {

// The words of the message past its places: a message names the value's
// pointer, then, in parentheses, its place, then ": " and the problem.
std::string ProblemOf(const CReadError& error)
{
    const std::string_view message = error.what();
    const std::string_view pointer = error.Pointer();
    const auto pastPointer =
        static_cast<std::size_t>(pointer.data() - message.data()) + pointer.size();
    constexpr std::string_view separator = ": ";
    const std::size_t problem = message.find(separator, pastPointer);
    if (problem == std::string_view::npos) {
        return std::string(message);
    }
    return std::string(message.substr(problem + separator.size()));
}

// The line (from 0) and column (from 1, in characters) of `offset` in `text`.
std::pair<std::uint64_t, std::uint64_t> LineAndColumn(std::string_view text, std::size_t offset)
{
    const std::string_view before = text.substr(0, std::min(offset, text.size()));
    const auto lines = static_cast<std::uint64_t>(std::count(before.begin(), before.end(), '\n'));
    const std::size_t lineStart = before.rfind('\n') + 1; // npos + 1 is 0
    const std::string_view inLine = before.substr(lineStart);
    // Every byte but a UTF-8 continuation byte begins a character.
    const auto characters = std::count_if(inLine.begin(), inLine.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & 0xC0U) != 0x80U;
    });
    return {lines, static_cast<std::uint64_t>(characters) + 1};
}

} // namespace

Refusal JsonRefusal(const CReadError& error, std::string_view text, const TextOrigin& origin)
{
    const std::uint64_t at = error.Offset().value_or(0);
    const auto [lines, column] = LineAndColumn(text, static_cast<std::size_t>(at));
    return {origin.offset + at, origin.line + lines, column, std::string(error.Pointer()),
            ProblemOf(error)};
}

Refusal CborRefusal(const CReadError& error, std::uint64_t origin)
{
    return {origin + error.Offset().value_or(0), 0, 0, std::string(error.Pointer()),
            ProblemOf(error)};
}

std::string Described(std::string_view file, const Refusal& refusal)
{
    std::string described = Printable(file);
    if (refusal.line != 0) {
        described += ':' + std::to_string(refusal.line) + ':' + std::to_string(refusal.column);
    } else {
        described += ":@" + std::to_string(refusal.offset);
    }
    return described + ": " + Problem(refusal);
}

std::string Problem(const Refusal& refusal)
{
    return (refusal.pointer.empty() ? "" : "at \"" + refusal.pointer + "\": ") + refusal.problem;
}

} // namespace house_tool
