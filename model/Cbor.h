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
class CCborError : public CReadError {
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
[[nodiscard]] std::vector<std::uint8_t> ToCbor(const CBasicClass& object);

// The object the bytes hold, of whichever class they name. Throws CCborError,
// and changes nothing, for any bytes the format refuses: not well-formed,
// not as the format writes them (a head longer than it needs, an indefinite
// length, a tag, a floating-point or other simple value, a key that is not a
// text string, a string that is not UTF-8), another document than the
// format's, or more after it. Keys may come in any order, but the class
// before the object. A house of N rooms reads in about N log N steps.
[[nodiscard]] std::unique_ptr<CBasicClass> FromCbor(const std::uint8_t* data, std::size_t size);
[[nodiscard]] std::unique_ptr<CBasicClass> FromCbor(const std::vector<std::uint8_t>& bytes);

// The same, for a document that holds exactly a `Class` (CDate, CRoom,
// CCashOffice or CHouse).
//   const CHouse house = FromCborAs<CHouse>(bytes);
template <typename Class>
[[nodiscard]] Class FromCborAs(const std::uint8_t* data, std::size_t size);
template <typename Class> [[nodiscard]] Class FromCborAs(const std::vector<std::uint8_t>& bytes);

// ---------------------------------------------------------------------------
// How it is done: the descriptions of the classes drive a writer, and the
// document reader reads from the bytes as from any source of its values.

#include "model/cbor/CborRefusal.h"
#include "model/cbor/CborSource.h"
#include "model/cbor/CborWriter.h"
#include "model/document/Descriptions.h"
#include "model/document/DocumentReader.h"

#include <typeinfo>
#include <variant>

namespace house_cbor {

template <typename... Accepted>
std::variant<Accepted...> ReadBytes(const std::uint8_t* data, std::size_t size)
{
    if (size > cborSizeLimit) {
        throw Refusal::InBytes(cborSizeLimit, "", house_json::PastTheLimit("input", cborSizeLimit),
                               true);
    }
    house_json::Path path;
    Source source(data, size, path);
    return house_json::ReadDocument<Accepted...>(source, path);
}

template <typename... Classes>
std::variant<Classes...> ReadBytes(const std::uint8_t* data, std::size_t size,
                                   house_format::ClassList<Classes...> /*classes*/)
{
    return ReadBytes<Classes...>(data, size);
}

// Calls `write` with the object as its own run-time class, refusing a class
// that the format has no name for.
template <typename Write> void AsItsClass(const CBasicClass& object, const Write& write)
{
    if (!house_format::AsItsClass(object, write, house_format::DocumentClasses())) {
        throw Refusal::OfObject("/class", "the format has no class " +
                                              house_json::Quoted(object.ClassName()) +
                                              " derived from the library's");
    }
}

} // namespace house_cbor

inline std::vector<std::uint8_t> ToCbor(const CBasicClass& object)
{
    std::vector<std::uint8_t> bytes;
    house_cbor::AsItsClass(
        object, [&bytes](const auto& exact) { bytes = house_cbor::DocumentBytes(exact); });
    return bytes;
}

inline std::unique_ptr<CBasicClass> FromCbor(const std::uint8_t* data, std::size_t size)
{
    return house_format::OwnedObject(
        house_cbor::ReadBytes(data, size, house_format::DocumentClasses()));
}

inline std::unique_ptr<CBasicClass> FromCbor(const std::vector<std::uint8_t>& bytes)
{
    return FromCbor(bytes.data(), bytes.size());
}

template <typename Class> Class FromCborAs(const std::uint8_t* data, std::size_t size)
{
    static_assert(house_format::IsDescribed<Class>::value,
                  "the format holds a CDate, a CRoom, a CCashOffice or a CHouse");
    return std::get<0>(house_cbor::ReadBytes<Class>(data, size));
}

template <typename Class> Class FromCborAs(const std::vector<std::uint8_t>& bytes)
{
    return FromCborAs<Class>(bytes.data(), bytes.size());
}
