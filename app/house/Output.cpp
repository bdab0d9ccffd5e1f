/*
 * Writes bytes to C streams under two policies: Output checks each result and has Failed turn
 * errno into an exception, while Messages drops the results. Bytes may wait in the stream's
 * buffer, so Finish has to follow the last Write for a late failure to show.
 */
#include "app/house/Output.h"

#include "app/house/Failure.h"
#include "app/house/StatusLine.h"

#include <cerrno>
#include <cstring>
#include <string>

namespace house_tool {

namespace {

// The failure of a write that left `error`.
[[noreturn]] void Failed(int error)
{
    if (error == EPIPE) {
        throw ClosedOutput{};
    }
    throw OutputFailure(std::string("standard output: ") + std::strerror(error));
}

} // namespace

void Output::Write(std::string_view bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_stream) != bytes.size()) {
        Failed(errno);
    }
}

void Output::Finish()
{
    if (std::fflush(m_stream) != 0 || std::ferror(m_stream) != 0) {
        Failed(errno);
    }
}

void WriteUnchecked(std::FILE* stream, std::string_view bytes) noexcept
{
    (void)std::fwrite(bytes.data(), 1, bytes.size(), stream);
    (void)std::fflush(stream);
}

void Messages::Line(std::string_view line) const noexcept
{
    ClearStatusLine();
    (void)std::fwrite(line.data(), 1, line.size(), m_stream);
    // The flush here also sends the line's text, and the prefix where Failed wrote one.
    WriteUnchecked(m_stream, "\n");
}

void Messages::Failed(std::string_view what) const noexcept
{
    constexpr std::string_view program = "house: ";
    // Wiped before the prefix, since Line wipes only after the prefix is written.
    ClearStatusLine();
    (void)std::fwrite(program.data(), 1, program.size(), m_stream);
    Line(what);
}

} // namespace house_tool
