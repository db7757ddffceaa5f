// A server's pace shared by the user's processes: their questions together keep its spacing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <fstream>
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

// A turn in the shared file stalled every process silently: one written before a restart (the
// clock it counts by starts again), one far ahead, a lock another process held, a folder that could
// not be made. None holds a turn past what it believes; each that keeps a pacer alone is said.
TEST(Pacer, NoSharedFileHoldsATurnLongerThanItIsBelieved)
{
    TTempFolder folder;
    constexpr int SpacingMs = 50;
    const auto record = [](const char* boot, TDeadline turn) {
        std::string bytes(36, '\0');
        std::memcpy(bytes.data(), boot, std::min<std::size_t>(36, std::strlen(boot)));
        const std::int64_t count = turn.time_since_epoch().count(), none = 0;
        bytes.append(reinterpret_cast<const char*>(&count), sizeof count);
        bytes.append(reinterpret_cast<const char*>(&none), sizeof none);
        return bytes;
    };
    std::string boot(36, '\0');
    {
        std::ifstream id("/proc/sys/kernel/random/boot_id");
        id.read(boot.data(), 36);
    }
    const struct
    {
        const char* what;
        std::string file;
    } cases[] = {
        {"an old file's turn", "12345678"},
        {"a turn of another boot", record("00000000-0000-0000-0000-000000000000", TWaitClock::now() + 5s)},
        {"a turn ten minutes ahead", record(boot.c_str(), TWaitClock::now() + 10min)},
    };
    for (const auto& c : cases) {
        WriteFile(folder.File("pace-whois.example"), c.file);
        TPacer pacer(folder.File(""));
        const auto before = TWaitClock::now();
        EXPECT_TRUE(pacer.Pace("whois.example", SpacingMs, nullptr)) << c.what;
        EXPECT_LT(TWaitClock::now() - before, 2 * std::chrono::milliseconds(SpacingMs)) << c.what;
    }

    // A lock held by another open file (another process, stuck): given up after LockWait, and said.
    const int holder = ::open(folder.File("pace-whois.example").c_str(), O_RDWR);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    TPacer blocked(folder.File(""));
    auto before = TWaitClock::now();
    EXPECT_TRUE(blocked.Pace("whois.example", SpacingMs, nullptr));
    EXPECT_LT(TWaitClock::now() - before, TPacer::LockWait + 200ms);
    EXPECT_NE(blocked.TakeTrouble().find("does not let go"), std::string::npos);
    EXPECT_EQ(blocked.TakeTrouble(), "") << "said once";
    TStopSignal stop;
    stop.Raise();
    before = TWaitClock::now();
    EXPECT_FALSE(TPacer(folder.File("")).Pace("whois.example", SpacingMs, &stop)) << "a Stop acts at once";
    EXPECT_LT(TWaitClock::now() - before, 50ms);
    ::close(holder);

    // No folder can be made where a file is.
    WriteFile(folder.File("blocker"), "");
    TPacer alone(folder.File("blocker/pace"));
    EXPECT_TRUE(alone.Pace("whois.example", SpacingMs, nullptr));
    EXPECT_NE(alone.TakeTrouble().find("cannot be shared"), std::string::npos);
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
