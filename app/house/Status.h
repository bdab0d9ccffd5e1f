#pragma once

// How a command ends: its exit status.

namespace house_tool {

enum class Status {
    // Everything read was accepted.
    accepted = 0,
    // Something was refused, skipped or dropped.
    refused = 1,
    // A wrong command line, or a file that could not be opened, read or saved.
    failed = 2
};

// The graver of two outcomes.
[[nodiscard]] constexpr Status Worse(Status one, Status other) noexcept
{
    return static_cast<int>(one) > static_cast<int>(other) ? one : other;
}

} // namespace house_tool
