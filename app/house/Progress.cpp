/*
 * Turns counts of bytes read into a status line. Begin resets the state of a read, Advance redraws
 * through Draw when the read is long and the last drawing old enough, and End wipes the line.
 * m_lastDrawn is set while a line stands; m_drew outlives End, so that Phase can still draw after
 * a long read.
 */
#include "app/house/Progress.h"

#include "app/house/StatusLine.h"

#include <array>
#include <iomanip>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

namespace house_tool {

namespace {

// Reads shorter than this end before a line would help.
constexpr std::uint64_t longRead = std::uint64_t{64} << 20U;
constexpr std::chrono::milliseconds redrawEvery{100};

// "12.3 MiB": bytes in the largest unit that leaves at least 1.
std::string Size(double bytes)
{
    constexpr double step = 1024.0;
    constexpr std::array<std::string_view, 5> units = {"B", "KiB", "MiB", "GiB", "TiB"};
    std::size_t unit = 0;
    // 1536 bytes become 1.5 KiB after one division; the second condition keeps sizes past 1024 TiB
    // in TiB.
    while (bytes >= step && unit + 1 < units.size()) {
        bytes /= step;
        ++unit;
    }
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(1) << bytes << ' ' << units.at(unit);
    return text.str();
}

} // namespace

void Progress::Begin(std::string name, std::optional<std::uint64_t> total)
{
    // This also empties m_lastDrawn, so the new read's first drawing does not wait out the
    // interval.
    End();
    m_name = std::move(name);
    m_total = total;
    m_start = Clock::now();
    m_drew = false;
    if (Long(0)) {
        Draw(0);
    }
}

void Progress::Advance(std::uint64_t read)
{
    if (!Long(read)) {
        return;
    }
    if (!m_lastDrawn || Clock::now() - *m_lastDrawn >= redrawEvery) {
        Draw(read);
    }
}

void Progress::End() noexcept
{
    if (m_lastDrawn) {
        ClearStatusLine();
        m_lastDrawn.reset();
    }
}

void Progress::Phase(std::string_view step)
{
    if (m_drew) {
        m_lastDrawn = Clock::now();
        DrawStatusLine(Named(step));
    }
}

bool Progress::Long(std::uint64_t read) const noexcept
{
    // A known total above the threshold makes the read long from byte 0; otherwise the count
    // itself has to pass it.
    return m_shown && (read > longRead || (m_total && *m_total > longRead));
}

std::string Progress::Named(std::string_view text) const
{
    std::string line = m_named ? m_name + ": " : std::string();
    line += text;
    return line;
}

void Progress::Draw(std::uint64_t read)
{
    const Clock::time_point now = Clock::now();
    m_lastDrawn = now;
    m_drew = true;
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    // With no time elapsed or nothing read the rate is 0, and the line leaves out both rate and
    // time left.
    const double rate = seconds > 0 ? static_cast<double>(read) / seconds : 0;
    std::string line = Size(static_cast<double>(read));
    if (m_total) {
        line += " of " + Size(static_cast<double>(*m_total));
    }
    if (rate > 0) {
        line += ", " + Size(rate) + "/s";
        // The comparison keeps the unsigned subtraction from wrapping when more was read than the
        // total said. With 100 of 300 MiB read at 50 MiB/s, 4 s are left.
        if (m_total && *m_total >= read) {
            const auto left = static_cast<long long>(static_cast<double>(*m_total - read) / rate);
            line += ", " + std::to_string(left) + " s left";
        }
    }
    DrawStatusLine(Named(line));
}

} // namespace house_tool
