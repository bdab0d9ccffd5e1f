// A library to preload into a program that saves files: the calls a save
// makes fail as a file system's do, and the order of them is recorded.
//   HOUSE_WRITE_BUDGET=N    the first N bytes written to regular files are
//                           written (a write that passes the budget writes up
//                           to it, as a filling disk does); every write after
//                           fails with ENOSPC,
//   HOUSE_WRITE_KILL=1      or instead kills the program with SIGKILL,
//   HOUSE_WRITE_INTERRUPT=1 the first write to a regular file fails with
//                           EINTR, having written nothing, as a signal makes it,
//   HOUSE_WRITE_MOST=N      each write to a regular file writes N bytes at most,
//   HOUSE_KILL_AFTER_LINK=1 a link that succeeds kills the program with SIGKILL
//                           right after it,
//   HOUSE_NO_UNNAMED_FILES=1 opening an unnamed file (O_TMPFILE) fails with
//                           EOPNOTSUPP, as on a file system that has none,
//   HOUSE_CLOSE_ERROR=1     closing a regular file open for writing closes it
//                           and fails with EIO, as a network disk may,
//   HOUSE_CALL_LOG=PATH     a line is appended to PATH for each sync of a file
//                           ("sync file") or a folder ("sync folder"), each
//                           call that gives a file a name ("place NAME"), and
//                           each write to a regular file, with the file's
//                           names and permissions ("write LINKS MODE", the
//                           mode in octal), and each file created ("create
//                           MODE", the mode it is created with, less the
//                           umask, or "create unnamed" for O_TMPFILE),
//   HOUSE_LISTED_FOLDER=DIR and at each write to a regular file, a line for
//                           each name in DIR that does not start with a dot
//                           ("visible NAME"),
//   HOUSE_HOLD_AT=STEP      before the first call that the log would record as
//                           STEP ("sync folder", "place NAME", "create
//                           unnamed"...; the NAME of a place is the last part
//                           of the name given), the program writes "held STEP"
//                           on its standard output and makes the call only
//                           when a line comes on its standard input, or it
//                           ends: a test holds one save there while another
//                           runs,
//   HOUSE_NO_ATTRIBUTES=1   every call on extended attributes (listing,
//                           reading, setting, removing) fails with ENOTSUP,
//                           as on a file system that has none,
//   HOUSE_ACL_REFUSED=1     setting a file's ACL (its system.posix_acl_access
//                           attribute) fails with EPERM, as where a security
//                           module refuses it; the other attributes are set.
// Writes to anything else (the standard streams, pipes) are left alone.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstddef>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables): one process, one set of faults.
bool budgeted = false;
std::size_t budget = 0;
bool killInstead = false;
bool interruptNext = false;
std::size_t mostPerWrite = 0;
bool closeFails = false;
bool noUnnamedFiles = false;
bool killAfterLink = false;
int callLog = -1;
const char* listedFolder = nullptr;
const char* holdAt = nullptr;
bool noAttributes = false;
bool aclRefused = false;
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables)

__attribute__((constructor)) void ReadFaults()
{
    if (const char* bytes = std::getenv("HOUSE_WRITE_BUDGET")) {
        budgeted = true;
        budget = std::strtoul(bytes, nullptr, 10);
    }
    killInstead = std::getenv("HOUSE_WRITE_KILL") != nullptr;
    interruptNext = std::getenv("HOUSE_WRITE_INTERRUPT") != nullptr;
    if (const char* bytes = std::getenv("HOUSE_WRITE_MOST")) {
        mostPerWrite = std::strtoul(bytes, nullptr, 10);
    }
    closeFails = std::getenv("HOUSE_CLOSE_ERROR") != nullptr;
    noUnnamedFiles = std::getenv("HOUSE_NO_UNNAMED_FILES") != nullptr;
    killAfterLink = std::getenv("HOUSE_KILL_AFTER_LINK") != nullptr;
    if (const char* path = std::getenv("HOUSE_CALL_LOG")) {
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's mode
        callLog = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    }
    listedFolder = std::getenv("HOUSE_LISTED_FOLDER");
    holdAt = std::getenv("HOUSE_HOLD_AT");
    noAttributes = std::getenv("HOUSE_NO_ATTRIBUTES") != nullptr;
    aclRefused = std::getenv("HOUSE_ACL_REFUSED") != nullptr;
}

// The type of the open file, S_IFREG, S_IFDIR or another; 0 if none.
mode_t TypeOf(int descriptor)
{
    struct stat status {};
    return descriptor != callLog && fstat(descriptor, &status) == 0 ? status.st_mode & S_IFMT : 0;
}

// Where the test holds the program at `step`, says so and waits until it is
// let go: once, at the step's first call.
void HoldAt(const std::string& step)
{
    if (holdAt == nullptr || step != holdAt) {
        return;
    }
    holdAt = nullptr;
    const std::string held = "held " + step + "\n";
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the system call itself
    (void)syscall(SYS_write, STDOUT_FILENO, held.data(), held.size());
    char byte = 0;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the system call itself
    while (syscall(SYS_read, STDIN_FILENO, &byte, 1) == 1 && byte != '\n') {
    }
}

