#include "app/house/Commands.h"

#include <cstdint>
#include <string>
#include <variant>

namespace house_tool {

Status Check(const Request& request, const Session& session)
{
    std::uint64_t accepted = 0;
    std::uint64_t refused = 0;
    for (const std::string& path : request.files) {
        ReadRecords<std::monostate>(
            session, path, FormOf(path, request.from), request.only,
            [](const CBasicClass& /*object*/, std::string_view /*bytes*/) {
                return std::monostate{};
            },
            [&](Outcome<std::monostate>& outcome) {
                if (outcome.refusal) {
                    session.messages.Line(Described(path, *outcome.refusal));
                    ++refused;
                } else {
                    ++accepted;
                }
                return true;
            });
    }
    // One form for every count, so that a script reads the summary with one pattern.
    session.messages.Line(std::to_string(accepted) + " objects, " + std::to_string(refused) +
                          " refused");
    return refused == 0 ? Status::accepted : Status::refused;
}

} // namespace house_tool
