#include "app/house/Commands.h"
#include "app/house/Count.h"
#include "app/house/FileWatch.h"
#include "app/house/HeldLines.h"
#include "app/house/Printable.h"

#include "model/FileContents.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>
#include <utility>
#include <variant>
#include <vector>

namespace house_tool {

namespace {

// Bytes dropped together: a refused record, and the damaged bytes after it
// that begin no record.
struct DroppedRun {
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    Refusal refusal;
    // Whether the run is one record as its form ends one, which its refusal's
    // place tells alone.
    bool single = true;
};

// What repair keeps and drops of a file, taken in file order; the lines that
// tell the drops are held until they may be said.
class CRepairTally {
public:
    CRepairTally(std::string path, bool dryRun)
        : m_sPath(std::move(path)), m_sName(Printable(m_sPath)), m_bDryRun(dryRun)
    {
    }

    void Keep(const Outcome<std::monostate>& outcome)
    {
        Close();
        ++m_nKept;
        m_nRead = outcome.offset + outcome.size;
    }

    // A refused record begins a run of its own, but for bytes that may be the
    // debris of the damaged record before them, which go with its run.
    void Drop(const Outcome<std::monostate>& outcome)
    {
        const std::uint64_t end = outcome.offset + outcome.size;
        m_nRead = end;
        if (m_run && !outcome.mark.anchored) {
            m_run->end = end;
            m_run->single = false;
            return;
        }
        Close();
        m_run = DroppedRun{outcome.offset, end, *outcome.refusal,
                           !outcome.mark.cutShort && !outcome.mark.continued};
    }

    // No more records come.
    void Finish() { Close(); }

    [[nodiscard]] std::uint64_t Dropped() const noexcept { return m_nRuns; }

    // Says each drop, then what was kept and dropped.
    void Report(const Messages& messages)
    {
        m_drops.SayTo(messages);
        messages.Line(m_sName + ": " + Counted(m_nKept, "record") +
                      (m_bDryRun ? " would be kept, " : " kept, ") + std::to_string(m_nRuns) +
                      (m_bDryRun ? " would be dropped (" : " dropped (") +
                      Counted(m_nBytes, "byte") + ")");
    }

    [[nodiscard]] std::uint64_t Kept() const noexcept { return m_nKept; }

    // The bytes read, up to the end of the last record.
    [[nodiscard]] std::uint64_t Read() const noexcept { return m_nRead; }

private:
    void Close()
    {
        if (!m_run) {
            return;
        }
        const DroppedRun& run = *m_run;
        ++m_nRuns;
        m_nBytes += run.end - run.start;
        if (run.single) {
            m_drops.Add(Described(m_sPath, run.refusal) +
                        (m_bDryRun ? " (would be dropped)" : " (dropped)"));
        } else {
            m_drops.Add(m_sName + ":@" + std::to_string(run.start) + '-' + std::to_string(run.end) +
                        ": " + Counted(run.end - run.start, "byte") +
                        (m_bDryRun ? " would be dropped: " : " dropped: ") + Problem(run.refusal));
        }
        m_run.reset();
    }

    std::string m_sPath;
    std::string m_sName;
    bool m_bDryRun;
    std::uint64_t m_nKept = 0;
    std::uint64_t m_nRuns = 0;
    std::uint64_t m_nBytes = 0;
    std::uint64_t m_nRead = 0;
    std::optional<DroppedRun> m_run;
    CHeldLines m_drops;
};

// The bytes of the records kept, copied from the file to the save as they
// come: a run of records one after another is read back from the file once it
// is long, or once a drop ends it (where the file system's cache still holds
// it), so that the records read on threads carry no copy of their bytes.
class CKeptBytes {
public:
    CKeptBytes(std::string name, int descriptor, house_files::CPendingFile& save)
        : m_sName(std::move(name)), m_nDescriptor(descriptor), m_save(save)
    {
    }

    void Keep(std::uint64_t offset, std::uint64_t size)
    {
        if (offset != m_nEnd) {
            Flush();
            m_nStart = offset;
        }
        m_nEnd = offset + size;
        if (m_nEnd - m_nStart >= longRun) {
            Flush();
        }
    }

    // Writes the run kept so far to the save.
    void Flush()
    {
        while (m_nStart < m_nEnd) {
            const auto wanted = static_cast<std::size_t>(
                std::min<std::uint64_t>(m_block.size(), m_nEnd - m_nStart));
            const ssize_t got =
                ::pread(m_nDescriptor, m_block.data(), wanted, static_cast<off_t>(m_nStart));
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                throw SystemFailure(m_sName, errno);
            }
            if (got == 0) {
                throw Failure(Printable(m_sName) +
                              ": it was cut short while it was repaired; it is left "
                              "as it is");
            }
            m_save.Write(std::string_view(m_block.data(), static_cast<std::size_t>(got)));
            m_nStart += static_cast<std::uint64_t>(got);
        }
    }

private:
    static constexpr std::uint64_t longRun = std::uint64_t{1} << 20U;

