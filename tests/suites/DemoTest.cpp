// Runs the demo executable as a child process and checks its whole transcript,
// its exit status and what it leaves alone.
#include "CaseName.h"
#include "LocalTimeTexts.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

enum class Stdin { Inherited, Closed };
// FirstLine: captured, but the reading end is closed after the first line,
// as `head -n 1` does.
enum class Stdout { Captured, FirstLine, DevFull, Closed };

struct Launch {
    std::vector<std::string> arguments;
    bool emptyEnvironment = false;
    Stdin input = Stdin::Inherited;
    Stdout output = Stdout::Captured;
    // NAME=value entries set on top of the inherited (or empty) environment.
    std::vector<std::string> environment;
    // The demo as the README's run line builds it, or its dynamically linked twin.
    const char* program = HOUSE_DEMO_PATH;
};

struct Outcome {
    int exitStatus = -1;
    std::string standardOutput;
    std::string standardError;
};

// What the pipe gives up to its first line feed, which it includes.
std::string ReadFirstLine(int descriptor)
{
    std::string text;
    char byte = 0;
    while (text.find('\n') == std::string::npos) {
        const ssize_t got = read(descriptor, &byte, 1);
        if (got == 1) {
            text += byte;
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    return text;
}

std::string ReadAll(int descriptor)
{
    std::string text;
    std::array<char, 4096> buffer{};
    for (;;) {
        const ssize_t got = read(descriptor, buffer.data(), buffer.size());
        if (got > 0) {
            text.append(buffer.data(), static_cast<std::size_t>(got));
        } else if (got == 0 || errno != EINTR) {
            return text;
        }
    }
}

// Starts the demo with the given arguments, environment and standard streams,
// and waits for it. The child only rearranges descriptors and execs.
Outcome RunDemo(const Launch& launch)
{
    std::array<int, 2> outPipe{};
    std::array<int, 2> errPipe{};
    if (pipe(outPipe.data()) != 0 || pipe(errPipe.data()) != 0) {
        ADD_FAILURE() << "pipe failed";
        return {};
    }

    std::vector<std::string> argumentText = {launch.program};
    argumentText.insert(argumentText.end(), launch.arguments.begin(), launch.arguments.end());
    std::vector<char*> argv;
    argv.reserve(argumentText.size() + 1);
    for (std::string& argument : argumentText) {
        argv.push_back(argument.data());
    }
    argv.push_back(nullptr);

    const pid_t child = fork();
    if (child == 0) {
        if (launch.output == Stdout::Captured || launch.output == Stdout::FirstLine) {
            dup2(outPipe[1], STDOUT_FILENO);
        } else if (launch.output == Stdout::DevFull) {
            const int full =
                open("/dev/full", O_WRONLY); // NOLINT(cppcoreguidelines-pro-type-vararg)
            dup2(full, STDOUT_FILENO);
            close(full);
        } else {
            close(STDOUT_FILENO);
        }
        dup2(errPipe[1], STDERR_FILENO);
        if (launch.input == Stdin::Closed) {
            close(STDIN_FILENO);
        }
        for (const int descriptor : {outPipe[0], outPipe[1], errPipe[0], errPipe[1]}) {
            close(descriptor);
        }
        if (launch.emptyEnvironment) {
            clearenv();
        }
        for (const std::string& entry : launch.environment) {
            const std::size_t equals = entry.find('=');
            setenv(entry.substr(0, equals).c_str(), entry.substr(equals + 1).c_str(), 1);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);

    Outcome outcome;
    outcome.standardOutput =
        launch.output == Stdout::FirstLine ? ReadFirstLine(outPipe[0]) : ReadAll(outPipe[0]);
    if (launch.output == Stdout::FirstLine) {
        close(outPipe[0]);
    }
    outcome.standardError = ReadAll(errPipe[0]);
    if (launch.output != Stdout::FirstLine) {
        close(outPipe[0]);
    }
    close(errPipe[0]);

    int status = 0;
    if (child < 0 || waitpid(child, &status, 0) != child) {
        ADD_FAILURE() << "could not run " << launch.program;
        return outcome;
    }
    outcome.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return outcome;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        lines.push_back(line);
    }
    return lines;
}

// The transcript's 20 lines, line 6 aside (index 5), which carries the clock.
const std::vector<std::string> fixedLines = {
    "The house was founded on 27.12.1978 - 00:00:00 and consists of 2 rooms: ",
    "   Room no. 10 covers an area of 20 square feet.",
    "",
    "   Room no. 11 covers an area of 21 square feet.",
    "",
    "<clock>",
    "The house was founded on 27.12.1978 - 00:00:00 and consists of 2 rooms: ",
    "   Room no. 10 covers an area of 20 square feet.",
    "",
    "   Room no. 11 covers an area of 21 square feet.",
    "",
    "DEBUG info for 'CHouse'",
    "  m_dtDateOfFoundation=27.12.1978 - 00:00:00",
    "   m_nCount=2",
    "  m_vecSet=",
    "        Room no. 10 covers an area of 20 square feet.",
    "",
    "        Room no. 11 covers an area of 21 square feet.",
    "",
    "1",
};
constexpr std::size_t clockLine = 5;

// Line 6 as it reads for each second from `first` to `last`, in local time.
// A child with an empty environment has no TZ and so uses the system's zone.
std::vector<std::string> FoundingLinesBetween(std::time_t first, std::time_t last,
                                              bool withoutTimeZone)
{
    const char* zone = std::getenv("TZ");
    const std::string savedZone = zone != nullptr ? zone : "";
    if (withoutTimeZone) {
        unsetenv("TZ");
        tzset();
    }
    std::vector<std::string> lines;
    for (const std::string& date : LocalTimeTextsBetween(first, last)) {
        lines.push_back("The house was founded on " + date + " and consists of 0 rooms: ");
    }
    if (withoutTimeZone && zone != nullptr) {
        setenv("TZ", savedZone.c_str(), 1);
        tzset();
    }
    return lines;
}

// Checks the whole transcript byte for byte, line 6 against the clock window.
// It is 626 bytes long where line 6 shows a four-digit year.
void ExpectTranscript(const Outcome& outcome, const testing::Matcher<std::string>& foundingLine,
                      std::size_t size = 626)
{
    const std::string& text = outcome.standardOutput;
    EXPECT_EQ(text.size(), size);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.back(), '\n');
    EXPECT_EQ(text.find('\r'), std::string::npos);

    const std::vector<std::string> lines = SplitLines(text);
    ASSERT_EQ(lines.size(), fixedLines.size()) << text;
    for (std::size_t index = 0; index < lines.size(); ++index) {
        if (index != clockLine) {
            EXPECT_EQ(lines.at(index), fixedLines.at(index)) << "line " << index + 1;
        }
    }
    EXPECT_THAT(lines.at(clockLine), foundingLine) << "line 6";
}

struct DemoCase {
    const char* name;
    Launch launch;
};

std::ostream& operator<<(std::ostream& out, const DemoCase& demoCase)
{
    return out << demoCase.name;
}

class DemoTest : public testing::TestWithParam<DemoCase> {};

// The transcript is the same whatever the arguments, environment and input.
TEST_P(DemoTest, WritesTheWholeTranscript)
{
    const std::time_t started = std::time(nullptr);
    const Outcome outcome = RunDemo(GetParam().launch);
    const std::time_t finished = std::time(nullptr);

    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardError, "");
    ExpectTranscript(outcome, testing::AnyOfArray(FoundingLinesBetween(
                                  started, finished, GetParam().launch.emptyEnvironment)));
}

