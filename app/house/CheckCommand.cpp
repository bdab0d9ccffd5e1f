#include "app/house/Commands.h"
#include "app/house/Count.h"

#include <cstdint>
#include <variant>

namespace house_tool {

Status Check(const Request& request, const Session& session)
{
    std::uint64_t accepted = 0;
    std::uint64_t refused = 0;
    for (const std::string& path : request.files) {
        ReadRecords<std::monostate>(
            session, path, FormOf(path, request.from), request.only, request.jobs,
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
    session.messages.Line(Counted(accepted, "object") + ", " + std::to_string(refused) +
                          " refused");
    return refused == 0 ? Status::accepted : Status::refused;
}

} // namespace house_tool
