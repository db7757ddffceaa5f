/*
 * Keeps the watch list on disk and decides when each watched domain is asked again. Load reads one
 * JSON object a line and sets aside, in FUnread, every line that lacks a name and a dotted suffix.
 * Change runs Load, the caller's edit and Save under a TSaveLock, so the file is always read fresh
 * before it is replaced. Record turns a settled result into a state word through StateOf, and adds
 * to History only when that word differs from the last one. DropCalendar writes the predicted drop
 * windows as iCalendar text.
 */
#include "WatchList.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <fstream>

#include "DropRules.h"
#include "Grade.h"
#include "ResultText.h"
#include "SafeFile.h"
#include "myutils.h"

namespace {
using json = nlohmann::json;
// The description handed to ReplaceFile for the file Save writes.
constexpr const char* What = "the watch list";

// A field's text, or empty where it is missing or of another type: a file edited by hand or by an
// older version never aborts the program.
std::string Text(const json& object, const char* key)
{
    // A line that is not JSON parses to a discarded value, which is no object, so its name reads
    // as empty and Load sets the line aside.
    if (!object.is_object())
        return {};
    const auto found = object.find(key);
    return found != object.end() && found->is_string() ? found->get<std::string>() : std::string();
}

// A field's time in seconds, or 0 (never) where it is missing or no whole number.
std::time_t Time(const json& object, const char* key)
{
    if (!object.is_object())
        return 0;
    const auto found = object.find(key);
    if (found == object.end())
        return 0;
    // A fraction, or a number written as a string, reads as 0, so the entry counts as never
    // checked and Due picks it at once.
    if (found->is_number_integer())
        return found->get<std::time_t>();
    return 0;
}

// The keys here must match the ones Load reads back, or a saved signal is lost at the next load.
json SignalsJson(const TSignals& signals)
{
    return {{"expires", signals.Expires},
            {"status", signals.Status},
            {"drops_from", signals.DropsFrom},
            {"drops_to", signals.DropsTo},
            {"drop_rule", signals.DropRule}};
}
} // namespace

std::optional<std::string> StateOf(const TResultEntry& entry)
{
    // Only a registered grade splits by status. When both pendingDelete and redemptionPeriod are
    // present, redemption wins, because the first test needs redemption to be absent.
    switch (GradeOf(entry)) {
    case TGrade::Registered:
        if (HasStatus(entry.Signals.Status, "pendingDelete") &&
            !HasStatus(entry.Signals.Status, "redemptionPeriod"))
            return "registered, pending delete";
        if (HasStatus(entry.Signals.Status, "redemptionPeriod"))
            return "registered, in redemption";
        return "registered";
    case TGrade::Premium:
        return "available, premium";
    case TGrade::Available:
        return "available";
    case TGrade::Reserved:
        return "reserved";
    case TGrade::NotAnswered:
        break;
    }
    // Of the unanswered reasons, only Disputed gives a state. Any other gives none, and Record
    // then leaves the domain in the state it was in.
    if (entry.Reason == TNoAnswer::Disputed)
        return ReasonWord(entry.Reason);
    return std::nullopt;
}

TWatchList TWatchList::Load(const std::string& fileName)
{
    TWatchList list;
    std::ifstream file(fileName, std::ios::binary);
    // Only ENOENT is taken as a new, empty list; any other failure to open throws.
    if (!file) {
        if (errno == ENOENT)
            return list;
        ThrowFileError("Cannot read the watch list kept in", fileName, errno);
    }
    std::string line;
    while (std::getline(file, line)) {
        if (TrimBlanks(line).empty())
            continue;
        // Parsed without exceptions. A broken line gives a discarded value, fails the name and
        // suffix test below, and is kept as it was in FUnread.
        const json object = json::parse(line, nullptr, false);
        TWatched watched;
        watched.Name = Text(object, "name");
        watched.Suffix = Text(object, "suffix");
        // A name and a suffix starting with a dot are the least an entry needs. For example,
        // {"name":"foo","suffix":"com"} is set aside.
        if (watched.Name.empty() || !watched.Suffix.starts_with('.')) {
            list.FUnread.push_back(line);
            continue;
        }
        watched.Added = Time(object, "added");
        watched.Checked = Time(object, "checked");
        // A missing signals object reads as an empty one. A signals value of another type gives
        // empty texts through Text.
        const json signals = object.value("signals", json::object());
        watched.Signals.Expires = Text(signals, "expires");
        watched.Signals.Status = Text(signals, "status");
        watched.Signals.DropsFrom = Text(signals, "drops_from");
        watched.Signals.DropsTo = Text(signals, "drops_to");
        watched.Signals.DropRule = Text(signals, "drop_rule");
        // A history that is not an array reads as empty. Any entry without state text is dropped
        // on its own, and the rest are kept.
        if (const json history = object.value("history", json::array()); history.is_array())
            for (const json& state : history)
                if (std::string said = Text(state, "state"); !said.empty())
                    watched.History.push_back({Time(state, "at"), std::move(said)});
        // A later line for a domain already read, compared without case by Find, is dropped rather
        // than set aside, so it is gone after the next save.
        if (!list.Find(watched.Domain()))
            list.FWatched.push_back(std::move(watched));
    }
    // bad() tells a read error apart from the normal end of file, which also ends getline.
    if (file.bad())
        ThrowFileError("Cannot read the watch list kept in", fileName, errno);
    return list;
}

