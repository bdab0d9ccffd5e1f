#include "model/files/StreamBlocks.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <ios>
#include <limits>
#include <streambuf>

#if defined(__GLIBCXX__)
#include <ext/stdio_sync_filebuf.h>
#endif

namespace house_files {
namespace {

// How many bytes a read of a buffer that says nothing of what it has at hand
// may ask for without waiting. libstdc++'s std::cin, while it is synced with
// stdio, reads through the C library's FILE: a regular file behind it never
// keeps a read waiting, and from anything else (a pipe, a terminal) the bytes
// that stdio has already read ahead are ready.
std::streamsize ReadyBehind(std::streambuf& buffer, std::size_t room)
{
#if defined(__GLIBCXX__)
    auto* const synced = dynamic_cast<__gnu_cxx::stdio_sync_filebuf<char>*>(&buffer);
    if (synced == nullptr) {
        return 0;
    }
    std::FILE* const file = synced->file();
    struct stat status {};
    if (::fstat(::fileno(file), &status) == 0 && S_ISREG(status.st_mode)) {
        return static_cast<std::streamsize>(
            std::min<std::size_t>(room, std::numeric_limits<std::streamsize>::max()));
    }
#if defined(__GLIBC__)
    return file->_IO_read_end - file->_IO_read_ptr;
#else
    return 0;
#endif
#else
    (void)buffer;
    (void)room;
    return 0;
#endif
}

} // namespace

std::size_t ReadSome(std::istream& stream, char* into, std::size_t room)
{
    if (stream.fail() || stream.rdbuf() == nullptr) {
        throw std::ios_base::failure("the stream cannot be read: it has failed");
    }
    std::streambuf& buffer = *stream.rdbuf();
    std::streamsize atHand = buffer.in_avail();
    if (atHand <= 0) {
        if (std::streambuf::traits_type::eq_int_type(buffer.sgetc(),
                                                     std::streambuf::traits_type::eof())) {
            stream.setstate(std::ios_base::eofbit);
            return 0;
        }
        atHand = std::max<std::streamsize>({buffer.in_avail(), ReadyBehind(buffer, room), 1});
    }
    const auto wanted =
        static_cast<std::streamsize>(std::min(room, static_cast<std::size_t>(atHand)));
    return static_cast<std::size_t>(buffer.sgetn(into, wanted));
}

} // namespace house_files
