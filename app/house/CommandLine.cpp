/*
 * Turns the program's arguments into a Request, or into the text that answers --help or --version.
 * CLI11 only decides which word belongs where: it stores the words as plain strings in one Words
 * object that the subcommands share. After a good parse, RequestOf reads those strings as forms,
 * classes and numbers and refuses the ones that do not fit. After a failed parse, Told works out
 * the refusal from what CLI11 had placed so far and from the raw words. Both kinds of refusal are
 * a UsageError built by Wrong and thrown out of ParseCommandLine.
 */
#include "app/house/CommandLine.h"

#include "app/house/Help.h"
#include "app/house/Printable.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <optional>
#include <sched.h>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace house_tool {

namespace {

// The cores this process may run on.
unsigned UsableCores()
{
    // The affinity mask comes first because it counts the cores left to this process, which may be
    // fewer than the machine has.
    cpu_set_t cores;
    CPU_ZERO(&cores);
    if (sched_getaffinity(0, sizeof(cores), &cores) == 0) {
        return static_cast<unsigned>(CPU_COUNT(&cores));
    }
    // The standard lets hardware_concurrency() return 0 where it cannot tell, so the maximum keeps
    // the default at one thread or more.
    return std::max(1U, std::thread::hardware_concurrency());
}

// Signed, so that "-3" still parses as a number and is refused by its range, not as a word that is
// no number.
constexpr std::int64_t mostJobs = 1024;

struct CommandName {
    const char* name;
    Command command;
};

// These names must match the ones given to add_subcommand below: RequestOf finds the command by
// comparing them. CommandList prints them in this order.
constexpr std::array<CommandName, 5> commandNames{{{"check", Command::check},
                                                   {"show", Command::show},
                                                   {"convert", Command::convert},
                                                   {"repair", Command::repair},
                                                   {"stats", Command::stats}}};

// "a, b, c or d".
std::string Listed(const std::vector<std::string>& names, std::string_view last)
{
    // With "or", the names a, b and c give "a, b or c": the second is preceded by a comma, the
    // third, being the last, by the word. A single name stands alone, and no names give an empty
    // string.
    std::string listed;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i != 0) {
            listed += i + 1 == names.size() ? ' ' + std::string(last) + ' ' : std::string(", ");
        }
        listed += names[i];
    }
    return listed;
}

template <typename Value>
std::vector<std::string> NamesOf(const std::vector<std::pair<std::string, Value>>& named)
{
    std::vector<std::string> names;
    names.reserve(named.size());
    for (const auto& [name, value] : named) {
        names.push_back(name);
    }
    return names;
}

std::string CommandList()
{
    // Sized at once, since transform assigns to elements that must already exist.
    std::vector<std::string> names(commandNames.size());
    std::transform(commandNames.begin(), commandNames.end(), names.begin(),
                   [](const CommandName& command) { return std::string(command.name); });
    return Listed(names, "and");
}

// What each option with a value takes, in the help and in the refusal of
// another value.
std::string FormChoices()
{
    return Listed(NamesOf(FormsByName()), "or");
}

std::string ClassChoices()
{
    return Listed(NamesOf(ClassesByName()), "or");
}

std::string JobsChoice()
{
    return "a number from 1 to " + std::to_string(mostJobs);
}

// The command line's words as given, before they are read as forms, classes
// and numbers: CLI11 places them, and the command's own words refuse them.
struct Words {
    // A string here cannot tell an option left out from one given an empty value, so the functions
    // that read it ask Given() first.
    std::string from;
    std::string to;
    std::string only;
    // Kept as text so that JobsGiven can quote the word exactly as it was typed.
    std::string jobs;
    // The files of check, show and stats; convert fills `in` and `out` instead, and repair fills
    // `file`.
    std::vector<std::string> files;
    std::string in;
    std::string out;
    std::string file;
};

