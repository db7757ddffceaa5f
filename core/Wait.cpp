#include "Wait.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <stdexcept>
#include <system_error>
#include <vector>

TStopSignal::TStopSignal() : FDescriptor(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (FDescriptor < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
}

TStopSignal::~TStopSignal()
{
    ::close(FDescriptor);
}

void TStopSignal::Raise()
{
    if (FRaised.exchange(true, std::memory_order_acq_rel))
        return;
    // Never read: once raised, the descriptor stays readable for every wait.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(FDescriptor, &one, sizeof one);
}

namespace {
int MillisecondsUntil(TDeadline deadline)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TWaitClock::now()).count();
    return int(std::clamp<decltype(left)>(left, 0, INT_MAX));
}
} // namespace

TWaitResult WaitFor(std::span<pollfd> fds, TDeadline deadline, const TStopSignal* stop)
{
    // The caller's descriptors, then the stop's.
    thread_local std::vector<pollfd> entries;
    entries.assign(fds.begin(), fds.end());
    if (stop)
        entries.push_back({stop->Descriptor(), POLLIN, 0});
    for (;;) {
        if (stop && stop->Raised())
            return TWaitResult::Stopped;
        for (pollfd& entry : entries)
            entry.revents = 0;
        const int ready = ::poll(entries.data(), entries.size(), MillisecondsUntil(deadline));
        if (ready < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
        if (stop && stop->Raised())
            return TWaitResult::Stopped;
        if (ready > 0) {
            for (std::size_t i = 0; i < fds.size(); ++i)
                fds[i].revents = entries[i].revents;
            return TWaitResult::Ready;
        }
        if (ready == 0 && TWaitClock::now() >= deadline)
            return TWaitResult::TimedOut;
    }
}

bool SleepUntil(TDeadline deadline, const TStopSignal* stop)
{
    return WaitFor({}, deadline, stop) != TWaitResult::Stopped;
}

TDeadline DeadlineIn(std::chrono::milliseconds milliseconds)
{
    return TWaitClock::now() + milliseconds;
}

int TPacer::File(const std::string& server)
{
    auto [entry, added] = FFiles.try_emplace(server);
    if (added) {
        // A file name of the server's, whatever it holds.
        std::string name = "pace-";
        for (const char c : server)
            name += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
        std::error_code ignored;
        std::filesystem::create_directories(FFolder, ignored);
        entry->second = TDescriptor(::open((FFolder / name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    }
    return entry->second.Get();
}

int TPacer::LockedFile(const std::string& server)
{
    const int file = File(server);
    if (file < 0)
        return -1;
    int locked;
    while ((locked = ::flock(file, LOCK_EX)) != 0 && errno == EINTR) {
    }
    return locked == 0 ? file : -1;
}

namespace {
// The last turn the file holds. The steady clock counts from the machine's start, the same for
// every process; a turn from before a restart, far ahead of now, is no turn.
TDeadline TurnIn(int file, TDeadline now)
{
    std::int64_t taken = 0;
    if (::pread(file, &taken, sizeof taken, 0) != sizeof taken ||
        TDeadline(TWaitClock::duration(taken)) > now + std::chrono::minutes(10))
        taken = 0;
    return TDeadline(TWaitClock::duration(taken));
}

bool KeepTurn(int file, TDeadline turn)
{
    const std::int64_t taken = turn.time_since_epoch().count();
    const bool kept = ::pwrite(file, &taken, sizeof taken, 0) == sizeof taken;
    ::flock(file, LOCK_UN);
    return kept;
}
} // namespace

std::optional<TDeadline> TPacer::SharedTurn(const std::string& server, std::chrono::milliseconds spacing)
{
    const int file = LockedFile(server);
    if (file < 0)
        return std::nullopt;
    const auto now = TWaitClock::now();
    const TDeadline turn = std::max(now, TurnIn(file, now) + spacing);
    if (!KeepTurn(file, turn))
        return std::nullopt;
    return turn;
}

void TPacer::Hold(const std::string& server, TDeadline until)
{
    TWaitClock::time_point& last = FLast[server];
    last = std::max(last, until);
    if (FFolder.empty())
        return;
    if (const int file = LockedFile(server); file >= 0)
        KeepTurn(file, std::max(TurnIn(file, TWaitClock::now()), until));
}

bool TPacer::Pace(const std::string& server, int spacingMs, const TStopSignal* stop)
{
    // A server asked without spacing waits only for a wait it asked for: its turn is read, not
    // taken, which costs one read and no lock.
    if (spacingMs <= 0) {
        TDeadline held = FLast[server];
        if (const int file = FFolder.empty() ? -1 : File(server); file >= 0)
            held = std::max(held, TurnIn(file, TWaitClock::now()));
        return SleepUntil(held, stop);
    }
    if (!FFolder.empty())
        if (const std::optional<TDeadline> turn = SharedTurn(server, std::chrono::milliseconds(spacingMs)))
            return SleepUntil(*turn, stop);
    const auto now = TWaitClock::now();
    auto& last = FLast[server];
    if (!SleepUntil(last + std::chrono::milliseconds(spacingMs), stop))
        return false;
    last = std::max(now, TWaitClock::now());
    return true;
}
