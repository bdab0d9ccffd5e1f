#pragma once

// How the CBOR reader and writer throw their refusals: as CCborError, with
// the messages' places in their words.

#include "model/Cbor.h"
#include "model/document/Refusals.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace house_cbor {

struct Refusal {
    // Of an object ToCbor cannot write.
    static CCborError OfObject(std::string_view pointer, std::string_view problem)
    {
        const std::string prefix = "house CBOR at \"";
        return {prefix + std::string(pointer) + "\": " + std::string(problem),
                {prefix.size(), pointer.size()},
                CCborError::noOffset};
    }

    // The same refusal as the last of a sequence, which cannot go on past
    // an item whose end is not known.
    static CCborError Last(const CCborError& refusal)
    {
        const std::string_view message = refusal.what();
        const std::string_view pointer = refusal.Pointer();
        return {std::string(message) + "; the rest of the stream is not read",
                {static_cast<std::size_t>(pointer.data() - message.data()), pointer.size()},
                refusal.Offset().value_or(CCborError::noOffset)};
    }

    // In the bytes, at `offset`, while the value at `pointer` was read:
    // `malformed` when the bytes are not as the format writes CBOR there (or
    // too many). Offsets are counted from `origin`, and a record of a
    // sequence is named by its own.
    static CCborError InBytes(std::size_t offset, std::string_view pointer,
                              std::string_view problem, bool malformed,
                              const house_json::Origin& origin = {})
    {
        const std::string bytes =
            std::to_string(origin.offset + offset) +
            (origin.record ? ", in the record at byte " + std::to_string(origin.offset) : "");
        if (!malformed) {
            const std::string prefix = "house CBOR at \"";
            return {prefix + std::string(pointer) + "\" (byte " + bytes +
                        "): " + std::string(problem),
                    {prefix.size(), pointer.size()},
                    origin.offset + offset};
        }
        const std::string prefix = "house CBOR at byte " + bytes + ", in \"";
        return {prefix + std::string(pointer) + "\": " + std::string(problem),
                {prefix.size(), pointer.size()},
                origin.offset + offset};
    }
};

} // namespace house_cbor
