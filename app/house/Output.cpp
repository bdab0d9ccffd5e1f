#include "app/house/Output.h"

#include "app/house/Failure.h"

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

void Messages::Line(std::string_view line) const noexcept
{
    std::fwrite(line.data(), 1, line.size(), m_stream);
    std::fputc('\n', m_stream);
}

} // namespace house_tool
