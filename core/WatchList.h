// The watch list: domains the user follows, a taken one for its drop and a free one for someone
// registering it. Each keeps the state it was last seen in and the history of its states; a check
// is due at most once a day, and more often near a predicted drop. Kept in the data folder, one
// JSON object a line, written whole or not at all.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ResultList.h"

struct TWatchedState
{
    std::time_t At = 0;
    std::string State; // as StateOf words it
};

struct TWatched
{
    std::string Name;   // ASCII
    std::string Suffix; // ASCII, with its dot
    std::time_t Added = 0;
    std::time_t Checked = 0;            // when it was last asked; 0: never
    TSignals Signals;                   // as last seen: expiry, statuses, predicted drop
    std::vector<TWatchedState> History; // oldest first; the last is its state now

    std::string Domain() const { return Name + Suffix; }
    std::string State() const { return History.empty() ? std::string() : History.back().State; }
};

// A change of a watched domain's state, told once.
struct TWatchChange
{
    std::string Domain;
    std::string From, To; // From empty: its first state
    std::time_t At = 0;
};

// What a settled entry's state is, as a watch compares it: "registered", "registered, in redemption",
// "registered, pending delete", "available", "available, premium", "reserved", "disputed"; none
// for a question not answered for another reason (a failure says nothing of the name).
std::optional<std::string> StateOf(const TResultEntry& entry);

class TWatchList
{
  public:
    // How often a name is asked: once a day, and every few hours from a day before its predicted drop.
    static constexpr std::time_t Interval = 24 * 60 * 60;
    static constexpr std::time_t NearDropInterval = 6 * 60 * 60;

    // Reads fileName; an empty list for a missing file. Throws std::runtime_error naming the file
    // when it cannot be read. A line that cannot be read is counted in Unreadable and kept aside at
    // the next change; a field of the wrong type is read as never set.
    static TWatchList Load(const std::string& fileName);
    // Changes the list kept in fileName: under its lock, read again, changed by change, written
    // whole, so that a change made meanwhile by another command or process is never undone. The
    // lines that could not be read go to fileName + ".broken" before they leave the file. Throws
    // std::runtime_error naming the file, leaving it whole. Returns the list as written.
    static TWatchList Change(const std::string& fileName, const std::function<void(TWatchList&)>& change);

    // The lines of the file that could not be read.
    std::size_t Unreadable() const { return FUnread.size(); }
    // "2 lines of the watch list could not be read; they are kept in FILE.broken", or empty.
    std::string UnreadableNote(const std::string& fileName) const;

    // Adds name + suffix (ASCII) unless it is watched; false when it was.
    bool Add(const std::string& name, const std::string& suffix, std::time_t now);
    // Removes domain; false when it was not watched.
    bool Remove(const std::string& domain);
    const std::vector<TWatched>& Watched() const { return FWatched; }

    // The domains due to be asked at now, in the order they were added.
    std::vector<const TWatched*> Due(std::time_t now) const;
    // Takes what a check of a watched domain settled; the change it makes, if its state changed.
    std::optional<TWatchChange> Record(const TResultEntry& entry, std::time_t now);

  private:
    TWatched* Find(const std::string& domain);
    void Save(const std::string& fileName) const;

    std::vector<TWatched> FWatched;
    std::vector<std::string> FUnread; // the lines that could not be read, as they were
};

// The predicted drops of watched, one VEVENT each (RFC 5545), as an iCalendar file's text.
std::string DropCalendar(const std::vector<TWatched>& watched, std::time_t now);
