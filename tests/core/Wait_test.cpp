// A server's pace shared by the user's processes: their questions together keep its spacing.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "TempFolder.h"
#include "Wait.h"

namespace {
using namespace std::chrono_literals;

// The times of count turns at server, asked one after the other.
std::vector<std::int64_t> Turns(TPacer& pacer, int count, int spacingMs)
{
    std::vector<std::int64_t> times;
    for (int i = 0; i < count; ++i) {
        EXPECT_TRUE(pacer.Pace("whois.example", spacingMs, nullptr));
        times.push_back(TWaitClock::now().time_since_epoch().count());
    }
    return times;
}
} // namespace

TEST(Pacer, TwoProcessesSharingAFolderTakeTurnsAtTheServersSpacing)
{
    TTempFolder folder;
    constexpr int SpacingMs = 20, Count = 10;
    int pipe[2];
    ASSERT_EQ(::pipe(pipe), 0);
    const pid_t child = ::fork();
    if (child == 0) {
        TPacer pacer(folder.File("pace"));
        const std::vector<std::int64_t> times = Turns(pacer, Count, SpacingMs);
        const auto bytes = ssize_t(times.size() * sizeof times[0]);
        ::_exit(::write(pipe[1], times.data(), std::size_t(bytes)) == bytes ? 0 : 1);
    }
    ::close(pipe[1]);
    TPacer pacer(folder.File("pace"));
    std::vector<std::int64_t> times = Turns(pacer, Count, SpacingMs);
    std::vector<std::int64_t> theirs(Count);
    const auto bytes = ssize_t(theirs.size() * sizeof theirs[0]);
    EXPECT_EQ(::read(pipe[0], theirs.data(), std::size_t(bytes)), bytes);
    ::close(pipe[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    // A turn is taken before its wait, so a late wake shifts one time and not the spacing of the
    // turns: the twenty of both processes together span nineteen spacings, less the first wake's
    // lateness (under TSan more than 2 ms); kept apart, each pacer's ten would fit in nine.
    times.insert(times.end(), theirs.begin(), theirs.end());
    const auto [first, last] = std::minmax_element(times.begin(), times.end());
    EXPECT_GE(*last - *first, std::chrono::nanoseconds((2 * Count - 2) * SpacingMs * 1ms).count());
}

TEST(Pacer, ATurnLeftFromBeforeARestartIsNoTurn)
{
    TTempFolder folder;
    // What a turn taken long ago on a machine that ran for years looks like after a restart.
    const std::int64_t far = (TWaitClock::now() + std::chrono::hours(24 * 365)).time_since_epoch().count();
    WriteFile(folder.File("pace-whois.example"),
              std::string(reinterpret_cast<const char*>(&far), sizeof far));
    TPacer pacer(folder.File(""));
    TStopSignal stop;
    const auto before = TWaitClock::now();
    EXPECT_TRUE(pacer.Pace("whois.example", 1000, &stop));
    EXPECT_LT(TWaitClock::now() - before, 500ms);
}

// A server that asked one process for a wait is waited out by the others, and by the process
// itself when no folder is shared.
TEST(Pacer, AServerHeldBackGivesNoTurnBeforeTheHoldEnds)
{
    TTempFolder folder;
    for (const bool shared : {true, false}) {
        TPacer holder(shared ? folder.File("pace") : std::string());
        TPacer other(folder.File("pace"));
        TPacer& asker = shared ? other : holder;
        EXPECT_TRUE(asker.Pace("whois.example", 10, nullptr));
        const auto until = TWaitClock::now() + 300ms;
        holder.Hold("whois.example", until);
        EXPECT_TRUE(asker.Pace("whois.example", 10, nullptr));
        EXPECT_GE(TWaitClock::now(), until) << (shared ? "another pacer" : "the same pacer");
    }
}

TEST(StopSignal, EndsEveryWaitAtOnceFromAnotherThread)
{
    TStopSignal stop;
    std::vector<std::thread> waiters;
    std::atomic<int> stopped{0};
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (!SleepUntil(DeadlineIn(10s), &stop))
                ++stopped;
        });
    std::this_thread::sleep_for(20ms);
    const auto raised = std::chrono::steady_clock::now();
    stop.Raise();
    for (std::thread& waiter : waiters)
        waiter.join();
    EXPECT_LT(std::chrono::steady_clock::now() - raised, 50ms);
    EXPECT_EQ(stopped, 4);
    EXPECT_FALSE(SleepUntil(DeadlineIn(1s), &stop)) << "a raised stop stays raised";
    TStopSignal other;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(SleepUntil(DeadlineIn(30ms), &other));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
}
