#pragma once

// What ends a command with status 2: a wrong command line, a file that
// cannot be opened, read or saved, or standard output that cannot be written.
// main catches it, prints its message and exits; a command that reads many
// files reports a file's failure and reads on.

#include "app/house/Printable.h"

#include <cerrno>
#include <cstring>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

namespace house_tool {

class Failure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Standard output cannot take what is written (a full disk): nothing the
// command does after it could be seen, so no file is read on.
class OutputFailure : public Failure {
public:
    using Failure::Failure;
};

// Standard output's reader has gone (a closed pipe, as `house show | head`
// leaves it): the command ends with status 2, quietly, as one whose reader
// asked for no more.
class ClosedOutput : public std::exception {
public:
    [[nodiscard]] const char* what() const noexcept override { return "standard output closed"; }
};

// The failure of a system call on `what` (a path, "standard output"), in the
// words of the error number it left; the path as Printable prints it.
[[nodiscard]] inline Failure SystemFailure(std::string_view what, int error)
{
    return Failure{Printable(what) + ": " + std::strerror(error)};
}

} // namespace house_tool
