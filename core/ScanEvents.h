// What the scan session reports, in order, on the thread that owns it: the one channel from a
// command to the window or the command line that watches it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "ResultList.h"
#include "ScanRequest.h"

// A domain settled and filed.
struct TSettled
{
    TScanCommand Command = TScanCommand::Run;
    TResultEntry Entry;
    // Where it was filed; none for a name a stop cut short.
    bool Listed = false;
    TListKind List = TListKind::NotAnswered;
    // The answer to show; empty and not Asked for a name the cache settled without a question.
    std::string Answer;
    bool Asked = true;
};

struct TFinished
{
    TScanCommand Command = TScanCommand::Run;
    bool Stopped = false;
    std::size_t Registered = 0; // the lists' totals
    std::size_t Available = 0;
    // The domains of this command that no registry answered for (stops excepted).
    std::vector<std::string> NotAnswered;
    // The registries that refused for the rest of the command: who, and for how long.
    std::vector<std::string> Refusals;
    // Why the command could not go on (a scan file or cache file that cannot be read); empty when
    // nothing failed.
    std::string Error;
    // Why the run checked less than its sources held (a file cut short while it was read): what
    // was read is filed as ever. Empty when the sources were read whole.
    std::string CutShort;
};

class TScanEvents
{
  public:
    virtual ~TScanEvents() = default;
    virtual void NameSettled(const TSettled& settled) = 0;
    // The quick search begins to check text.
    virtual void Checking(const std::string& text) { (void)text; }
    // Every word of the first lines of the sources is settled (a run).
    virtual void Progress(std::size_t lines) { (void)lines; }
    // A registry's limit is waited out ("Waiting 2 s for the registry's limit…", UTF-8); an empty
    // text when the wait is over.
    virtual void Status(const std::string& text) { (void)text; }
    virtual void DetailsReady(const TDetails& details) { (void)details; }
    // The command ended: at its end, at a stop, or at a failure. Always the last of its events.
    virtual void Finished(const TFinished& finished) = 0;
    // A domain of the instant text settled: by the cache, a stage, or its registry. Filed in no list.
    virtual void InstantSettled(const TSettled& settled) { (void)settled; }
    // The instant text is settled whole, or stopped. Not told of a text a newer one replaced.
    virtual void InstantFinished(const TFinished& finished) { (void)finished; }
    // A watched domain settled by its registry. Filed in no list.
    virtual void WatchSettled(const TSettled& settled) { (void)settled; }
    // The watch check is settled whole, or stopped.
    virtual void WatchFinished(const TFinished& finished) { (void)finished; }
    // Raised after each batch of events delivered by one drain.
    virtual void BatchDone() {}
};
