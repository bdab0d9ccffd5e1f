// What a save does to who may reach the file: nobody opens the new file
// before it is whole, and it keeps the old one's owner, group, ACL and
// extended attributes, or grants less where it cannot, and keeps its mode on a
// file system without extended attributes; a file or folder that
// the process may not use is refused before anything changes, links are
// replaced rather than followed, and any name the file system takes saves.
// What a save does with what is no regular file: a character device or a
// FIFO is written into, directly or through a link of the saver's or root's,
// a block device or a socket refused; and another user's stale hidden file
// is left alone.
// The ACLs and attributes are set and read with Debian's acl and attr tools.
#include "DocumentForms.h"
#include "FileFixture.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using document_forms::InBothForms;
using file_fixture::CallsOf;
using file_fixture::DocumentFiles;
using file_fixture::FaultyCalls;
using file_fixture::InChild;
using file_fixture::ModeOf;
using file_fixture::RunSaver;
using file_fixture::Saved;
using file_fixture::Unprivileged;
using test_objects::NumberedHouse;

constexpr uid_t nobody = 65534;
constexpr gid_t nogroup = 65534;
// A group that nobody is not in.
constexpr gid_t bin = 2;

// What a shell command printed, or the failure to run it.
std::string Printed(const std::string& command)
{
    std::string printed;
    // The acl and attr tools, on the test's own paths.
    // NOLINTNEXTLINE(cert-env33-c)
    const std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>&1").c_str(), "r"),
                                                     pclose);
    if (!pipe) {
        return "cannot run " + command;
    }
    std::array<char, 256> chunk{};
    while (std::fgets(chunk.data(), chunk.size(), pipe.get()) != nullptr) {
        printed += chunk.data();
    }
    return printed;
}

// Runs a shell command, failing the test where it fails.
void RunCommand(const std::string& command)
{
    // NOLINTNEXTLINE(cert-env33-c): the acl and attr tools, on the test's own paths
    ASSERT_EQ(std::system((command + " >/dev/null").c_str()), 0)
        << command << " failed (its tools are Debian's acl and attr)";
}

// Who may do what to a file: its owner, group, mode, ACL and extended
// attributes, as one text.
std::string AccessOf(const fs::path& path)
{
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        return "no file";
    }
    std::ostringstream access;
    access << status.st_uid << ':' << status.st_gid << ' ' << std::oct << (status.st_mode & 07777U)
           << '\n'
           << Printed("getfacl --absolute-names --omit-header --numeric '" + path.string() + "'")
           << Printed("getfattr --absolute-names --dump --match=- '" + path.string() +
                      "' | tail -n +2");
    return access.str();
}

// What is at a path, a link not followed: its type, with a device's numbers
// and a link's target.
std::string NodeAt(const fs::path& path)
{
    struct stat status {};
    if (lstat(path.c_str(), &status) != 0) {
        return "nothing";
    }
    const std::string numbers =
        std::to_string(major(status.st_rdev)) + ":" + std::to_string(minor(status.st_rdev));
    switch (status.st_mode & S_IFMT) {
    case S_IFCHR:
        return "character device " + numbers;
    case S_IFBLK:
        return "block device " + numbers;
    case S_IFIFO:
        return "FIFO";
    case S_IFSOCK:
        return "socket";
    case S_IFLNK:
        return "link to " + fs::read_symlink(path).string();
    case S_IFREG:
        return "file";
    default:
        return "something else";
    }
}

// Runs `check` in a child process as root or as nobody: true when it
// returned true.
bool AsUser(uid_t user, const std::function<bool()>& check)
{
    return user == 0 ? InChild(check) : Unprivileged(check);
}

// A symbolic link at `link` to `target`, of `owner`'s.
void Link(const fs::path& target, const fs::path& link, uid_t owner)
{
    fs::create_symlink(target, link);
    ASSERT_EQ(lchown(link.c_str(), owner, owner), 0);
}

// Everything at hand in a FIFO or a pipe opened without waiting: what its
// writers have written and closed.
std::string Drained(int reader)
{
    std::string drained;
    std::array<char, 4096> chunk{};
    for (ssize_t got = 0; (got = read(reader, chunk.data(), chunk.size())) > 0;) {
        drained.append(chunk.data(), static_cast<std::size_t>(got));
    }
    return drained;
}

