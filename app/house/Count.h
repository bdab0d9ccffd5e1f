#pragma once

// "1 object", "3 objects": a count and its noun.

#include <cstdint>
#include <string>
#include <string_view>

namespace house_tool {

[[nodiscard]] inline std::string Counted(std::uint64_t count, std::string_view noun)
{
    return std::to_string(count) + ' ' + std::string(noun) + (count == 1 ? "" : "s");
}

} // namespace house_tool
