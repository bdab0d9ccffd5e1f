// Eight threads at once: const operations on shared objects, clock readings,
// and houses of each thread's own. Under ThreadSanitizer (the tsan preset) any
// data race fails the run; in every build a wrong result fails the test.
// (tsan-suppressions.txt says what the sanitizer cannot see in the C library.)
#include "model/CashOffice.h"
#include "model/Date.h"
#include "model/House.h"
#include "model/Room.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int threadCount = 8;
constexpr int rounds = 200;

// The objects every thread reads, never changes.
struct SharedObjects {
    CDate date{27, 12, 1978, 0, 0, 0};
    CRoom room{10, 20};
    CCashOffice cashOffice{11, 21, 2};
    CHouse house{date};

    SharedObjects()
    {
        house.AddRoom(room);
        house.AddRoom(cashOffice);
    }
};

// What the shared objects give single-threaded, to compare every answer with.
struct Expected {
    std::string dateText;
    std::string cashOfficeDump;
    std::string houseText;
    std::string houseDump;
    std::size_t houseHash;
    std::size_t roomHash;
};

// One thread's work; counts the answers that differ from the expected ones.
int CountWrongAnswers(const SharedObjects& shared, const Expected& expected, int thread)
{
    int wrong = 0;
    const auto check = [&wrong](bool right) { wrong += right ? 0 : 1; };
    for (int round = 0; round < rounds; ++round) {
        check(shared.date.ToString() == expected.dateText);
        check(shared.cashOffice.DebugInfo() == expected.cashOfficeDump);
        check(shared.house.ToString() == expected.houseText);
        check(shared.house.DebugInfo() == expected.houseDump);
        check(std::hash<CHouse>{}(shared.house) == expected.houseHash);
        check(std::hash<CRoom>{}(shared.room) == expected.roomHash);
        check(shared.house.FindRoom(CRoom(11, 21)) && !shared.house.FindRoom(CRoom(12, 22)));
        check(shared.house.IsEqual(&shared.house) && !shared.room.IsEqual(&shared.cashOffice));
        check(shared.house.GetRoomCount() == 2 && shared.cashOffice.GetNumberOfCounter() == 2);
        check(shared.date < CDate(28, 12, 1978, 0, 0, 0) && shared.date.IsValid());

        // The clock, read by every thread at once.
        const CDate now;
        const CHouse foundedNow;
        check(now.IsValid() && foundedNow.GetDateOfFoundation().IsValid());
        check(CDate::FromTimePoint(CDate::TimePoint(std::chrono::seconds(1712135107))).IsValid());

        // A house of the thread's own: built, copied and compared.
        CHouse own(CDate(1, 1, 2000 + static_cast<uint32_t>(thread), 0, 0, 0));
        own.AddRoom(CRoom(thread, round));
        own.AddRoom(shared.room);
        CHouse copy = shared.house;
        check(copy == shared.house);
        copy = own;
        check(copy == own && copy != shared.house && copy.GetRoomCount() == 2);
    }
    return wrong;
}

// Shared const objects, the clock and private houses from 8 threads: every
// answer is right.
TEST(ConcurrencyTest, EightThreadsGetRightAnswers)
{
    const SharedObjects shared;
    const Expected expected{shared.date.ToString(),
                            shared.cashOffice.DebugInfo(),
                            shared.house.ToString(),
                            shared.house.DebugInfo(),
                            std::hash<CHouse>{}(shared.house),
                            std::hash<CRoom>{}(shared.room)};
    std::atomic<int> wrongAnswers{0};
    std::vector<std::thread> threads;
    threads.reserve(threadCount);
    for (int thread = 0; thread < threadCount; ++thread) {
        threads.emplace_back(
            [&, thread] { wrongAnswers += CountWrongAnswers(shared, expected, thread); });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    EXPECT_EQ(wrongAnswers.load(), 0);
}

} // namespace
