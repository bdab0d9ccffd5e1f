#pragma once

#include <functional>
#include <string>
#include <vector>

namespace bench {

// One text of the model beside the same text built the way a C programmer
// would: snprintf into a stack buffer, then one std::string of the written
// length. Both are checked against `expected`, written out by hand.
struct TextCase {
    std::string name; // such as "CRoom::ToString"
    std::string expected;
    std::function<std::string()> model;
    std::function<std::string()> baseline;
};

// ToString and DebugInfo of CDate, CRoom, CCashOffice and a CHouse of two
// rooms, in that order.
[[nodiscard]] const std::vector<TextCase>& TextCases();

} // namespace bench
