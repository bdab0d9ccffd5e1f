/*
 * Saves and loads whole files through POSIX descriptors, turning each failed step into a
 * filesystem_error. A save goes through Replace, which drives a NewFile in a fixed order: create
 * beside the target, write and sync, rename, then sync the folder. Until the rename the target is
 * untouched, and NewFile's destructor removes the unfinished file on any exception. A load goes
 * through Read, which fills a local buffer and hands it over only on success. Descriptor owns each
 * open file in both directions.
 */
#include "model/FileContents.h"

#include "model/detail/StreamBlocks.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <optional>
#include <random>
#include <system_error>

namespace house_files {
namespace {

namespace fs = std::filesystem;

// Callers pass errno as an argument, so its value is taken before building the exception can
// change it.
[[noreturn]] void Fail(const char* what, const fs::path& path, int error)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// An open file, closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int descriptor) noexcept : m_descriptor(descriptor) {}
    // A copy would close the same number twice, and the second close could hit a file opened in
    // between.
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor()
    {
        if (m_descriptor >= 0) {
            (void)::close(m_descriptor);
        }
    }

    [[nodiscard]] int Get() const noexcept { return m_descriptor; }

    // Closes it now: 0, or close's error, which for a written file can be
    // the first word of a full disk.
    int Close() noexcept
    {
        if (m_descriptor < 0) {
            return 0;
        }
        const int closed = ::close(m_descriptor);
        // Cleared even when close fails, so that the destructor does not close the number again.
        // The assignment leaves errno as close set it.
        m_descriptor = -1;
        return closed == 0 ? 0 : errno;
    }

private:
    int m_descriptor;
};

// The new file beside the old one, removed unless it has taken its place.
class NewFile {
public:
    explicit NewFile(const fs::path& path) : m_path(path), m_descriptor(Create(path, m_temporary))
    {
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile()
    {
        if (!m_bPlaced) {
            (void)m_descriptor.Close();
            (void)::unlink(m_temporary.c_str());
        }
    }

    void Write(const char* data, std::size_t size, const std::optional<mode_t>& mode)
    {
        const int file = m_descriptor.Get();
        // Sets the exact mode, which the umask given to open would have narrowed. The descriptor
        // stays writable even if the mode is read-only, such as 0444.
        if (mode && ::fchmod(file, *mode) != 0) {
            Fail("cannot save the file", m_path, errno);
        }
        // Linux writes at most about 2 GiB a call; a short write goes on.
        constexpr std::size_t mostPerCall = std::size_t{1} << 30U;
        while (size > 0) {
            const ssize_t written = ::write(file, data, std::min(size, mostPerCall));
            if (written < 0 && errno == EINTR) {
                continue;
            }
            // A write of 0 bytes sets no errno and would repeat forever, so it counts as an I/O
            // error.
            if (written <= 0) {
                Fail("cannot save the file", m_path, written < 0 ? errno : EIO);
            }
            const auto count = static_cast<std::size_t>(written);
            data = std::next(data, static_cast<std::ptrdiff_t>(count));
            size -= count;
        }
        // Must come before the rename: otherwise a crash could leave the final name on a file
        // whose data never reached the disk.
        if (::fsync(file) != 0) {
            Fail("cannot save the file", m_path, errno);
        }
        if (const int error = m_descriptor.Close(); error != 0) {
            Fail("cannot save the file", m_path, error);
        }
    }

    void TakePlace()
    {
        if (::rename(m_temporary.c_str(), m_path.c_str()) != 0) {
            Fail("cannot save the file", m_path, errno);
        }
        // From here the temporary name is gone, and the destructor has nothing to remove.
        m_bPlaced = true;
    }

private:
    // Creates ".<name>.<16 hex digits>.tmp" in the folder of `path`, under a
    // name no other file has.
    static int Create(const fs::path& path, fs::path& temporary)
    {
        std::random_device random;
        constexpr int attempts = 100;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            const uint64_t number = (uint64_t{random()} << 32U) ^ uint64_t { random() };
            constexpr std::string_view hex = "0123456789abcdef";
            std::array<char, 17> digits{};
            for (std::size_t digit = 0; digit < 16; ++digit) {
                // Takes four bits at a time from the top: digit 0 shifts by 60, digit 15 by 0. The
                // 17th char stays zero and ends the string.
                digits.at(digit) = hex.at((number >> (60 - 4 * digit)) & 0xFU);
            }
            temporary = path;
            temporary.replace_filename("." + path.filename().string() + "." + digits.data() +
                                       ".tmp");
            // O_EXCL makes open fail with EEXIST on a taken name instead of opening that file,
            // which leads to another attempt.
            constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's mode
            const int descriptor = ::open(temporary.c_str(), flags, 0666);
            if (descriptor >= 0) {
                return descriptor;
            }
            if (errno != EEXIST) {
                Fail("cannot save the file", path, errno);
            }
        }
        Fail("cannot save the file", path, EEXIST);
    }

