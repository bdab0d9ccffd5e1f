/*
 * Converts objects to CBOR bytes and back by handing the work to the house_cbor templates. Writing
 * picks the object's exact class at run time; reading either accepts the classes in
 * DocumentClasses() or just the one the caller names. The vector overloads forward to the pointer
 * ones, so both take the same path.
 */
#include "model/Cbor.h"

#include "model/cbor/CborRefusal.h"
#include "model/cbor/CborSource.h"
#include "model/cbor/CborWriter.h"
#include "model/document/Descriptions.h"
#include "model/document/Refusals.h"

#include <variant>

CCborError::~CCborError() = default;

std::vector<std::uint8_t> ToCbor(const CBasicClass& object)
{
    // The second lambda only throws, so it spells out its return type; deduced, it would be void
    // and not match the first's vector.
    return house_format::AsItsClass(
        object, [](const auto& exact) { return house_cbor::DocumentBytes(exact); },
        [&object]() -> std::vector<std::uint8_t> {
            throw house_cbor::Refusal::OfObject("/class",
                                                house_json::UnnamedClass(object.ClassName()));
        },
        house_format::DocumentClasses());
}

std::unique_ptr<CBasicClass> FromCbor(const std::uint8_t* data, std::size_t size)
{
    return house_format::OwnedObject(
        house_cbor::ReadBytes(data, size, house_format::DocumentClasses()));
}

std::unique_ptr<CBasicClass> FromCbor(const std::vector<std::uint8_t>& bytes)
{
    // An empty vector may give a null data() with size 0, and that pair is passed on as it is.
    return FromCbor(bytes.data(), bytes.size());
}

template <typename Class> Class FromCborAs(const std::uint8_t* data, std::size_t size)
{
    // Class is the only type asked for, so the result holds it at index 0.
    return std::get<0>(house_cbor::ReadBytes<Class>(data, size));
}

template <typename Class> Class FromCborAs(const std::vector<std::uint8_t>& bytes)
{
    return FromCborAs<Class>(bytes.data(), bytes.size());
}

// The template bodies are in this source file, so a class without an instantiation here fails to
// link.
template CDate FromCborAs<CDate>(const std::uint8_t* data, std::size_t size);
template CRoom FromCborAs<CRoom>(const std::uint8_t* data, std::size_t size);
template CCashOffice FromCborAs<CCashOffice>(const std::uint8_t* data, std::size_t size);
template CHouse FromCborAs<CHouse>(const std::uint8_t* data, std::size_t size);
template CDate FromCborAs<CDate>(const std::vector<std::uint8_t>& bytes);
template CRoom FromCborAs<CRoom>(const std::vector<std::uint8_t>& bytes);
template CCashOffice FromCborAs<CCashOffice>(const std::vector<std::uint8_t>& bytes);
template CHouse FromCborAs<CHouse>(const std::vector<std::uint8_t>& bytes);
