#pragma once

// The command line, parsed with CLI11 and told in the command's own words.

#include "app/house/Failure.h"
#include "app/house/Request.h"

#include <string>
#include <variant>

namespace house_tool {

// What the command line asks for instead of a command: a text for standard
// output (the help, the version), after which the program exits with 0.
struct Answer {
    std::string text;
};

// A wrong command line. Its message is the lines to print: what is wrong,
// after the command it was given to ("house check: unknown option --frob"),
// then where that command's help is.
class UsageError : public Failure {
public:
    using Failure::Failure;
};

// The request the arguments make, or the answer to print. Throws UsageError
// for a wrong command line: an unknown command or option, an argument missing
// or too many, a value that is not one the option takes.
[[nodiscard]] std::variant<Request, Answer> ParseCommandLine(int argc, const char* const* argv);

} // namespace house_tool
