// Reads its standard input through std::cin, synced with stdio as a program
// leaves it, with the reader its argument names, and counts the calls that
// read the C library's stdin (fread and getc, which std::cin's buffer makes
// while it is synced with stdio), for the tests of reading a pipe:
//   house_standard_input json|cbor               one document (ReadJson, ReadCbor)
//   house_standard_input json-lines|cbor-sequence many (CJsonLinesReader, ...)
// It prints "N objects in M reads"; a refusal is printed on the standard
// error, and the status is 1.
#include "model/CborFiles.h"
#include "model/JsonFiles.h"

#include <dlfcn.h>

#include <cstddef>
#include <cstdio>
#include <exception>
#include <iostream>
#include <memory>
#include <string_view>
#include <vector>

namespace {

// NOLINTNEXTLINE(cppcoreguidelines-avoid-non-const-global-variables): one process, one count.
std::size_t reads = 0;

// The C library's own function of the name, which this program's hides.
template <typename Function> Function* Next(const char* name)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): dlsym gives any symbol as void*
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

template <typename Reader> std::size_t ReadAll(std::istream& stream)
{
    Reader reader(stream);
    std::size_t objects = 0;
    while (reader.Next() != nullptr) {
        ++objects;
    }
    return objects;
}

} // namespace

// The standard library's stream buffer of std::cin calls these by their
// names, which the dynamic linker finds in the program first. Their
// parameters take the names the C library's declarations give them.
// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)
extern "C" std::size_t fread(void* __ptr, std::size_t __size, std::size_t __n, std::FILE* __stream)
{
    static auto* const real =
        Next<std::size_t(void*, std::size_t, std::size_t, std::FILE*)>("fread");
    reads += __stream == stdin ? 1 : 0;
    return real(__ptr, __size, __n, __stream);
}

extern "C" int getc(std::FILE* __stream)
{
    static auto* const real = Next<int(std::FILE*)>("getc");
    reads += __stream == stdin ? 1 : 0;
    return real(__stream);
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp,readability-identifier-naming)

int main(int argc, char** argv)
{
    const std::vector<std::string_view> arguments(argv, std::next(argv, argc));
    const std::string_view form = arguments.size() == 2 ? arguments[1] : "";
    try {
        std::size_t objects = 0;
        if (form == "json" || form == "cbor") {
            objects = (form == "json" ? ReadJson(std::cin) : ReadCbor(std::cin)) != nullptr ? 1 : 0;
        } else if (form == "json-lines") {
            objects = ReadAll<CJsonLinesReader>(std::cin);
        } else if (form == "cbor-sequence") {
            objects = ReadAll<CCborSequenceReader>(std::cin);
        } else {
            std::cerr << "usage: house_standard_input json|cbor|json-lines|cbor-sequence\n";
            return 2;
        }
        std::cout << objects << " objects in " << reads << " reads\n";
    } catch (const std::exception& error) {
        std::cerr << error.what() << '\n';
        return 1;
    }
    return 0;
}
