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
#include "model/Export.h"
#include "model/ReadError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

// The format's name and version, which every document carries.
inline constexpr std::string_view jsonFormatName = "house-object";
inline constexpr std::uint64_t jsonFormatVersion = 1;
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
class HOUSE_MODEL_EXPORT CJsonError : public CReadError {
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

    CJsonError(const CJsonError&) noexcept = default;
    CJsonError& operator=(const CJsonError&) noexcept = default;
    CJsonError(CJsonError&&) noexcept = default;
    CJsonError& operator=(CJsonError&&) noexcept = default;
    ~CJsonError() override;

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
[[nodiscard]] HOUSE_MODEL_EXPORT std::string ToJson(const CBasicClass& object, int indent = -1);

// The object a document holds, of whichever class it names.
//   const std::unique_ptr<CBasicClass> any = FromJson(ToJson(CCashOffice(12, 22, 3)));
//   any->ClassName();   // "CCashOffice"
// Throws CJsonError, and changes nothing, for any text the format refuses
// (keys may come in any order, but the class before the object). A house of N
// rooms reads in about N log N steps.
[[nodiscard]] HOUSE_MODEL_EXPORT std::unique_ptr<CBasicClass> FromJson(std::string_view text);

// The same, for a document that holds exactly a `Class` (CDate, CRoom,
// CCashOffice or CHouse): a cash office is refused where a room is asked for,
// and the other way round. The library holds it for these four classes, and
// for no other.
//   const CHouse house = FromJsonAs<CHouse>(text);
template <typename Class> [[nodiscard]] HOUSE_MODEL_EXPORT Class FromJsonAs(std::string_view text);