// Appends "WHAT NAME" to the log, in one write of its own, past the faults,
// having held the program there first where the test asks.
void Record(const char* what, const char* name = nullptr)
{
    std::string line = what;
    if (name != nullptr) {
        const std::string_view named(name);
        HoldAt(line + " " + std::string(named.substr(named.rfind('/') + 1)));
        line = line + " " + name;
    } else {
        HoldAt(line);
    }
    if (callLog < 0) {
        return;
    }
    line += '\n';
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): the system call itself
    (void)syscall(SYS_write, callLog, line.data(), line.size());
}

void RecordVisibleNames()
{
    DIR* folder = listedFolder != nullptr ? opendir(listedFolder) : nullptr;
    if (folder == nullptr) {
        return;
    }
    // A stream of its own, which readdir_r (deprecated) would gain nothing on.
    // cppcheck-suppress readdirCalled
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] != '.') {
            Record("visible", &entry->d_name[0]);
        }
    }
    (void)closedir(folder);
}

// A mode in octal, as ls and chmod write it.
std::string Octal(mode_t mode)
{
    std::string digits;
    for (int shift = 9; shift >= 0; shift -= 3) {
        digits += static_cast<char>('0' + ((mode >> static_cast<unsigned>(shift)) & 7U));
    }
    return digits;
}

// What another process could do with the file being written: open it by one
// of its names, as far as its permissions let it.
void RecordWrite(int descriptor)
{
    struct stat status {};
    if (callLog < 0 || fstat(descriptor, &status) != 0) {
        return;
    }
    const std::string written =
        std::to_string(status.st_nlink) + " " + Octal(status.st_mode & 07777U);
    Record("write", written.c_str());
}

// Whether a call on extended attributes fails, with errno set: any, where
// the file system has none, and the setting of an ACL where it is refused.
bool AttributesFail(const char* setting = nullptr)
{
    if (noAttributes) {
        errno = ENOTSUP;
        return true;
    }
    if (aclRefused && setting != nullptr &&
        std::string_view(setting) == "system.posix_acl_access") {
        errno = EPERM;
        return true;
    }
    return false;
}

void RecordSync(int descriptor)
{
    const mode_t type = TypeOf(descriptor);
    if (type == S_IFREG) {
        Record("sync file");
    } else if (type == S_IFDIR) {
        Record("sync folder");
    }
}

} // namespace

// Records a file's creation by open or openat, with the mode it is given.
void RecordCreate(int flags, mode_t mode)
{
    if ((flags & O_TMPFILE) == O_TMPFILE) {
        Record("create", "unnamed");
    } else if ((flags & O_CREAT) != 0) {
        const mode_t mask = umask(0);
        (void)umask(mask);
        Record("create", Octal(mode & ~mask & 07777U).c_str());
    }
}

