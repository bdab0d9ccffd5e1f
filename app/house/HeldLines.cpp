#include "app/house/HeldLines.h"

#include "app/house/Failure.h"

#include <array>
#include <cerrno>

namespace house_tool {

namespace {

// What is held in memory before the lines go to the temporary file.
constexpr std::size_t heldInMemory = std::size_t{64} << 10U;

constexpr std::string_view spillName = "the temporary file of held messages";

} // namespace

void CHeldLines::Add(std::string_view line)
{
    m_sHeld.append(line).push_back('\n');
    if (m_sHeld.size() >= heldInMemory) {
        Spill();
    }
}

void CHeldLines::Spill()
{
    if (!m_pSpilled) {
        // tmpfile gives a file that has no name once open, so that nothing is
        // left of it however the program ends.
        // NOLINTNEXTLINE(cppcoreguidelines-owning-memory): the pointer's deleter owns it
        m_pSpilled.reset(std::tmpfile());
        if (!m_pSpilled) {
            throw SystemFailure(spillName, errno);
        }
    }
    if (std::fwrite(m_sHeld.data(), 1, m_sHeld.size(), m_pSpilled.get()) != m_sHeld.size()) {
        throw SystemFailure(spillName, errno);
    }
    m_sHeld.clear();
}

void CHeldLines::SayTo(const Messages& messages)
{
    if (m_pSpilled) {
        Spill();
        if (std::fflush(m_pSpilled.get()) != 0 || std::fseek(m_pSpilled.get(), 0, SEEK_SET) != 0) {
            throw SystemFailure(spillName, errno);
        }
        // Read back a block at a time; a line that goes on past a block waits
        // in m_sHeld for the rest of it.
        std::array<char, std::size_t{64} << 10U> block{};
        std::size_t read = 0;
        while ((read = std::fread(block.data(), 1, block.size(), m_pSpilled.get())) > 0) {
            m_sHeld.append(block.data(), read);
            SayWhole(messages);
        }
        if (std::ferror(m_pSpilled.get()) != 0) {
            throw SystemFailure(spillName, errno);
        }
        m_pSpilled.reset();
    }
    SayWhole(messages);
    m_sHeld.clear();
}

void CHeldLines::SayWhole(const Messages& messages)
{
    const std::string_view held = m_sHeld;
    std::size_t start = 0;
    for (std::size_t feed = held.find('\n'); feed != std::string_view::npos;
         feed = held.find('\n', start)) {
        messages.Line(held.substr(start, feed - start));
        start = feed + 1;
    }
    m_sHeld.erase(0, start);
}

} // namespace house_tool
