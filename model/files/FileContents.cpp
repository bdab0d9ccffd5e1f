#include "model/FileContents.h"

#include "model/files/StreamBlocks.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#if defined(__linux__)
#include <sys/xattr.h>
#endif

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <numeric>
#include <optional>
#include <random>
#include <stdexcept>
#include <system_error>

namespace house_files {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Fail(const char* what, const fs::path& path, int error)
{
    throw fs::filesystem_error(what, path, std::error_code(error, std::generic_category()));
}

// An open file, closed when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int descriptor) noexcept : m_descriptor(descriptor) {}
    Descriptor(Descriptor&& other) noexcept : m_descriptor(other.m_descriptor)
    {
        other.m_descriptor = -1;
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    Descriptor& operator=(Descriptor&&) = delete;
    ~Descriptor()
    {
        if (m_descriptor >= 0) {
            (void)::close(m_descriptor);
        }
    }

    [[nodiscard]] int Get() const noexcept { return m_descriptor; }

    // Gives the descriptor up, to be closed by another.
    [[nodiscard]] int Release() noexcept
    {
        const int released = m_descriptor;
        m_descriptor = -1;
        return released;
    }

    // Closes it now: 0, or close's error, which for a written file can be
    // the first word of a full disk.
    int Close() noexcept
    {
        if (m_descriptor < 0) {
            return 0;
        }
        const int closed = ::close(m_descriptor);
        m_descriptor = -1;
        return closed == 0 ? 0 : errno;
    }

private:
    int m_descriptor;
};

// What a save finds at its path. A file that it replaces and takes after
// (not a symbolic link) is kept: its status, whose owner, group and
// permissions the new file keeps with its extended attributes. A character
// device or a FIFO, there or where a link that is followed leads, is written
// into.
struct Found {
    bool kept = false;
    bool writtenInto = false;
    bool throughLink = false;
    // The process's own descriptor that a followed link names, or -1.
    int descriptor = -1;
    struct stat status {};
};

// Whether a save follows the symbolic link at `name`, whose status is `link`:
// where it is the process's own or root's, and leads to a character device or
// a FIFO, as /dev/stdout does. Another user's link is replaced, so that one
// planted in a shared folder cannot lead a privileged save to a device.
bool Trusted(const struct stat& link) noexcept
{
    return link.st_uid == ::geteuid() || link.st_uid == 0;
}

bool Followed(int folder, const std::string& name, const struct stat& link)
{
    struct stat target {};
    return Trusted(link) && ::fstatat(folder, name.c_str(), &target, 0) == 0 &&
           (S_ISCHR(target.st_mode) || S_ISFIFO(target.st_mode));
}

// The descriptor that the trusted link at `name` names as one of the
// process's own, as /dev/stdout names /proc/self/fd/1; or -1. Whatever that
// descriptor leads to (a file the shell opened with > or >>, a pipe, a
// socket), the save writes through it, as a write to standard output would,
// rather than replace the system's link.
int DescriptorLinked(int folder, const std::string& name, const struct stat& link)
{
    constexpr std::string_view ownDescriptors = "/proc/self/fd/";
    std::array<char, 64> text{};
    const ssize_t length = ::readlinkat(folder, name.c_str(), text.data(), text.size());
    if (!Trusted(link) || length <= 0 || static_cast<std::size_t>(length) >= text.size()) {
        return -1;
    }
    const std::string_view target(text.data(), static_cast<std::size_t>(length));
    if (target.substr(0, ownDescriptors.size()) != ownDescriptors) {
        return -1;
    }
    const std::string_view digits = target.substr(ownDescriptors.size());
    const char* const last = std::next(digits.data(), static_cast<std::ptrdiff_t>(digits.size()));
    int descriptor = 0;
    const auto [end, error] = std::from_chars(digits.data(), last, descriptor);
    const bool whole = error == std::errc() && end == last;
    return whole && !digits.empty() && descriptor >= 0 ? descriptor : -1;
}

// What is at `name` in the folder, as the save finds it: a folder, a block
// device or a socket there is refused, and so is a file that the process may
// not write, before anything is written. A symbolic link is replaced, and so
// takes nothing of the file it names, unless it is followed.
Found Examine(int folder, const std::string& name, const fs::path& path)
{
    Found found;
    struct stat& status = found.status;
    if (::fstatat(folder, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno != ENOENT) {
            Fail("cannot save the file", path, errno);
        }
        return found;
    }
    if (S_ISDIR(status.st_mode)) {
        Fail("cannot save the file", path, EISDIR);
    }
    if (S_ISLNK(status.st_mode)) {
        found.descriptor = DescriptorLinked(folder, name, status);
        found.throughLink = found.descriptor < 0 && Followed(folder, name, status);
        found.writtenInto = found.descriptor >= 0 || found.throughLink;
        return found;
    }
    if (S_ISCHR(status.st_mode) || S_ISFIFO(status.st_mode)) {
        found.writtenInto = true;
        return found;
    }
    if (!S_ISREG(status.st_mode)) {
        Fail("cannot save the file: not a regular file", path, ENOTSUP);
    }
    if (::faccessat(folder, name.c_str(), W_OK, AT_EACCESS) != 0) {
        Fail("cannot save the file", path, errno);
    }
    found.kept = true;
    return found;
}

// Opens the character device or the FIFO that a save writes into, as cp
// does: never created, and checked once open, so that a file put in its
// place meanwhile is not written.
Descriptor OpenWrittenInto(int folder, const std::string& name, const fs::path& path,
                           const Found& found)
{
    if (found.descriptor >= 0) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): fcntl's argument
        Descriptor duplicate(::fcntl(found.descriptor, F_DUPFD_CLOEXEC, 0));
        if (duplicate.Get() < 0) {
            Fail("cannot save the file", path, errno);
        }
        return duplicate;
    }
    const int flags = O_WRONLY | O_NOCTTY | O_CLOEXEC | (found.throughLink ? 0 : O_NOFOLLOW);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's flags
    Descriptor opened(::openat(folder, name.c_str(), flags));
    struct stat status {};
    if (opened.Get() < 0 || ::fstat(opened.Get(), &status) != 0) {
        Fail("cannot save the file", path, errno);
    }
    if (!S_ISCHR(status.st_mode) && !S_ISFIFO(status.st_mode)) {
        Fail("cannot save the file, which changed as it was opened", path, EAGAIN);
    }
    return opened;
}

