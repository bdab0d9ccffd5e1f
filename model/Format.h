#pragma once

// Makes every class of the library formattable with {fmt}:
//   fmt::print("{}\n", house);               // the house's ToString text
//   fmt::format("[{:>25}]", date);           // "[    27.12.1978 - 00:00:00]"
// An object is written as its ToString text, and a width, fill, alignment or
// precision applies to that whole text, as it would to a string. The library
// itself does not depend on {fmt}: a program that includes this header links
// fmt::fmt itself.

#include "model/BasicClass.h"

#include <fmt/format.h>

#include <string>
#include <string_view>
#include <type_traits>

template <typename Object>
struct fmt::formatter<Object, char, std::enable_if_t<std::is_base_of_v<CBasicClass, Object>>>
    : fmt::formatter<std::string_view, char> {
    template <typename FormatContext>
    auto format(const Object& object, FormatContext& context) const -> decltype(context.out())
    {
        const std::string text = object.ToString();
        return fmt::formatter<std::string_view, char>::format(text, context);
    }
};
