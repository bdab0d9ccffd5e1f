// What a save does to who may reach the file: nobody opens the new file
// before it is whole, and it keeps the old one's owner, group, ACL and
// extended attributes, or grants less where it cannot, and keeps its mode on a
// file system without extended attributes; a file or folder that
// the process may not use is refused before anything changes, links are
// replaced rather than followed, and any name the file system takes saves.
// The ACLs and attributes are set and read with Debian's acl and attr tools.
#include "DocumentForms.h"
#include "FileFixture.h"
#include "TestObjects.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using document_forms::InBothForms;
using file_fixture::CallsOf;
using file_fixture::DocumentFiles;
using file_fixture::FaultyCalls;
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