// The error of a wrong command line given to `command` ("house",
// "house check").
UsageError Wrong(const std::string& command, const std::string& problem)
{
    // Only builds the error; throwing it is left to the caller.
    return UsageError{command + ": " + problem + "\nSee '" + command + " --help'."};
}

bool IsOption(std::string_view word)
{
    // A lone "-" is not an option, since it names standard input or output.
    return word.size() > 1 && word.front() == '-';
}

std::string Quoted(std::string_view word)
{
    return '"' + Printable(word) + '"';
}

void AddValue(CLI::App& command, const std::string& names, std::string& word,
              const std::string& valueName, const std::string& description)
{
    // CLI11 keeps a reference to `word` and writes to it during the parse, so the string must live
    // as long as the command. With TakeLast a repeated option is no error: "--jobs 2 --jobs 4"
    // leaves "4".
    command.add_option(names, word, description)
        ->option_text(valueName)
        ->type_name("")
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
}

// A flag, which takes no value: "--quiet=no" is refused, not taken for
// --quiet.
void AddFlag(CLI::App& command, const std::string& names, const std::string& description)
{
    command.add_flag(names, description)->disable_flag_override();
}

void AddJobs(CLI::App& command, Words& words)
{
    // The default in this text is counted while the help is built; JobsGiven counts again when the
    // option is left out.
    AddValue(command, "--jobs,-j", words.jobs, "N",
             "The threads that read the records, 1 to " + std::to_string(mostJobs) +
                 " (by default " + std::to_string(UsableCores()) +
                 ": every core this process may use)");
}

void AddFiles(CLI::App& command, Words& words)
{
    // Bound to a vector, so it takes any number of words. It is not marked as required: an empty
    // list gets as far as FilesGiven, which refuses it in the command's own words.
    command.add_option("FILE", words.files, "A file read; - is standard input")->type_name("");
}

constexpr const char* formsCase =
    "Names of forms are matched without regard to case: jsonl or JSONL.";

// The options of every command, after its own; `read` names what the
// command reads.
void AddCommon(CLI::App& command, Words& words, const std::string& read)
{
    AddValue(command, "--from", words.from, "FORM",
             "The form of " + read + ", whatever it is named: " + FormChoices());
    AddJobs(command, words);
    AddFlag(command, "--quiet,-q", "No progress line");
}

void AddCheck(CLI::App& app, Words& words)
{
    CLI::App& check = *app.add_subcommand("check", "Reads every object of each FILE and reports "
                                                   "each refusal, then how many objects were "
                                                   "read and refused.");
    // No other command has --as; for them ClassGiven finds no such option and leaves the class
    // open.
    AddValue(check, "--as", words.only, "CLASS",
             "Refuse objects of any other class: " + ClassChoices());
    AddCommon(check, words, "each FILE");
    check.footer("Names of forms and classes are matched without regard to case: jsonl or JSONL, "
                 "CHouse or chouse.");
    AddFiles(check, words);
}

void AddShow(CLI::App& app, Words& words)
{
    CLI::App& show = *app.add_subcommand("show", "Prints every object of each FILE, in order.");
    // The three flags are not declared exclusive here; RenderingGiven refuses two of them
    // together. --text changes nothing by itself, but has to be known for that check.
    AddFlag(show, "--text", "Each object's text (the default)");
    AddFlag(show, "--debug", "Each object's dump");
    AddFlag(show, "--json", "Indented JSON");
    AddCommon(show, words, "each FILE");
    show.footer(formsCase);
    AddFiles(show, words);
}

void AddConvert(CLI::App& app, Words& words)
{
    CLI::App& convert =
        *app.add_subcommand("convert", "Writes every object of IN to OUT, in OUT's form.");
    AddValue(convert, "--to", words.to, "FORM",
             "The form of OUT, whatever it is named: " + FormChoices());
    AddFlag(convert, "--skip-bad", "Pass over refused records instead of stopping");
    AddCommon(convert, words, "IN");
    convert.footer(formsCase);
    // Positional words are filled in the order they are added, so IN must stay before OUT: a line
    // with one word fills IN and lacks OUT.
    convert.add_option("IN", words.in, "The file read; - is standard input")->type_name("");
    convert.add_option("OUT", words.out, "The file written; - is standard output")->type_name("");
}

