// The house command: checks, shows, converts, mends and counts files of the
// library's objects. `house --help` says how; the README has an example
// session.

#include "app/house/CommandLine.h"
#include "app/house/Commands.h"
#include "app/house/Failure.h"
#include "app/house/Output.h"
#include "app/house/Session.h"
#include "app/house/Status.h"
#include "app/house/StatusLine.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <new>
#include <string>
#include <variant>

namespace {

using namespace house_tool;

// What the request makes of the standard streams, and its status.
Status Serve(const Request& request, const Messages& messages)
{
    Output output(stdout);
    WorkerPool pool(request.jobs);
    // convert reads one file of the two it names.
    const bool named = request.command != Command::convert && request.files.size() > 1;
    Progress progress(!request.quiet && StatusLineFits(), named);
    const Session session{output, messages, progress, pool};
    const Status status = Run(request, session);
    progress.End();
    output.Finish();
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    // A closed pipe on standard output is then a failed write, reported as
    // any other, instead of a signal that ends the program unannounced.
    (void)std::signal(SIGPIPE, SIG_IGN);
    // Ctrl-C amid a long read leaves no progress line behind.
    ClearStatusLineOnSignals();
    const Messages messages(stderr);
    try {
        const std::variant<Request, int> parsed = ParseCommandLine(argc, argv);
        if (const int* status = std::get_if<int>(&parsed)) {
            return *status;
        }
        return static_cast<int>(Serve(std::get<Request>(parsed), messages));
    } catch (const Failure& failure) {
        messages.Line(std::string("house: ") + failure.what());
    } catch (const std::filesystem::filesystem_error& error) {
        messages.Line("house: " + error.path1().string() + ": " + error.code().message());
    } catch (const std::bad_alloc&) {
        messages.Line("house: out of memory");
    } catch (const std::exception& error) {
        messages.Line(std::string("house: ") + error.what());
    }
    return static_cast<int>(Status::failed);
}
