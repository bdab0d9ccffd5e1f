#pragma once

// What the tests of files share: a folder of its own for each test, children
// that run a check (as a user without privileges, too), and the program that
// saves a house, run under a preload whose system calls fail or are recorded
// as a test asks.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace file_fixture {

namespace fs = std::filesystem;

// A folder of its own for each test, removed after it.
class DocumentFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = ::testing::TempDir() + "house-files-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_folder = pattern;
        // Open to an unprivileged user, for the tests of permissions.
        fs::permissions(m_folder, fs::perms::owner_all | fs::perms::group_read |
                                      fs::perms::group_exec | fs::perms::others_read |
                                      fs::perms::others_exec);
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_folder, ignored);
    }

    [[nodiscard]] const fs::path& Folder() const { return m_folder; }

    // A folder of its own within the test's, as open as the test's.
    [[nodiscard]] fs::path FolderFor(const std::string& name) const
    {
        fs::path folder = m_folder / name;
        fs::create_directory(folder);
        fs::permissions(folder, fs::status(m_folder).permissions());
        return folder;
    }

    // The names in a folder, sorted.
    static std::vector<std::string> NamesIn(const fs::path& folder)
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    static std::string Contents(const fs::path& path)
    {
        std::ifstream file(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }

    static void Put(const fs::path& path, const std::string& contents)
    {
        std::ofstream(path, std::ios::binary) << contents;
    }

private:
    fs::path m_folder;
};

// Runs `check` in a child process: true when it returned true (and threw
// nothing).
inline bool InChild(const std::function<bool()>& check)
{
    const pid_t child = fork();
    if (child == 0) {
        bool checked = false;
        try {
            checked = check();
        } catch (...) {
            checked = false;
        }
        _exit(checked ? 0 : 1);
    }
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) &&
           WEXITSTATUS(status) == 0;
}

// Runs `check` in a child process that has given up root's privileges, and
// its groups, if it had them: true when it returned true.
inline bool Unprivileged(const std::function<bool()>& check)
{
    return InChild([&check] {
        constexpr uid_t nobody = 65534;
        const bool dropped = geteuid() != 0 || (setgroups(0, nullptr) == 0 && setgid(nobody) == 0 &&
                                                setuid(nobody) == 0);
        return dropped && check();
    });
}

// A file's permission bits, sticky, set-user and set-group bits among them.
inline mode_t ModeOf(const fs::path& path)
{
    struct stat status {};
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777U : ~mode_t{0};
}