void AddRepair(CLI::App& app, Words& words)
{
    CLI::App& repair =
        *app.add_subcommand("repair", "Keeps the whole good records of a JSON Lines file or CBOR "
                                      "sequence, dropping the rest.");
    AddFlag(repair, "--dry-run", "Only say what would be dropped");
    AddCommon(repair, words, "FILE");
    repair.footer(formsCase);
    // Bound to a single string, not a list, so a second file is left over and refused as an extra
    // argument.
    repair.add_option("FILE", words.file, "The file mended")->type_name("");
}

void AddStats(CLI::App& app, Words& words)
{
    CLI::App& stats = *app.add_subcommand(
        "stats", "Counts the objects of each class, and the houses' rooms and dates.");
    AddCommon(stats, words, "each FILE");
    stats.footer(formsCase);
    AddFiles(stats, words);
}

// The command CLI11 found on the line, if any.
const CLI::App* Parsed(const CLI::App& app)
{
    // Also holds the command when the parse failed after reaching it, which lets Told name it in
    // the refusal.
    const std::vector<CLI::App*> parsed = app.get_subcommands();
    return parsed.empty() ? nullptr : parsed.front();
}

std::string PathOf(const CLI::App* command)
{
    return command == nullptr ? "house" : "house " + command->get_name();
}

bool Given(const CLI::App& command, const std::string& option)
{
    // The lookup gives null for an option this command does not have, so RequestOf can ask every
    // command about every option. Arguments such as IN are found by name in the same way.
    const CLI::Option* given = command.get_option_no_throw(option);
    return given != nullptr && given->count() != 0;
}

// What an option with a value takes, for the refusal of a line that gives
// it none.
std::string Takes(const CLI::Option& option)
{
    // The long name is returned even if the short one was typed, so "-j" is matched as "--jobs"
    // below.
    const std::string name = option.get_name();
    if (name == "--as") {
        return ClassChoices();
    }
    if (name == "--jobs") {
        return JobsChoice();
    }
    return FormChoices();
}

// The option named by a word of the line: "--as", "--as=", "-j", or the last
// of a cluster of short ones, "-qj".
const CLI::Option* OptionOfWord(const CLI::App& command, std::string_view word)
{
    std::string name;
    if (word.substr(0, 2) == "--") {
        // "--as=CHouse" is cut to "--as"; without a '=' the whole word is kept.
        name = std::string(word.substr(0, word.find('=')));
    } else if (IsOption(word)) {
        // Of "-qj" only "-j" is looked up, since only the last letter of a cluster can be waiting
        // for the next word.
        name = std::string("-") + word.back();
    }
    return name.empty() ? nullptr : command.get_option_no_throw(name);
}

// The words CLI11 left over, or found no place for: at the program's level
// (before the command, or in place of one) or the command's.
UsageError LeftOver(const CLI::App& app, const CLI::App* command)
{
    // Covers the program's level alone; words left over inside a command are in that command's own
    // remaining().
    const std::vector<std::string> programs = app.remaining();
    if (!programs.empty()) {
        const std::string& word = programs.front();
        if (IsOption(word)) {
            return Wrong("house", "unknown option " + Printable(word));
        }
        return Wrong("house",
                     "unknown command " + Printable(word) + "; the commands are " + CommandList());
    }
    // Told calls this only when one of the two lists has a word, so here `command` is not null and
    // its list is not empty.
    const std::string word = command->remaining().front();
    return Wrong(PathOf(command),
                 (IsOption(word) ? "unknown option " : "extra argument ") + Printable(word));
}

