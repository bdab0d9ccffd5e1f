#include "app/house/Commands.h"
#include "app/house/Count.h"
#include "app/house/Printable.h"

#include "model/FileContents.h"

#include <cstdint>
#include <string>

namespace house_tool {

namespace {

// The whole good records of a file, byte for byte, and how many were not.
struct Kept {
    std::string bytes;
    std::uint64_t records = 0;
    std::uint64_t dropped = 0;
};

Kept KeepGoodRecords(const Request& request, const Session& session, const std::string& path,
                     Form form)
{
    Kept kept;
    ReadRecords<std::string>(
        session, path, form, std::nullopt,
        [](const CBasicClass& /*object*/, std::string_view bytes) { return std::string(bytes); },
        [&](Outcome<std::string>& outcome) {
            if (outcome.refusal) {
                session.messages.Line(Described(path, *outcome.refusal) +
                                      (request.dryRun ? " (would be dropped)" : " (dropped)"));
                ++kept.dropped;
            } else {
                kept.bytes += outcome.digest;
                ++kept.records;
            }
            return true;
        });
    return kept;
}

} // namespace

Status Repair(const Request& request, const Session& session)
{
    const std::string& path = request.files.at(0);
    const Form form = FormOf(path, request.from);
    if (!HoldsMany(form) || path == "-") {
        throw Failure(Printable(path) +
                      ": repair mends a JSON Lines file or a CBOR sequence in place");
    }
    const Kept kept = KeepGoodRecords(request, session, path, form);
    if (kept.dropped == 0) {
        session.messages.Line(Printable(path) + ": nothing to drop, " +
                              Counted(kept.records, "record") + " kept");
        return Status::accepted;
    }
    if (!request.dryRun) {
        house_files::ReplaceContents(path, kept.bytes);
    }
    session.messages.Line(Printable(path) + ": " + Counted(kept.records, "record") +
                          (request.dryRun ? " would be kept, " : " kept, ") +
                          std::to_string(kept.dropped) + " dropped");
    return Status::refused;
}

} // namespace house_tool
