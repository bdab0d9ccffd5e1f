// A libFuzzer target for reading objects back from CBOR (FromCbor,
// FromCborAs, CCborSequenceReader). Any bytes must give either an object that writes back to
// bytes the reader reads again, as the same object and the same bytes, or a
// refusal: CCborError alone, whose message of under 1 KiB says where, at an
// offset within the bytes. nlohmann's json::from_cbor checks the reader: the
// bytes it reads, json::from_cbor reads to the tree of the object's JSON.
// Another exception, a crash or undefined behaviour is a finding; so is a
// broken law, which is printed to standard error and aborts the run.
//
// Most inputs build an object, write it as CBOR and edit that in a few
// places, so that the fuzzer starts deep inside the reader; the others are
// read as they are. ReplayMain.cpp runs the same function over the seed
// corpus under any compiler.
#include "model/BasicClass.h"
#include "model/Cbor.h"
#include "model/CborFiles.h"
#include "model/Json.h"

#include "FuzzInput.h"
#include "FuzzObjects.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// An object's bytes, edited in up to eight places: a byte replaced, put in or
// taken out, or a piece of the bytes copied elsewhere (which repeats keys and
// rooms). The bytes put in are often heads of the kinds CBOR has.
Bytes EditedBytes(FuzzInput& input)
{
    const std::unique_ptr<CBasicClass> object = MakeObject(input);
    Bytes bytes = ToCbor(*object);
    constexpr std::array<uint8_t, 16> heads = {0x00, 0x17, 0x18, 0x19, 0x1a, 0x1b, 0x20, 0x3b,
                                               0x60, 0x80, 0x9f, 0xa0, 0xbf, 0xc1, 0xf5, 0xff};
    for (int edits = input.InRange(0, 8); edits != 0; --edits) {
        const auto position = input.InRange<std::size_t>(0, bytes.size());
        const uint8_t byte = input.Bool() ? input.Pick(heads) : input.Any<uint8_t>();
        const auto at = std::next(bytes.begin(), static_cast<std::ptrdiff_t>(position));
        switch (input.InRange(0, 3)) {
        case 0:
            if (position < bytes.size()) {
                *at = byte;
            }
            break;
        case 1:
            bytes.insert(at, byte);
            break;
        case 2:
            if (position < bytes.size()) {
                bytes.erase(at);
            }
            break;
        default: {
            const auto from = input.InRange<std::size_t>(0, bytes.size());
            const auto length = std::min(input.InRange<std::size_t>(0, 40), bytes.size() - from);
            const Bytes piece(std::next(bytes.begin(), static_cast<std::ptrdiff_t>(from)),
                              std::next(bytes.begin(), static_cast<std::ptrdiff_t>(from + length)));
            bytes.insert(std::next(bytes.begin(), static_cast<std::ptrdiff_t>(position)),
                         piece.begin(), piece.end());
            break;
        }
        }
    }
    return bytes;
}

void CheckRefusal(const CCborError& error, const Bytes& bytes)
{
    const std::string_view message = error.what();
    Check(message.size() < 1024, "a refusal's message stays under 1 KiB");
    Check(message.find(error.Pointer()) != std::string_view::npos,
          "a refusal's message says where");
    Check(error.Offset() && (*error.Offset() <= bytes.size() || *error.Offset() == cborSizeLimit),
          "a refusal gives its offset in the bytes");
}

template <typename Class> bool IsOfClass(const CBasicClass& object)
{
    return typeid(object) == typeid(Class);
}

// Reads the bytes as a `Class`: the same object the class-blind reader gave,
// or a refusal where it gave none or another class.
template <typename Class> void CheckReadAs(const Bytes& bytes, const CBasicClass* read)
{
    const bool isClass = read != nullptr && IsOfClass<Class>(*read);
    try {
        const auto object = FromCborAs<Class>(bytes);
        Check(isClass && object.IsEqual(read), "FromCborAs reads what FromCbor reads");
    } catch (const CCborError& error) {
        CheckRefusal(error, bytes);
        Check(!isClass, "FromCborAs refuses only what FromCbor does not read as its class");
    }
}

// The bytes as a CBOR sequence: each call gives an object, a refusal or the
// end, which comes within a call per byte and one more; a document that
// FromCbor reads is a sequence of itself alone.
void CheckSequence(const Bytes& bytes, const CBasicClass* read)
{
    std::istringstream stream(std::string(bytes.begin(), bytes.end()));
    CCborSequenceReader reader(stream);
    std::vector<std::unique_ptr<CBasicClass>> items;
    for (std::size_t calls = 0;; ++calls) {
        Check(calls <= bytes.size() + 1, "a sequence ends within a call per byte");
        try {
            std::unique_ptr<CBasicClass> object = reader.Next();
            if (!object) {
                break;
            }
            items.push_back(std::move(object));
        } catch (const CCborError& error) {
            CheckRefusal(error, bytes);
        }
    }
    if (read != nullptr) {
        Check(items.size() == 1, "a document is a sequence of itself alone");
        const CBasicClass& original = *read;
        const CBasicClass& item = *items.front();
        Check(typeid(item) == typeid(original) && item.IsEqual(read),
              "a document is a sequence of itself alone");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    FuzzInput input(data, size);
    Bytes bytes;
    if (input.InRange(0, 7) == 0) {
        const std::string rest = input.Rest();
        bytes.assign(rest.begin(), rest.end());
    } else {
        bytes = EditedBytes(input);
    }
    std::unique_ptr<CBasicClass> read;
    try {
        read = FromCbor(bytes);
    } catch (const CCborError& error) {
        CheckRefusal(error, bytes);
    }
    if (read) {
        const Bytes written = ToCbor(*read);
        const std::unique_ptr<CBasicClass> again = FromCbor(written);
        const CBasicClass& original = *read;
        const CBasicClass& readAgain = *again;
        Check(typeid(readAgain) == typeid(original) && again->IsEqual(read.get()),
              "an object read writes back to bytes of itself");
        Check(ToCbor(*again) == written, "the same object gives the same bytes");
        Check(nlohmann::json::from_cbor(bytes) == nlohmann::json::parse(ToJson(*read)),
              "bytes read are, to nlohmann, the document of what they give");
    }
    CheckReadAs<CDate>(bytes, read.get());
    CheckReadAs<CRoom>(bytes, read.get());
    CheckReadAs<CCashOffice>(bytes, read.get());
    CheckReadAs<CHouse>(bytes, read.get());
    CheckSequence(bytes, read.get());
    return 0;
}