INSTANTIATE_TEST_SUITE_P(
    Launches, DemoTest,
    testing::Values(
        DemoCase{"Plain", Launch{}},
        DemoCase{"ExtraArguments",
                 {{"--help", "-v", "", "42"}, false, Stdin::Inherited, Stdout::Captured, {}}},
        DemoCase{"EmptyEnvironment", {{}, true, Stdin::Inherited, Stdout::Captured, {}}},
        DemoCase{"ClosedStandardInput", {{}, false, Stdin::Closed, Stdout::Captured, {}}}),
    CaseName());

// A transcript that cannot be written is reported by the exit status alone.
TEST(DemoFailureTest, UnwritableOutputGivesStatusOneAndNoStandardError)
{
    for (const Stdout output : {Stdout::DevFull, Stdout::Closed}) {
        const Outcome outcome = RunDemo({{}, false, Stdin::Inherited, output, {}});
        EXPECT_EQ(outcome.exitStatus, 1);
        EXPECT_EQ(outcome.standardError, "");
    }
}

// A reader that stops after the first line, as `head -n 1` does, leaves the
// demo's status 0 and its standard error empty.
TEST(DemoFailureTest, AReaderThatStopsAfterTheFirstLineGetsItWhole)
{
    const Outcome whole = RunDemo({});
    const Outcome first = RunDemo({{}, false, Stdin::Inherited, Stdout::FirstLine, {}});
    EXPECT_EQ(first.exitStatus, 0);
    EXPECT_EQ(first.standardError, "");
    ASSERT_NE(whole.standardOutput.find('\n'), std::string::npos);
    EXPECT_EQ(first.standardOutput,
              whole.standardOutput.substr(0, whole.standardOutput.find('\n') + 1));
}

