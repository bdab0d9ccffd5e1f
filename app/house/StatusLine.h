#pragma once

// The one line of standard error that is redrawn in place: the progress line.
// It stands on one row, cut to the terminal's width, and is wiped before any
// other line is written, when the program ends, and when SIGINT or SIGTERM
// ends it, so that the shell's prompt never lands on it.

#include <string_view>

namespace house_tool {

// Whether a status line may be drawn: standard error is a terminal and, for
// a command that writes to standard output as it reads (`writesAsItReads`),
// not the one standard output writes to, whose text would land on the line.
[[nodiscard]] bool StatusLineFits(bool writesAsItReads) noexcept;

// Replaces the status line with `text`, on its own row: control characters
// are shown as '?', and the text is cut one column short of the terminal's
// width, asked at each draw so that a resized window is honoured at once.
void DrawStatusLine(std::string_view text) noexcept;

// Wipes the status line, where one stands.
void ClearStatusLine() noexcept;

// Has SIGINT and SIGTERM wipe the status line and then end the program as
// they would have: with the signal's default action, so that its parent sees
// it killed by the signal. A signal that the program was started ignoring
// stays ignored.
void ClearStatusLineOnSignals() noexcept;

} // namespace house_tool
