#include "app/house/HeldLines.h"

#include "app/house/Failure.h"
#include "app/house/Output.h"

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

void CHeldLines::WriteTo(std::FILE* stream)
{
    if (m_pSpilled) {
        Spill();
        if (std::fflush(m_pSpilled.get()) != 0 || std::fseek(m_pSpilled.get(), 0, SEEK_SET) != 0) {
            throw SystemFailure(spillName, errno);
        }
        std::array<char, std::size_t{64} << 10U> block{};
        std::size_t read = 0;
        while ((read = std::fread(block.data(), 1, block.size(), m_pSpilled.get())) > 0) {
            WriteUnchecked(stream, std::string_view(block.data(), read));
        }
        if (std::ferror(m_pSpilled.get()) != 0) {
            throw SystemFailure(spillName, errno);
        }
        m_pSpilled.reset();
    }
    WriteUnchecked(stream, m_sHeld);
    m_sHeld.clear();
}

} // namespace house_tool
