/*
 * Turns objects into JSON text and back by passing each call on to the writer and reader
 * templates. Writing first finds the object's run-time class; reading accepts either every
 * document class or the one the caller names. The functions here share no state.
 */
#include "model/JsonText.h"

#include "model/document/Descriptions.h"
#include "model/document/Refusals.h"
#include "model/json/JsonParser.h"
#include "model/json/JsonRefusal.h"
#include "model/json/JsonWriter.h"

#include <stdexcept>
#include <string>
#include <variant>

static_assert(jsonFormatName == house_format::formatName &&
                  jsonFormatVersion == house_format::formatVersion,
              "the JSON form names the format the descriptions name");

CJsonError::~CJsonError() = default;

CJsonError CJsonError::AtValue(std::string_view pointer, std::string_view problem)
{
    return house_json::Refusal::OfValue(pointer, problem);
}

CJsonError CJsonError::AtByte(std::size_t offset, std::string_view problem)
{
    return house_json::Refusal::AtByte(offset, problem);
}

std::string ToJson(const CBasicClass& object, int indent)
{
    // Checked before any text is measured. Negative values pass and give compact text, while 0
    // gives line feeds without spaces.
    if (indent > jsonIndentLimit) {
        throw std::invalid_argument("ToJson indents by at most " + std::to_string(jsonIndentLimit) +
                                    " spaces");
    }
    // Both callbacks must yield a string, hence the second's declared return type, though it only
    // throws.
    return house_format::AsItsClass(
        object, [indent](const auto& exact) { return house_json::DocumentText(exact, indent); },
        [&object]() -> std::string {
            throw house_json::Refusal::OfValue("/class",
                                               house_json::UnnamedClass(object.ClassName()));
        },
        house_format::DocumentClasses());
}

std::unique_ptr<CBasicClass> FromJson(std::string_view text)
{
    return house_format::OwnedObject(house_json::ReadText(text, house_format::DocumentClasses()));
}

template <typename Class> Class FromJsonAs(std::string_view text)
{
    return std::get<0>(house_json::ReadText<Class>(text));
}

// The template's body is visible only here, so each class callers may name needs its own
// instantiation.
template CDate FromJsonAs<CDate>(std::string_view text);
template CRoom FromJsonAs<CRoom>(std::string_view text);
template CCashOffice FromJsonAs<CCashOffice>(std::string_view text);
template CHouse FromJsonAs<CHouse>(std::string_view text);