// The numbers of a loop device with nothing behind it, which takes no byte
// written to it: 7 and the first free minor, or none.
std::optional<dev_t> FreeLoopDevice()
{
    for (unsigned loop = 0; loop < 8; ++loop) {
        const fs::path device = "/sys/block/loop" + std::to_string(loop);
        std::ifstream size(device / "size");
        std::size_t sectors = 1;
        if (size >> sectors && sectors == 0 && !fs::exists(device / "loop")) {
            return makedev(7, loop);
        }
    }
    return std::nullopt;
}

// A character device (one with /dev/null's numbers, made in the test's own
// folder) and a FIFO are written into, as cp writes into them, never
// replaced; so are they through a link that is the saver's own or root's,
// as /dev/stdout is root's. Atomicity cannot hold there, as the pending file
// says.
TEST_F(DocumentFiles, WriteIntoACharacterDeviceOrAFifoRatherThanReplaceIt)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "making a character device takes root";
    }
    struct IntoCase {
        const char* name;
        // The name saved to, a link to `target` where the two differ.
        const char* path;
        const char* target;
        // The link's owner: the saver, or root.
        bool saversOwn;
    };
    const std::vector<IntoCase> cases = {
        {"a character device", "null", "null", false},
        {"a FIFO", "fifo", "fifo", false},
        {"the saver's own link to a character device", "own-null", "null", true},
        {"the saver's own link to a FIFO", "own-fifo", "fifo", true},
        {"root's link to a FIFO", "roots-fifo", "fifo", false},
    };
    InBothForms([this, &cases](auto form) {
        using Form = decltype(form);
        for (const uid_t saver : {uid_t{0}, nobody}) {
            SCOPED_TRACE(saver == 0 ? "as root" : "as nobody");
            const fs::path folder = FolderFor(std::string(Form::name) + std::to_string(saver));
            ASSERT_EQ(mknod((folder / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
            ASSERT_EQ(mkfifo((folder / "fifo").c_str(), 0666), 0);
            ASSERT_EQ(chmod((folder / "null").c_str(), 0666), 0);
            ASSERT_EQ(chmod((folder / "fifo").c_str(), 0666), 0);
            for (const IntoCase& into : cases) {
                if (into.path != std::string(into.target)) {
                    Link(into.target, folder / into.path, into.saversOwn ? saver : 0);
                }
            }
            const std::vector<std::string> names = NamesIn(folder);
            for (const IntoCase& into : cases) {
                SCOPED_TRACE(into.name);
                const fs::path path = folder / into.path;
                const std::string node = NodeAt(path);
                const fs::path target = folder / into.target;
                const bool fifo = NodeAt(target) == "FIFO";
                // Open first, so that the save finds a reader and the test waits
                // for nothing.
                int reader = -1;
                if (fifo) {
                    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's flags
                    reader = open(target.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
                }
                ASSERT_EQ(reader >= 0, fifo);
                EXPECT_TRUE(AsUser(saver, [&path] {
                    const bool intoIt = !house_files::CPendingFile(path).ReplacesWhole();
                    Form::Save(path, CRoom(10, 20));
                    return intoIt;
                }));
                if (fifo) {
                    EXPECT_EQ(Drained(reader), Form::Bytes(CRoom(10, 20)));
                    close(reader);
                }
                EXPECT_EQ(NodeAt(path), node);
                EXPECT_EQ(NodeAt(folder / "null"), "character device 1:3");
                EXPECT_EQ(NamesIn(folder), names);
            }
        }
    });
}

// A link to /proc/self/fd/N, as /dev/stdout is root's link to /proc/self/fd/1,
// is written into where it leads to a pipe: a program saves to its standard
// output. Made in the test's own folder, so that no test touches the
// system's /dev/stdout.
TEST_F(DocumentFiles, WriteIntoAPipeThatALinkToStandardOutputLeadsTo)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "giving a link to another user takes root";
    }
    InBothForms([this](auto form) {
        using Form = decltype(form);
        for (const uid_t saver : {uid_t{0}, nobody}) {
            for (const bool saversOwn : {false, true}) {
                SCOPED_TRACE(std::string(saver == 0 ? "as root" : "as nobody") +
                             (saversOwn ? ", the saver's own link" : ", root's link"));
                const fs::path folder = FolderFor(std::string(Form::name) + std::to_string(saver) +
                                                  (saversOwn ? "-own" : "-roots"));
                constexpr int output = 100;
                const fs::path path = folder / "stdout";
                Link("/proc/self/fd/" + std::to_string(output), path, saversOwn ? saver : 0);
                EXPECT_TRUE(AsUser(saver, [&path] {
                    // The pipe is made by the saver, whose pipes only it may open.
                    // The save opens its own end anew, which waits as any does.
                    std::array<int, 2> ends{-1, -1};
                    if (pipe2(ends.data(), O_NONBLOCK | O_CLOEXEC) != 0 ||
                        dup2(ends[1], output) != output) {
                        return false;
                    }
                    close(ends[1]);
                    Form::Save(path, CRoom(10, 20));
                    close(output);
                    return Drained(ends[0]) == Form::Bytes(CRoom(10, 20));
                }));
                EXPECT_EQ(NodeAt(path), "link to /proc/self/fd/100");
                EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"stdout"});
            }
        }
    });
}

