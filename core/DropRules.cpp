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
    const std::string_view label = suffix.substr(suffix.starts_with('.') ? 1 : 0);
    return label.size() >= 3 && label.find('.') == std::string_view::npos && !label.starts_with("xn--");
}

constexpr TDropRule DropRules[] = {
    {"generic top-level suffixes", IsGeneric, 45, 30, 5,
     "ICANN Registry Agreement, Redemption Grace Period and Expired Registration Recovery Policy (as of "
     "2026)"},
};

constexpr std::time_t Day = 24 * 60 * 60;

std::time_t DayOf(std::time_t time)
{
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
    if (text.size() < 10 || std::sscanf(std::string(text.substr(0, 10)).c_str(), "%4d-%2d-%2d",
                                        &parts.tm_year, &parts.tm_mon, &parts.tm_mday) != 3)
        return 0;
    parts.tm_year -= 1900;
    parts.tm_mon -= 1;
    return timegm(&parts);
}

bool HasStatus(std::string_view statuses, std::string_view status)
{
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
    if (HasStatus(signals.Status, "pendingDelete") && !HasStatus(signals.Status, "redemptionPeriod")) {
        from = today;
        to = today + pending * Day;
        why = "in pending delete: let go within " + std::to_string(pending) + " days";
    } else if (HasStatus(signals.Status, "redemptionPeriod")) {
        from = today + pending * Day;
        to = today + (redemption + pending) * Day;
        why = "in redemption: up to " + std::to_string(redemption) + " days, then " +
              std::to_string(pending) + " days pending delete";
    } else if (expires && (expires < today || HasStatus(signals.Status, "autoRenewPeriod"))) {
        // Deleted at the earliest today, at the latest at the end of the grace after expiry.
        from = std::max(today, expires) + (redemption + pending) * Day;
        to = std::max(from, expires + (rule->AutoRenewGraceDays + redemption + pending) * Day);
        why = "expired " + signals.Expires + ": deleted within " + std::to_string(rule->AutoRenewGraceDays) +
              " days of expiry unless renewed, then " + std::to_string(redemption) + " days redemption and " +
              std::to_string(pending) + " days pending delete";
    } else
        return;
    signals.DropsFrom = DateText(from);
    signals.DropsTo = DateText(to);
    signals.DropRule = why + " (" + std::string(rule->Family) + "; " + std::string(rule->Source) + ")";
}
