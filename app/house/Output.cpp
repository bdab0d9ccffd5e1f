#include "app/house/Output.h"

#include "app/house/Failure.h"
#include "app/house/StatusLine.h"

#include <cerrno>

namespace house_tool {

namespace {

constexpr std::string_view standardOutput = "standard output";

} // namespace

void Output::Write(std::string_view bytes)
{
    if (std::fwrite(bytes.data(), 1, bytes.size(), m_stream) != bytes.size()) {
        throw SystemFailure(standardOutput, errno);
    }
}

void Output::Finish()
{
    if (std::fflush(m_stream) != 0 || std::ferror(m_stream) != 0) {
        throw SystemFailure(standardOutput, errno);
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
    WriteUnchecked(m_stream, "\n");
}

} // namespace house_tool
