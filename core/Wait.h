// The one wait of the program's network work. Every wait that could last (a connect, a receive, a
// registry's pace or limit, an RDAP transfer, a host name lookup, a DNS question, an echo reply)
// goes through WaitFor: it returns when a descriptor is ready, when its deadline passes, or at once
// when the command it serves is stopped. Nothing else sleeps or polls.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <span>
#include <string>

#include "Descriptor.h"

// A command's stop: raised once, from any thread, and seen at once by every wait on it, however
// many threads wait. It cannot be lowered; a new command has a stop of its own.
class TStopSignal
{
  public:
    TStopSignal();
    ~TStopSignal();
    TStopSignal(const TStopSignal&) = delete;
    TStopSignal& operator=(const TStopSignal&) = delete;

    void Raise();
    bool Raised() const { return FRaised.load(std::memory_order_acquire); }
    // Readable once raised.
    int Descriptor() const { return FDescriptor; }

  private:
    int FDescriptor;
    std::atomic<bool> FRaised{false};
};

using TWaitClock = std::chrono::steady_clock;
using TDeadline = TWaitClock::time_point;

enum class TWaitResult
{
    Ready,    // a descriptor has an event (its revents say which)
    TimedOut, // the deadline passed first
    Stopped,  // the stop came first
};

// Waits for any of fds (their revents filled in), until deadline, unless stop is raised; stop may
// be none. A signal interrupting the wait does not end it.
TWaitResult WaitFor(std::span<pollfd> fds, TDeadline deadline, const TStopSignal* stop);

// Waits until deadline; false when the stop came first.
bool SleepUntil(TDeadline deadline, const TStopSignal* stop);

// now + milliseconds, as a deadline.
TDeadline DeadlineIn(std::chrono::milliseconds milliseconds);

// Keeps the questions to each server a spacing apart, whatever protocol asks them. Given a folder,
// the spacing holds for every pacer of every process of the user that shares it (the window, any
// number of command lines): each server's next turn is kept there in a file of its own, taken under
// an advisory lock held for a read and a write, which dies with a process that dies holding it.
// The folder of the shared turns, in the user's data folder.
inline constexpr const char* PaceFolder = "pace";

class TPacer
{
  public:
    // The longest a wait a server asked for is believed from the shared file; the most turns
    // ahead of now a file's turn is believed (processes queued at one server). Past them it is a
    // stale or damaged file's, and no turn: a file never holds a process longer than that.
    static constexpr std::chrono::minutes LongestHold{5};
    static constexpr int MostTurnsAhead = 64;
    // How long a turn waits for the shared file's lock before this pacer spaces alone: a process
    // stuck holding it must not stall the others, nor a Stop.
    static constexpr std::chrono::milliseconds LockWait{250};

    // folder empty: the questions of this pacer alone are spaced.
    explicit TPacer(std::filesystem::path folder = {}) : FFolder(std::move(folder)) {}

    // Waits until server may be asked, spacingMs after its last question, and counts this one as
    // asked; false when stop came first.
    bool Pace(const std::string& server, int spacingMs, const TStopSignal* stop);
    // Holds server back until until (it asked for a wait): no pacer of the folder gives a turn
    // before it, in this process or another.
    void Hold(const std::string& server, TDeadline until);
    // Why the pace could not be shared with the user's other processes (the folder cannot be made,
    // a lock held too long), once: then this pacer spaced its questions alone. Empty otherwise.
    std::string TakeTrouble();

  private:
    // The next turn of server by the shared file, taken; none where the file cannot be used.
    std::optional<TDeadline> SharedTurn(const std::string& server, std::chrono::milliseconds spacing,
                                        const TStopSignal* stop);
    // The open file of server's turns, or -1; LockedFile locks it, for the caller to unlock, or
    // gives -1 after LockWait (or a stop).
    int File(const std::string& server);
    int LockedFile(const std::string& server, const TStopSignal* stop);
    void Trouble(std::string text);

    std::filesystem::path FFolder;
    std::string FTrouble;
    bool FToldTrouble = false;
    std::map<std::string, TWaitClock::time_point, std::less<>> FLast;
    std::map<std::string, TDescriptor, std::less<>>
        FFiles; // the shared turns, open; none where none could be
};
