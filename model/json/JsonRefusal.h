#pragma once

// How JSON's readers and writer throw their refusals: as CJsonError, with
// the messages' places in their words.

#include "model/BasicClass.h"
#include "model/JsonText.h"
#include "model/document/Descriptions.h"
#include "model/document/Refusals.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace house_json {

// The refusals of JSON, as their messages say them.
struct Refusal {
    // Of a value in a tree, or of an object ToJson cannot write.
    static CJsonError OfValue(std::string_view pointer, std::string_view problem)
    {
        const std::string prefix = "house JSON at \"";
        const CJsonError::Span where{prefix.size(), pointer.size()};
        return {prefix + std::string(pointer) + "\": " + std::string(problem), where, where,
                CJsonError::noOffset};
    }

    // In a text, at byte `offset`, while the value at `pointer` was read:
    // `notJson` when the text is no JSON there (or too long), which Where()
    // then gives as the offset. Lines and offsets are counted from `origin`.
    static CJsonError InText(std::string_view text, std::size_t offset, std::string_view pointer,
                             std::string_view problem, bool notJson, const Origin& origin = {})
    {
        const auto [line, column] = LineAndColumn(text, offset);
        const std::string place =
            "line " + std::to_string(origin.line - 1 + line) + ", column " + std::to_string(column);
        const std::uint64_t at = origin.offset + offset;
        if (!notJson) {
            const std::string prefix = "house JSON at \"";
            const CJsonError::Span where{prefix.size(), pointer.size()};
            return {prefix + std::string(pointer) + "\" (" + place + "): " + std::string(problem),
                    where, where, at};
        }
        const std::string prefix = "house JSON at byte ";
        const std::string bytes = std::to_string(at);
        const std::string middle = " (" + place + "), in \"";
        return {prefix + bytes + middle + std::string(pointer) + "\": " + std::string(problem),
                {prefix.size(), bytes.size()},
                {prefix.size() + bytes.size() + middle.size(), pointer.size()},
                at};
    }

    static CJsonError AtByte(std::size_t offset, std::string_view problem)
    {
        const std::string prefix = "house JSON at byte ";
        const std::string bytes = std::to_string(offset);
        return {prefix + bytes + ": " + std::string(problem),
                {prefix.size(), bytes.size()},
                {},
                offset};
    }
};

// Calls `write` with the object as its own run-time class, refusing a class
// that the format has no name for.
template <typename Write> void AsItsClass(const CBasicClass& object, const Write& write)
{
    if (!house_format::AsItsClass(object, write, house_format::DocumentClasses())) {
        throw Refusal::OfValue("/class", UnnamedClass(object.ClassName()));
    }
}

} // namespace house_json
