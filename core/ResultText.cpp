/*
 * Turns result entries into text: CSV rows under a fixed header, JSON objects, the short verdict
 * and reason words, and the multi-line hint shown for an entry. The CSV fields follow the header's
 * order; the JSON object has the same fields in the same order plus status and drop_rule.
 * TResultWriter frames rows for one export: call Begin once, then Row for each entry, then End. It
 * tracks in FAny whether a row has gone out, so JSON separators and the closing bracket come out
 * right. IsoTime and JsonObject reuse thread-local state between calls.
 */
#include "ResultText.h"

#include <nlohmann/json.hpp>

#include "Grade.h"
#include "Idn.h"
#include "RegistryTable.h"
#include "myutils.h"

namespace {
constexpr std::string_view RdapPrefix = "RDAP ";

// Local time through the POSIX localtime_r. The 32-byte buffer is enough for both formats used
// here.
std::string LocalText(std::time_t time, const char* format)
{
    std::tm parts{};
    localtime_r(&time, &parts);
    char text[32];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

std::string LocalClock(std::time_t time)
{
    return LocalText(time, "%H:%M:%S");
}

// Limited falls under "Not answered" as well, the same way ListOf files it.
const char* ListWord(TVerdictKind kind)
{
    switch (kind) {
    case TVerdictKind::Registered:
        return "Registered";
    case TVerdictKind::Available:
        return "Available";
    default:
        return "Not answered";
    }
}

} // namespace

// A source of "RDAP " followed by a base yields HostOf of that base; any other source is returned
// unchanged.
std::string EntryAnswerer(const TResultEntry& entry)
{
    const std::string_view source = entry.Source;
    return source.starts_with(RdapPrefix) ? HostOf(source.substr(RdapPrefix.size())) : entry.Source;
}

namespace {

// With no Source, the text names "the registry" instead. Unsupported names the suffix in Unicode
// rather than a registry.
std::string NotAnsweredBecause(const TResultEntry& entry)
{
    const std::string who = entry.Source.empty() ? "the registry" : EntryAnswerer(entry);
    switch (entry.Reason) {
    case TNoAnswer::Failed:
        return who + " gave no usable answer";
    case TNoAnswer::Limited:
        return who + " refused for its limit";
    case TNoAnswer::Unsupported:
        return "no registry service is known for " + ToUnicode(entry.Suffix);
    case TNoAnswer::Unrecognised:
        return who + " answered in a wording this program does not know";
    case TNoAnswer::Stopped:
        return "stopped before " + who + " answered";
    case TNoAnswer::Reserved:
        return who + " holds it back from registration";
    case TNoAnswer::Disputed:
        return who + " says free, but the DNS names its name servers";
    case TNoAnswer::NotAsked:
        return "shorter than Min Chars: only the cache and the DNS were asked, not " + who;
    }
    return who;
}
} // namespace

// Limited also comes out as "not-answered", matching ListWord.
const char* VerdictWord(TVerdictKind kind)
{
    switch (kind) {
    case TVerdictKind::Registered:
        return "registered";
    case TVerdictKind::Available:
        return "available";
    default:
        return "not-answered";
    }
}

// The machine words written in the CSV and JSON reason field.
const char* ReasonWord(TNoAnswer reason)
{
    switch (reason) {
    case TNoAnswer::Failed:
        return "failed";
    case TNoAnswer::Limited:
        return "limited";
    case TNoAnswer::Unsupported:
        return "unsupported";
    case TNoAnswer::Unrecognised:
        return "unrecognised";
    case TNoAnswer::Stopped:
        return "stopped";
    case TNoAnswer::Reserved:
        return "reserved";
    case TNoAnswer::Disputed:
        return "disputed";
    case TNoAnswer::NotAsked:
        return "not-asked";
    }
    return "failed";
}

// None gives an empty text. CSV writes that as an empty field, while JsonObject writes null
// instead.
const char* SignalWord(TSignal signal)
{
    switch (signal) {
    case TSignal::None:
        break;
    case TSignal::Premium:
        return "premium";
    case TSignal::Parked:
        return "parked";
    case TSignal::ForSale:
        return "for-sale";
    }
    return "";
}

// Gives "A/B" for the range A to B, "A" when both ends are the same, and an empty text when no
// start is known.
std::string DropsOn(const TSignals& signals)
{
    if (signals.DropsFrom.empty())
        return {};
    // An interval as ISO 8601 writes one; a single day alone.
    return signals.DropsFrom == signals.DropsTo ? signals.DropsFrom
                                                : signals.DropsFrom + "/" + signals.DropsTo;
}

// Zero means not known and gives an empty text. Otherwise the time is written in UTC with a Z. The
// text for the last second formatted is kept for each thread, so a run of rows from the same
// second formats it only once.
std::string IsoTime(std::time_t time)
{
    if (time == 0)
        return {};
    // The rows written together mostly share their second: it is told once.
    thread_local std::time_t told = 0;
    thread_local std::string text;
    if (time != told) {
        std::tm parts{};
        gmtime_r(&time, &parts);
        char buffer[32];
        std::strftime(buffer, sizeof buffer, "%Y-%m-%dT%H:%M:%SZ", &parts);
        text = buffer;
        told = time;
    }
    return text;
}

// Quotes only when needed: for a comma, a quote, CR or LF, or a space at either end. Quotes inside
// are doubled, so a,b becomes "a,b" and x"y becomes "x""y".
std::string CsvField(std::string_view text)
{
    const bool quoted = text.find_first_of(",\"\r\n") != std::string_view::npos ||
                        (!text.empty() && (text.front() == ' ' || text.back() == ' '));
    if (!quoted)
        return std::string(text);
    std::string field = "\"";
    for (const char c : text) {
        if (c == '"')
            field += '"';
        field += c;
    }
    return field + '"';
}

std::string CsvHeader()
{
    return "domain,name,suffix,verdict,reason,source,checked_at,seen,signal,signal_detail,expires,drops_"
           "on,grade,note\r\n";
}

// Fourteen fields, in the header's order. The reason is filled only for NotAnswered entries, and
// the free texts from registries go through WithoutControls first.
std::string CsvRow(const TResultEntry& entry)
{
    const std::string fields[] = {
        ToUnicode(entry.Domain()),
        WithoutControls(entry.Name),
        ToUnicode(entry.Suffix),
        VerdictWord(entry.Kind),
        entry.Kind == TVerdictKind::NotAnswered ? ReasonWord(entry.Reason) : "",
        WithoutControls(entry.Source),
        IsoTime(entry.Time),
        WithoutControls(entry.Seen),
        SignalWord(entry.Signals.Kind),
        WithoutControls(entry.Signals.Detail),
        WithoutControls(entry.Signals.Expires),
        DropsOn(entry.Signals),
        GradeWord(GradeOf(entry)),
        WithoutControls(entry.Note),
    };
    std::string row;
    for (const std::string& field : fields)
        row += (row.empty() ? "" : ",") + CsvField(field);
    return row + "\r\n";
}

namespace {
using TJson = nlohmann::ordered_json;

// value as text, in the room its last text had.
void SetText(TJson& value, std::string_view text)
{
    // When the value already holds a string, assigning into it reuses that string's buffer instead
    // of building a new value.
    if (value.is_string())
        value.get_ref<std::string&>().assign(text);
    else
        value = std::string(text);
}

void SetTextOrNull(TJson& value, std::string_view text, bool null)
{
    if (null)
        value = nullptr;
    else
        SetText(value, text);
}
} // namespace

// Each field is written through its position in the object's vector, not looked up by key, so the
// indexes below must match the initializer's order. Inserting a field means renumbering every
// index after it.
std::string JsonObject(const TResultEntry& entry)
{
    // One object a thread, its fields filled in place for each row: a command line writes a row for
    // every name, and building and freeing an object each time cost more than writing it out.
    thread_local TJson object = TJson{{"domain", ""},          {"name", ""},
                                      {"suffix", ""},          {"verdict", ""},
                                      {"reason", nullptr},     {"source", ""},
                                      {"checked_at", nullptr}, {"seen", nullptr},
                                      {"signal", nullptr},     {"signal_detail", nullptr},
                                      {"expires", nullptr},    {"drops_on", nullptr},
                                      {"status", nullptr},     {"drop_rule", nullptr},
                                      {"grade", ""},           {"note", nullptr}};
    // In the order they were put in: the object keeps its fields in a vector.
    auto* fields = object.get_ref<TJson::object_t&>().data();
    SetText(fields[0].second, ToUnicode(entry.Domain()));
    SetText(fields[1].second, entry.Name);
    SetText(fields[2].second, ToUnicode(entry.Suffix));
    SetText(fields[3].second, VerdictWord(entry.Kind));
    // reason is null unless the entry is NotAnswered, as in the CSV row.
    SetTextOrNull(fields[4].second, ReasonWord(entry.Reason), entry.Kind != TVerdictKind::NotAnswered);
    SetText(fields[5].second, entry.Source);
    // A time of 0 is null rather than an empty text.
    SetTextOrNull(fields[6].second, IsoTime(entry.Time), entry.Time == 0);
    SetTextOrNull(fields[7].second, entry.Seen, entry.Seen.empty());
    const TSignals& signals = entry.Signals;
    SetTextOrNull(fields[8].second, SignalWord(signals.Kind), signals.Kind == TSignal::None);
    SetTextOrNull(fields[9].second, signals.Detail, signals.Detail.empty());
    SetTextOrNull(fields[10].second, signals.Expires, signals.Expires.empty());
    SetTextOrNull(fields[11].second, DropsOn(signals), signals.DropsFrom.empty());
    SetTextOrNull(fields[12].second, signals.Status, signals.Status.empty());
    SetTextOrNull(fields[13].second, signals.DropRule, signals.DropRule.empty());
    SetText(fields[14].second, GradeWord(GradeOf(entry)));
    SetTextOrNull(fields[15].second, entry.Note, entry.Note.empty());
    // Bytes that are no UTF-8 (a name from an 8-bit source) become U+FFFD rather than a failure.
    return object.dump(-1, ' ', false, TJson::error_handler_t::replace);
}

// JSON Lines needs no opening, so it returns an empty text.
std::string TResultWriter::Begin() const
{
    switch (FFormat) {
    case TExportFormat::Csv:
        return CsvHeader();
    case TExportFormat::Json:
        return "[";
    case TExportFormat::JsonLines:
        break;
    }
    return {};
}

// FAny is set before the switch, so only the first JSON row goes without a leading comma. JSON
// Lines falls through to one object per line.
std::string TResultWriter::Row(const TResultEntry& entry)
{
    const bool first = !FAny;
    FAny = true;
    switch (FFormat) {
    case TExportFormat::Csv:
        return CsvRow(entry);
    case TExportFormat::Json:
        return (first ? "\n  " : ",\n  ") + JsonObject(entry);
    case TExportFormat::JsonLines:
        break;
    }
    return JsonObject(entry) + "\n";
}

// With no rows written, the array closes as "[]".
std::string TResultWriter::End() const
{
    if (FFormat == TExportFormat::Json)
        return FAny ? "\n]\n" : "]\n";
    return {};
}

// For example, "Not answered: stopped"; the other kinds give the list word alone.
std::string EntryVerdict(const TResultEntry& entry)
{
    if (entry.Kind == TVerdictKind::NotAnswered)
        return std::string(ListWord(entry.Kind)) + ": " + ReasonWord(entry.Reason);
    return ListWord(entry.Kind);
}

std::string LocalDateTime(std::time_t time)
{
    return time ? LocalText(time, "%Y-%m-%d %H:%M:%S") : std::string();
}

// The first line gives the list and what settled the entry, with the local clock time when known;
// a cache entry gets no time. Each later line appears only when its data is present: what was seen
// before, the note, the signal, the expiry and status, and the expected drop.
std::string EntryHint(const TResultEntry& entry)
{
    std::string hint = std::string(ListWord(entry.Kind)) + ": ";
    const std::string at = entry.Time ? " at " + LocalClock(entry.Time) : "";
    if (entry.Kind == TVerdictKind::NotAnswered)
        hint += NotAnsweredBecause(entry) + at;
    else if (entry.Source == CacheSource)
        hint += "found taken before, kept in the cache";
    else if (entry.Source == DnsSource)
        hint += "the DNS names its name servers" + at;
    else if (entry.Source.starts_with(RdapPrefix))
        // RDAP's answer is its status: 200 for a record, 404 for none.
        hint += EntryAnswerer(entry) +
                (entry.Kind == TVerdictKind::Registered ? " answered 200" : " answered 404") + at;
    else
        hint += EntryAnswerer(entry) + " answered" + at;
    if (!entry.Seen.empty())
        hint += "\nBefore: " + entry.Seen;
    if (!entry.Note.empty())
        hint += "\n" + entry.Note;
    const TSignals& signals = entry.Signals;
    if (signals.Kind != TSignal::None)
        hint += std::string("\nSignal: ") + SignalWord(signals.Kind) +
                (signals.Detail.empty() ? "" : " (" + signals.Detail + ")");
    if (!signals.Expires.empty())
        hint += "\nExpires " + signals.Expires + (signals.Status.empty() ? "" : ", status " + signals.Status);
    if (!signals.DropsFrom.empty())
        hint += "\nExpected to drop " + DropsOn(signals) + " (" + signals.DropRule + ")";
    return hint;
}
