// A library to preload into a program that saves files: writes to regular
// files fail as on a full disk once a budget of bytes is spent, or the
// program is killed there.
//   HOUSE_WRITE_BUDGET=N   the first N bytes written to regular files are
//                          written (a write that passes the budget writes up
//                          to it, as a filling disk does); every write after
//                          fails with ENOSPC,
//   HOUSE_WRITE_KILL=1     or instead kills the program with SIGKILL.
// Writes to anything else (the standard streams, pipes) are left alone.
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdlib>

namespace {

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): one process, one budget.
bool budgeted = false;
std::size_t budget = 0;
bool killInstead = false;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

__attribute__((constructor)) void ReadBudget()
{
    if (const char* bytes = std::getenv("HOUSE_WRITE_BUDGET")) {
        budgeted = true;
        budget = std::strtoul(bytes, nullptr, 10);
    }
    killInstead = std::getenv("HOUSE_WRITE_KILL") != nullptr;
}

} // namespace

// The C library's name and parameters.
// NOLINTBEGIN(readability-identifier-naming,readability-inconsistent-declaration-parameter-name)
extern "C" ssize_t write(int descriptor, const void* data, std::size_t size)
{
    struct stat status {};
    if (budgeted && fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
        if (budget == 0 && size > 0) {
            if (killInstead) {
                (void)raise(SIGKILL);
            }
            errno = ENOSPC;
            return -1;
        }
        size = std::min(size, budget);
        budget -= size;
    }
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the system call itself
    return syscall(SYS_write, descriptor, data, size);
}
// NOLINTEND(readability-identifier-naming,readability-inconsistent-declaration-parameter-name)
