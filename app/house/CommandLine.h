#pragma once

// The command line, parsed with CLI11.

#include "app/house/Request.h"

#include <variant>

namespace house_tool {

// The request the arguments make, or the status to exit with at once: 0
// after --help or --version, 2 for a wrong command line, which CLI11 has
// then reported.
[[nodiscard]] std::variant<Request, int> ParseCommandLine(int argc, const char* const* argv);

} // namespace house_tool