// Writes all the bytes, however many calls it takes.
void WriteAll(int file, const char* data, std::size_t size, const fs::path& path)
{
    // Linux writes at most about 2 GiB a call; a short write goes on.
    constexpr std::size_t mostPerCall = std::size_t{1} << 30U;
    while (size > 0) {
        const ssize_t written = ::write(file, data, std::min(size, mostPerCall));
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            Fail("cannot save the file", path, written < 0 ? errno : EIO);
        }
        const auto count = static_cast<std::size_t>(written);
        data = std::next(data, static_cast<std::ptrdiff_t>(count));
        size -= count;
    }
}

// The hidden name a new file has for the moment between being whole and
// being renamed over the old one: ".house-<16 hexadecimal digits>.tmp", of
// the same length whatever the file's own, so that every name the file
// system takes saves. The digits are those of the file's name (FNV-1a), so
// that a save killed in that moment leaves a name that the next save of the
// same file finds and removes; where it is live, another's, random digits.
std::string HiddenName(std::string_view name, bool random)
{
    uint64_t number = 0;
    if (random) {
        std::random_device device;
        number = (uint64_t{device()} << 32U) ^ uint64_t { device() };
    } else {
        constexpr uint64_t basis = 0xcbf29ce484222325U;
        constexpr uint64_t prime = 0x100000001b3U;
        number = std::accumulate(name.begin(), name.end(), basis, [](uint64_t hash, char byte) {
            return (hash ^ static_cast<unsigned char>(byte)) * prime;
        });
    }
    constexpr std::string_view hex = "0123456789abcdef";
    std::string hidden = ".house-";
    for (std::size_t digit = 0; digit < 16; ++digit) {
        hidden += hex.at((number >> (60 - 4 * digit)) & 0xFU);
    }
    return hidden + ".tmp";
}

