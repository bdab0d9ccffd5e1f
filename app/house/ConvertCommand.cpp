#include "app/house/Commands.h"
#include "app/house/Count.h"
#include "app/house/Printable.h"

#include "model/FileContents.h"

#include <cstdint>
#include <optional>
#include <string>

namespace house_tool {

namespace {

constexpr std::string_view standardStreams = "-";

// Where a conversion writes as it reads: the save of OUT, which replaces the
// file whole once committed (or writes into a device or a FIFO), or standard
// output.
class Target {
public:
    // Opens the save of `path`, refusing before anything changes a path that
    // cannot be saved.
    Target(const Session& session, const std::string& path) : m_session(session), m_path(path)
    {
        if (path != standardStreams) {
            m_file.emplace(path);
        }
    }

    void Write(std::string_view bytes)
    {
        if (m_file) {
            m_file->Write(bytes);
        } else {
            m_session.output.Write(bytes);
        }
    }

    // Whether what was written is taken back where the conversion stops:
    // a file replaced whole is left as it was; standard output, a device and
    // a FIFO keep what they were given.
    [[nodiscard]] bool TakesBack() const noexcept { return m_file && m_file->ReplacesWhole(); }

    // Leaves the file as it was, where it is replaced whole.
    void Abandon() noexcept
    {
        if (m_file) {
            m_file->Abandon();
        }
    }

    // Saves the file, saying so on the progress line where the read drew it:
    // the sync of a large file takes a while.
    void Commit()
    {
        if (!m_file) {
            return;
        }
        m_session.progress.Phase((m_file->ReplacesWhole() ? "syncing " : "writing ") +
                                 Printable(m_path) + "...");
        m_file->Commit();
    }

private:
    const Session& m_session;
    const std::string& m_path;
    std::optional<house_files::CPendingFile> m_file;
};

// What a conversion wrote and passed over.
struct Converted {
    std::uint64_t written = 0;
    std::uint64_t skipped = 0;
    bool stopped = false;
};

// Writes each object of `input` to `target` in OUT's form as soon as it is
// read, in file order, where OUT holds many; where it holds one, keeps the
// first in `single`, and only counts the others.
Converted WriteConverted(const Request& request, const Session& session, InputFile& input,
                         Form inForm, const RecordFormat& out, bool many, Target& target,
                         std::optional<std::string>& single)
{
    Converted converted;
    ReadRecords<std::string>(
        session, input, inForm, std::nullopt,
        [&out](const CBasicClass& object, std::string_view /*bytes*/) {
            return out.Encode(object);
        },
        [&](Outcome<std::string>& outcome) {
            if (!outcome.refusal) {
                if (many) {
                    target.Write(outcome.digest);
                } else if (!single) {
                    single = std::move(outcome.digest);
                }
                ++converted.written;
                return true;
            }
            session.messages.Line(Described(input.Path(), *outcome.refusal) +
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
    const Form inForm = FormOf(in, request.from);
    const std::unique_ptr<RecordFormat> out = MakeFormat(outForm);
    // IN first: one that cannot be read leaves OUT alone, a FIFO unopened.
    InputFile input(in);
    Target target(session, outPath);
    const bool many = HoldsMany(outForm);
    std::optional<std::string> single;
    const Converted converted =
        WriteConverted(request, session, input, inForm, *out, many, target, single);
    if (converted.stopped) {
        const bool nothing = target.TakesBack() || !many;
        target.Abandon();
        session.messages.Line("nothing written to " + Printable(outPath) +
                              (nothing ? "" : " after the refused record"));
        return Status::refused;
    }
    if (!many && converted.written != 1) {
        throw Failure(Printable(outPath) + ": a " + std::string(FormName(outForm)) +
                      " document holds one object, and " + Printable(in) + " holds " +
                      Counted(converted.written, "object"));
    }
    if (single) {
        target.Write(*single);
    }
    target.Commit();
    if (converted.skipped == 0) {
        return Status::accepted;
    }
    session.messages.Line(Counted(converted.written, "object") + " written to " +
                          Printable(outPath) + ", " + std::to_string(converted.skipped) +
                          " skipped");
    return Status::refused;
}

} // namespace house_tool