// The clock is fixed by preloading a clock of the tests' own into the demo's
// dynamically linked twin. The instant is 3 April 2024, 09:05:07 UTC.
struct RealClockCase {
    const char* name;
    std::vector<std::string> environment;
    bool emptyEnvironment;
    // The whole of line 6, or empty where only its shape is fixed.
    std::string foundingLine;
};

std::ostream& operator<<(std::ostream& out, const RealClockCase& clockCase)
{
    return out << clockCase.name;
}

// AddressSanitizer insists that its runtime is the first library loaded, which
// a preloaded clock is not. Without the sanitizer the variable does nothing.
std::string AsanOptionsAllowingThePreload()
{
    std::string options = "ASAN_OPTIONS=";
    if (const char* inherited = std::getenv("ASAN_OPTIONS")) {
        options = options + inherited + ":";
    }
    return options + "verify_asan_link_order=0";
}

class DemoRealClockTest : public testing::TestWithParam<RealClockCase> {};

// Line 6 shows the faked instant in the local time of TZ; the rest never changes.
TEST_P(DemoRealClockTest, FoundingLineShowsTheLocalTimeOfTheClock)
{
    Launch launch;
    launch.program = HOUSE_DYNAMIC_DEMO_PATH;
    launch.emptyEnvironment = GetParam().emptyEnvironment;
    launch.environment = {std::string("LD_PRELOAD=") + HOUSE_FIXED_CLOCK,
                          "HOUSE_CLOCK_AT=1712135107", AsanOptionsAllowingThePreload()};
    launch.environment.insert(launch.environment.end(), GetParam().environment.begin(),
                              GetParam().environment.end());

    const Outcome outcome = RunDemo(launch);

    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardError, "");
    if (GetParam().foundingLine.empty()) {
        ExpectTranscript(outcome, testing::MatchesRegex("The house was founded on "
                                                        "[0-9]{2}\\.[0-9]{2}\\.[0-9]{4} - "
                                                        "[0-9]{2}:[0-9]{2}:[0-9]{2} "
                                                        "and consists of 0 rooms: "));
    } else {
        ExpectTranscript(outcome, testing::Eq(GetParam().foundingLine));
    }
}

std::string FoundedAt(const char* time)
{
    return std::string("The house was founded on 03.04.2024 - ") + time +
           " and consists of 0 rooms: ";
}