// Removes the file at the hidden name where the save that made it has died
// and it is the saving user's own: a live save holds a lock on its new file
// until it has renamed it, and another user's file of that name, in a folder
// that the process may change, is none of its business.
void RemoveStale(int folder, const std::string& hidden)
{
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's flags
    const Descriptor stale(::openat(folder, hidden.c_str(), flags));
    struct stat opened {};
    struct stat named {};
    if (stale.Get() >= 0 && ::fstat(stale.Get(), &opened) == 0 && S_ISREG(opened.st_mode) &&
        opened.st_uid == ::geteuid() && ::flock(stale.Get(), LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folder, hidden.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
        (void)::unlinkat(folder, hidden.c_str(), 0);
    }
}

// Copies the old file's extended attributes to the new one: false where one
// that grants access (the ACL) could not be set.
bool CopyAttributes(const fs::path& from, int to)
{
#if defined(__linux__)
    const ssize_t listed = ::llistxattr(from.c_str(), nullptr, 0);
    if (listed <= 0) {
        return listed == 0 || errno == ENOTSUP;
    }
    std::vector<char> names(static_cast<std::size_t>(listed));
    const ssize_t got = ::llistxattr(from.c_str(), names.data(), names.size());
    if (got < 0) {
        return false;
    }
    bool accessKept = true;
    std::vector<char> value;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
        const char* const name = &names.at(at);
        at += std::strlen(name) + 1;
        const ssize_t size = ::lgetxattr(from.c_str(), name, nullptr, 0);
        value.resize(size > 0 ? static_cast<std::size_t>(size) : 0);
        const ssize_t read =
            size > 0 ? ::lgetxattr(from.c_str(), name, value.data(), value.size()) : size;
        const bool copied = read >= 0 && ::fsetxattr(to, name, value.data(),
                                                     static_cast<std::size_t>(read), 0) == 0;
        if (!copied && std::string_view(name) == "system.posix_acl_access") {
            accessKept = false;
        }
    }
    return accessKept;
#else
    (void)from;
    (void)to;
    return true;
#endif
}

// Gives the new file what it keeps of the old one. The owner and the group
// are kept where the process may set them; where it may not, the bits that
// would grant the process's own group (or the set-ID bits) are dropped, and so
// are the group's where the ACL could not be kept, whose mask they hold.
void Inherit(int file, const fs::path& path, const Found& kept)
{
    const struct stat& old = kept.status;
    mode_t mode = old.st_mode & 07777U;
    if (::fchown(file, old.st_uid, old.st_gid) != 0) {
        const bool groupKept = ::fchown(file, static_cast<uid_t>(-1), old.st_gid) == 0;
        struct stat now {};
        const bool ownerKept = ::fstat(file, &now) == 0 && now.st_uid == old.st_uid;
        if (!ownerKept) {
            mode &= ~mode_t{S_ISUID};
        }
        if (!groupKept) {
            mode &= ~mode_t{S_ISGID | S_IRWXG};
        }
    }
    if (!CopyAttributes(path, file)) {
        mode &= ~mode_t{S_IRWXG};
    }
    // After the ACL, whose mask would otherwise take the group's bits; a
    // mode set afterwards narrows the mask alone.
    if (::fchmod(file, mode) != 0) {
        Fail("cannot save the file", path, errno);
    }
}

// The new file, in the folder of the old one, removed unless it has taken
// its place. Where the file system has them it has no name until it is whole
// (O_TMPFILE), so that a save cut short leaves nothing behind and no other
// process can open it; elsewhere it has a hidden name, readable by its owner
// alone until it takes the old file's permissions. Either way it is locked
// while it has a hidden name, which tells a stale one from a live one.
class NewFile {
public:
    NewFile(int folder, const fs::path& path, bool replacing)
        : m_nFolder(folder), m_path(path), m_name(path.filename().string()),
          m_descriptor(Create(replacing))
    {
    }
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;
    ~NewFile()
    {
        if (!m_hidden.empty()) {
            (void)::unlinkat(m_nFolder, m_hidden.c_str(), 0);
        }
    }

    [[nodiscard]] int Get() const noexcept { return m_descriptor.Get(); }

    void Write(const char* data, std::size_t size) const { WriteAll(Get(), data, size, m_path); }