TWatchList TWatchList::Change(const std::string& fileName, const std::function<void(TWatchList&)>& change)
{
    // The lock is held across load, change and save. Two commands that change the list one after
    // the other therefore each see the other's result.
    const TSaveLock lock(fileName, "Cannot change the watch list kept in");
    TWatchList list = Load(fileName);
    change(list);
    list.Save(fileName);
    return list;
}

std::string TWatchList::UnreadableNote(const std::string& fileName) const
{
    if (FUnread.empty())
        return {};
    const std::size_t count = FUnread.size();
    // For two unread lines of w.json this gives: 2 lines of the watch list "w.json" could not be
    // read; they are kept in "w.json.broken".
    return std::to_string(count) + (count == 1 ? " line" : " lines") + " of the watch list \"" + fileName +
           "\" could not be read; " + (count == 1 ? "it is" : "they are") + " kept in \"" + fileName +
           ".broken\"";
}

void TWatchList::Save(const std::string& fileName) const
{
    // What could not be read is kept aside before the file is written without it.
    if (!FUnread.empty()) {
        // The file is opened to append, so lines set aside by earlier saves stay. It is written
        // before the list, so a failure here throws while the list file is still untouched.
        std::ofstream aside(fileName + ".broken", std::ios::binary | std::ios::app);
        for (const std::string& line : FUnread)
            aside << line << '\n';
        if (!aside.flush())
            ThrowFileError("Cannot keep the unreadable lines of the watch list in", fileName + ".broken",
                           errno);
    }
    // Each entry becomes one line. A short fwrite makes the writer return false, which stops the
    // writing at that entry.
    ReplaceFile(
        fileName,
        [this](std::FILE* file) {
            for (const TWatched& watched : FWatched) {
                json history = json::array();
                for (const TWatchedState& state : watched.History)
                    history.push_back({{"at", state.At}, {"state", state.State}});
                // dump(-1) keeps the object on one line, as Load needs. The replace handler puts a
                // replacement character for invalid UTF-8 in a field instead of throwing.
                const std::string line = json{{"name", watched.Name},
                                              {"suffix", watched.Suffix},
                                              {"added", watched.Added},
                                              {"checked", watched.Checked},
                                              {"signals", SignalsJson(watched.Signals)},
                                              {"history", history}}
                                             .dump(-1, ' ', false, json::error_handler_t::replace) +
                                         "\n";
                if (std::fwrite(line.data(), 1, line.size(), file) != line.size())
                    return false;
            }
            return true;
        },
        What);
}

TWatched* TWatchList::Find(const std::string& domain)
{
    // A linear search, compared without case, so Add and Remove treat FOO.com and foo.com as one
    // domain.
    const auto found = std::find_if(FWatched.begin(), FWatched.end(), [&domain](const TWatched& watched) {
        return EqualNoCase(watched.Domain(), domain);
    });
    return found == FWatched.end() ? nullptr : &*found;
}

bool TWatchList::Add(const std::string& name, const std::string& suffix, std::time_t now)
{
    // The duplicate test ignores case, and the entry is stored in lower case, so names added here
    // never differ from a stored one only by case.
    if (Find(name + suffix))
        return false;
    TWatched watched;
    watched.Name = LowerCase(name);
    watched.Suffix = LowerCase(suffix);
    watched.Added = now;
    FWatched.push_back(std::move(watched));
    return true;
}

bool TWatchList::Remove(const std::string& domain)
{
    const TWatched* watched = Find(domain);
    if (!watched)
        return false;
    // Find returns a pointer into FWatched; its distance from data() is the index to erase.
    FWatched.erase(FWatched.begin() + (watched - FWatched.data()));
    return true;
}

