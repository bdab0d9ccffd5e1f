#include "app/house/Forms.h"

namespace house_tool {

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
    return "";
}

std::vector<std::pair<std::string, Form>> FormsByName()
{
    return {{"json", Form::json},
            {"cbor", Form::cbor},
            {"jsonl", Form::jsonLines},
            {"cborseq", Form::cborSequence}};
}

std::optional<Form> FormOfExtension(const std::filesystem::path& path)
{
    const std::string extension = path.extension().string();
    for (const auto& [name, form] : FormsByName()) {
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

} // namespace house_tool