// The refusal, in the command's words, of a line CLI11 could not parse.
UsageError Told(const CLI::App& app, const CLI::ParseError& error,
                const std::vector<std::string_view>& line)
{
    const CLI::App* command = Parsed(app);
    // Must come before the test for a missing command: "house frob" has no command either, but
    // should be told that frob is unknown.
    if (!app.remaining().empty() || (command != nullptr && !command->remaining().empty())) {
        return LeftOver(app, command);
    }
    if (command == nullptr) {
        return Wrong("house", "missing COMMAND; the commands are " + CommandList());
    }
    const std::string path = PathOf(command);
    // A flag given a value, "--quiet=no": CLI11 takes only its own "true".
    for (const std::string_view word : line) {
        const CLI::Option* option = OptionOfWord(*command, word);
        // A maximum of 0 expected values marks a flag, so "--from=json" passes this test and
        // "--quiet=no" does not.
        if (option != nullptr && option->get_expected_max() == 0 &&
            word.find('=') != std::string_view::npos) {
            return Wrong(path, option->get_name() + " takes no value");
        }
    }
    // Every option with a value takes any word, so only one at the line's
    // end, with none after it, can be refused.
    if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr && !line.empty()) {
        // For "house check a.jsonl --from" the last word names --from, and the refusal lists the
        // forms.
        if (const CLI::Option* option = OptionOfWord(*command, line.back())) {
            return Wrong(path, option->get_name() + " needs a value: " + Takes(*option));
        }
    }
    return Wrong(path, error.what());
}

std::optional<Form> FormGiven(const CLI::App& command, const std::string& option,
                              const std::string& word)
{
    // Also the way out for a command without this option, such as --to on check. The empty result
    // lets FormOf choose with the path at hand.
    if (!Given(command, option)) {
        return std::nullopt;
    }
    if (const std::optional<Form> form = FormNamed(word)) {
        return form;
    }
    throw Wrong(PathOf(&command), option + " takes " + FormChoices() + ", not " + Quoted(word));
}

std::optional<ObjectClass> ClassGiven(const CLI::App& command, const std::string& word)
{
    if (!Given(command, "--as")) {
        return std::nullopt;
    }
    if (const std::optional<ObjectClass> objectClass = ClassNamed(word)) {
        return objectClass;
    }
    throw Wrong(PathOf(&command), "--as takes " + ClassChoices() + ", not " + Quoted(word));
}

unsigned JobsGiven(const CLI::App& command, const std::string& word)
{
    if (!Given(command, "--jobs")) {
        return UsableCores();
    }
    std::int64_t jobs = 0;
    const char* const end = std::next(word.data(), static_cast<std::ptrdiff_t>(word.size()));
    const auto [past, error] = std::from_chars(word.data(), end, jobs);
    // from_chars accepts a minus but no plus or leading space, so "+4" and "four" are invalid, and
    // "4x" stops before the end.
    if (word.empty() || past != end || error == std::errc::invalid_argument) {
        throw Wrong(PathOf(&command),
                    "--jobs takes " + JobsChoice() + "; " + Quoted(word) + " is not a number");
    }
    // "0", "-3" and "2000" fail the bounds; digits too many for 64 bits are reported as out of
    // range by from_chars and get the same message.
    if (error == std::errc::result_out_of_range || jobs < 1 || jobs > mostJobs) {
        throw Wrong(PathOf(&command), "--jobs takes " + JobsChoice() + ", not " + Quoted(word));
    }
    return static_cast<unsigned>(jobs);
}

Rendering RenderingGiven(const CLI::App& command)
{
    constexpr std::array<const char*, 3> renderings{"--text", "--debug", "--json"};
    std::vector<std::string> given;
    // Collected in the array's order, not the line's: "--json --text" is refused as "--text and
    // --json cannot be given together".
    std::copy_if(renderings.begin(), renderings.end(), std::back_inserter(given),
                 [&command](const char* flag) { return Given(command, flag); });
    if (given.size() > 1) {
        throw Wrong(PathOf(&command), Listed(given, "and") + " cannot be given together");
    }
    // At most one flag is left by now; none, or a command that lacks them, means text.
    if (Given(command, "--debug")) {
        return Rendering::debug;
    }
    return Given(command, "--json") ? Rendering::json : Rendering::text;
}

