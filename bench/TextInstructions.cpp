// Builds one text a given number of times, for bench/text-instructions.sh to
// count the instructions under callgrind: the count of MeasuredCalls alone,
// divided by the number of calls, is the cost of one text, repeatable from run
// to run where times are not.
//
// Usage: house-text-instructions CASE model|baseline CALLS
// CASE is a name from TextCases.h, such as CRoom::ToString, or EmptyStream,
// whose model is the fixed cost of every text: a fresh std::ostringstream
// that is asked for its (empty) text. Exits with 1 when the arguments are
// wrong or the text differs from the expected text.
#include "TextCases.h"

#include <cstddef>
#include <functional>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Kept out of line so that callgrind can collect exactly these calls.
[[gnu::noinline]] std::size_t MeasuredCalls(const std::function<std::string()>& makeText,
                                            long calls)
{
    std::size_t length = 0;
    for (long call = 0; call < calls; ++call) {
        length += makeText().size();
    }
    return length;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv, std::next(argv, argc));
    if (arguments.size() != 4) {
        std::cerr << "usage: house-text-instructions CASE model|baseline CALLS\n";
        return 1;
    }
    const std::string& role = arguments[2];
    const long calls = std::stol(arguments[3]);
    if (arguments[1] == "EmptyStream" && role == "model") {
        const std::function<std::string()> emptyStream = [] {
            const std::ostringstream text;
            return text.str();
        };
        return MeasuredCalls(emptyStream, calls) == 0 ? 0 : 1;
    }
    for (const bench::TextCase& textCase : bench::TextCases()) {
        if (textCase.name != arguments[1] || (role != "model" && role != "baseline")) {
            continue;
        }
        const auto& makeText = role == "model" ? textCase.model : textCase.baseline;
        if (makeText() != textCase.expected) {
            std::cerr << textCase.name << ' ' << role << ": the text differs\n";
            return 1;
        }
        const std::size_t length = MeasuredCalls(makeText, calls);
        const bool complete = length == textCase.expected.size() * static_cast<std::size_t>(calls);
        return complete ? 0 : 1;
    }
    std::cerr << "no case " << arguments[1] << " with role " << role << '\n';
    return 1;
}
