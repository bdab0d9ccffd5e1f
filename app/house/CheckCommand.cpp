#include "app/house/Commands.h"
#include "app/house/Count.h"
#include "app/house/Printable.h"

#include <cstdint>
#include <string>
#include <variant>

namespace house_tool {

namespace {

struct Tally {
    std::uint64_t accepted = 0;
    std::uint64_t refused = 0;

    // One form for every count, so that a script reads the summary with one
    // pattern: "1 object, 0 refused", "3 objects, 1 refused".
    [[nodiscard]] std::string Summary() const
    {
        return Counted(accepted, "object") + ", " + std::to_string(refused) + " refused";
    }
};

} // namespace

Status Check(const Request& request, const Session& session)
{
    Tally total;
    const bool several = request.files.size() > 1;
    const Status read = ForEachFile(session, request.files, [&](const std::string& path) {
        Tally file;
        ReadRecords<std::monostate>(
            session, path, FormOf(path, request.from), request.only,
            [](const CBasicClass& /*object*/, std::string_view /*bytes*/) {
                return std::monostate{};
            },
            [&](Outcome<std::monostate>& outcome) {
                if (outcome.refusal) {
                    session.messages.Line(Described(path, *outcome.refusal));
                    ++file.refused;
                    ++total.refused;
                } else {
                    ++file.accepted;
                    ++total.accepted;
                }
                return true;
            });
        if (several) {
            session.messages.Line(Printable(path) + ": " + file.Summary());
        }
    });
    // The total last, in the form of one file's, however many were read.
    session.messages.Line(total.Summary());
    return Worse(read, total.refused == 0 ? Status::accepted : Status::refused);
}

} // namespace house_tool
