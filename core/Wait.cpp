/*
 * Holds the waits that end early once a stop is raised, and the spacing of questions to each
 * server. TStopSignal owns a non-blocking eventfd that turns readable at Raise, so WaitFor can
 * poll it beside the caller's descriptors; SleepUntil is WaitFor with none. TPacer spaces calls
 * per server in FLast. With a folder set, it also keeps one flock-locked file per server whose
 * TTurnRecord other copies of the program share. Pace takes a turn from that file when it can and
 * keeps its own spacing otherwise; Hold records a wait a server asked for.
 */
#include "Wait.h"

#include <fcntl.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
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
    // Only the first Raise writes; later ones return at once.
    if (FRaised.exchange(true, std::memory_order_acq_rel))
        return;
    // Never read: once raised, the descriptor stays readable for every wait.
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(FDescriptor, &one, sizeof one);
}

namespace {
int MillisecondsUntil(TDeadline deadline)
{
    // Rounded up so poll never wakes before the deadline; a deadline already past gives 0, and one
    // too far off is capped at INT_MAX ms.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - TWaitClock::now()).count();
    return int(std::clamp<decltype(left)>(left, 0, INT_MAX));
}
} // namespace

TWaitResult WaitFor(std::span<pollfd> fds, TDeadline deadline, const TStopSignal* stop)
{
    // The caller's descriptors, then the stop's.
    thread_local std::vector<pollfd> entries;
    // One vector per thread, reused across calls; the stop's entry goes last so the caller's
    // entries keep their indexes.
    entries.assign(fds.begin(), fds.end());
    if (stop)
        entries.push_back({stop->Descriptor(), POLLIN, 0});
    for (;;) {
        if (stop && stop->Raised())
            return TWaitResult::Stopped;
        for (pollfd& entry : entries)
            entry.revents = 0;
        const int ready = ::poll(entries.data(), entries.size(), MillisecondsUntil(deadline));
        // An interrupted poll goes round again and takes a fresh timeout from the deadline.
        if (ready < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
        // When the stop and a descriptor are ready at once, the stop wins.
        if (stop && stop->Raised())
            return TWaitResult::Stopped;
        if (ready > 0) {
            // Only the caller's entries are copied back; the stop's last entry is dropped.
            for (std::size_t i = 0; i < fds.size(); ++i)
                fds[i].revents = entries[i].revents;
            return TWaitResult::Ready;
        }
        // A poll that returned before the deadline goes round again.
        if (ready == 0 && TWaitClock::now() >= deadline)
            return TWaitResult::TimedOut;
    }
}

bool SleepUntil(TDeadline deadline, const TStopSignal* stop)
{
    // A timeout counts as a full sleep, so only a stop gives false.
    return WaitFor({}, deadline, stop) != TWaitResult::Stopped;
}

TDeadline DeadlineIn(std::chrono::milliseconds milliseconds)
{
    return TWaitClock::now() + milliseconds;
}

void TPacer::Trouble(std::string text)
{
    // Only the first message is kept until taken, and none at all once one has been taken.
    if (!FToldTrouble && FTrouble.empty())
        FTrouble = std::move(text);
}

std::string TPacer::TakeTrouble()
{
    if (FTrouble.empty())
        return {};
    FToldTrouble = true;
    return std::exchange(FTrouble, {});
}

int TPacer::File(const std::string& server)
{
    // A failed open is stored too, so it is neither tried again nor reported twice for the same
    // server.
    auto [entry, added] = FFiles.try_emplace(server);
    if (added) {
        // A file name of the server's, whatever it holds.
        std::string name = "pace-";
        for (const char c : server)
            name += std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' ? c : '_';
        std::error_code made;
        // Its error is ignored; a missing folder shows up as the open's failure below.
        std::filesystem::create_directories(FFolder, made);
        entry->second = TDescriptor(::open((FFolder / name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
        if (entry->second.Get() < 0)
            Trouble("The pace of the registries cannot be shared with your other copies of the program: " +
                    (FFolder / name).string() + ": " + std::strerror(errno) +
                    ". This one keeps its own spacing, which they do not see.");
    }
    return entry->second.Get();
}

int TPacer::LockedFile(const std::string& server, const TStopSignal* stop)
{
    const int file = File(server);
    if (file < 0)
        return -1;
    const TDeadline giveUp = DeadlineIn(std::chrono::duration_cast<std::chrono::milliseconds>(LockWait));
    // Tried without blocking, with 2 ms sleeps between tries, so that a stop is noticed and
    // LockWait bounds the wait.
    while (::flock(file, LOCK_EX | LOCK_NB) != 0) {
        // Other lock errors give -1 without a message, and the caller keeps its own spacing.
        if (errno != EWOULDBLOCK && errno != EINTR)
            return -1;
        if (TWaitClock::now() >= giveUp) {
            Trouble("Another copy of the program holds the shared pace of " + server +
                    " and does not let go: this one keeps its own spacing meanwhile.");
            return -1;
        }
        if (!SleepUntil(DeadlineIn(std::chrono::milliseconds(2)), stop))
            return -1;
    }
    return file;
}

namespace {
// What a server's file holds: the boot it was written in (the steady clock restarts at every boot),
// the last turn taken, and the end of a wait the server asked for.
struct TTurnRecord
{
    // The record is read and written as the struct's raw bytes.
    char Boot[36] = {};
    std::int64_t Turn = 0;
    std::int64_t Held = 0;
};

// This machine's boot, as the kernel names it.
const char* Boot()
{
    // Read once per process and kept.
    static const std::array<char, 36> boot = [] {
        std::array<char, 36> id{};
        if (const int file = ::open("/proc/sys/kernel/random/boot_id", O_RDONLY | O_CLOEXEC); file >= 0) {
            [[maybe_unused]] const ssize_t got = ::read(file, id.data(), id.size());
            ::close(file);
        }
        return id;
    }();
    return boot.data();
}

// The record the file holds, with what is not believed of it at now left out: a record of another
// boot (a restart), a turn more than mostAhead ahead, a hold past LongestHold.
TTurnRecord RecordIn(int file, TDeadline now, std::chrono::milliseconds mostAhead)
{
    TTurnRecord record;
    // A short read, as in a new empty file, or a record from another boot gives an empty record,
    // which holds nobody back.
    if (::pread(file, &record, sizeof record, 0) != sizeof record ||
        std::memcmp(record.Boot, Boot(), sizeof record.Boot) != 0)
        return {};
    // Turn and Held are steady-clock ticks since that clock's start, which are comparable only
    // within one boot.
    const auto at = [](std::int64_t count) { return TDeadline(TWaitClock::duration(count)); };
    if (at(record.Turn) > now + mostAhead)
        record.Turn = 0;
    if (at(record.Held) > now + TPacer::LongestHold)
        record.Held = 0;
    return record;
}

TDeadline TurnOf(const TTurnRecord& record)
{
    return TDeadline(TWaitClock::duration(record.Turn));
}

TDeadline HeldOf(const TTurnRecord& record)
{
    return TDeadline(TWaitClock::duration(record.Held));
}

bool KeepRecord(int file, TTurnRecord record)
{
    std::memcpy(record.Boot, Boot(), sizeof record.Boot);
    const bool kept = ::pwrite(file, &record, sizeof record, 0) == sizeof record;
    ::flock(file, LOCK_UN);
    return kept;
}
} // namespace

std::optional<TDeadline> TPacer::SharedTurn(const std::string& server, std::chrono::milliseconds spacing,
                                            const TStopSignal* stop)
{
    const int file = LockedFile(server, stop);
    if (file < 0)
        return std::nullopt;
    const auto now = TWaitClock::now();
    TTurnRecord record = RecordIn(file, now, spacing * MostTurnsAhead);
    // Example: at 10.000 s, with a last turn at 9.900 s, spacing 250 ms and no hold, the turn is
    // 10.150 s. It is written before anyone sleeps, so the next copy gets 10.400 s.
    const TDeadline turn = std::max({now, TurnOf(record) + spacing, HeldOf(record)});
    record.Turn = turn.time_since_epoch().count();
    // A failed write gives none, and Pace falls back to its own spacing.
    if (!KeepRecord(file, record))
        return std::nullopt;
    return turn;
}

void TPacer::Hold(const std::string& server, TDeadline until)
{
    // Kept locally even when there is no folder or the file cannot be locked.
    TWaitClock::time_point& last = FLast[server];
    last = std::max(last, until);
    if (FFolder.empty())
        return;
    if (const int file = LockedFile(server, nullptr); file >= 0) {
        const auto now = TWaitClock::now();
        TTurnRecord record = RecordIn(file, now, std::chrono::hours(1));
        // The hold only grows, and never beyond LongestHold from now.
        record.Held = std::min(std::max(HeldOf(record), until), now + LongestHold).time_since_epoch().count();
        KeepRecord(file, record);
    }
}

bool TPacer::Pace(const std::string& server, int spacingMs, const TStopSignal* stop)
{
    const std::chrono::milliseconds spacing(spacingMs);
    // A server asked without spacing waits only for a wait it asked for: its record is read, not
    // taken, which costs one read and no lock.
    if (spacingMs <= 0) {
        // A server not seen before has the clock's start here, so the sleep ends at once.
        TDeadline held = FLast[server];
        // Read with File, not LockedFile: no lock is taken.
        if (const int file = FFolder.empty() ? -1 : File(server); file >= 0)
            held = std::max(held, HeldOf(RecordIn(file, TWaitClock::now(), std::chrono::milliseconds(0))));
        return SleepUntil(held, stop);
    }
    auto& last = FLast[server];
    if (!FFolder.empty())
        if (const std::optional<TDeadline> turn = SharedTurn(server, spacing, stop)) {
            // Noted locally too, so a later fall-back to local spacing counts from this turn.
            last = std::max(last, *turn);
            return SleepUntil(*turn, stop);
        }
    // SharedTurn also gives none when stopped while waiting for the lock.
    if (stop && stop->Raised())
        return false;
    // Alone: this pacer's own turns, and the waits asked of it.
    const TDeadline turn = std::max(TWaitClock::now(), last + spacing);
    if (!SleepUntil(turn, stop))
        return false;
    // Counts from the real wake-up, so a late wake pushes the next turn back as well.
    last = std::max(turn, TWaitClock::now());
    return true;
}
