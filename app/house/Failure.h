#pragma once

// What ends a command with status 2: a wrong command line, or a file that
// cannot be opened, read or saved. main catches it, prints its message and
// exits.

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>

namespace house_tool {

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The failure of a system call on `what` (a path, "standard output"), in the
// words of the error number it left.
[[nodiscard]] inline Failure SystemFailure(std::string_view what, int error)
{
    return Failure{std::string(what) + ": " + std::strerror(error)};
}

} // namespace house_tool
