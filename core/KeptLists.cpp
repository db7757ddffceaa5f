/*
 * Writes the result lists to a file of JSON lines and reads them back. KeepLists writes, under a
 * save lock, a first line holding the unsaved flag, then every entry of every list in order as its
 * export object with the note added. RestoreLists treats a first line holding "unsaved" as that
 * flag and turns each other line into an entry through EntryOf, adding it to the list its verdict
 * maps to. EntryOf turns the export's words back into values through FromWord; a line that cannot
 * be turned into an entry is counted, not thrown.
 */
#include "KeptLists.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <optional>

#include "Idn.h"
#include "ResultText.h"
#include "SafeFile.h"

namespace {
using nlohmann::json;

// The message ReplaceFile is given for its errors.
constexpr const char* What = "Cannot keep the result lists in";

// The value whose word is text, as the export writes it.
template <class T, std::size_t N>
std::optional<T> FromWord(const std::string& text, const T (&values)[N], const char* (*word)(T))
{
    // A linear search: each value's word is compared with text, so an unknown word such as "xyz"
    // gives nullopt.
    for (T value : values)
        if (text == word(value))
            return value;
    return std::nullopt;
}

// Null gives 0, the time of an entry never checked; a string must match "YYYY-MM-DDTHH:MM:SS" with
// exactly seven fields read and a trailing 'Z', else nullopt.
std::optional<std::time_t> FromIsoTime(const json& value)
{
    if (value.is_null())
        return 0;
    if (!value.is_string())
        return std::nullopt;
    std::tm parts{};
    char zone = 0;
    if (std::sscanf(value.get_ref<const std::string&>().c_str(), "%4d-%2d-%2dT%2d:%2d:%2d%c", &parts.tm_year,
                    &parts.tm_mon, &parts.tm_mday, &parts.tm_hour, &parts.tm_min, &parts.tm_sec,
                    &zone) != 7 ||
        zone != 'Z')
        return std::nullopt;
    // std::tm counts years from 1900 and months from 0: year 2000, month 3 become 100 and 2;
    // timegm then reads the parts as UTC.
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return timegm(&parts);
}

std::optional<TResultEntry> EntryOf(const json& object)
{
    static constexpr TVerdictKind Kinds[] = {TVerdictKind::Registered, TVerdictKind::Available,
                                             TVerdictKind::NotAnswered};
    static constexpr TNoAnswer Reasons[] = {
        TNoAnswer::Failed,  TNoAnswer::Limited,  TNoAnswer::Unsupported, TNoAnswer::Unrecognised,
        TNoAnswer::Stopped, TNoAnswer::Reserved, TNoAnswer::Disputed,    TNoAnswer::NotAsked};
    static constexpr TSignal Signals[] = {TSignal::Premium, TSignal::Parked, TSignal::ForSale};
    const auto text = [&](const char* key) -> std::optional<std::string> {
        const auto field = object.find(key);
        if (field == object.end() || !field->is_string())
            return std::nullopt;
        return field->get<std::string>();
    };
    const auto name = text("name"), suffix = text("suffix"), verdict = text("verdict"),
               source = text("source");
    // The four required fields must be strings and the name must not be empty.
    if (!name || !suffix || !verdict || !source || name->empty())
        return std::nullopt;
    const auto kind = FromWord(*verdict, Kinds, VerdictWord);
    // The suffix is kept in ASCII form and must begin with its dot.
    const auto asciiSuffix = ToAscii(*suffix);
    // A missing "checked_at" reaches FromIsoTime as null and so gives time 0.
    const auto time = FromIsoTime(object.value("checked_at", json()));
    if (!kind || !asciiSuffix || !asciiSuffix->starts_with('.') || !time)
        return std::nullopt;
    TResultEntry entry{*name,
                       *asciiSuffix,
                       *kind,
                       TNoAnswer::Failed,
                       *source,
                       *time,
                       text("note").value_or(""),
                       text("seen").value_or(""),
                       {}};
    // Lists kept before signals were known have none; an unknown signal costs only itself.
    if (const auto signal = text("signal"))
        entry.Signals.Kind = FromWord(*signal, Signals, SignalWord).value_or(TSignal::None);
    entry.Signals.Detail = text("signal_detail").value_or("");
    entry.Signals.Expires = text("expires").value_or("");
    entry.Signals.Status = text("status").value_or("");
    entry.Signals.DropRule = text("drop_rule").value_or("");
    // "a/b" gives from "a" and to "b"; without a slash both are the whole text.
    if (const auto drops = text("drops_on")) {
        const std::size_t slash = drops->find('/');
        entry.Signals.DropsFrom = drops->substr(0, slash);
        entry.Signals.DropsTo = slash == std::string::npos ? *drops : drops->substr(slash + 1);
    }
    // Reason stays Failed for other verdicts; a NotAnswered entry without a known reason drops the
    // whole line.
    if (*kind == TVerdictKind::NotAnswered) {
        const auto reason = FromWord(text("reason").value_or(""), Reasons, ReasonWord);
        if (!reason)
            return std::nullopt;
        entry.Reason = *reason;
    }
    return entry;
}
} // namespace

