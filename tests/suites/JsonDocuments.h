#pragma once

// What the JSON tests share: the document of one object of each class, as
// the format writes it, and the edit that changes one of them in one place.

#include <stdexcept>
#include <string>
#include <string_view>

namespace json_documents {

inline const std::string dateDocument =
    R"({"format":"house-object","version":1,"class":"CDate","object":)"
    R"({"day":27,"month":12,"year":1978,"hour":0,"minute":0,"second":0}})";
inline const std::string roomDocument =
    R"({"format":"house-object","version":1,"class":"CRoom","object":{"number":10,"area":20}})";
inline const std::string cashOfficeDocument =
    R"({"format":"house-object","version":1,"class":"CCashOffice","object":)"
    R"({"number":10,"area":20,"counter":1}})";
inline const std::string houseDocument =
    R"({"format":"house-object","version":1,"class":"CHouse","object":{"dateOfFoundation":)"
    R"({"day":27,"month":12,"year":1978,"hour":0,"minute":0,"second":0},)"
    R"("rooms":[{"number":10,"area":20},{"number":11,"area":21}]}})";

// `text` with its one occurrence of `from` replaced by `to`. The tables are
// built before any test runs, so that a row whose edit is not in its document
// once stops the program.
inline std::string Edit(std::string text, std::string_view from, std::string_view to)
{
    const std::size_t at = text.find(from);
    if (at == std::string::npos || text.find(from, at + 1) != std::string::npos) {
        throw std::invalid_argument("a row edits \"" + std::string(from) +
                                    "\", which its document does not hold once");
    }
    return text.replace(at, from.size(), to);
}

} // namespace json_documents
