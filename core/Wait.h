// The one wait of the program's network work. Every wait that could last (a connect, a receive, a
// registry's pace or limit, an RDAP transfer, a host name lookup, a DNS question, an echo reply)
// goes through WaitFor: it returns when a descriptor is ready, when its deadline passes, or at once
// when the command it serves is stopped. Nothing else sleeps or polls.
#pragma once

#include <poll.h>

#include <atomic>
#include <chrono>
#include <map>
#include <span>
#include <string>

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

// Keeps the questions to each server a spacing apart, whatever protocol asks them.
class TPacer
{
  public:
    // Waits until server may be asked, spacingMs after its last question, and counts this one as
    // asked; false when stop came first.
    bool Pace(const std::string& server, int spacingMs, const TStopSignal* stop);

  private:
    std::map<std::string, TWaitClock::time_point, std::less<>> FLast;
};
