/*
 * Detects whether a file was written or replaced while it is watched. The constructor records the
 * file's status and tries for a read lease; WriterCame asks about the lease alone, while Changed
 * also compares the recorded status, which works without one. The descriptor must stay open until
 * the destructor has released the lease through it.
 */
#include "app/house/FileWatch.h"

#include "app/house/Failure.h"
#include "app/house/Printable.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace house_tool {

namespace {

bool SameTime(const struct timespec& one, const struct timespec& other) noexcept
{
    return one.tv_sec == other.tv_sec && one.tv_nsec == other.tv_nsec;
}

} // namespace

CFileWatch::CFileWatch(std::string name, std::filesystem::path path, int descriptor)
    : m_sName(std::move(name)), m_path(std::move(path)), m_nDescriptor(descriptor)
{
    if (::fstat(m_nDescriptor, &m_start) != 0) {
        throw SystemFailure(m_sName, errno);
    }
    // Ignored before the lease is requested, so that a break arriving at once cannot end the
    // process.
    m_pPreviousSigio = std::signal(SIGIO, SIG_IGN);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): fcntl's argument is variadic
    m_bLeased = ::fcntl(m_nDescriptor, F_SETLEASE, F_RDLCK) == 0;
    // Other errors leave the watch without a lease. The handler is restored here because no
    // destructor runs when a constructor throws.
    if (!m_bLeased && errno == EAGAIN) {
        (void)std::signal(SIGIO, m_pPreviousSigio);
        throw Failure(Printable(m_sName) +
                      ": another process has it open for writing; it is left as it is");
    }
}

CFileWatch::~CFileWatch()
{
    if (m_bLeased) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): fcntl's argument is variadic
        (void)::fcntl(m_nDescriptor, F_SETLEASE, F_UNLCK);
    }
    (void)std::signal(SIGIO, m_pPreviousSigio);
}

bool CFileWatch::WriterCame() const noexcept
{
    // A lease being broken reads as none.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): fcntl's argument is variadic
    return m_bLeased && ::fcntl(m_nDescriptor, F_GETLEASE) != F_RDLCK;
}

std::optional<std::string> CFileWatch::Changed(std::uint64_t size) const
{
    (void)::syncfs(m_nDescriptor);
    if (WriterCame()) {
        return "another process opened it for writing";
    }
    struct stat now {};
    // The path is looked up afresh, since the descriptor still refers to the old file after a
    // rename over it.
    if (::stat(m_path.c_str(), &now) != 0 || now.st_dev != m_start.st_dev ||
        now.st_ino != m_start.st_ino) {
        return "another file took its place";
    }
    // With 100 bytes at the start and 120 now, neither size passes: both must equal the caller's.
    if (::fstat(m_nDescriptor, &now) != 0 || static_cast<std::uint64_t>(now.st_size) != size ||
        static_cast<std::uint64_t>(m_start.st_size) != size) {
        return "its size changed";
    }
    if (!SameTime(now.st_mtim, m_start.st_mtim)) {
        return "it was written";
    }
    return std::nullopt;
}

} // namespace house_tool
