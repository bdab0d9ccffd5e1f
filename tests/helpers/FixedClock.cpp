// A library to preload into the dynamically linked demo: the clock reads a
// fixed instant, the seconds since 1970 that HOUSE_CLOCK_AT gives (0 without
// it). time() is the one call through which the library reads the clock.
#include <cstdlib>
#include <ctime>

// The C library's own name, parameter name aside.
// NOLINTNEXTLINE(readability-inconsistent-declaration-parameter-name)
extern "C" std::time_t time(std::time_t* result) noexcept
{
    const char* at = std::getenv("HOUSE_CLOCK_AT");
    const auto now = static_cast<std::time_t>(at != nullptr ? std::strtoll(at, nullptr, 10) : 0);
    if (result != nullptr) {
        *result = now;
    }
    return now;
}
