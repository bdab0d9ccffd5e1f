#include "app/house/CborItems.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace house_tool {

namespace {

// An item's head: its major type and its argument.
struct Head {
    unsigned major = 0;
    unsigned info = 0;
    std::uint64_t argument = 0;
    std::size_t length = 1;

    [[nodiscard]] bool Indefinite() const noexcept { return info == 31; }
    [[nodiscard]] bool IsBreak() const noexcept { return major == 7 && info == 31; }
};

// An array, a map or an indefinite-length string not yet closed.
struct OpenItem {
    // The items still to come; unused where it is closed by a break.
    std::uint64_t remaining = 0;
    bool indefinite = false;
    // The major type of an indefinite-length string's chunks; 0 for an
    // array or a map.
    unsigned chunksOf = 0;
};

// The deepest nesting measured; the readers take far less.
constexpr std::size_t deepest = std::size_t{1} << 16U;

enum class Reading { head, partial, malformed };

// Reads the head at `at`; partial where the bytes end inside it.
Reading ReadHead(std::string_view bytes, std::size_t at, Head& head)
{
    if (at >= bytes.size()) {
        return Reading::partial;
    }
    const auto first = static_cast<unsigned char>(bytes[at]);
    head.major = first >> 5U;
    head.info = first & 0x1FU;
    head.argument = head.info;
    head.length = 1;
    if (head.info >= 28 && head.info <= 30) {
        return Reading::malformed;
    }
    if (head.info < 24 || head.info == 31) {
        return Reading::head;
    }
    const std::size_t extra = std::size_t{1} << (head.info - 24);
    if (bytes.size() - at - 1 < extra) {
        return Reading::partial;
    }
    head.argument = 0;
    for (std::size_t byte = 1; byte <= extra; ++byte) {
        head.argument = (head.argument << 8U) | static_cast<unsigned char>(bytes[at + byte]);
    }
    head.length = 1 + extra;
    return Reading::head;
}

// Whether an indefinite-length string may hold the item whose head this is.
bool FitsOpenString(const std::vector<OpenItem>& open, const Head& head)
{
    return open.empty() || open.back().chunksOf == 0 || head.IsBreak() ||
           (head.major == open.back().chunksOf && !head.Indefinite());
}

// One item finished: counts it against the items that hold it, closing those
// it completes. True when the outermost item is whole.
bool Finish(std::vector<OpenItem>& open)
{
    while (!open.empty()) {
        OpenItem& holder = open.back();
        if (holder.indefinite || --holder.remaining != 0) {
            return false;
        }
        open.pop_back();
    }
    return true;
}

} // namespace

ItemExtent MeasureItem(std::string_view bytes)
{
    std::vector<OpenItem> open;
    std::size_t at = 0;
    for (;;) {
        Head head;
        const Reading reading = ReadHead(bytes, at, head);
        if (reading != Reading::head) {
            return {reading == Reading::partial ? ItemExtent::Kind::partial
                                                : ItemExtent::Kind::malformed,
                    0};
        }
        if (!FitsOpenString(open, head) || open.size() >= deepest ||
            (head.Indefinite() && head.major <= 1) || (head.Indefinite() && head.major == 6)) {
            return {ItemExtent::Kind::malformed, 0};
        }
        at += head.length;
        bool finished = true;
        if (head.IsBreak()) {
            if (open.empty() || !open.back().indefinite) {
                return {ItemExtent::Kind::malformed, 0};
            }
            open.pop_back();
        } else if ((head.major == 2 || head.major == 3) && head.Indefinite()) {
            open.push_back({0, true, head.major});
            finished = false;
        } else if (head.major == 2 || head.major == 3) {
            if (head.argument > bytes.size() - at) {
                return {ItemExtent::Kind::partial, 0};
            }
            at += static_cast<std::size_t>(head.argument);
        } else if (head.major == 4 || head.major == 5) {
            if (head.major == 5 && head.argument > UINT64_MAX / 2) {
                return {ItemExtent::Kind::partial, 0};
            }
            const std::uint64_t items = head.major == 5 ? head.argument * 2 : head.argument;
            if (head.Indefinite() || items != 0) {
                open.push_back({items, head.Indefinite(), 0});
                finished = false;
            }
        } else if (head.major == 6) {
            // A tag holds the item that follows it.
            finished = false;
        }
        if (finished && Finish(open)) {
            return {ItemExtent::Kind::whole, at};
        }
    }
}

} // namespace house_tool