// A link that names one of the process's own descriptors, as /dev/stdout
// does, is written through it whatever it leads to: a file that a shell
// opened with > or >> takes the document as standard output would, and the
// link stays.
TEST_F(DocumentFiles, WriteThroughTheDescriptorThatALinkToStandardOutputNames)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "giving a link to another user takes root";
    }
    struct Redirect {
        const char* name;
        int flags;
        const char* before;
    };
    const std::vector<Redirect> redirects = {{"> file", O_TRUNC, ""},
                                             {">> file", O_APPEND, "old line\n"}};
    InBothForms([this, &redirects](auto form) {
        using Form = decltype(form);
        for (const uid_t saver : {uid_t{0}, nobody}) {
            for (const Redirect& redirect : redirects) {
                SCOPED_TRACE(std::string(saver == 0 ? "as root, " : "as nobody, ") + redirect.name);
                const fs::path folder =
                    FolderFor(std::string(Form::name) + std::to_string(saver) +
                              (redirect.flags == O_APPEND ? "-append" : "-new"));
                constexpr int output = 100;
                const fs::path path = folder / "stdout";
                const fs::path file = folder / "out";
                Put(file, redirect.before);
                ASSERT_EQ(chown(file.c_str(), saver, saver), 0);
                Link("/proc/self/fd/" + std::to_string(output), path, 0);
                EXPECT_TRUE(AsUser(saver, [&path, &file, &redirect] {
                    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg): open's flags
                    const int opened = open(file.c_str(), O_WRONLY | redirect.flags);
                    if (opened < 0 || dup2(opened, output) != output) {
                        return false;
                    }
                    close(opened);
                    Form::Save(path, CRoom(10, 20));
                    return close(output) == 0;
                }));
                EXPECT_EQ(Contents(file), redirect.before + Form::Bytes(CRoom(10, 20)));
                EXPECT_EQ(NodeAt(path), "link to /proc/self/fd/100");
                EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"out", "stdout"}));
            }
        }
    });
}