// Opens as the C library does, recording a file created: the mode comes
// after the flags where they create one.
// NOLINTBEGIN(cppcoreguidelines-pro-type-vararg): open's own arguments
int OpenAt(int folder, const char* path, int flags, std::va_list arguments)
{
    const bool creates = (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
    const mode_t mode = creates ? static_cast<mode_t>(va_arg(arguments, unsigned)) : 0;
    if (noUnnamedFiles && (flags & O_TMPFILE) == O_TMPFILE) {
        errno = EOPNOTSUPP;
        return -1;
    }
    RecordCreate(flags, mode);
    return static_cast<int>(syscall(SYS_openat, folder, path, flags | O_LARGEFILE, mode));
}
// NOLINTEND(cppcoreguidelines-pro-type-vararg)

// The C library's names and parameters.
// NOLINTBEGIN(readability-identifier-naming,readability-inconsistent-declaration-parameter-name,cppcoreguidelines-pro-type-vararg,cppcoreguidelines-pro-bounds-array-to-pointer-decay)
extern "C" ssize_t write(int descriptor, const void* data, std::size_t size)
{
    if (TypeOf(descriptor) == S_IFREG) {
        RecordVisibleNames();
        RecordWrite(descriptor);
        if (interruptNext) {
            interruptNext = false;
            errno = EINTR;
            return -1;
        }
        if (mostPerWrite > 0) {
            size = std::min(size, mostPerWrite);
        }
        if (budgeted) {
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
    }
    return syscall(SYS_write, descriptor, data, size);
}

extern "C" int close(int descriptor)
{
    const bool fails = closeFails && TypeOf(descriptor) == S_IFREG &&
                       (fcntl(descriptor, F_GETFL) & O_ACCMODE) != O_RDONLY;
    // Linux frees the descriptor whatever close reports.
    const auto closed = static_cast<int>(syscall(SYS_close, descriptor));
    if (fails && closed == 0) {
        errno = EIO;
        return -1;
    }
    return closed;
}

// Every way into open: the 64-bit names are those of a build with 64-bit
// file offsets, a 32-bit one among them.
extern "C" int open(const char* path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const int opened = OpenAt(AT_FDCWD, path, flags, arguments);
    va_end(arguments);
    return opened;
}

extern "C" int open64(const char* path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const int opened = OpenAt(AT_FDCWD, path, flags, arguments);
    va_end(arguments);
    return opened;
}

extern "C" int openat(int folder, const char* path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const int opened = OpenAt(folder, path, flags, arguments);
    va_end(arguments);
    return opened;
}

extern "C" int openat64(int folder, const char* path, int flags, ...)
{
    std::va_list arguments;
    va_start(arguments, flags);
    const int opened = OpenAt(folder, path, flags, arguments);
    va_end(arguments);
    return opened;
}

extern "C" int fsync(int descriptor)
{
    RecordSync(descriptor);
    return static_cast<int>(syscall(SYS_fsync, descriptor));
}

extern "C" int fdatasync(int descriptor)
{
    RecordSync(descriptor);
    return static_cast<int>(syscall(SYS_fdatasync, descriptor));
}

extern "C" int rename(const char* from, const char* to) noexcept
{
    Record("place", to);
    return static_cast<int>(syscall(SYS_renameat, AT_FDCWD, from, AT_FDCWD, to));
}

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept
{
    Record("place", to);
    return static_cast<int>(syscall(SYS_renameat, fromFolder, from, toFolder, to));
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to,
                         unsigned int flags) noexcept
{
    Record("place", to);
    return static_cast<int>(syscall(SYS_renameat2, fromFolder, from, toFolder, to, flags));
}

extern "C" int linkat(int fromFolder, const char* from, int toFolder, const char* to,
                      int flags) noexcept
{
    Record("place", to);
    const auto linked =
        static_cast<int>(syscall(SYS_linkat, fromFolder, from, toFolder, to, flags));
    if (linked == 0 && killAfterLink) {
        (void)raise(SIGKILL);
    }
    return linked;
}

// Extended attributes by path, by the path of a link itself, and by
// descriptor.
extern "C" ssize_t listxattr(const char* path, char* names, std::size_t size) noexcept
{
    return AttributesFail() ? -1 : syscall(SYS_listxattr, path, names, size);
}

extern "C" ssize_t llistxattr(const char* path, char* names, std::size_t size) noexcept
{
    return AttributesFail() ? -1 : syscall(SYS_llistxattr, path, names, size);
}

extern "C" ssize_t flistxattr(int descriptor, char* names, std::size_t size) noexcept
{
    return AttributesFail() ? -1 : syscall(SYS_flistxattr, descriptor, names, size);
}

extern "C" ssize_t getxattr(const char* path, const char* name, void* value,
                            std::size_t size) noexcept
{
    return AttributesFail() ? -1 : syscall(SYS_getxattr, path, name, value, size);
}

extern "C" ssize_t lgetxattr(const char* path, const char* name, void* value,
                             std::size_t size) noexcept
{
    return AttributesFail() ? -1 : syscall(SYS_lgetxattr, path, name, value, size);
}

extern "C" ssize_t fgetxattr(int descriptor, const char* name, void* value,
                             std::size_t size) noexcept
{
    return AttributesFail() ? -1 : syscall(SYS_fgetxattr, descriptor, name, value, size);
}

extern "C" int setxattr(const char* path, const char* name, const void* value, std::size_t size,
                        int flags) noexcept
{
    return AttributesFail(name)
               ? -1
               : static_cast<int>(syscall(SYS_setxattr, path, name, value, size, flags));
}

extern "C" int lsetxattr(const char* path, const char* name, const void* value, std::size_t size,
                         int flags) noexcept
{
    return AttributesFail(name)
               ? -1
               : static_cast<int>(syscall(SYS_lsetxattr, path, name, value, size, flags));
}

extern "C" int fsetxattr(int descriptor, const char* name, const void* value, std::size_t size,
                         int flags) noexcept
{
    return AttributesFail(name)
               ? -1
               : static_cast<int>(syscall(SYS_fsetxattr, descriptor, name, value, size, flags));
}

extern "C" int removexattr(const char* path, const char* name) noexcept
{
    return AttributesFail() ? -1 : static_cast<int>(syscall(SYS_removexattr, path, name));
}

extern "C" int lremovexattr(const char* path, const char* name) noexcept
{
    return AttributesFail() ? -1 : static_cast<int>(syscall(SYS_lremovexattr, path, name));
}

extern "C" int fremovexattr(int descriptor, const char* name) noexcept
{
    return AttributesFail() ? -1 : static_cast<int>(syscall(SYS_fremovexattr, descriptor, name));
}
// NOLINTEND(readability-identifier-naming,readability-inconsistent-declaration-parameter-name,cppcoreguidelines-pro-type-vararg,cppcoreguidelines-pro-bounds-array-to-pointer-decay)
