// When a taken name is expected to drop, from its registry's record (its expiry and statuses) and
// the rules its registry's family deletes names by. One table of rules, each dated with its
// source; a suffix no rule covers gets no prediction rather than a guess.
#pragma once

#include <ctime>
#include <string>
#include <string_view>

#include "Verdict.h"

struct TDropRule
{
    std::string_view Family;
    bool (*Covers)(std::string_view suffix);
    int AutoRenewGraceDays; // the most days after expiry the registrar may still delete it
    int RedemptionDays;     // deleted: the days the last holder may still restore it
    int PendingDeleteDays;  // then the days before the registry lets it go
    std::string_view Source;
};

// Whether statuses (", " between) hold status, written as EPP writes it ("redemptionPeriod") or as
// RDAP does ("redemption period").
bool HasStatus(std::string_view statuses, std::string_view status);
// The day (00:00 UTC) a date such as "2027-03-01" names; 0 when it names none.
std::time_t DateOf(std::string_view text);

// A registry's date as ISO 8601 writes a day: "2027-03-01T04:00:00Z", "2027.03.01", "2027/03/01",
// Nominet's "01-Mar-2027" and "01.03.2027" all give "2027-03-01"; a text in none of these forms comes
// back whole (trimmed), never cut.
std::string IsoDay(std::string_view text);

// The rule for suffix; none where its registry's rules are not known.
const TDropRule* DropRuleFor(std::string_view suffix);

// Fills evidence's DropsFrom, DropsTo and DropRule from its Expires and Status, as of now, where the
// record shows the name at its end (expired, in its auto-renew grace, redemption or pending
// delete) and a rule covers suffix; leaves them empty otherwise.
void PredictDrop(std::string_view suffix, TSignals& evidence, std::time_t now);
