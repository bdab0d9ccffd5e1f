#include "app/house/Commands.h"
#include "app/house/Count.h"
#include "app/house/Printable.h"

#include "model/FileContents.h"

#include <cstdint>
#include <string>

namespace house_tool {

namespace {

constexpr std::string_view standardStreams = "-";

// What a conversion read: the records' bytes in OUT's form, and how many.
struct Converted {
    std::string bytes;
    std::uint64_t written = 0;
    std::uint64_t skipped = 0;
    bool stopped = false;
};

Converted ReadConverted(const Request& request, const Session& session, const std::string& in,
                        const RecordFormat& out)
{
    Converted converted;
    ReadRecords<std::string>(
        session, in, FormOf(in, request.from), std::nullopt,
        [&out](const CBasicClass& object, std::string_view /*bytes*/) {
            return out.Encode(object);
        },
        [&](Outcome<std::string>& outcome) {
            if (!outcome.refusal) {
                converted.bytes += outcome.digest;
                ++converted.written;
                return true;
            }
            session.messages.Line(Described(in, *outcome.refusal) +
                                  (request.skipBad ? " (skipped)" : ""));
            ++converted.skipped;
            converted.stopped = !request.skipBad;
            return request.skipBad;
        });
    return converted;
}

} // namespace

Status Convert(const Request& request, const Session& session)
{
    const std::string& in = request.files.at(0);
    const std::string& outPath = request.files.at(1);
    const Form outForm = FormOf(outPath, request.to);
    const std::unique_ptr<RecordFormat> out = MakeFormat(outForm);
    const Converted converted = ReadConverted(request, session, in, *out);
    if (converted.stopped) {
        session.messages.Line("nothing written to " + Printable(outPath));
        return Status::refused;
    }
    if (!HoldsMany(outForm) && converted.written != 1) {
        throw Failure(Printable(outPath) + ": a " + std::string(FormName(outForm)) +
                      " document holds one object, and " + Printable(in) + " holds " +
                      Counted(converted.written, "object"));
    }
    if (outPath == standardStreams) {
        session.output.Write(converted.bytes);
    } else {
        house_files::ReplaceContents(outPath, converted.bytes);
    }
    if (converted.skipped == 0) {
        return Status::accepted;
    }
    session.messages.Line(Counted(converted.written, "object") + " written to " +
                          Printable(outPath) + ", " + std::to_string(converted.skipped) +
                          " skipped");
    return Status::refused;
}

} // namespace house_tool