INSTANTIATE_TEST_SUITE_P(
    Zones, DemoRealClockTest,
    testing::Values(
        RealClockCase{"Utc", {"TZ=UTC"}, false, FoundedAt("09:05:07")},
        RealClockCase{"HalfHourOffset", {"TZ=Asia/Kolkata"}, false, FoundedAt("14:35:07")},
        RealClockCase{"QuarterHourOffset", {"TZ=Asia/Kathmandu"}, false, FoundedAt("14:50:07")},
        RealClockCase{"PosixRule", {"TZ=ABC-3"}, false, FoundedAt("12:05:07")},
        RealClockCase{"EmptyZone", {"TZ="}, false, FoundedAt("09:05:07")},
        RealClockCase{"UnknownZone", {"TZ=Nowhere/No_Such_Zone"}, false, ""},
        RealClockCase{"MalformedZone", {"TZ=:::+99:99"}, false, ""},
        RealClockCase{"EmptyEnvironment", {}, true, ""}),
    CaseName());

// A clock that cannot be read founds the second house on the all-zero date,
// which line 6 shows; the run still succeeds.
TEST(DemoClockTest, UnreadableClockGivesTheZeroDateOnLineSix)
{
    Launch launch;
    launch.program = HOUSE_DYNAMIC_DEMO_PATH;
    launch.environment = {std::string("LD_PRELOAD=") + HOUSE_FAILING_CLOCK,
                          AsanOptionsAllowingThePreload()};

    const Outcome outcome = RunDemo(launch);

    EXPECT_EQ(outcome.exitStatus, 0);
    EXPECT_EQ(outcome.standardError, "");
    ExpectTranscript(outcome,
                     testing::Eq("The house was founded on 00.00.0 - 00:00:00 and consists of 0 "
                                 "rooms: "),
                     623);
}

// Every allocation of the demo fails in turn, alone or with all after it: the
// preloaded malloc counts the demo's calls, then fails the N-th for every N.
class DemoOutOfMemoryTest : public testing::Test {
protected:
    static Launch WithFailingMalloc(std::vector<std::string> settings)
    {
        Launch launch;
        launch.program = HOUSE_DYNAMIC_DEMO_PATH;
        launch.environment = std::move(settings);
        launch.environment.push_back(std::string("LD_PRELOAD=") + HOUSE_FAILING_MALLOC);
        return launch;
    }
};

// Each run either writes the whole transcript with status 0, or ends with
// status 1 and nothing on standard error: never an abort, never a success
// with a transcript cut short.
TEST_F(DemoOutOfMemoryTest, EveryFailedAllocationEndsWithStatusOne)
{
    const std::string countFile = testing::TempDir() + "house-demo-malloc-calls";
    const Outcome counted = RunDemo(WithFailingMalloc({"HOUSE_MALLOC_COUNT_FILE=" + countFile}));
    ASSERT_EQ(counted.exitStatus, 0);
    std::ifstream countText(countFile);
    unsigned long calls = 0;
    ASSERT_TRUE(countText >> calls) << "no count in " << countFile;
    ASSERT_GT(calls, 0U);

    const auto anyFoundingLine = testing::MatchesRegex(
        "The house was founded on [0-9]{2}\\.[0-9]{2}\\.[0-9]{4} - [0-9]{2}:[0-9]{2}:[0-9]{2} "
        "and consists of 0 rooms: ");
    for (const bool onward : {false, true}) {
        unsigned long failedRuns = 0;
        for (unsigned long failing = 1; failing <= calls; ++failing) {
            SCOPED_TRACE((onward ? "from call " : "call ") + std::to_string(failing) + " of " +
                         std::to_string(calls));
            std::vector<std::string> settings = {"HOUSE_FAIL_MALLOC_AT=" + std::to_string(failing)};
            if (onward) {
                settings.emplace_back("HOUSE_FAIL_MALLOC_ONWARD=1");
            }
            const Outcome outcome = RunDemo(WithFailingMalloc(settings));
            EXPECT_EQ(outcome.standardError, "");
            if (outcome.exitStatus == 0) {
                ExpectTranscript(outcome, anyFoundingLine);
            } else {
                EXPECT_EQ(outcome.exitStatus, 1);
                ++failedRuns;
            }
        }
        RecordProperty(onward ? "failed_runs_onward" : "failed_runs_once",
                       static_cast<int>(failedRuns));
        RecordProperty("malloc_calls", static_cast<int>(calls));
        EXPECT_GT(failedRuns, 0U) << "no failure reached the demo";
    }
}

} // namespace
