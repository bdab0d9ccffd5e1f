// A library to preload into the dynamically linked demo: malloc, calloc and
// realloc fail as they would with no memory left, at a chosen call.
//   HOUSE_FAIL_MALLOC_AT=N        the N-th call fails (counting from 1);
//   HOUSE_FAIL_MALLOC_ONWARD=1    ... and so does every call after it;
//   HOUSE_MALLOC_COUNT_FILE=path  the number of calls is written there at exit.
// The real allocator is glibc's, under its internal names.
#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdlib>

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t count, std::size_t size);
void* __libc_realloc(void* memory, std::size_t size);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)

namespace {

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): one process, one count.
unsigned long calls = 0;
unsigned long failingCall = 0;
bool failOnward = false;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

// Read before the first allocation counts: the environment needs none.
__attribute__((constructor)) void ReadSettings()
{
    if (const char* at = std::getenv("HOUSE_FAIL_MALLOC_AT")) {
        failingCall = std::strtoul(at, nullptr, 10);
    }
    failOnward = std::getenv("HOUSE_FAIL_MALLOC_ONWARD") != nullptr;
    calls = 0;
}

__attribute__((destructor)) void WriteCount()
{
    const char* path = std::getenv("HOUSE_MALLOC_COUNT_FILE");
    if (path == nullptr) {
        return;
    }
    // Plain system calls: stdio may itself allocate.
    const int file =
        open(path, O_WRONLY | O_CREAT | O_TRUNC, 0644); // NOLINT(cppcoreguidelines-pro-type-vararg)
    if (file < 0) {
        return;
    }
    // The count in decimal and a line feed, written from the end.
    std::array<char, 24> text{};
    std::size_t first = text.size();
    text.at(--first) = '\n';
    unsigned long rest = calls;
    do {
        text.at(--first) = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (write(file, &text.at(first), text.size() - first) < 0) {
        // Nothing to report it to: the test finds no count.
    }
    close(file);
}

// Counts the call; true when it is to fail.
bool Fails()
{
    ++calls;
    const bool fails =
        failingCall != 0 && (calls == failingCall || (failOnward && calls > failingCall));
    if (fails) {
        errno = ENOMEM;
    }
    return fails;
}

} // namespace

// The C library's own names, parameter names aside.
// NOLINTBEGIN(readability-inconsistent-declaration-parameter-name)
extern "C" {

void* malloc(std::size_t size)
{
    return Fails() ? nullptr : __libc_malloc(size);
}

void* calloc(std::size_t count, std::size_t size)
{
    return Fails() ? nullptr : __libc_calloc(count, size);
}

void* realloc(void* memory, std::size_t size)
{
    return Fails() ? nullptr : __libc_realloc(memory, size);
}

} // extern "C"
// NOLINTEND(readability-inconsistent-declaration-parameter-name)
