#include "app/house/Progress.h"

#include "app/house/Output.h"

#include <array>
#include <iomanip>
#include <iterator>
#include <locale>
#include <sstream>
#include <string>
#include <string_view>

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

Progress::Progress(std::FILE* terminal, std::optional<std::uint64_t> total)
    : m_terminal(terminal), m_total(total), m_start(Clock::now())
{
    if (Shown(0)) {
        Draw(0);
    }
}

Progress::~Progress()
{
    if (m_lastDrawn) {
        WriteUnchecked(m_terminal, "\r\033[K");
    }
}

void Progress::Advance(std::uint64_t read)
{
    if (!Shown(read)) {
        return;
    }
    if (!m_lastDrawn || Clock::now() - *m_lastDrawn >= redrawEvery) {
        Draw(read);
    }
}

bool Progress::Shown(std::uint64_t read) const noexcept
{
    return m_terminal != nullptr && (read > longRead || (m_total && *m_total > longRead));
}

void Progress::Draw(std::uint64_t read)
{
    const Clock::time_point now = Clock::now();
    m_lastDrawn = now;
    const double seconds = std::chrono::duration<double>(now - m_start).count();
    const double rate = seconds > 0 ? static_cast<double>(read) / seconds : 0;
    std::string line = "\r\033[K" + Size(static_cast<double>(read));
    if (m_total) {
        line += " of " + Size(static_cast<double>(*m_total));
    }
    if (rate > 0) {
        line += ", " + Size(rate) + "/s";
        if (m_total && *m_total >= read) {
            const auto left = static_cast<long long>(static_cast<double>(*m_total - read) / rate);
            line += ", " + std::to_string(left) + " s left";
        }
    }
    WriteUnchecked(m_terminal, line);
}

} // namespace house_tool
