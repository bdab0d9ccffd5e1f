#include "app/house/Help.h"

#include <algorithm>
#include <cstddef>
#include <string_view>
#include <vector>

namespace house_tool {

namespace {

constexpr std::size_t lineWidth = 80;
// Names wider than this have their descriptions on the line below, so that
// one long name does not push every description to the right.
constexpr std::size_t widestName = 24;
constexpr std::string_view indent = "  ";

// `text` appended to `line` (which holds `column` columns or fewer), broken
// between words so that no line passes the width, each further line indented
// to `column`.
std::string Wrapped(std::string line, std::string_view text, std::size_t column)
{
    std::string wrapped;
    bool lineHasWord = false;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(' '), text.size());
        const std::string_view word = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (word.empty()) {
            continue;
        }
        if (lineHasWord && line.size() + 1 + word.size() > lineWidth) {
            wrapped += line + '\n';
            line.assign(column, ' ');
            lineHasWord = false;
        }
        if (lineHasWord) {
            line += ' ';
        }
        line += word;
        lineHasWord = true;
    }
    return wrapped + line + '\n';
}

struct Row {
    std::string name;
    std::string description;
};

// The rows under their heading, names in one column and descriptions in the
// next.
std::string Table(std::string_view heading, const std::vector<Row>& rows)
{
    if (rows.empty()) {
        return "";
    }
    std::size_t width = 0;
    for (const Row& row : rows) {
        if (row.name.size() <= widestName) {
            width = std::max(width, row.name.size());
        }
    }
    const std::size_t column = indent.size() + width + indent.size();
    std::string text = '\n' + std::string(heading) + ":\n";
    for (const Row& row : rows) {
        std::string line = std::string(indent) + row.name;
        if (line.size() + indent.size() > column) {
            text += line + '\n';
            line.clear();
        }
        line.resize(column, ' ');
        text += Wrapped(line, row.description, column);
    }
    return text;
}

// "-j, --jobs N": the option's names, then the word for its value.
std::string OptionName(const CLI::Option& option)
{
    std::string name;
    for (const std::string& shortName : option.get_snames()) {
        name += '-' + shortName + ", ";
    }
    for (const std::string& longName : option.get_lnames()) {
        name += "--" + longName + ", ";
    }
    name.resize(name.size() - 2);
    if (!option.get_option_text().empty()) {
        name += ' ' + option.get_option_text();
    }
    return name;
}

// "FILE..." for an argument that takes many, "IN" for one.
std::string ArgumentName(const CLI::Option& argument)
{
    return argument.get_name() + (argument.get_expected_max() > 1 ? "..." : "");
}

std::string Usage(const CLI::App& app, const std::string& name)
{
    std::string usage = "Usage: " + name;
    if (!app.get_subcommands({}).empty()) {
        return usage + " COMMAND [OPTIONS] FILE...\n";
    }
    usage += " [OPTIONS]";
    for (const CLI::Option* argument :
         app.get_options([](const CLI::Option* option) { return option->get_positional(); })) {
        usage += ' ' + ArgumentName(*argument);
    }
    return usage + '\n';
}

// A row for each of `items`, made by `make`.
template <typename Item, typename Make>
std::vector<Row> RowsOf(const std::vector<Item>& items, Make make)
{
    std::vector<Row> rows(items.size());
    std::transform(items.begin(), items.end(), rows.begin(), make);
    return rows;
}

std::vector<Row> Arguments(const CLI::App& app)
{
    return RowsOf(
        app.get_options([](const CLI::Option* option) { return option->get_positional(); }),
        [](const CLI::Option* argument) {
            return Row{argument->get_name(), argument->get_description()};
        });
}

// The options in the order they were added, the help's and the version's
// last.
std::vector<Row> Options(const CLI::App& app)
{
    const auto last = [&app](const CLI::Option* option) {
        return option == app.get_help_ptr() || option == app.get_version_ptr();
    };
    std::vector<const CLI::Option*> options =
        app.get_options([](const CLI::Option* option) { return option->nonpositional(); });
    std::stable_partition(options.begin(), options.end(),
                          [&last](const CLI::Option* option) { return !last(option); });
    return RowsOf(options, [](const CLI::Option* option) {
        return Row{OptionName(*option), option->get_description()};
    });
}

std::vector<Row> Commands(const CLI::App& app)
{
    return RowsOf(app.get_subcommands({}), [](const CLI::App* command) {
        return Row{command->get_name(), command->get_description()};
    });
}

} // namespace

std::string HelpFormatter::make_help(const CLI::App* app, std::string name,
                                     CLI::AppFormatMode /*mode*/) const
{
    std::string help = Usage(*app, name) + '\n' + Wrapped("", app->get_description(), 0);
    help += Table("Commands", Commands(*app));
    help += Table("Arguments", Arguments(*app));
    help += Table("Options", Options(*app));
    // The footer's lines are paragraphs, each wrapped alone.
    const std::string footerText = app->get_footer();
    std::string_view footer = footerText;
    if (!footer.empty()) {
        help += '\n';
    }
    while (!footer.empty()) {
        const std::size_t end = std::min(footer.find('\n'), footer.size());
        help += Wrapped("", footer.substr(0, end), 0);
        footer.remove_prefix(std::min(end + 1, footer.size()));
    }
    return help;
}

} // namespace house_tool
