#pragma once

// Names and words from outside (file names, the command line's arguments) as
// the messages print them, so that none can split a message's line or reach
// the terminal as a control sequence.

#include <string>
#include <string_view>

namespace house_tool {

// `name` as it is where it is UTF-8 and holds no control character (C0, DEL
// or C1); else escaped C-style, one way back to the bytes: a backslash as
// "\\", a tab, line feed, carriage return, bell, backspace, vertical tab and
// form feed as "\t", "\n", "\r", "\a", "\b", "\v" and "\f", and every other
// control character's bytes and every byte that is not UTF-8 as "\xHH", two
// lower-case hex digits.
[[nodiscard]] std::string Printable(std::string_view name);

} // namespace house_tool
