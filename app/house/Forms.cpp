/*
 * Translates between the words of the command line or a file's extension and the enumerators for
 * forms and classes. The two by-name tables feed the lookups: FormNamed and ClassNamed search them
 * through Named, which ignores ASCII case, while FormOfExtension compares exactly. FormName holds
 * the same form names in a switch of its own, so a new form has to be added in both places.
 */
#include "app/house/Forms.h"

#include <algorithm>

namespace house_tool {

namespace {

// The value whose name is `name` in ASCII letters of either case.
template <typename Value>
std::optional<Value> Named(const std::vector<std::pair<std::string, Value>>& names,
                           std::string_view name)
{
    const auto lower = [](char letter) {
        return letter >= 'A' && letter <= 'Z' ? static_cast<char>(letter - 'A' + 'a') : letter;
    };
    for (const auto& [known, value] : names) {
        // Given both ends of each range, std::equal also compares lengths, so "json" does not
        // match "jsonl".
        if (std::equal(known.begin(), known.end(), name.begin(), name.end(),
                       [&lower](char one, char other) { return lower(one) == lower(other); })) {
            return value;
        }
    }
    return std::nullopt;
}

} // namespace

std::string_view FormName(Form form) noexcept
{
    switch (form) {
    case Form::json:
        return "json";
    case Form::cbor:
        return "cbor";
    case Form::jsonLines:
        return "jsonl";
    case Form::cborSequence:
        return "cborseq";
    }
    // Reached only by a value that is no enumerator.
    return "";
}

std::vector<std::pair<std::string, Form>> FormsByName()
{
    return {{"json", Form::json},
            {"cbor", Form::cbor},
            {"jsonl", Form::jsonLines},
            {"cborseq", Form::cborSequence}};
}

std::optional<Form> FormNamed(std::string_view name)
{
    return Named(FormsByName(), name);
}

std::optional<Form> FormOfExtension(const std::filesystem::path& path)
{
    const std::string extension = path.extension().string();
    for (const auto& [name, form] : FormsByName()) {
        // Only the last extension counts: "a.cbor.json" gives ".json" and so Form::json, while
        // ".JSON" matches nothing.
        if (extension == "." + name) {
            return form;
        }
    }
    return std::nullopt;
}

bool HoldsMany(Form form) noexcept
{
    return form == Form::jsonLines || form == Form::cborSequence;
}

bool IsJson(Form form) noexcept
{
    return form == Form::json || form == Form::jsonLines;
}

std::vector<std::pair<std::string, ObjectClass>> ClassesByName()
{
    return {{"CDate", ObjectClass::date},
            {"CRoom", ObjectClass::room},
            {"CCashOffice", ObjectClass::cashOffice},
            {"CHouse", ObjectClass::house}};
}

std::optional<ObjectClass> ClassNamed(std::string_view name)
{
    return Named(ClassesByName(), name);
}

} // namespace house_tool