std::vector<const TWatched*> TWatchList::Due(std::time_t now) const
{
    std::vector<const TWatched*> due;
    for (const TWatched& watched : FWatched) {
        // From a day before the first day it may drop, a name is asked every few hours.
        const std::time_t dropsFrom = DateOf(watched.Signals.DropsFrom);
        const bool nearDrop = dropsFrom != 0 && now >= dropsFrom - Interval;
        // A never-checked entry is due at once. For example, one checked seven hours ago is due
        // when near its drop, but not when far from it.
        if (watched.Checked == 0 || now - watched.Checked >= (nearDrop ? NearDropInterval : Interval))
            due.push_back(&watched);
    }
    return due;
}

std::optional<TWatchChange> TWatchList::Record(const TResultEntry& entry, std::time_t now)
{
    TWatched* watched = Find(entry.Domain());
    if (!watched)
        return std::nullopt;
    // Checked is set before the state test, so even an unanswered question counts as a check for
    // Due.
    watched->Checked = now;
    const std::optional<std::string> state = StateOf(entry);
    // A question not answered leaves the state it was in, and asks again at the next check.
    if (!state)
        return std::nullopt;
    // Signals are kept only for a registered verdict. Any other answer clears them, so an old
    // predicted drop does not outlive the registration it came from.
    if (entry.Kind == TVerdictKind::Registered)
        watched->Signals = entry.Signals;
    else
        watched->Signals = TSignals();
    const std::string before = watched->State();
    // The same word as last time adds no history line and tells no change. The first state of an
    // entry has an empty before, so it always yields a change.
    if (before == *state)
        return std::nullopt;
    watched->History.push_back({now, *state});
    return TWatchChange{watched->Domain(), before, *state, now};
}

namespace {
// A text value as iCalendar escapes it.
std::string CalendarText(std::string_view text)
{
    // Backslash, semicolon and comma get a backslash put before them, and a newline becomes the
    // two characters \n. For example, "a,b" becomes "a\,b".
    std::string escaped;
    for (const char c : text) {
        if (c == '\\' || c == ';' || c == ',')
            escaped += '\\';
        if (c == '\n') {
            escaped += "\\n";
            continue;
        }
        escaped += c;
    }
    return escaped;
}

std::string CalendarDay(std::time_t day)
{
    std::tm parts{};
    // Formatted in UTC as YYYYMMDD, the form of an iCalendar DATE value.
    gmtime_r(&day, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y%m%d", &parts);
    return text;
}
} // namespace

namespace {
// A content line with its CR LF, folded as RFC 5545 asks: at most 75 octets a line, never inside a
// character of UTF-8.
std::string Folded(std::string_view line)
{
    std::string text;
    std::size_t width = 75;
    // An 80-octet ASCII line becomes 75 octets, CR LF, a space and the last 5 octets. Each later
    // piece gets 74 octets because its leading space counts.
    while (line.size() > width) {
        std::size_t cut = width;
        // UTF-8 continuation bytes have the top bits 10. The cut moves back until it falls before
        // a lead byte, so no character is split across lines.
        while (cut > 0 && (static_cast<unsigned char>(line[cut]) & 0xc0) == 0x80)
            --cut;
        text += std::string(line.substr(0, cut)) + "\r\n ";
        line.remove_prefix(cut);
        width = 74; // after the space that continues the line
    }
    return text + std::string(line) + "\r\n";
}
} // namespace

std::string DropCalendar(const std::vector<TWatched>& watched, std::time_t now)
{
    // One DTSTAMP, the time of export in UTC, serves every event.
    std::tm parts{};
    gmtime_r(&now, &parts);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &parts);
    std::string text = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Sollentra//Watch list//EN\r\n";
    for (const TWatched& name : watched) {
        const std::time_t from = DateOf(name.Signals.DropsFrom), to = DateOf(name.Signals.DropsTo);
        // Both ends are needed. A window from day D to day D+2 gives DTSTART D and DTEND D+3. The
        // UID joins the domain to its first day, so a moved window makes a new event.
        if (from == 0 || to == 0)
            continue;
        // An all-day event over the days the drop may come: DTEND is the day after the last.
        text += "BEGIN:VEVENT\r\n" + Folded("UID:" + name.Domain() + "-" + CalendarDay(from) + "@sollentra") +
                "DTSTAMP:" + stamp + "\r\nDTSTART;VALUE=DATE:" + CalendarDay(from) +
                "\r\nDTEND;VALUE=DATE:" + CalendarDay(to + 24 * 60 * 60) + "\r\n" +
                Folded("SUMMARY:" + CalendarText(name.Domain() + " may drop")) +
                Folded("DESCRIPTION:" + CalendarText(name.Signals.DropRule)) + "END:VEVENT\r\n";
    }
    return text + "END:VCALENDAR\r\n";
}
