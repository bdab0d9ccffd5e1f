#include "app/house/StatusLine.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace house_tool {

namespace {

// All that the signal handler touches, and so all that it may: whether a
// status line stands on standard error. A handler may call async-signal-safe
// functions alone (write, sigaction, raise), so the line is wiped with the
// fixed bytes below, written straight to the descriptor, as every draw is.
// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): a handler reaches no other
volatile std::sig_atomic_t g_lineStands = 0;

// A carriage return and "erase to the end of the line".
constexpr std::string_view wipe = "\r\033[K";

// The columns of a terminal that does not say.
constexpr std::size_t defaultColumns = 80;

void WriteAll(std::string_view bytes) noexcept
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(STDERR_FILENO, bytes.data(), bytes.size());
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
}

std::size_t Columns() noexcept
{
    struct winsize size {};
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): ioctl's argument is variadic
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) {
        return defaultColumns;
    }
    return size.ws_col;
}

// Whether the byte begins a character of UTF-8 (it is not a continuation).
bool BeginsCharacter(char byte) noexcept
{
    constexpr unsigned continuationMask = 0xC0U;
    constexpr unsigned continuation = 0x80U;
    return (static_cast<unsigned char>(byte) & continuationMask) != continuation;
}

// The longest line drawn, in bytes: ample for the line's numbers and a long
// file name, and a buffer of its own, so that drawing needs no memory.
constexpr std::size_t mostBytes = 1024;
// The most bytes of one character of UTF-8.
constexpr std::size_t characterBytes = 4;

// The text as it may stand on one row of `columns`, after the wipe: at most
// one character fewer, each counted as one column, so that the cursor never
// wraps; a control character as '?'. Gives its length in `line`.
std::size_t OneRow(std::string_view text, std::size_t columns, std::array<char, mostBytes>& line)
{
    std::size_t length = 0;
    for (const char byte : wipe) {
        line.at(length++) = byte;
    }
    std::size_t characters = 0;
    for (const char byte : text) {
        if (BeginsCharacter(byte) &&
            (++characters == columns || line.size() - length < characterBytes)) {
            break;
        }
        constexpr unsigned char firstPrintable = 0x20;
        constexpr unsigned char erase = 0x7F;
        const auto code = static_cast<unsigned char>(byte);
        line.at(length++) = code < firstPrintable || code == erase ? '?' : byte;
    }
    return length;
}

void WipeAndEnd(int signal)
{
    if (g_lineStands != 0) {
        WriteAll(wipe);
    }
    // The handler went back to the default action on entry (SA_RESETHAND).
    (void)std::raise(signal);
}

} // namespace

bool StatusLineFits(bool writesAsItReads) noexcept
{
    if (::isatty(STDERR_FILENO) != 1) {
        return false;
    }
    if (!writesAsItReads) {
        return true;
    }
    struct stat error {};
    struct stat output {};
    const bool sameTerminal = ::fstat(STDERR_FILENO, &error) == 0 &&
                              ::fstat(STDOUT_FILENO, &output) == 0 && S_ISCHR(output.st_mode) &&
                              output.st_rdev == error.st_rdev;
    return !sameTerminal;
}

void DrawStatusLine(std::string_view text) noexcept
{
    std::array<char, mostBytes> line{};
    const std::size_t length = OneRow(text, Columns(), line);
    // Marked before it is written, so that a signal amid the write wipes
    // what part of it stands.
    g_lineStands = 1;
    WriteAll(std::string_view(line.data(), length));
}

void ClearStatusLine() noexcept
{
    if (g_lineStands != 0) {
        WriteAll(wipe);
        g_lineStands = 0;
    }
}

void ClearStatusLineOnSignals() noexcept
{
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction action {};
        if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) {
            continue;
        }
        action = {};
        action.sa_handler = WipeAndEnd;
        action.sa_flags = static_cast<int>(SA_RESETHAND);
        (void)sigemptyset(&action.sa_mask);
        (void)::sigaction(signal, &action, nullptr);
    }
}

} // namespace house_tool
