/*
 * Predicts when a taken name drops, from the expiry date and the statuses on its registry's
 * record. A table of rules gives, for each family of suffixes, its grace, redemption and
 * pending-delete days. PredictDrop looks up the suffix's rule and reads the record's state from
 * its statuses and expiry. It then writes the earliest and latest drop day and the reason. DateOf
 * and IsoDay turn registries' date texts into days.
 */
#include "DropRules.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "myutils.h"

namespace {
// The generic top-level suffixes: one label of three letters or more. Internationalized ones are
// left out, as their A-labels do not tell a generic suffix from a country's.
bool IsGeneric(std::string_view suffix)
{
    // One leading dot is dropped, so ".com" and "com" both pass, while "co.uk" fails on its dot.
    const std::string_view label = suffix.substr(suffix.starts_with('.') ? 1 : 0);
    return label.size() >= 3 && label.find('.') == std::string_view::npos && !label.starts_with("xn--");
}

// DropRuleFor takes the first rule whose Covers accepts the suffix, so the order decides between
// overlapping rules.
constexpr TDropRule DropRules[] = {
    {"generic top-level suffixes", IsGeneric, 45, 30, 5,
     "ICANN Registry Agreement, Redemption Grace Period and Expired Registration Recovery Policy (as of "
     "2026)"},
};

constexpr std::time_t Day = 24 * 60 * 60;

std::time_t DayOf(std::time_t time)
{
    // Rounds down to 00:00 UTC of the same day: 90000 s gives 86400.
    return time - time % Day;
}

std::string DateText(std::time_t day)
{
    std::tm parts{};
    gmtime_r(&day, &parts);
    char text[16];
    std::strftime(text, sizeof text, "%Y-%m-%d", &parts);
    return text;
}
} // namespace

std::time_t DateOf(std::string_view text)
{
    std::tm parts{};
    // Only the first ten characters are read, so a time after the day is ignored. A text that is
    // too short or unreadable gives 0, which PredictDrop treats as no expiry.
    if (text.size() < 10 || std::sscanf(std::string(text.substr(0, 10)).c_str(), "%4d-%2d-%2d",
                                        &parts.tm_year, &parts.tm_mon, &parts.tm_mday) != 3)
        return 0;
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    // timegm reads the parts as UTC, so the local time zone cannot shift the day.
    return timegm(&parts);
}

std::string IsoDay(std::string_view text)
{
    text = TrimBlanks(text);
    static constexpr std::string_view Months[] = {"jan", "feb", "mar", "apr", "may", "jun",
                                                  "jul", "aug", "sep", "oct", "nov", "dec"};
    const std::string head(text.substr(0, 11));
    int year = 0, month = 0, day = 0, used = 0;
    char first = 0, second = 0, name[4] = {};
    // Year first: both separators must be the same and exactly ten characters must be used, so
    // "01.03.2027" fails here (it uses eight) and falls through to the day-first forms.
    if (std::sscanf(head.c_str(), "%4d%c%2d%c%2d%n", &year, &first, &month, &second, &day, &used) == 5 &&
        used == 10 && first == second && (first == '-' || first == '.' || first == '/')) {
    } else if (std::sscanf(head.c_str(), "%2d-%3[A-Za-z]-%4d%n", &day, name, &year, &used) == 3 &&
               used == 11) {
        const auto found = std::find(std::begin(Months), std::end(Months), LowerCase(name));
        // "Mar" lower-cased is found at index 2, so it gives month 3; an unknown name leaves month
        // 0, which the range check rejects.
        month = found == std::end(Months) ? 0 : int(found - std::begin(Months)) + 1;
    } else if (std::sscanf(head.c_str(), "%2d.%2d.%4d%n", &day, &month, &year, &used) != 3 || used != 10)
        return std::string(text);
    if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1985)
        return std::string(text);
    char iso[40];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, month, day);
    return iso;
}

bool HasStatus(std::string_view statuses, std::string_view status)
{
    // Spaces go first, so RDAP's "redemption period" becomes "redemptionperiod" for FindNoCase to
    // match against "redemptionPeriod".
    std::string squeezed;
    for (const char c : statuses)
        if (c != ' ')
            squeezed += c;
    return FindNoCase(squeezed, status) != std::string_view::npos;
}

const TDropRule* DropRuleFor(std::string_view suffix)
{
    for (const TDropRule& rule : DropRules)
        if (rule.Covers(suffix))
            return &rule;
    return nullptr;
}

void PredictDrop(std::string_view suffix, TSignals& signals, std::time_t now)
{
    // Cleared first, so a suffix without a rule, or a record not at its end, leaves the fields
    // empty.
    signals.DropsFrom.clear();
    signals.DropsTo.clear();
    signals.DropRule.clear();
    const TDropRule* rule = DropRuleFor(suffix);
    if (!rule)
        return;
    const std::time_t today = DayOf(now), expires = DateOf(signals.Expires);
    const int pending = rule->PendingDeleteDays, redemption = rule->RedemptionDays;
    std::time_t from = 0, to = 0;
    std::string why;
    // With the rule's 5 pending-delete days, the window runs from today to today + 5.
    if (HasStatus(signals.Status, "pendingDelete") && !HasStatus(signals.Status, "redemptionPeriod")) {
        from = today;
        to = today + pending * Day;
        why = "in pending delete: let go within " + std::to_string(pending) + " days";
    } else if (HasStatus(signals.Status, "redemptionPeriod")) {
        // In redemption, with 30 redemption days and 5 pending-delete days, the window runs from
        // today + 5 to today + 35.
        from = today + pending * Day;
        to = today + (redemption + pending) * Day;
        why = "in redemption: up to " + std::to_string(redemption) + " days, then " +
              std::to_string(pending) + " days pending delete";
    } else if (expires && (expires < today || HasStatus(signals.Status, "autoRenewPeriod"))) {
        // In its auto-renew grace a name's expiry has already been moved a year on by the registry:
        // the grace runs from the year before.
        std::time_t expired = expires;
        std::string expiredText = signals.Expires;
        if (expires > today) {
            std::tm parts{};
            gmtime_r(&expires, &parts);
            parts.tm_year -= 1;
            expired = timegm(&parts);
            expiredText = DateText(expired);
        }
        // Deleted at the earliest today, at the latest at the end of the grace after expiry.
        from = std::max(today, expired) + (redemption + pending) * Day;
        // With 45 + 30 + 5 = 80 days: a name expired 10 days ago gives a window from today + 35 to
        // today + 70. One expired 100 days ago would end before it starts, so the end is held at
        // today + 35.
        to = std::max(from, expired + (rule->AutoRenewGraceDays + redemption + pending) * Day);
        why = "expired " + expiredText + ": deleted within " + std::to_string(rule->AutoRenewGraceDays) +
              " days of expiry unless renewed, then " + std::to_string(redemption) + " days redemption and " +
              std::to_string(pending) + " days pending delete";
    } else
        return;
    signals.DropsFrom = DateText(from);
    signals.DropsTo = DateText(to);
    // The reason, the rule's family and its source together make the DropRule text.
    signals.DropRule = why + " (" + std::string(rule->Family) + "; " + std::string(rule->Source) + ")";
}
