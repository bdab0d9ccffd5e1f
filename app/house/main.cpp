// The house command: checks, shows, converts, mends and counts files of the
// library's objects. `house --help` says how; the README has an example
// session.

#include "app/house/CommandLine.h"
#include "app/house/Commands.h"
#include "app/house/Failure.h"
#include "app/house/Output.h"
#include "app/house/Printable.h"
#include "app/house/Session.h"
#include "app/house/Status.h"
#include "app/house/StatusLine.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <variant>

namespace {

using namespace house_tool;

// A long read takes and gives back chunks of a few hundred KiB, one after
// another. glibc's allocator would map each afresh and return it to the
// system once freed, faulting its pages in again for the next (a sixth of
// the time of a check of 1 GiB); kept in the heap, they are reused. The
// chunks in flight are bounded, so the heap stays as small as they are.
void KeepChunksInTheHeap() noexcept
{
#if defined(__GLIBC__)
    constexpr int largestInTheHeap = 4 << 20;
    constexpr int keptFree = 64 << 20;
    (void)mallopt(M_MMAP_THRESHOLD, largestInTheHeap);
    (void)mallopt(M_TRIM_THRESHOLD, keptFree);
#endif
}

// What the command line asks for, made of the standard streams, and its
// status.
Status Serve(const std::variant<Request, Answer>& parsed, const Messages& messages)
{
    Output output(stdout);
    Status status = Status::accepted;
    if (const Answer* answer = std::get_if<Answer>(&parsed)) {
        output.Write(answer->text);
    } else {
        const auto& request = std::get<Request>(parsed);
        WorkerPool pool(request.jobs);
        // convert reads one file of the two it names.
        const bool named = request.command != Command::convert && request.files.size() > 1;
        // show and convert to - write as they read; the others write once a
        // file is read, when the line is wiped.
        const bool writesAsItReads =
            request.command == Command::show ||
            (request.command == Command::convert && request.files.at(1) == "-");
        Progress progress(!request.quiet && StatusLineFits(writesAsItReads), named);
        const Session session{output, messages, progress, pool};
        status = Run(request, session);
        progress.End();
    }
    output.Finish();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // A closed pipe on standard output is then a failed write, which ends the
    // command quietly, with status 2, instead of a signal.
    (void)std::signal(SIGPIPE, SIG_IGN);
    // Ctrl-C amid a long read leaves no progress line behind.
    ClearStatusLineOnSignals();
    KeepChunksInTheHeap();
    const Messages messages(stderr);
    try {
        return static_cast<int>(Serve(ParseCommandLine(argc, argv), messages));
    } catch (const UsageError& error) {
        messages.Line(error.what());
    } catch (const ClosedOutput&) {
        // No one reads on, so there is no one to tell.
    } catch (const Failure& failure) {
        messages.Failed(failure.what());
    } catch (const std::filesystem::filesystem_error& error) {
        messages.Failed(Printable(error.path1().string()) + ": " + error.code().message());
    } catch (const std::bad_alloc&) {
        messages.Failed("out of memory");
    } catch (const std::exception& error) {
        messages.Failed(error.what());
    }
    return static_cast<int>(Status::failed);
}