// Any other link is replaced, as a link to a regular file is: another user's
// link, though it leads to a character device, so that a link planted in a
// shared folder cannot lead a save to a device, and a link to a block device
// or to nothing.
TEST_F(DocumentFiles, ReplaceALinkOfAnotherUserOrToNeitherADeviceNorAFifo)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "making devices and giving links to others takes root";
    }
    const std::optional<dev_t> loop = FreeLoopDevice();
    if (!loop) {
        GTEST_SKIP() << "no free loop device";
    }
    constexpr uid_t daemon = 1;
    struct LinkCase {
        const char* name;
        const char* target;
        bool saversOwn;
    };
    const std::vector<LinkCase> cases = {
        {"another user's link to a character device", "null", false},
        {"the saver's own link to a block device", "disk", true},
        {"the saver's own link to nothing", "missing", true},
    };
    InBothForms([this, &cases, &loop](auto form) {
        using Form = decltype(form);
        for (const uid_t saver : {uid_t{0}, nobody}) {
            SCOPED_TRACE(saver == 0 ? "as root" : "as nobody");
            const fs::path folder = FolderFor(std::string(Form::name) + std::to_string(saver));
            // Open to all, so that nobody may replace a link in it.
            fs::permissions(folder, fs::perms::all);
            ASSERT_EQ(mknod((folder / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
            ASSERT_EQ(mknod((folder / "disk").c_str(), S_IFBLK | 0666, *loop), 0);
            const std::string disk = NodeAt(folder / "disk");
            for (const LinkCase& link : cases) {
                SCOPED_TRACE(link.name);
                const fs::path path = folder / "link";
                fs::remove(path);
                Link(link.target, path, link.saversOwn ? saver : (saver == 0 ? nobody : daemon));
                EXPECT_TRUE(AsUser(saver, [&path] {
                    Form::Save(path, CRoom(10, 20));
                    return true;
                }));
                EXPECT_EQ(NodeAt(path), "file");
                EXPECT_EQ(Contents(path), Form::Bytes(CRoom(10, 20)));
                EXPECT_EQ(NodeAt(folder / "null"), "character device 1:3");
                EXPECT_EQ(NodeAt(folder / "disk"), disk);
                EXPECT_EQ(NamesIn(folder), (std::vector<std::string>{"disk", "link", "null"}));
            }
        }
    });
}

// A block device (one with a free loop device's numbers) and a socket are
// refused as not regular files, by the pending file's constructor, and
// nothing changes.
TEST_F(DocumentFiles, RefuseABlockDeviceOrASocketChangingNothing)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "making a block device takes root";
    }
    const std::optional<dev_t> loop = FreeLoopDevice();
    if (!loop) {
        GTEST_SKIP() << "no free loop device";
    }
    InBothForms([this, &loop](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        ASSERT_EQ(mknod((folder / "disk").c_str(), S_IFBLK | 0666, *loop), 0);
        ASSERT_EQ(chmod((folder / "disk").c_str(), 0666), 0);
        const int bound = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string socketPath = (folder / "socket").string();
        ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
        std::copy(socketPath.begin(), socketPath.end(), &address.sun_path[0]);
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast): the sockets API
        ASSERT_EQ(bind(bound, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
        ASSERT_EQ(chmod(socketPath.c_str(), 0666), 0);
        const std::vector<std::string> names = NamesIn(folder);
        for (const uid_t saver : {uid_t{0}, nobody}) {
            for (const char* const name : {"disk", "socket"}) {
                SCOPED_TRACE(std::string(name) + (saver == 0 ? ", as root" : ", as nobody"));
                const fs::path path = folder / name;
                const std::string node = NodeAt(path);
                const auto refused = [&path](const std::function<void()>& save) {
                    try {
                        save();
                    } catch (const fs::filesystem_error& error) {
                        return error.path1() == path &&
                               std::string(error.what()).find("not a regular file") !=
                                   std::string::npos;
                    }
                    return false;
                };
                EXPECT_TRUE(AsUser(saver, [&path, &refused] {
                    return refused([&path] { const house_files::CPendingFile file(path); }) &&
                           refused([&path] { Form::Save(path, CRoom(10, 20)); });
                }));
                EXPECT_EQ(NodeAt(path), node);
                EXPECT_EQ(NamesIn(folder), names);
            }
        }
        close(bound);
    });
}

// A hidden file that a killed save left is removed by the next save of the
// path only where it is the saving user's: root's save in a sticky folder
// open to all, and nobody's in a folder open to all, leave the other's.
TEST_F(DocumentFiles, RemoveAStaleHiddenFileOnlyWhereItIsTheSavingUsersOwn)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "saving as two users takes root";
    }
    struct StaleCase {
        const char* name;
        uid_t killed;
        uid_t saver;
        fs::perms folder;
    };
    const std::vector<StaleCase> cases = {
        {"root beside nobody's, in a sticky folder", nobody, 0,
         fs::perms::all | fs::perms::sticky_bit},
        {"nobody beside root's", 0, nobody, fs::perms::all},
    };
    InBothForms([this, &cases](auto form) {
        using Form = decltype(form);
        for (const StaleCase& stale : cases) {
            SCOPED_TRACE(stale.name);
            const fs::path folder =
                FolderFor(std::string(Form::name) + std::to_string(stale.saver));
            fs::permissions(folder, stale.folder);
            const fs::path path = folder / "house";
            Put(path, "old");
            ASSERT_EQ(chown(path.c_str(), stale.killed, stale.killed), 0);
            ASSERT_EQ(chmod(path.c_str(), 0666), 0);
            // Killed between the link and the rename, a save leaves its file
            // under the path's hidden name, readable by all as the old file is.
            EXPECT_TRUE(AsUser(stale.killed, [&path] {
                const Saved run = RunSaver({Form::name, path.string(), "10"},
                                           FaultyCalls({"HOUSE_KILL_AFTER_LINK=1"}));
                return run.status == 128 + SIGKILL;
            }));
            const std::vector<std::string> left = NamesIn(folder);
            ASSERT_EQ(left.size(), 2U);
            const fs::path hidden = folder / left.front();
            const std::string contents = Contents(hidden);
            ASSERT_EQ(contents, Form::Bytes(NumberedHouse(10, 1)));

            EXPECT_TRUE(AsUser(stale.saver, [&path] {
                Form::Save(path, CRoom(10, 20));
                return true;
            }));
            EXPECT_EQ(Contents(path), Form::Bytes(CRoom(10, 20)));
            EXPECT_EQ(NamesIn(folder), left);
            EXPECT_EQ(Contents(hidden), contents);
            struct stat status {};
            EXPECT_EQ(stat(hidden.c_str(), &status), 0);
            EXPECT_EQ(status.st_uid, stale.killed);
            // The user's own next save removes it.
            EXPECT_TRUE(AsUser(stale.killed, [&path] {
                Form::Save(path, CRoom(11, 21));
                return true;
            }));
            EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"house"});
        }
    });
}