// Starts the program with the arguments, and the environment entries added
// to this one's. Its standard error goes to `error`; its standard input and
// output go to `input` and `output` unless they are -1.
inline pid_t StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, int error, int input = -1,
                          int output = -1)
{
    std::vector<std::string> text = {program};
    text.insert(text.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    argv.reserve(text.size() + 1);
    for (std::string& argument : text) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        dup2(error, STDERR_FILENO);
        if (input >= 0) {
            dup2(input, STDIN_FILENO);
        }
        if (output >= 0) {
            dup2(output, STDOUT_FILENO);
        }
        for (const std::string& entry : environment) {
            const std::size_t equals = entry.find('=');
            setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

// Starts house_save_file so; its standard input and output go to `talk`
// unless that is -1.
inline pid_t StartSaver(const std::vector<std::string>& arguments,
                        const std::vector<std::string>& environment, int error, int talk = -1)
{
    return StartProgram(HOUSE_SAVE_FILE_PROGRAM, arguments, environment, error, talk, talk);
}

// Waits for the child to end and gives its status: 128 + the signal if one
// ended it, -1 if it could not be waited for.
inline int StatusOf(pid_t child)
{
    int status = 0;
    if (child <= 0 || waitpid(child, &status, 0) != child) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// How a saver ended: its status and what it printed on its standard error
// and its standard output.
struct Saved {
    int status = -1;
    std::string error;
    std::string output;
};

// A file that a saver's standard error or output goes to, removed with it.
class PrintedFile {
public:
    PrintedFile() : m_descriptor(mkostemp(m_path.data(), O_CLOEXEC)) {}
    PrintedFile(const PrintedFile&) = delete;
    PrintedFile& operator=(const PrintedFile&) = delete;
    ~PrintedFile()
    {
        if (m_descriptor >= 0) {
            close(m_descriptor);
            unlink(m_path.c_str());
        }
    }

    [[nodiscard]] int Get() const { return m_descriptor; }

    [[nodiscard]] std::string Text() const
    {
        std::ifstream printed(m_path);
        return {std::istreambuf_iterator<char>(printed), std::istreambuf_iterator<char>()};
    }

private:
    std::string m_path = "/tmp/house-saver-printed-XXXXXX";
    int m_descriptor;
};

// Runs house_save_file to its end. Its standard input is the file its
// output goes to, where it reads nothing.
inline Saved RunSaver(const std::vector<std::string>& arguments,
                      const std::vector<std::string>& environment)
{
    const PrintedFile error;
    const PrintedFile output;
    Saved saved;
    saved.status = StatusOf(StartSaver(arguments, environment, error.Get(), output.Get()));
    saved.error = error.Text();
    saved.output = output.Text();
    return saved;
}

// A house_save_file whose standard input and output are the test's to talk
// to it: a saver that saves forever says there when it has saved and waits
// for a line to save again, and one held at a step of its save (the preload's
// HOUSE_HOLD_AT) says there when it is held and waits for a line to go on.
// Killed, where it still runs, when it goes out of scope.
class TalkingSaver {
public:
    // Its standard error goes to `error`, or where -1, to a file of its own
    // that Finish gives.
    TalkingSaver(const std::vector<std::string>& arguments,
                 const std::vector<std::string>& environment, int error = -1)
    {
        // A socket rather than pipes: one descriptor each way, and a send to
        // a saver that died fails rather than raising SIGPIPE in the test.
        std::array<int, 2> ends{-1, -1};
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends.data()) != 0) {
            return;
        }
        m_talk = ends[0];
        m_child = StartSaver(arguments, environment, error >= 0 ? error : m_error.Get(), ends[1]);
        close(ends[1]);
    }
    TalkingSaver(const TalkingSaver&) = delete;
    TalkingSaver& operator=(const TalkingSaver&) = delete;
    ~TalkingSaver()
    {
        (void)Kill();
        if (m_talk >= 0) {
            close(m_talk);
        }
    }

    // The next line the saver says, without its newline; empty where it ends
    // first.
    [[nodiscard]] std::string Hear() const
    {
        std::string line;
        char byte = 0;
        while (m_talk >= 0 && read(m_talk, &byte, 1) == 1) {
            if (byte == '\n') {
                return line;
            }
            line += byte;
        }
        return {};
    }

    // Sends the saver a line: its next save, or the held call, goes on.
    void GoOn() const
    {
        const char line = '\n';
        (void)send(m_talk, &line, 1, MSG_NOSIGNAL);
    }

    // Lets the saver go on, and waits for it to end.
    [[nodiscard]] Saved Finish()
    {
        GoOn();
        Saved saved;
        saved.status = StatusOf(m_child);
        m_child = -1;
        saved.error = m_error.Text();
        return saved;
    }

    // Kills the saver and gives its status; -1 if there is none to kill.
    int Kill()
    {
        if (m_child <= 0) {
            return -1; // kill(-1) would signal every process there is
        }
        kill(m_child, SIGKILL);
        const int status = StatusOf(m_child);
        m_child = -1;
        return status;
    }

private:
    PrintedFile m_error;
    int m_talk = -1;
    pid_t m_child = -1;
};

// The environment in which a saver's system calls fail or are recorded as
// the preload's `entries` (HOUSE_...=VALUE) say.
inline std::vector<std::string> FaultyCalls(std::vector<std::string> entries)
{
    // The sanitizers' runtime must come first among the libraries, which a
    // preloaded one then follows.
    entries.insert(entries.begin(), {std::string("LD_PRELOAD=") + HOUSE_SYSTEM_CALL_FAULTS,
                                     "ASAN_OPTIONS=verify_asan_link_order=0"});
    return entries;
}

// What the preload recorded of a save to `path`: its syncs and the call that
// gave the file its name ("place"), in their order, and the names the folder
// showed while the file was written.
struct Calls {
    std::vector<std::string> order;
    std::set<std::string> visible;
    // Each write's file, as "LINKS MODE": its names, and its mode in octal.
    std::vector<std::string> writes;
    // Each file created, as the mode it was created with, in octal, or
    // "unnamed".
    std::vector<std::string> creates;
};
inline Calls CallsOf(const fs::path& log, const fs::path& path)
{
    Calls calls;
    std::ifstream lines(log);
    const std::string visible = "visible ";
    const std::string place = "place ";
    const std::string write = "write ";
    const std::string create = "create ";
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(visible, 0) == 0) {
            calls.visible.insert(line.substr(visible.size()));
        } else if (line.rfind(create, 0) == 0) {
            calls.creates.push_back(line.substr(create.size()));
        } else if (line.rfind(write, 0) == 0) {
            calls.writes.push_back(line.substr(write.size()));
        } else if (line.rfind(place, 0) == 0) {
            // The name given may be the path, or its name in its folder.
            const bool thePath = fs::path(line.substr(place.size())).filename() == path.filename();
            calls.order.emplace_back(thePath ? "place" : line);
        } else {
            calls.order.push_back(line);
        }
    }
    return calls;
}

} // namespace file_fixture