    // Syncs the whole file to the disk and renames it over the old one. A
    // close's error (a network file system's last word on the data) comes
    // before the file has a name: a second descriptor is closed, and an
    // unnamed file, kept open by the first, is then linked in under its
    // hidden name, the last step before the rename.
    void TakePlace()
    {
        if (::fsync(Get()) != 0) {
            Fail("cannot save the file", m_path, errno);
        }
        Descriptor second(::dup(Get()));
        if (second.Get() < 0) {
            Fail("cannot save the file", m_path, errno);
        }
        if (const int error = second.Close(); error != 0) {
            Fail("cannot save the file", m_path, error);
        }
        if (m_hidden.empty()) {
            Link();
        }
        if (::renameat(m_nFolder, m_hidden.c_str(), m_nFolder, m_name.c_str()) != 0) {
            Fail("cannot save the file", m_path, errno);
        }
        m_hidden.clear();
    }

private:
    int Create(bool replacing)
    {
        // Readable by its owner alone until it takes the old file's
        // permissions; a new path's get 0666 less the umask from the start.
        const mode_t mode = replacing ? 0600 : 0666;
#if defined(O_TMPFILE)
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's mode
        Descriptor unnamed(::openat(m_nFolder, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (unnamed.Get() >= 0) {
            Lock(unnamed.Get());
            return unnamed.Release();
        }
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            Fail("cannot save the file", m_path, errno);
        }
#endif
        constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC;
        for (int attempt = 0; attempt < attempts; ++attempt) {
            m_hidden = Hidden(attempt);
            // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's mode
            Descriptor named(::openat(m_nFolder, m_hidden.c_str(), flags, mode));
            if (named.Get() >= 0) {
                Lock(named.Get());
                return named.Release();
            }
            m_hidden.clear();
            if (errno != EEXIST) {
                Fail("cannot save the file", m_path, errno);
            }
        }
        Fail("cannot save the file", m_path, EEXIST);
    }

    // Gives the unnamed file its hidden name. Linking a descriptor itself
    // takes a privilege; its name under /proc does not.
    void Link()
    {
        const std::string self = "/proc/self/fd/" + std::to_string(Get());
        for (int attempt = 0; attempt < attempts; ++attempt) {
            std::string hidden = Hidden(attempt);
            if (::linkat(AT_FDCWD, self.c_str(), m_nFolder, hidden.c_str(), AT_SYMLINK_FOLLOW) ==
                0) {
                m_hidden = std::move(hidden);
                return;
            }
            if (errno != EEXIST) {
                Fail("cannot save the file", m_path, errno);
            }
        }
        Fail("cannot save the file", m_path, EEXIST);
    }

    // The file's own hidden name first, with a stale file there removed;
    // then, where another save holds it, random ones.
    [[nodiscard]] std::string Hidden(int attempt) const
    {
        std::string hidden = HiddenName(m_name, attempt > 0);
        if (attempt == 0) {
            RemoveStale(m_nFolder, hidden);
        }
        return hidden;
    }

    void Lock(int file) const
    {
        if (::flock(file, LOCK_EX) != 0) {
            Fail("cannot save the file", m_path, errno);
        }
    }

    static constexpr int attempts = 100;

    int m_nFolder;
    fs::path m_path;
    std::string m_name;
    std::string m_hidden;
    Descriptor m_descriptor;
};

// The folder of `path`, opened first: it is synced once the new file is in
// place, and one that cannot be opened refuses the save before anything
// changes.
Descriptor OpenFolder(const fs::path& path)
{
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's flags
    Descriptor opened(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (opened.Get() < 0) {
        Fail("cannot save the file", path, errno);
    }
    return opened;
}

template <typename Bytes>
bool Read(const fs::path& path, std::size_t limit, Bytes& contents, RefusedFromStart refused)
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
    Bytes read(sized ? static_cast<std::size_t>(status.st_size) + 1 : streamBlock, {});
    std::size_t filled = 0;
    for (;;) {
        if (filled == read.size()) {
            if (filled > limit) {
                return false;
            }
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
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): bytes seen as chars
        const auto* const first = reinterpret_cast<const char*>(read.data());
        if (!sized && refused != nullptr && filled <= streamBlock &&
            refused(std::string_view(first, filled))) {
            break;
        }
    }
    if (filled > limit) {
        return false;
    }
    read.resize(filled);
    contents.swap(read);
    return true;
}

} // namespace

// A save under way: the new file that takes the path's place, or the device
// or FIFO written into, and the bytes gathered for the next write.
class CPendingFile::State {
public:
    explicit State(const fs::path& path)
        : m_path(path), m_sName(NameOf(path)), m_folder(OpenFolder(path)),
          m_found(Examine(m_folder.Get(), m_sName, path))
    {
        if (m_found.writtenInto) {
            m_writtenInto.emplace(OpenWrittenInto(m_folder.Get(), m_sName, path, m_found));
        } else {
            m_newFile.emplace(m_folder.Get(), path, m_found.kept);
        }
    }
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    State(State&&) = delete;
    State& operator=(State&&) = delete;
    ~State() { Abandon(); }

    void Write(const char* data, std::size_t size)
    {
        Start();
        try {
            // Gathered into whole blocks; one at least as long as a block,
            // where none is gathered, goes as it is.
            while (size > 0) {
                if (m_sGathered.empty() && size >= block) {
                    WriteAll(File(), data, size, m_path);
                    return;
                }
                m_sGathered.reserve(block);
                const std::size_t taken = std::min(size, block - m_sGathered.size());
                m_sGathered.append(data, taken);
                data = std::next(data, static_cast<std::ptrdiff_t>(taken));
                size -= taken;
                if (m_sGathered.size() == block) {
                    WriteGathered();
                }
            }
        } catch (...) {
            Abandon();
            throw;
        }
    }

