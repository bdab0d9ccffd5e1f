#pragma once

// Saving objects in CBOR (RFC 8949) and reading them back exactly, with
// nothing but the library and the standard library: the same documents as the
// JSON form (model/JsonText.h), with the same envelope, class names and
// members, in the core deterministic encoding, about two thirds the size of
// compact JSON.
//   const std::vector<std::uint8_t> bytes = ToCbor(house);
//   const CHouse same = FromCborAs<CHouse>(bytes);        // CCborError unless a house
//   const std::unique_ptr<CBasicClass> any = FromCbor(bytes);
// Whatever ToCbor returns, FromCbor reads back; nlohmann's
// json::from_cbor(ToCbor(x)) is the tree of ToJson(x). The README has every
// rule of the reader.

#include "model/BasicClass.h"
#include "model/Export.h"
#include "model/ReadError.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The most bytes the reader takes and ToCbor writes: 256 MiB.
inline constexpr std::size_t cborSizeLimit = std::size_t{256} << 20U;

namespace house_cbor {
struct Refusal;
} // namespace house_cbor

// Why CBOR bytes or an object were refused, and where (see CReadError for
// Pointer() and Offset()). The only exception the reader throws, besides
// std::bad_alloc.
//   FromCborAs<CRoom>(ToCbor(CCashOffice(12, 22, 3)));
//   // house CBOR at "/class" (byte 7): expected the class name "CRoom", found
//   // the string "CCashOffice"
class HOUSE_MODEL_EXPORT CCborError : public CReadError {
public:
    CCborError(const CCborError&) noexcept = default;
    CCborError& operator=(const CCborError&) noexcept = default;
    CCborError(CCborError&&) noexcept = default;
    CCborError& operator=(CCborError&&) noexcept = default;
    ~CCborError() override;

private:
    friend struct house_cbor::Refusal;

    CCborError(const std::string& message, Span pointer, std::uint64_t offset)
        : CReadError(message, pointer, offset)
    {
    }
};

// The object as a document of its run-time class, in the core deterministic
// encoding of RFC 8949 (section 4.2.1): the shortest heads, definite lengths,
// and each map's keys in the order of their encodings, so that the same
// object always gives the same bytes.
//   ToCbor(CRoom(10, 20));   // a4 65 "class" 65 "CRoom" 66 "format" ...
// Throws CCborError for a class derived from one of the library's, which the
// format has no name for, and for a document that would be longer than
// cborSizeLimit, before it takes any memory for it.
[[nodiscard]] HOUSE_MODEL_EXPORT std::vector<std::uint8_t> ToCbor(const CBasicClass& object);

// The object the bytes hold, of whichever class they name. Throws CCborError,
// and changes nothing, for any bytes the format refuses: not well-formed,
// not as the format writes them (a head longer than it needs, an indefinite
// length, a tag, a floating-point or other simple value, a key that is not a
// text string, a string that is not UTF-8), another document than the
// format's, or more after it. Keys may come in any order, but the class
// before the object. A house of N rooms reads in about N log N steps.
[[nodiscard]] HOUSE_MODEL_EXPORT std::unique_ptr<CBasicClass> FromCbor(const std::uint8_t* data,
                                                                       std::size_t size);
[[nodiscard]] HOUSE_MODEL_EXPORT std::unique_ptr<CBasicClass>
FromCbor(const std::vector<std::uint8_t>& bytes);

// The same, for a document that holds exactly a `Class` (CDate, CRoom,
// CCashOffice or CHouse). The library holds it for these four classes, and
// for no other.
//   const CHouse house = FromCborAs<CHouse>(bytes);
template <typename Class>
[[nodiscard]] HOUSE_MODEL_EXPORT Class FromCborAs(const std::uint8_t* data, std::size_t size);
template <typename Class>
[[nodiscard]] HOUSE_MODEL_EXPORT Class FromCborAs(const std::vector<std::uint8_t>& bytes);