void KeepLists(const std::string& fileName, const TListSet& lists, bool unsaved)
{
    // Under the file's lock, so that another copy starting meanwhile leaves the temporary file alone.
    const TSaveLock lock(fileName, "Cannot keep the lists in");
    ReplaceFile(
        fileName,
        [&](std::FILE* file) {
            const auto put = [file](const std::string& line) {
                return std::fwrite(line.data(), 1, line.size(), file) == line.size();
            };
            // The header goes first, the only place RestoreLists looks for it; a failed write
            // returns false to ReplaceFile.
            if (!put(json{{"unsaved", unsaved}}.dump() + "\n"))
                return false;
            // An entry at a time: a copy of lists of millions would double the program's memory.
            for (const TResultList* list : lists)
                for (std::size_t i = 0; i < list->Count(); ++i) {
                    const TResultEntry entry = (*list)[i];
                    std::string line = JsonObject(entry);
                    // The note is the list's own: the export leaves it to the hint.
                    if (!entry.Note.empty()) {
                        // JsonObject's text ends in '}', so removing it lets the note be appended
                        // inside the object; invalid UTF-8 in the note is replaced, not thrown on.
                        line.pop_back(); // the object's closing brace
                        line += ",\"note\":" +
                                json(entry.Note).dump(-1, ' ', false, json::error_handler_t::replace) + "}";
                    }
                    if (!put(line + "\n"))
                        return false;
                }
            return true;
        },
        What);
}

TRestoredLists RestoreLists(const std::string& fileName, const TListSet& lists)
{
    TRestoredLists restored;
    std::ifstream file(fileName, std::ios::binary);
    // Only a missing file is no error; any other failure to open throws.
    if (!file) {
        if (errno == ENOENT)
            return restored;
        ThrowFileError("Cannot read the result lists kept in", fileName, errno);
    }
    std::string line;
    for (bool first = true; std::getline(file, line); first = false) {
        // Parsing without exceptions gives a discarded value for a broken line, which is no object
        // and so is counted as unreadable.
        const json object = json::parse(line, nullptr, false);
        if (first && object.is_object() && object.contains("unsaved")) {
            restored.Unsaved = object.value("unsaved", false);
            continue;
        }
        const auto entry = object.is_object() ? EntryOf(object) : std::nullopt;
        // Entries are added to what the lists already hold; nothing is cleared first.
        if (entry)
            lists[std::size_t(ListOf(entry->Kind))]->Add(*entry);
        else
            ++restored.Unreadable;
    }
    // bad() tells a read failure apart from the end of the file, which ends getline too.
    if (file.bad())
        ThrowFileError("Cannot read the result lists kept in", fileName, errno);
    return restored;
}