// Saves a room as nobody over the file at `path`, given `owner`, `group` and
// `mode` first: whether it saved, leaving the file nobody's, with the room.
template <typename Form>
::testing::AssertionResult SavedByNobody(const fs::path& path, uid_t owner, gid_t group,
                                         mode_t mode)
{
    if (chown(path.c_str(), owner, group) != 0 || chmod(path.c_str(), mode) != 0) {
        return ::testing::AssertionFailure() << "cannot give the old file away";
    }
    if (!Unprivileged([&path] {
            Form::Save(path, CRoom(10, 20));
            return true;
        })) {
        return ::testing::AssertionFailure() << "nobody could not save";
    }
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || status.st_uid != nobody) {
        return ::testing::AssertionFailure() << "the file is not nobody's";
    }
    std::ifstream file(path, std::ios::binary);
    if (std::string(std::istreambuf_iterator<char>(file), {}) != Form::Bytes(CRoom(10, 20))) {
        return ::testing::AssertionFailure() << "the file does not hold the room";
    }
    return ::testing::AssertionSuccess();
}

TEST_F(DocumentFiles, LetNoOtherUserOpenTheNewFileBeforeItIsWhole)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        const fs::path path = folder / "secret";
        const fs::path log = Folder() / (std::string(Form::name) + "-calls");
        // On a file system with unnamed files, and on one without.
        for (const bool unnamed : {true, false}) {
            SCOPED_TRACE(unnamed ? "unnamed files" : "no unnamed files");
            fs::remove(log);
            Put(path, Form::Bytes(CRoom(10, 20)));
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
            // Writes of 4 KiB, so that there are many moments to look.
            std::vector<std::string> environment = {"HOUSE_CALL_LOG=" + log.string(),
                                                    "HOUSE_WRITE_MOST=4096"};
            if (!unnamed) {
                environment.emplace_back("HOUSE_NO_UNNAMED_FILES=1");
            }
            const Saved run =
                RunSaver({Form::name, path.string(), "1000"}, FaultyCalls(environment));
            ASSERT_EQ(run.status, 0) << run.error;
            const file_fixture::Calls calls = CallsOf(log, path);
            // Created with no name, or for its owner alone.
            ASSERT_EQ(calls.creates.size(), 1U);
            EXPECT_EQ(calls.creates.front() == "unnamed", unnamed);
            EXPECT_TRUE(calls.creates.front() == "unnamed" ||
                        (std::stoul(calls.creates.front(), nullptr, 8) & 077U) == 0)
                << "created with " << calls.creates.front();
            ASSERT_GT(calls.writes.size(), 1U);
            for (const std::string& write : calls.writes) {
                // No name to open it by, or permissions for its owner alone.
                std::istringstream fields(write);
                unsigned long links = 0;
                unsigned mode = 0;
                fields >> links >> std::oct >> mode;
                EXPECT_TRUE(links == 0 || (mode & 077U) == 0) << "written with " << write;
            }
            EXPECT_EQ(Contents(path), Form::Bytes(NumberedHouse(1000, 1)));
            EXPECT_EQ(ModeOf(path), 0600U);
            EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"secret"});
        }
    });
}