    std::string m_sName;
    int m_nDescriptor;
    house_files::CPendingFile& m_save;
    std::vector<char> m_block = std::vector<char>(std::size_t{256} << 10U);
    std::uint64_t m_nStart = 0;
    std::uint64_t m_nEnd = 0;
};

// The file a path names: a symbolic link is followed to it, so that the save,
// which replaces whatever is at its path, mends the file and keeps the link.
std::filesystem::path Followed(const std::string& path)
{
    if (std::filesystem::is_symlink(path)) {
        return std::filesystem::canonical(path);
    }
    return path;
}

// How far apart, in bytes read, repair looks for a writer that came.
constexpr std::uint64_t watchEvery = std::uint64_t{1} << 20U;

// The file repaired, open, and its form.
struct Repaired {
    InputFile& input;
    Form form;
};

// Reads every record of the file in order, tallying each and keeping the good
// ones' bytes where a save takes them; the progress line is wiped before it
// returns. False where the watch saw a writer come, which stops the reading.
bool ReadAll(const Session& session, const Repaired& file, CRepairTally& tally,
             const CFileWatch* watch, CKeptBytes* kept)
{
    const std::unique_ptr<RecordFormat> format =
        MakeFormat(file.form, std::nullopt, AfterDamage::resynchronise);
    session.progress.Begin(file.input.Path(), file.input.Size());
    ChunkReader chunks(file.input, *format, session.progress);
    std::uint64_t nextLook = watchEvery;
    bool writerCame = false;
    ReadInOrder<std::monostate>(
        chunks, *format, session.pool,
        [](const CBasicClass& /*object*/, std::string_view /*bytes*/) { return std::monostate{}; },
        [&](const Outcome<std::monostate>& outcome) {
            const std::uint64_t read = outcome.offset + outcome.size;
            if (watch != nullptr && read >= nextLook) {
                nextLook = read + watchEvery;
                // A writer waits until the lease is let go: stop at once.
                writerCame = watch->WriterCame();
                if (writerCame) {
                    return false;
                }
            }
            if (outcome.refusal) {
                tally.Drop(outcome);
                return true;
            }
            if (kept != nullptr) {
                kept->Keep(outcome.offset, outcome.size);
            }
            tally.Keep(outcome);
            return true;
        });
    tally.Finish();
    session.progress.End();
    return !writerCame;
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
    const std::filesystem::path target = Followed(path);
    // A file that is not there is reported as reading it reports it.
    const std::filesystem::file_status status = std::filesystem::status(target);
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status)) {
        throw Failure(Printable(path) + ": repair mends a regular file");
    }
    // The save refuses a file it may not replace before anything is read.
    std::optional<house_files::CPendingFile> pending;
    if (!request.dryRun) {
        pending.emplace(target);
    }
    InputFile input(target.string());
    std::optional<CFileWatch> watch;
    std::optional<CKeptBytes> kept;
    if (pending) {
        watch.emplace(path, target, input.Descriptor());
        kept.emplace(path, input.Descriptor(), *pending);
    }
    CRepairTally tally(path, request.dryRun);
    const bool writerCame =
        !ReadAll(session, {input, form}, tally, watch ? &*watch : nullptr, kept ? &*kept : nullptr);
    if (writerCame) {
        throw Failure(Printable(path) +
                      ": another process opened it for writing while it was repaired; "
                      "it is left as it is");
    }
    if (tally.Dropped() == 0) {
        session.messages.Line(Printable(path) + ": nothing to drop, " +
                              Counted(tally.Kept(), "record") + " kept");
        return Status::accepted;
    }
    if (!pending) {
        tally.Report(session.messages);
        return Status::refused;
    }
    kept->Flush();
    if (const std::optional<std::string> change = watch->Changed(tally.Read())) {
        throw Failure(Printable(path) + ": " + *change +
                      " while it was repaired; it is left as it is");
    }
    pending->Commit();
    tally.Report(session.messages);
    // A writer that opened the file during the commit waited for it, and
    // writes to the file replaced.
    if (watch->WriterCame()) {
        session.messages.Line(Printable(path) +
                              ": another process opened it for writing as it was "
                              "replaced; what it writes goes to the file replaced");
        return Status::failed;
    }
    return Status::refused;
}

} // namespace house_tool
