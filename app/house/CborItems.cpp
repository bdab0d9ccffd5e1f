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

// An array, a map, a tag or an indefinite-length string not yet closed.
struct OpenItem {
    // The items still to come; unused where it is closed by a break.
    std::uint64_t remaining = 0;
    bool indefinite = false;
    // The major type of an indefinite-length string's chunks; 0 for an
    // array, a map or a tag.
    unsigned chunksOf = 0;
    // An indefinite-length map, which a break may close only after a value.
    bool map = false;
    // The items an indefinite-length container holds so far.
    std::uint64_t held = 0;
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
        if (holder.indefinite) {
            ++holder.held;
            return false;
        }
        if (--holder.remaining != 0) {
            return false;
        }
        open.pop_back();
    }
    return true;
}

// What one head makes of the item being measured.
enum class Step { inside, finished, partial, malformed };

// Whether the head may come where it does: a chunk of an indefinite-length
// string is a definite string of its type, only strings, arrays and maps
// have indefinite lengths, and the nesting has an end.
bool Allowed(const std::vector<OpenItem>& open, const Head& head)
{
    const bool indefiniteAllowed = head.major >= 2 && head.major <= 5;
    return FitsOpenString(open, head) && open.size() < deepest &&
           (!head.Indefinite() || head.IsBreak() || indefiniteAllowed);
}

// Takes the item whose head was read at `at` (which moves past the item's
// own bytes): opens it, or finishes it.
Step Take(std::vector<OpenItem>& open, const Head& head, std::string_view bytes, std::size_t& at)
{
    at += head.length;
    if (head.IsBreak()) {
        // A break closes an indefinite-length item alone, and a map only
        // after a key's value.
        if (open.empty() || !open.back().indefinite ||
            (open.back().map && open.back().held % 2 != 0)) {
            return Step::malformed;
        }
        open.pop_back();
        return Step::finished;
    }
    switch (head.major) {
    case 2:
    case 3:
        if (head.Indefinite()) {
            open.push_back({0, true, head.major});
            return Step::inside;
        }
        if (head.argument > bytes.size() - at) {
            return Step::partial;
        }
        at += static_cast<std::size_t>(head.argument);
        return Step::finished;
    case 4:
    case 5: {
        if (head.major == 5 && head.argument > UINT64_MAX / 2) {
            return Step::partial;
        }
        const std::uint64_t items = head.major == 5 ? head.argument * 2 : head.argument;
        if (!head.Indefinite() && items == 0) {
            return Step::finished;
        }
        open.push_back({items, head.Indefinite(), 0, head.major == 5 && head.Indefinite()});
        return Step::inside;
    }
    case 6:
        // A tag holds the item that follows it, which a break cannot be.
        open.push_back({1, false, 0});
        return Step::inside;
    default:
        return Step::finished;
    }
}

} // namespace

ItemExtent MeasureItem(std::string_view bytes)
{
    std::vector<OpenItem> open;
    std::size_t at = 0;
    for (;;) {
        Head head;
        const Reading reading = ReadHead(bytes, at, head);
        if (reading == Reading::partial) {
            return {ItemExtent::Kind::partial, 0};
        }
        if (reading == Reading::malformed || !Allowed(open, head)) {
            return {ItemExtent::Kind::malformed, 0};
        }
        const Step step = Take(open, head, bytes, at);
        if (step == Step::partial) {
            return {ItemExtent::Kind::partial, 0};
        }
        if (step == Step::malformed) {
            return {ItemExtent::Kind::malformed, 0};
        }
        if (step == Step::finished && Finish(open)) {
            return {ItemExtent::Kind::whole, at};
        }
    }
}

} // namespace house_tool
