#include "app/house/CommandLine.h"

#include "app/house/Status.h"

#include <CLI/CLI.hpp>

#include <sched.h>
#include <thread>

namespace house_tool {

namespace {

// The cores this process may run on.
unsigned UsableCores()
{
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&cores));
    }
    return std::max(1U, std::thread::hardware_concurrency());
}

constexpr const char* formNames = "json|cbor|jsonl|cborseq";

// The forms by their names, which the help's type names already list.
CLI::Validator FormChoice()
{
    return CLI::CheckedTransformer(FormsByName(), CLI::ignore_case).description("");
}

void AddInputForm(CLI::App& command, Request& request)
{
    command
        .add_option("--from", request.from, "The form of the files read, whatever they are named")
        ->transform(FormChoice())
        ->type_name(formNames);
}

void AddJobs(CLI::App& command, Request& request)
{
    command.add_option("--jobs,-j", request.jobs, "Threads that read a sequence's records")
        ->check(CLI::Range(1U, 1024U))
        ->capture_default_str();
}

CLI::App& AddCommand(CLI::App& app, Request& request, Command command, const std::string& name,
                     const std::string& description)
{
    CLI::App& sub = *app.add_subcommand(name, description);
    sub.callback([&request, command] { request.command = command; });
    sub.add_flag("--quiet,-q", request.quiet, "No progress line");
    AddInputForm(sub, request);
    return sub;
}

void AddCheck(CLI::App& app, Request& request)
{
    CLI::App& check = AddCommand(app, request, Command::check, "check",
                                 "Read every object and report each refusal");
    check.add_option("--as", request.only, "Refuse objects of any other class")
        ->transform(CLI::CheckedTransformer(ClassesByName()).description(""))
        ->type_name("CDate|CRoom|CCashOffice|CHouse");
    AddJobs(check, request);
    check.add_option("FILE", request.files, "The files read; - is standard input")->required();
}

void AddShow(CLI::App& app, Request& request)
{
    CLI::App& show =
        AddCommand(app, request, Command::show, "show", "Print every object, in order");
    auto* const group = show.add_option_group("rendering");
    group->add_flag_callback(
        "--text", [&request] { request.rendering = Rendering::text; },
        "Each object's text (the default)");
    group->add_flag_callback(
        "--debug", [&request] { request.rendering = Rendering::debug; }, "Each object's dump");
    group->add_flag_callback(
        "--json", [&request] { request.rendering = Rendering::json; }, "Indented JSON");
    group->require_option(0, 1);
    show.add_option("FILE", request.files, "The files read; - is standard input")->required();
}

void AddConvert(CLI::App& app, Request& request)
{
    CLI::App& convert = AddCommand(app, request, Command::convert, "convert",
                                   "Write every object of IN to OUT, in OUT's form");
    convert.add_option("--to", request.to, "The form of OUT, whatever it is named")
        ->transform(FormChoice())
        ->type_name(formNames);
    convert.add_flag("--skip-bad", request.skipBad,
                     "Pass over refused records instead of stopping");
    AddJobs(convert, request);
    convert
        .add_option("IN OUT", request.files,
                    "The file read and the file written; - for the standard streams")
        ->required()
        ->expected(2);
}

void AddRepair(CLI::App& app, Request& request)
{
    CLI::App& repair = AddCommand(
        app, request, Command::repair, "repair",
        "Keep the whole good records of a JSON Lines file or CBOR sequence, dropping the rest");
    repair.add_flag("--dry-run", request.dryRun, "Only say what would be dropped");
    AddJobs(repair, request);
    repair.add_option("FILE", request.files, "The file mended")->required()->expected(1);
}

void AddStats(CLI::App& app, Request& request)
{
    CLI::App& stats =
        AddCommand(app, request, Command::stats, "stats",
                   "Count the objects of each class, and the houses' rooms and dates");
    AddJobs(stats, request);
    stats.add_option("FILE", request.files, "The files read; - is standard input")->required();
}

} // namespace

std::variant<Request, int> ParseCommandLine(int argc, const char* const* argv)
{
    Request request;
    request.jobs = UsableCores();
    CLI::App app("Checks, shows, converts, mends and counts files of house objects", "house");
    app.set_version_flag("--version", HOUSE_VERSION);
    app.require_subcommand(1);
    AddCheck(app, request);
    AddShow(app, request);
    AddConvert(app, request);
    AddRepair(app, request);
    AddStats(app, request);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        const int shown = app.exit(error);
        return shown == 0 ? 0 : static_cast<int>(Status::failed);
    }
    return request;
}

} // namespace house_tool