TEST_F(DocumentFiles, KeepTheOwnerGroupAclAndAttributesOfTheFileReplaced)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path path = FolderFor(Form::name) / "shared";
        Put(path, "old");
        // A file of another user where the tests run as root.
        if (geteuid() == 0) {
            ASSERT_EQ(chown(path.c_str(), nobody, nogroup), 0);
        }
        RunCommand("chmod 600 '" + path.string() + "'");
        RunCommand("setfacl -m u:65534:rw,g:0:r '" + path.string() + "'");
        RunCommand("setfattr -n user.note -v 'kept' '" + path.string() + "'");
        const std::string before = AccessOf(path);
        ASSERT_NE(before.find("user:65534:rw-"), std::string::npos) << before;
        ASSERT_NE(before.find("user.note=\"kept\""), std::string::npos) << before;

        Form::Save(path, CRoom(10, 20));
        EXPECT_EQ(Contents(path), Form::Bytes(CRoom(10, 20)));
        EXPECT_EQ(AccessOf(path), before);
    });
}

TEST_F(DocumentFiles, GrantNoMoreWhereTheGroupCannotBeKept)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "giving a file a group its owner is not in takes root";
    }
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        fs::permissions(folder, fs::perms::all);
        // A file of nobody's in a group nobody is not in (bin), which nobody
        // cannot give the new file: its group's bits must not go to nogroup.
        struct Case {
            mode_t before;
            mode_t after;
        };
        for (const Case& mode : {Case{0664, 0604}, Case{06770, 04700}}) {
            SCOPED_TRACE(::testing::Message() << std::oct << mode.before);
            const fs::path path = folder / "house";
            Put(path, "old");
            EXPECT_TRUE(SavedByNobody<Form>(path, nobody, bin, mode.before));
            EXPECT_EQ(ModeOf(path), mode.after);
        }
    });
}

TEST_F(DocumentFiles, DropSetUserIdWhereTheOwnerCannotBeKept)
{
    if (geteuid() != 0) {
        GTEST_SKIP() << "a file of another user's takes root";
    }
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        fs::permissions(folder, fs::perms::all);
        // A file of root's that nobody may write, saved by nobody: the new
        // file is nobody's, and must not run as nobody where the old ran as
        // root. Nobody keeps a group that is one of its own (nogroup), and
        // with it the set-group-ID bit; root's group it loses, and the
        // group's bits with it.
        struct Case {
            gid_t group;
            mode_t before;
            mode_t after;
        };
        for (const Case& mode :
             {Case{nogroup, 04666, 0666}, Case{nogroup, 06666, 02666}, Case{0, 04666, 0606}}) {
            SCOPED_TRACE(::testing::Message()
                         << "group " << mode.group << ", " << std::oct << mode.before);
            const fs::path path = folder / "house";
            Put(path, "old");
            EXPECT_TRUE(SavedByNobody<Form>(path, 0, mode.group, mode.before));
            EXPECT_EQ(ModeOf(path), mode.after);
        }
    });
}

