#pragma once

// Saving objects as JSON texts and reading them back exactly, with nothing
// but the library and the standard library. model/Json.h adds nlohmann/json's
// hooks, so that a program's own JSON documents hold the objects.
//
// The format, version 1, is a document that names the format, its version and
// the object's class, then holds the object's members under names that say
// what they are:
//   {"format":"house-object","version":1,"class":"CRoom","object":{"number":10,"area":20}}
// Any stored values, valid or not, are written and read back exactly: IsValid
// plays no part. Whatever ToJson returns, FromJson reads back. The README has
// the format's table and every rule of the readers.

#include "model/BasicClass.h"
#include "model/ReadError.h"
#include "model/document/Descriptions.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

// The format's name and version, which every document carries.
inline constexpr std::string_view jsonFormatName = house_format::formatName;
inline constexpr uint64_t jsonFormatVersion = house_format::formatVersion;
// The longest text the readers take and ToJson writes: 256 MiB.
inline constexpr std::size_t jsonTextLimit = std::size_t{256} << 20U;
// The widest indent ToJson writes.
inline constexpr int jsonIndentLimit = 1024;

namespace house_json {
struct Refusal;
} // namespace house_json

// Why a JSON text, a tree or an object was refused, and where (see
// CReadError for Pointer() and Offset()). The only exception the readers
// throw, besides std::bad_alloc.
//   try {
//       (void)FromJsonAs<CRoom>(R"({"format":"house-object","version":1,"class":"CRoom",)"
//                               R"("object":{"number":10,"area":true}})");
//   } catch (const CJsonError& error) {
//       error.what();     // house JSON at "/object/area" (line 1, column 80): expected an
//                         // integer from -2147483648 to 2147483647, found true
//       error.Pointer();  // "/object/area"
//       error.Offset();   // 79
//   }
class CJsonError : public CReadError {
public:
    // The value at the JSON Pointer `pointer` (such as "/object/rooms/3/area";
    // "" is the whole document) is wrong as `problem` says.
    static CJsonError AtValue(std::string_view pointer, std::string_view problem);

    // The text is wrong at byte `offset` (counted from 0), as `problem` says:
    // it is not JSON there, or too long.
    static CJsonError AtByte(std::size_t offset, std::string_view problem);

    // The JSON Pointer of the offending value, or, for a text that is not JSON
    // or is too long, the byte offset in decimal ("17").
    [[nodiscard]] std::string_view Where() const noexcept { return Part(m_where); }

private:
    friend struct house_json::Refusal;

    CJsonError(const std::string& message, Span where, Span pointer, std::uint64_t offset)
        : CReadError(message, pointer, offset), m_where(where)
    {
    }

    Span m_where;
};

// The object as a document of its run-time class: compact for a negative
// `indent`, or indented by `indent` spaces per level, up to jsonIndentLimit,
// as nlohmann's dump(indent) does. The same object always gives the same
// bytes.
//   ToJson(CRoom(10, 20));
//   // {"format":"house-object","version":1,"class":"CRoom","object":{"number":10,"area":20}}
// Throws CJsonError for a class derived from one of the library's, which the
// format has no name for, and for a text that would be longer than
// jsonTextLimit, before it takes any memory for it (a compact text is about a
// third as long as one indented by 2); std::invalid_argument for a wider
// indent.
[[nodiscard]] std::string ToJson(const CBasicClass& object, int indent = -1);

// The object a document holds, of whichever class it names.
//   const std::unique_ptr<CBasicClass> any = FromJson(ToJson(CCashOffice(12, 22, 3)));
//   any->ClassName();   // "CCashOffice"
// Throws CJsonError, and changes nothing, for any text the format refuses
// (keys may come in any order, but the class before the object). A house of N
// rooms reads in about N log N steps.
[[nodiscard]] std::unique_ptr<CBasicClass> FromJson(std::string_view text);

// The same, for a document that holds exactly a `Class` (CDate, CRoom,
// CCashOffice or CHouse): a cash office is refused where a room is asked for,
// and the other way round.
//   const CHouse house = FromJsonAs<CHouse>(text);
template <typename Class> [[nodiscard]] Class FromJsonAs(std::string_view text);

// ---------------------------------------------------------------------------
// How it is done: one description of each class drives a writer and a reader.

#include "model/document/DocumentReader.h"
#include "model/json/JsonParser.h"
#include "model/json/JsonRefusal.h"
#include "model/json/JsonWriter.h"
#include "model/document/Refusals.h"

#include <typeinfo>
#include <variant>

namespace house_json {

// Calls `write` with the object as its own run-time class, refusing a class
// that the format has no name for.
template <typename Write> void AsItsClass(const CBasicClass& object, const Write& write)
{
    if (!house_format::AsItsClass(object, write, house_format::DocumentClasses())) {
        throw Refusal::OfValue("/class", "the format has no class " + Quoted(object.ClassName()) +
                                             " derived from the library's");
    }
}

// Reads the document in `text`, whose places are counted from `origin`.
template <typename... Accepted>
std::variant<Accepted...> ReadText(std::string_view text, const Origin& origin = {})
{
    if (text.size() > jsonTextLimit) {
        throw Refusal::InText(text, jsonTextLimit, "", PastTheLimit("text", jsonTextLimit), true,
                              origin);
    }
    Path path;
    TextSource source(text, path, origin);
    return ReadDocument<Accepted...>(source, path);
}

template <typename... Classes>
std::variant<Classes...> ReadText(std::string_view text,
                                  house_format::ClassList<Classes...> /*classes*/,
                                  const Origin& origin = {})
{
    return ReadText<Classes...>(text, origin);
}

} // namespace house_json

inline CJsonError CJsonError::AtValue(std::string_view pointer, std::string_view problem)
{
    return house_json::Refusal::OfValue(pointer, problem);
}

inline CJsonError CJsonError::AtByte(std::size_t offset, std::string_view problem)
{
    return house_json::Refusal::AtByte(offset, problem);
}

inline std::string ToJson(const CBasicClass& object, int indent)
{
    if (indent > jsonIndentLimit) {
        throw std::invalid_argument("ToJson indents by at most " + std::to_string(jsonIndentLimit) +
                                    " spaces");
    }
    std::string text;
    house_json::AsItsClass(object, [&text, indent](const auto& exact) {
        text = house_json::DocumentText(exact, indent);
    });
    return text;
}

inline std::unique_ptr<CBasicClass> FromJson(std::string_view text)
{
    return house_format::OwnedObject(house_json::ReadText(text, house_format::DocumentClasses()));
}

template <typename Class> Class FromJsonAs(std::string_view text)
{
    static_assert(house_format::IsDescribed<Class>::value,
                  "the JSON format holds a CDate, a CRoom, a CCashOffice or a CHouse");
    return std::get<0>(house_json::ReadText<Class>(text));
}
