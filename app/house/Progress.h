#pragma once

// The progress line of a command's long reads, the status line on standard
// error (StatusLine.h): bytes read, of the total where known, the rate and
// the time left, after the file's name where the command reads several.
// Drawn once a read passes 64 MiB (at once where the file's size says it
// will), redrawn at most ten times a second, and wiped when the read ends;
// after a long read, what the command does next (saving its output) may be
// shown in its place, so that the line is never blank for long.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace house_tool {

class Progress {
public:
    // Draws where `shown`, naming the file read where `named`.
    Progress(bool shown, bool named) noexcept : m_shown(shown), m_named(named) {}
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;
    Progress(Progress&&) = delete;
    Progress& operator=(Progress&&) = delete;
    // Wipes the line, if drawn.
    ~Progress() { End(); }

    // A read of the file `name` begins, of `total` bytes where that is known.
    void Begin(std::string name, std::optional<std::uint64_t> total);

    // `read` bytes of it have been read so far.
    void Advance(std::uint64_t read);

    // The read has ended: the line is wiped.
    void End() noexcept;

    // Shows `step` (as "syncing out.cborseq...") where the read before it
    // drew the line; wiped by the next End().
    void Phase(std::string_view step);

private:
    using Clock = std::chrono::steady_clock;

    [[nodiscard]] bool Long(std::uint64_t read) const noexcept;
    void Draw(std::uint64_t read);
    // The line's start: the file's name, where it is given.
    [[nodiscard]] std::string Named(std::string_view text) const;

    bool m_shown;
    bool m_named;
    std::string m_name;
    std::optional<std::uint64_t> m_total;
    Clock::time_point m_start;
    std::optional<Clock::time_point> m_lastDrawn;
    // Whether the read last begun drew the line, so that a phase after it
    // may stand in its place.
    bool m_drew = false;
};

} // namespace house_tool