// The files the command reads (and, for convert, writes), each of its
// arguments there.
std::vector<std::string> FilesGiven(const CLI::App& command, Command name, const Words& words)
{
    const std::string path = PathOf(&command);
    switch (name) {
    case Command::convert:
        if (!Given(command, "IN")) {
            throw Wrong(path, "missing IN and OUT");
        }
        if (!Given(command, "OUT")) {
            throw Wrong(path, "missing OUT");
        }
        // Convert reads these by position, IN at 0 and OUT at 1.
        return {words.in, words.out};
    case Command::repair:
        if (!Given(command, "FILE")) {
            throw Wrong(path, "missing FILE");
        }
        return {words.file};
    case Command::check:
    case Command::show:
    case Command::stats:
        break;
    }
    if (words.files.empty()) {
        throw Wrong(path, "missing FILE");
    }
    // Holds at least one file, as the check above has refused an empty list.
    return words.files;
}

Request RequestOf(const CLI::App& command, const Words& words)
{
    Request request;
    // Has to run before FilesGiven, which chooses the arguments to check by request.command.
    for (const CommandName& known : commandNames) {
        if (command.get_name() == known.name) {
            request.command = known.command;
        }
    }
    // The first wrong value thrown is the one reported, so a bad --from is told before a bad --to,
    // and missing files come last.
    request.from = FormGiven(command, "--from", words.from);
    request.to = FormGiven(command, "--to", words.to);
    request.only = ClassGiven(command, words.only);
    request.jobs = JobsGiven(command, words.jobs);
    request.rendering = RenderingGiven(command);
    request.quiet = Given(command, "--quiet");
    request.skipBad = Given(command, "--skip-bad");
    request.dryRun = Given(command, "--dry-run");
    request.files = FilesGiven(command, request.command, words);
    return request;
}

} // namespace

std::variant<Request, Answer> ParseCommandLine(int argc, const char* const* argv)
{
    // Declared before `app`, whose options refer to these strings, so that they outlive it.
    Words words;
    CLI::App app("Checks, shows, converts, mends and counts files of house objects.", "house");
    // Set before the commands are added, which take them over.
    app.formatter(std::make_shared<HelpFormatter>());
    app.set_help_flag("--help,-h", "Print this help and exit");
    app.set_version_flag("--version", std::string("house ") + HOUSE_VERSION,
                         "Print the version and exit");
    // Makes a line without a command a parse error, so Parsed() cannot give null once the parse
    // has succeeded.
    app.require_subcommand(1);
    AddCheck(app, words);
    AddShow(app, words);
    AddConvert(app, words);
    AddRepair(app, words);
    AddStats(app, words);
    app.footer("A file's form comes from its extension: .json, .cbor, .jsonl (JSON Lines) or "
               ".cborseq (a CBOR sequence); --from and --to name it for any file, and for -, "
               "standard input or output.\n"
               "Names of forms and classes are matched without regard to case: jsonl or JSONL, "
               "CHouse or chouse.\n"
               "'house COMMAND --help' describes a command.");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // Once a command has been parsed, CLI11 gives that command's help here instead of the
        // program's. This handler and the next must precede ParseError, their base class, which
        // would otherwise catch them as refusals.
        return Answer{app.help()};
    } catch (const CLI::CallForVersion& version) {
        return Answer{std::string(version.what()) + '\n'};
    } catch (const CLI::ParseError& error) {
        // The words after the program's name, as the refusal quotes them.
        throw Told(app, error,
                   std::vector<std::string_view>(std::next(argv, std::min(argc, 1)),
                                                 std::next(argv, argc)));
    }
    return RequestOf(*Parsed(app), words);
}

} // namespace house_tool
