#pragma once

// The progress line of a long read, on a terminal: bytes read, of the total
// where known, the rate and the time left. Drawn once the read passes 64 MiB
// (at once where the file's size says it will), redrawn at most ten times a
// second, and wiped when the read ends.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <optional>

namespace house_tool {

class Progress {
public:
    // Draws on `terminal`, or nowhere where it is null, for a read of
    // `total` bytes where that is known.
    Progress(std::FILE* terminal, std::optional<std::uint64_t> total);
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    Progress(Progress&&) = delete;
    Progress& operator=(Progress&&) = delete;
    // Wipes the line, if drawn.
    ~Progress();

    // `read` bytes have been read so far.
    void Advance(std::uint64_t read);

private:
    using Clock = std::chrono::steady_clock;

    [[nodiscard]] bool Shown(std::uint64_t read) const noexcept;
    void Draw(std::uint64_t read);

    std::FILE* m_terminal;
    std::optional<std::uint64_t> m_total;
    Clock::time_point m_start;
    std::optional<Clock::time_point> m_lastDrawn;
};

} // namespace house_tool