TEST_F(DocumentFiles, GrantTheGroupNothingWhereTheGroupOrTheAclCannotBeKept)
{
    // Where the new file has an ACL, its mask is the group's bits: dropped,
    // they leave the mask granting nothing, not even what the folder's
    // default ACL gives a new file and the old file did not (nobody's rw-).
    struct Case {
        const char* name;
        // Saved by nobody, over a file of nobody's in a group nobody is not
        // in (bin): it keeps the ACL but not the group. Otherwise saved by the
        // test's user, who keeps the owner and the group but not the ACL,
        // whose setting is refused.
        bool byNobody;
        std::vector<std::string> faults;
    };
    const std::vector<Case> cases = {
        {"the group lost", true, {}},
        {"the ACL refused", false, {"HOUSE_ACL_REFUSED=1"}},
    };
    InBothForms([this, &cases](auto form) {
        using Form = decltype(form);
        for (const Case& lost : cases) {
            SCOPED_TRACE(lost.name);
            if (lost.byNobody && geteuid() != 0) {
                continue; // giving a file a group its owner is not in takes root
            }
            const fs::path folder = FolderFor(std::string(Form::name) + "-" + lost.name);
            fs::permissions(folder, fs::perms::all);
            const fs::path path = folder / "house";
            Put(path, "old");
            RunCommand("setfacl -m u:0:rw,g:0:r '" + path.string() + "'");
            if (lost.byNobody) {
                EXPECT_TRUE(SavedByNobody<Form>(path, nobody, bin, 0660));
            } else {
                RunCommand("chmod 660 '" + path.string() + "'");
                RunCommand("setfacl -d -m u:65534:rw '" + folder.string() + "'");
                const Saved run =
                    RunSaver({Form::name, path.string(), "3"}, FaultyCalls(lost.faults));
                EXPECT_EQ(run.status, 0) << run.error;
            }
            const std::string access = AccessOf(path);
            EXPECT_EQ(ModeOf(path), 0600U) << access;
            EXPECT_NE(access.find("mask::---"), std::string::npos) << access;
        }
    });
}

TEST_F(DocumentFiles, KeepTheModeWhereTheFileSystemHasNoExtendedAttributes)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        const fs::path path = folder / "house";
        // No ACL to lose where there can be none: the group keeps its bits.
        for (const mode_t mode : {0664U, 0640U}) {
            SCOPED_TRACE(::testing::Message() << std::oct << mode);
            Put(path, "old");
            ASSERT_EQ(chmod(path.c_str(), mode), 0);
            const Saved run =
                RunSaver({Form::name, path.string(), "3"}, FaultyCalls({"HOUSE_NO_ATTRIBUTES=1"}));
            EXPECT_EQ(run.status, 0) << run.error;
            EXPECT_EQ(Contents(path), Form::Bytes(NumberedHouse(3, 1)));
            EXPECT_EQ(ModeOf(path), mode);
            EXPECT_EQ(NamesIn(folder), std::vector<std::string>{"house"});
        }
    });
}

TEST_F(DocumentFiles, SaveUnderTheLongestNameTheFileSystemTakes)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        const std::string name(255, 'n');
        const CHouse house = NumberedHouse(3, 1);
        for (int save = 0; save < 2; ++save) {
            Form::Save(folder / name, house);
            EXPECT_EQ(Contents(folder / name), Form::Bytes(house));
            EXPECT_EQ(NamesIn(folder), std::vector<std::string>{name});
        }
    });
}

TEST_F(DocumentFiles, ReplaceALinkRatherThanWriteWhereItLeads)
{
    InBothForms([this](auto form) {
        using Form = decltype(form);
        const fs::path folder = FolderFor(Form::name);
        // A symbolic link is replaced by the file: what it named is not
        // written, nor its permissions taken.
        const fs::path target = folder / "target";
        Put(target, "target");
        fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
        fs::create_symlink(target, folder / "symbolic");
        Form::Save(folder / "symbolic", CRoom(10, 20));
        EXPECT_FALSE(fs::is_symlink(folder / "symbolic"));
        const mode_t mask = umask(0);
        (void)umask(mask);
        EXPECT_EQ(ModeOf(folder / "symbolic"), 0666U & ~mask);
        EXPECT_EQ(Contents(folder / "symbolic"), Form::Bytes(CRoom(10, 20)));
        EXPECT_EQ(Contents(target), "target");
        // A hard link is broken: the other name keeps the old contents.
        fs::create_hard_link(target, folder / "hard");
        Form::Save(folder / "hard", CRoom(10, 20));
        EXPECT_EQ(Contents(folder / "hard"), Form::Bytes(CRoom(10, 20)));
        EXPECT_EQ(Contents(target), "target");
        EXPECT_EQ(fs::hard_link_count(target), 1U);
    });
}

} // namespace
