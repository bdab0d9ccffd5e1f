#pragma once

// Where the items of a CBOR sequence end, found from their heads alone, so
// that a sequence splits at item boundaries without reading the documents:
// the readers that parse the items run beside the one that measures them.

#include <cstddef>
#include <string_view>

namespace house_tool {

struct ItemExtent {
    enum class Kind {
        // The item is `length` bytes long.
        whole,
        // The bytes end inside the item.
        partial,
        // The bytes are not well-formed CBOR, or nest deeper than the
        // measure follows: the item's end cannot be found.
        malformed
    };
    Kind kind = Kind::partial;
    std::size_t length = 0;
};

// The extent of the well-formed CBOR item at the start of `bytes` (RFC 8949,
// appendix C), whatever it holds.
[[nodiscard]] ItemExtent MeasureItem(std::string_view bytes);

} // namespace house_tool
