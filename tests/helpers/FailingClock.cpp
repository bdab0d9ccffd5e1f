// A library to preload into the dynamically linked demo: the clock cannot be
// read. time() fails as the C library's does when the time does not fit a
// time_t: it returns -1 (and stores it, when asked to) with errno EOVERFLOW.
#include <cerrno>
#include <ctime>

// The C library's own name, parameter name aside.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" std::time_t time(std::time_t* result) noexcept
{
    constexpr std::time_t failed = -1;
    if (result != nullptr) {
        *result = failed;
    }
    errno = EOVERFLOW;
    return failed;
}
