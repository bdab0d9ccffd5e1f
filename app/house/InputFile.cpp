/*
 * Reads a file or standard input through a POSIX descriptor, appending blocks to the caller's
 * string. The constructor obtains the descriptor and, for a regular file, its size; each ReadInto
 * then continues where the last one stopped.
 */
#include "app/house/InputFile.h"

#include "app/house/Failure.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace house_tool {

namespace {

constexpr std::string_view standardInput = "-";

} // namespace

InputFile::InputFile(std::string path) : m_path(std::move(path))
{
    if (m_path == standardInput) {
        m_descriptor = STDIN_FILENO;
    } else {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's mode is variadic
        m_descriptor = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_descriptor < 0) {
            throw SystemFailure(m_path, errno);
        }
    }
    struct stat status {};
    // A failed fstat is no error here: the size just stays empty.
    if (::fstat(m_descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        m_size = static_cast<std::uint64_t>(status.st_size);
    }
}

InputFile::~InputFile()
{
    // Standard input was not opened here, so it stays open.
    if (m_descriptor != STDIN_FILENO) {
        ::close(m_descriptor);
    }
}

std::size_t InputFile::ReadInto(std::string& bytes, std::size_t most)
{
    const std::size_t held = bytes.size();
    bytes.resize(held + most);
    std::size_t got = 0;
    // One read may give less than asked, as a pipe does: for 100 bytes, 60 may come, then 40.
    while (got < most) {
        const ssize_t read = ::read(m_descriptor, &bytes[held + got], most - got);
        if (read < 0 && errno == EINTR) {
            continue;
        }
        if (read < 0) {
            // Drops this call's partial bytes, leaving the string as the caller passed it.
            bytes.resize(held);
            throw SystemFailure(m_path, errno);
        }
        if (read == 0) {
            break;
        }
        got += static_cast<std::size_t>(read);
    }
    bytes.resize(held + got);
    return got;
}

} // namespace house_tool