    void Commit()
    {
        Start();
        try {
            WriteGathered();
            if (m_newFile) {
                if (m_found.kept) {
                    Inherit(m_newFile->Get(), m_path, m_found);
                }
                m_newFile->TakePlace();
                // In place: from here on, nothing is to be taken back.
                m_newFile.reset();
                if (::fsync(m_folder.Get()) != 0) {
                    Fail("saved the file, but cannot sync its folder", m_path, errno);
                }
            } else {
                // A pipe or a terminal has nothing to sync, and says so.
                if (::fsync(File()) != 0 && errno != EINVAL && errno != EROFS && errno != ENOTSUP) {
                    Fail("cannot save the file", m_path, errno);
                }
                if (const int error = m_writtenInto->Close(); error != 0) {
                    Fail("cannot save the file", m_path, error);
                }
            }
        } catch (...) {
            Abandon();
            throw;
        }
        Abandon();
    }

    void Abandon() noexcept
    {
        m_bDone = true;
        m_newFile.reset();
        m_writtenInto.reset();
        std::string().swap(m_sGathered);
    }

    [[nodiscard]] bool ReplacesWhole() const noexcept { return !m_found.writtenInto; }

private:
    static std::string NameOf(const fs::path& path)
    {
        std::string name = path.filename().string();
        if (name.empty() || name == "." || name == "..") {
            Fail("cannot save the file", path, EISDIR);
        }
        return name;
    }

    // Refuses a pending file that is done, which has nothing left to write
    // to.
    void Start() const
    {
        if (m_bDone) {
            throw std::logic_error("house_files::CPendingFile: the save of " + m_path.string() +
                                   " is already committed or abandoned");
        }
    }

    // The file that the bytes go to.
    [[nodiscard]] int File() const noexcept
    {
        return m_newFile ? m_newFile->Get() : m_writtenInto->Get();
    }

    void WriteGathered()
    {
        WriteAll(File(), m_sGathered.data(), m_sGathered.size(), m_path);
        m_sGathered.clear();
    }

    // What is gathered before it is written.
    static constexpr std::size_t block = streamBlock;

    fs::path m_path;
    std::string m_sName;
    Descriptor m_folder;
    Found m_found;
    std::optional<NewFile> m_newFile;
    std::optional<Descriptor> m_writtenInto;
    std::string m_sGathered;
    bool m_bDone = false;
};

CPendingFile::CPendingFile(const fs::path& path) : m_pState(std::make_unique<State>(path)) {}

CPendingFile::CPendingFile(CPendingFile&& other) noexcept = default;

CPendingFile& CPendingFile::operator=(CPendingFile&& other) noexcept = default;

CPendingFile::~CPendingFile() = default;

void CPendingFile::Write(std::string_view bytes)
{
    Pending().Write(bytes.data(), bytes.size());
}

void CPendingFile::Write(const std::vector<std::uint8_t>& bytes)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): bytes written as chars
    Pending().Write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void CPendingFile::Commit()
{
    Pending().Commit();
}

void CPendingFile::Abandon() noexcept
{
    if (m_pState) {
        m_pState->Abandon();
    }
}

CPendingFile::State& CPendingFile::Pending()
{
    if (!m_pState) {
        throw std::logic_error("house_files::CPendingFile: moved from, it saves nothing");
    }
    return *m_pState;
}

bool CPendingFile::ReplacesWhole() const noexcept
{
    return m_pState && m_pState->ReplacesWhole();
}

void ReplaceContents(const fs::path& path, std::string_view contents)
{
    CPendingFile file(path);
    file.Write(contents);
    file.Commit();
}

void ReplaceContents(const fs::path& path, const std::vector<std::uint8_t>& contents)
{
    CPendingFile file(path);
    file.Write(contents);
    file.Commit();
}

bool ReadContents(const fs::path& path, std::size_t limit, std::string& contents,
                  RefusedFromStart refused)
{
    return Read(path, limit, contents, refused);
}

bool ReadContents(const fs::path& path, std::size_t limit, std::vector<std::uint8_t>& contents,
                  RefusedFromStart refused)
{
    return Read(path, limit, contents, refused);
}

} // namespace house_files
