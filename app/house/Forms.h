#pragma once

// The four forms a file holds objects in, and the classes a reader may be
// restricted to, as the command line names them.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace house_tool {

enum class Form { json, cbor, jsonLines, cborSequence };

// The form's name on the command line: "json", "cbor", "jsonl", "cborseq".
[[nodiscard]] std::string_view FormName(Form form) noexcept;

// Every form by its name, for the command line's choices.
[[nodiscard]] std::vector<std::pair<std::string, Form>> FormsByName();

// The form of that name, matched without regard to case ("jsonl", "JSONL");
// empty for any other word, a number among them.
[[nodiscard]] std::optional<Form> FormNamed(std::string_view name);

// The form a file's extension names (".json", ".cbor", ".jsonl", ".cborseq").
[[nodiscard]] std::optional<Form> FormOfExtension(const std::filesystem::path& path);

// Whether the form holds many objects, a record after another.
[[nodiscard]] bool HoldsMany(Form form) noexcept;

// Whether the form is JSON's, whose places are lines and columns.
[[nodiscard]] bool IsJson(Form form) noexcept;

enum class ObjectClass { date, room, cashOffice, house };

// Every class by its run-time name ("CDate", "CRoom", "CCashOffice",
// "CHouse"), in that order.
[[nodiscard]] std::vector<std::pair<std::string, ObjectClass>> ClassesByName();

// The class of that name, matched as FormNamed matches a form's ("CHouse",
// "chouse").
[[nodiscard]] std::optional<ObjectClass> ClassNamed(std::string_view name);

} // namespace house_tool
