#pragma once

// What the command line asks for.

#include "app/house/Forms.h"

#include <optional>
#include <string>
#include <vector>

namespace house_tool {

enum class Command { check, show, convert, repair, stats };

// How show prints an object: its ToString text, its DebugInfo dump or
// indented JSON.
enum class Rendering { text, debug, json };

struct Request {
    Command command = Command::check;
    // The files read (for convert, IN and OUT); "-" is standard input or
    // output.
    std::vector<std::string> files;
    // The forms of the files read and written, where the command line names
    // them.
    std::optional<Form> from;
    std::optional<Form> to;
    // check --as: the one class accepted.
    std::optional<ObjectClass> only;
    Rendering rendering = Rendering::text;
    bool skipBad = false;
    bool dryRun = false;
    bool quiet = false;
    // The threads that read a sequence's records.
    unsigned jobs = 1;
};

} // namespace house_tool
