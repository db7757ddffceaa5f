/*
 * Holds the constant tables by which WHOIS answers are read: one list of rules that every wording
 * shares, and one named rule list per registry wording. Each rule pairs a verdict kind (Free,
 * Taken, Limited, Unsupported or Failed) with a match type and a pattern. NAME marks where the
 * asked name stands, and Field patterns are written as label|value. Wordings ties each name to its
 * rules and an optional note. FindWording looks a wording up by name, and CommonWordingRules hands
 * out the shared list.
 */
#include "Wordings.h"

#include <algorithm>
#include <iterator>

namespace {
using enum TRuleKind;
using enum TMatch;

// Every rule here is Limited, Unsupported or Failed; none says Free or Taken. These rules describe
// the service's own state, not the name asked.
constexpr TWordingRule Common[] = {
    // "the WHOIS query quota for 2003:… has been exceeded", "Query quota exceeded for proxy …",
    // "request limit exceeded for 192.0.2.1": whoever is named as the one who asked.
    {Limited, Contains, "quota exceeded"},
    {Limited, Contains, "limit exceeded"},
    {Limited, Contains, "has been exceeded"},
    {Limited, Contains, "replenished in"},
    {Limited, Starts, "WHOIS LIMIT EXCEEDED"},
    {Limited, Contains, "Excessive querying"},
    {Limited, Contains, "Maximum queries per"},
    {Limited, Contains, "Maximum query rate reached"},
    {Limited, Contains, "access control limit reached"},
    {Limited, Contains, "Too many connections"},
    {Limited, Contains, "Still in grace period"},
    {Limited, Starts, "Please go away for"},
    {Limited, Contains, "request per second allowed"},
    {Unsupported, Contains, "whois service has been retired"},
    {Unsupported, Starts, "TLD is not supported"},
    {Failed, Contains, "database is currently down"},
};

// The first seven suffixes' registries, and the ICANN-style answers many others give.
constexpr TWordingRule Generic[] = {
    {Free, Line, "No match for \"NAME\""},
    {Free, Line, "Domain not found"},
    {Free, Line, "NOT FOUND"},
    {Free, Line, "This domain name has not been registered"},
    {Free, Line, "No Data Found"},
    {Taken, Field, "Domain name|NAME"},
    {Taken, Starts, "The registration of this domain is restricted"},
    {Taken, Starts, "Name is reserved by"},
    {Taken, Starts, "This domain cannot be registered"},
    {Taken, Line, "Domain reserved"},
};

// The country registries without RDAP, each by its own words. ".be" says "NOT AVAILABLE" for a
// taken name and ".eu" "Status: AVAILABLE" for a free one: values are matched whole, never as part
// of a line. Where a free answer also carries the record's label (".it", ".lt", ".pe"), the free
// rule is read first.
constexpr TWordingRule Denic[] = {
    {Free, Field, "Status|free"},
    {Taken, Field, "Status|connect"},
    {Taken, Field, "Status|failed"},
    {Taken, Field, "Status|invalid"},
};
// Holds the same two rules as RegistroIt but in a table of its own. The free status rule comes
// before the taken name rule.
constexpr TWordingRule Eurid[] = {
    {Free, Field, "Status|AVAILABLE"},
    {Taken, Field, "Domain|NAME"},
};
// SWITCH's Domain Check on port 4343 answers "code: text"; only the code is to be read.
constexpr TWordingRule SwitchCheck[] = {
    {Free, Starts, "1:"},     {Taken, Starts, "0:"},
    {Limited, Starts, "-95"}, {Failed, Starts, "-99"},
    {Taken, Starts, "-1:"},   {Failed, Starts, "Requests of this client are not permitted"},
};
// Two taken labels are listed, with and without the "a. " prefix, because the label is matched as
// written.
constexpr TWordingRule Jprs[] = {
    {Free, Line, "No match!!"},
    {Taken, Field, "[Domain Name]|NAME"},
    {Taken, Field, "a. [Domain Name]|NAME"},
};
// The free rule comes first, since a free answer here also carries the "Domain" label.
constexpr TWordingRule RegistroIt[] = {
    {Free, Field, "Status|AVAILABLE"},
    {Taken, Field, "Domain|NAME"},
};
// Both taken statuses are whole values, so neither matches the free rule's "AVAILABLE".
constexpr TWordingRule DnsBelgium[] = {
    {Free, Field, "Status|AVAILABLE"},
    {Taken, Field, "Status|NOT AVAILABLE"},
    {Taken, Field, "Status|NOT ALLOWED"},
};
constexpr TWordingRule NicAt[] = {
    {Free, Line, "% nothing found"},
    {Taken, Field, "domain|NAME"},
};
constexpr TWordingRule Iis[] = {
    {Free, Line, "domain \"NAME\" not found"},
    {Taken, Field, "domain|NAME"},
};
constexpr TWordingRule Punktum[] = {
    {Free, Line, "No entries found for the selected source"},
    {Taken, Field, "Domain|NAME"},
};
// The free line differs from Punktum's only by a trailing "(s)", so the two tables are kept apart.
constexpr TWordingRule Tcinet[] = {
    {Free, Line, "No entries found for the selected source(s)"},
    {Taken, Field, "domain|NAME"},
};
// A name on the reserved list is read as taken.
constexpr TWordingRule Cnnic[] = {
    {Free, Line, "No matching record"},
    {Taken, Field, "Domain Name|NAME"},
    {Taken, Starts, "Sorry, The domain you requested is in the reserved list"},
};
constexpr TWordingRule NicMx[] = {
    {Free, Line, "No_Se_Encontro_El_Objeto/Object_Not_Found"},
    {Taken, Field, "Domain Name|NAME"},
};
// "Not found: NAME": .nz, .ie, .so, .ca.
constexpr TWordingRule NotFoundColon[] = {
    {Free, Line, "Not found: NAME"},
    {Free, Field, "query_status|220 Available"},
    {Limited, Field, "query_status|440 Request Denied"},
    {Failed, Line, "Server can't process your request"},
    {Taken, Field, "Domain Name|NAME"},
    {Taken, Field, "Error code|01044"},
};
// Uses the same free line as Generic, but the taken label is "Domain" rather than "Domain name".
constexpr TWordingRule Guernsey[] = {
    {Free, Line, "NOT FOUND"},
    {Taken, Field, "Domain|NAME"},
};
constexpr TWordingRule CentralNic[] = {
    {Free, Starts, "The queried object does not exist"},
    {Taken, Field, "Domain Name|NAME"},
};
// The only wording with no Taken rule, so an answer that matches its one free line gets no Free or
// Taken from this table.
constexpr TWordingRule DotTk[] = {
    {Free, Line, "Invalid query or domain name not known in Dot TK Domain Registry"},
};
// Two free wordings: one is matched anywhere in the answer, the other as a line.
constexpr TWordingRule Kisa[] = {
    {Free, Contains, "The requested domain was not found in the Registry"},
    {Free, Line, "Above domain name is not registered to KRNIC"},
    {Taken, Field, "Domain Name|NAME"},
};
// A registered or reserved status is read as taken, as is the name label.
constexpr TWordingRule DnsPt[] = {
    {Free, Line, "NAME - No Match"},
    {Taken, Field, "Domain Status|Registered"},
    {Taken, Field, "Domain Status|Reserved"},
    {Taken, Field, "Domain|NAME"},
};
constexpr TWordingRule NicHu[] = {
    {Free, Line, "Nincs talalat / No match"},
    {Taken, Field, "domain|NAME"},
};
constexpr TWordingRule Rotld[] = {
    {Free, Line, "% No entries found for the selected source(s)"},
    {Taken, Field, "Domain Name|NAME"},
};
constexpr TWordingRule SkNic[] = {
    {Free, Line, "Domain not found"},
    {Taken, Field, "Domain|NAME"},
};
constexpr TWordingRule Trabis[] = {
    {Free, Line, "No match found for NAME"},
    {Taken, Field, "** Domain Name|NAME"},
};
// A bare "Available" line is also read as free.
constexpr TWordingRule ZaRegistry[] = {
    {Free, Line, "No information was found matching that query"},
    {Free, Line, "Available"},
    {Taken, Field, "Domain Name|NAME"},
};
constexpr TWordingRule Hkirc[] = {
    {Free, Line, "The domain has not been registered"},
    {Taken, Field, "Domain Name|NAME"},
};
// The taken rule keys on the registrant label with "*" as its value, not NAME.
constexpr TWordingRule NicCl[] = {
    {Free, Line, "NAME: no entries found"},
    {Taken, Field, "Registrant name|*"},
};
constexpr TWordingRule Irnic[] = {
    {Free, Line, "%ERROR:101: no entries found"},
    {Taken, Field, "domain|NAME"},
};
constexpr TWordingRule Cctld_by[] = {
    {Free, Line, "Object does not exist"},
    {Taken, Field, "Domain Name|NAME"},
};
constexpr TWordingRule KazNic[] = {
    {Free, Line, "*** Nothing found for this query"},
    {Taken, Field, "Domain Name|NAME"},
};
// ">>> Domain NAME is available for registration": .my, .to.
constexpr TWordingRule AvailableForRegistration[] = {
    {Free, Line, ">>> Domain NAME is available for registration"},
    {Taken, Field, "Domain Name|NAME"},
};
// The free status value is lower-case "available"; the taken rule reads the name label.
constexpr TWordingRule Domreg[] = {
    {Free, Field, "Status|available"},
    {Taken, Field, "Domain|NAME"},
};
constexpr TWordingRule NicLv[] = {
    {Free, Field, "Status|free"},
    {Taken, Field, "Domain|NAME"},
};
constexpr TWordingRule TldEe[] = {
    {Free, Line, "Domain not found"},
    {Taken, Field, "name|NAME"},
};
constexpr TWordingRule DnsHr[] = {
    {Free, Line, "%ERROR: no entries found"},
    {Taken, Field, "Domain Name|NAME"},
};
constexpr TWordingRule Rnids[] = {
    {Free, Line, "%ERROR:103: Domain is not registered"},
    {Taken, Field, "Domain name|NAME"},
};
// The free rule is listed before the "*" rule on the same label, so a status of "available" is
// read as free first.
constexpr TWordingRule RegisterBg[] = {
    {Free, Field, "registration status|available"},
    {Taken, Field, "registration status|*"},
};
constexpr TWordingRule IsocIl[] = {
    {Free, Line, "% No data was found to match the request criteria"},
    {Taken, Field, "domain|NAME"},
};
constexpr TWordingRule Restena[] = {
    {Free, Line, "% No such domain"},
    {Taken, Field, "domainname|NAME"},
};
// Free is read from a status field rather than from a line.
constexpr TWordingRule Yachay[] = {
    {Free, Field, "Domain Status|No Object Found"},
    {Taken, Field, "Domain Name|NAME"},
};
constexpr TWordingRule RegistroBr[] = {
    {Free, Line, "% No match for NAME"},
    {Taken, Field, "domain|NAME"},
};

// Attached to "generic-us", which shares the Generic rules and differs only by this note.
constexpr std::string_view UsNote =
    "The .us registry says that a name it holds no record of may still not be available.";
// Attached to "rotld" as its note.
constexpr std::string_view RoNote =
    "The .ro registry was seen saying this of a registered name: check before you rely on it.";

// Maps wording names to their rules and note. FindWording scans it in order, so of two rows
// sharing a name only the first is ever found. Rows with {} as the third field carry no note.
constexpr TWording Wordings[] = {
    {GenericWording, Generic, {}},
    {"generic-us", Generic, UsNote},
    {"denic", Denic, {}},
    {"eurid", Eurid, {}},
    {"switch-check", SwitchCheck, {}},
    {"jprs", Jprs, {}},
    {"registro-it", RegistroIt, {}},
    {"dns-belgium", DnsBelgium, {}},
    {"nic-at", NicAt, {}},
    {"iis", Iis, {}},
    {"punktum", Punktum, {}},
    {"tcinet", Tcinet, {}},
    {"cnnic", Cnnic, {}},
    {"nic-mx", NicMx, {}},
    {"not-found-colon", NotFoundColon, {}},
    {"guernsey", Guernsey, {}},
    {"centralnic", CentralNic, {}},
    {"dot-tk", DotTk, {}},
    {"kisa", Kisa, {}},
    {"dns-pt", DnsPt, {}},
    {"nic-hu", NicHu, {}},
    {"rotld", Rotld, RoNote},
    {"sk-nic", SkNic, {}},
    {"trabis", Trabis, {}},
    {"za-registry", ZaRegistry, {}},
    {"hkirc", Hkirc, {}},
    {"nic-cl", NicCl, {}},
    {"irnic", Irnic, {}},
    {"cctld-by", Cctld_by, {}},
    {"kaznic", KazNic, {}},
    {"available-for-registration", AvailableForRegistration, {}},
    {"domreg", Domreg, {}},
    {"nic-lv", NicLv, {}},
    {"tld-ee", TldEe, {}},
    {"dns-hr", DnsHr, {}},
    {"rnids", Rnids, {}},
    {"register-bg", RegisterBg, {}},
    {"isoc-il", IsocIl, {}},
    {"restena", Restena, {}},
    {"yachay", Yachay, {}},
    {"registro-br", RegistroBr, {}},
};
} // namespace

std::span<const TWordingRule> CommonWordingRules()
{
    // Returns a span over the static array, which stays valid for the program's whole life.
    return Common;
}

const TWording* FindWording(std::string_view name)
{
    // The name comparison is exact, and an unknown name gives null.
    const auto found = std::find_if(std::begin(Wordings), std::end(Wordings),
                                    [name](const TWording& wording) { return wording.Name == name; });
    return found == std::end(Wordings) ? nullptr : &*found;
}