    fs::path m_path;
    fs::path m_temporary;
    // Declared after m_temporary because its initialiser, Create, writes the chosen name there, so
    // that path must already be constructed.
    Descriptor m_descriptor;
    bool m_bPlaced = false;
};

void Replace(const fs::path& path, const char* data, std::size_t size)
{
    // The old file's permissions, and a folder refused before anything is
    // written.
    std::optional<mode_t> mode;
    struct stat old {};
    // stat follows a symbolic link, so the mode is that of the link's target. When it fails, mode
    // stays empty and the new file keeps what open gave it.
    if (::stat(path.c_str(), &old) == 0) {
        if (S_ISDIR(old.st_mode)) {
            Fail("cannot save the file", path, EISDIR);
        }
        mode = old.st_mode & 07777U;
    }
    NewFile file(path);
    file.Write(data, size, mode);
    file.TakePlace();

    // A bare name such as "a.json" has no parent path, and an empty path cannot be opened.
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's flags
    Descriptor folderDescriptor(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folderDescriptor.Get() < 0 || ::fsync(folderDescriptor.Get()) != 0) {
        Fail("saved the file, but cannot sync its folder", path, errno);
    }
}

template <typename Bytes> bool Read(const fs::path& path, std::size_t limit, Bytes& contents)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's flags
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        Fail("cannot load the file", path, errno);
    }
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0) {
        Fail("cannot load the file", path, errno);
    }
    if (S_ISDIR(status.st_mode)) {
        Fail("cannot load the file", path, EISDIR);
    }
    // A regular file says how long it is, and is refused unread past the
    // limit; anything else is read until it ends or passes the limit.
    const bool sized = S_ISREG(status.st_mode);
    if (sized && static_cast<uint64_t>(status.st_size) > limit) {
        return false;
    }
    // The spare byte lets the end be seen without growing: a 10-byte file gets 11 bytes, the first
    // read can fill 10 and the next returns 0.
    Bytes read(sized ? static_cast<std::size_t>(status.st_size) + 1 : streamBlock, {});
    std::size_t filled = 0;
    for (;;) {
        if (filled == read.size()) {
            if (filled > limit) {
                return false;
            }
            // Doubles up to one byte past the limit, enough to tell a file of exactly the limit
            // from a longer one. With a limit of 10, an 11th byte gives false.
            read.resize(std::min(std::max(2 * filled, streamBlock), limit + 1));
        }
        const ssize_t got = ::read(file.Get(), &read.at(filled), read.size() - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            Fail("cannot load the file", path, errno);
        }
        if (got == 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    // Needed as well as the check in the loop: the first block may be larger than the limit, and
    // the file may end before filling it.
    if (filled > limit) {
        return false;
    }
    read.resize(filled);
    // The caller's buffer changes only here, after every throw and every false return.
    contents.swap(read);
    return true;
}

} // namespace

void ReplaceContents(const fs::path& path, std::string_view contents)
{
    // Only a pointer and a length go on, so zero bytes are kept, and empty contents give an empty
    // file.
    Replace(path, contents.data(), contents.size());
}

void ReplaceContents(const fs::path& path, const std::vector<std::uint8_t>& contents)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): bytes written as chars
    Replace(path, reinterpret_cast<const char*>(contents.data()), contents.size());
}

bool ReadContents(const fs::path& path, std::size_t limit, std::string& contents)
{
    return Read(path, limit, contents);
}

bool ReadContents(const fs::path& path, std::size_t limit, std::vector<std::uint8_t>& contents)
{
    return Read(path, limit, contents);
}

} // namespace house_files
