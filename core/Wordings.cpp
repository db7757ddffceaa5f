/*
 * Holds the rules by which a registry's text answer is sorted into a kind of result, and the table
 * that names each set of rules. Each rule pairs a kind with a way of matching and a text. Within a
 * set, rules are listed in the order they are read, which decides between rules that could both
 * match. FindWording picks one named set for the caller. CommonWordingRules gives the refusal and
 * outage phrases, which are kept apart from every named set.
 */
#include "Wordings.h"

#include <algorithm>
#include <iterator>

namespace {
using enum TRuleKind;
using enum TMatch;

// These are phrases of refusal and outage, not of a name's state. Most use Contains, because the
// text around them, such as the address named as the asker, varies from answer to answer. They are
// reached only through CommonWordingRules, never through an entry of Wordings.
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
    {Available, Line, "No match for \"NAME\""},
    {Available, Line, "Domain not found"},
    {Available, Line, "NOT FOUND"},
    {Available, Line, "This domain name has not been registered"},
    {Available, Line, "No Data Found"},
    {Registered, Field, "Domain name|NAME"},
    {Reserved, Starts, "The registration of this domain is restricted"},
    {Reserved, Starts, "Name is reserved by"},
    {Reserved, Starts, "This domain cannot be registered"},
    {Reserved, Line, "Domain reserved"},
    {Premium, Contains, "available as a premium"},
    {Premium, Contains, "is a premium domain"},
};

// The country registries without RDAP, each by its own words. ".be" says "NOT AVAILABLE" for a
// taken name and ".eu" "Status: AVAILABLE" for a free one: values are matched whole, never as part
// of a line. Where a free answer also carries the record's label (".it", ".lt", ".pe"), the free
// rule is read first.
constexpr TWordingRule Denic[] = {
    {Available, Field, "Status|free"},
    {Registered, Field, "Status|connect"},
    {Registered, Field, "Status|failed"},
    {Registered, Field, "Status|invalid"},
};
// AVAILABLE and all three non-free statuses are read from the Status field before the Domain field
// rule that marks a record as registered.
constexpr TWordingRule Eurid[] = {
    {Available, Field, "Status|AVAILABLE"}, {Reserved, Field, "Status|RESERVED"},
    {Reserved, Field, "Status|BLOCKED"},    {Reserved, Field, "Status|NOT ALLOWED"},
    {Registered, Field, "Domain|NAME"},
};
// SWITCH's Domain Check on port 4343 answers "code: text"; only the code is to be read.
constexpr TWordingRule SwitchCheck[] = {
    {Available, Starts, "1:"},   {Registered, Starts, "0:"},
    {Limited, Starts, "-95"},    {Failed, Starts, "-99"},
    {Registered, Starts, "-1:"}, {Failed, Starts, "Requests of this client are not permitted"},
};
// Two Domain Name spellings cover both label layouts, with and without the "a." prefix. The Status
// label appears in two forms for the same Reserved value.
constexpr TWordingRule Jprs[] = {
    {Available, Line, "No match!!"},
    {Registered, Field, "[Domain Name]|NAME"},
    {Registered, Field, "a. [Domain Name]|NAME"},
    // Reserved names come back as a record whose status says so.
    {Reserved, Field, "[状態]|Reserved"},
    {Reserved, Field, "[Status]|Reserved"},
};
// Shaped like the Eurid table, with UNASSIGNABLE also read as reserved.
constexpr TWordingRule RegistroIt[] = {
    {Available, Field, "Status|AVAILABLE"},
    {Reserved, Field, "Status|RESERVED"},
    {Reserved, Field, "Status|UNASSIGNABLE"},
    {Registered, Field, "Domain|NAME"},
};
// No rule names the domain here. A taken name is told only by the whole value NOT AVAILABLE, which
// is why AVAILABLE, matched whole, cannot take it.
constexpr TWordingRule DnsBelgium[] = {
    {Available, Field, "Status|AVAILABLE"},
    {Registered, Field, "Status|NOT AVAILABLE"},
    {Reserved, Field, "Status|NOT ALLOWED"},
};
constexpr TWordingRule NicAt[] = {
    {Available, Line, "% nothing found"},
    {Registered, Field, "domain|NAME"},
};
constexpr TWordingRule Iis[] = {
    {Available, Line, "domain \"NAME\" not found"},
    {Registered, Field, "domain|NAME"},
};
constexpr TWordingRule Punktum[] = {
    {Available, Line, "No entries found for the selected source"},
    {Registered, Field, "Domain|NAME"},
};
// Differs from Punktum only by "(s)" in the not-found line, which is why the two are separate
// tables.
constexpr TWordingRule Tcinet[] = {
    {Available, Line, "No entries found for the selected source(s)"},
    {Registered, Field, "domain|NAME"},
};
constexpr TWordingRule Cnnic[] = {
    {Available, Line, "No matching record"},
    {Registered, Field, "Domain Name|NAME"},
    {Reserved, Starts, "Sorry, The domain you requested is in the reserved list"},
};
constexpr TWordingRule NicMx[] = {
    {Available, Line, "No_Se_Encontro_El_Objeto/Object_Not_Found"},
    {Registered, Field, "Domain Name|NAME"},
};
// "Not found: NAME": .nz, .ie, .so, .ca.
constexpr TWordingRule NotFoundColon[] = {
    {Available, Line, "Not found: NAME"},
    {Available, Field, "query_status|220 Available"},
    // Released soon, but not yet: still registered (docs.internetnz.nz/whois, read 2026-12).
    {Registered, Field, "query_status|210 PendingRelease"},
    {Limited, Field, "query_status|440 Request Denied"},
    {Failed, Line, "Server can't process your request"},
    {Registered, Field, "Domain Name|NAME"},
    {Registered, Field, "Error code|01044"},
};
constexpr TWordingRule Guernsey[] = {
    {Available, Line, "NOT FOUND"},
    {Registered, Field, "Domain|NAME"},
};
constexpr TWordingRule CentralNic[] = {
    {Available, Starts, "The queried object does not exist"},
    {Registered, Field, "Domain Name|NAME"},
};
// Has no Registered rule, so this set recognises only a free answer.
constexpr TWordingRule DotTk[] = {
    {Available, Line, "Invalid query or domain name not known in Dot TK Domain Registry"},
};
constexpr TWordingRule Kisa[] = {
    {Available, Contains, "The requested domain was not found in the Registry"},
    {Available, Line, "Above domain name is not registered to KRNIC"},
    {Registered, Field, "Domain Name|NAME"},
};
// Both Domain Status rules come before the Domain field rule, so a reserved record is read by its
// status and not by its name line.
constexpr TWordingRule DnsPt[] = {
    {Available, Line, "NAME - No Match"},
    {Registered, Field, "Domain Status|Registered"},
    {Reserved, Field, "Domain Status|Reserved"},
    {Registered, Field, "Domain|NAME"},
};
constexpr TWordingRule NicHu[] = {
    {Available, Line, "Nincs talalat / No match"},
    {Registered, Field, "domain|NAME"},
};
constexpr TWordingRule Rotld[] = {
    {Available, Line, "% No entries found for the selected source(s)"},
    {Registered, Field, "Domain Name|NAME"},
};
constexpr TWordingRule SkNic[] = {
    {Available, Line, "Domain not found"},
    {Registered, Field, "Domain|NAME"},
};
constexpr TWordingRule Trabis[] = {
    {Available, Line, "No match found for NAME"},
    {Registered, Field, "** Domain Name|NAME"},
};
// A line reading just "Available" also counts as free.
constexpr TWordingRule ZaRegistry[] = {
    {Available, Line, "No information was found matching that query"},
    {Available, Line, "Available"},
    {Registered, Field, "Domain Name|NAME"},
};
constexpr TWordingRule Hkirc[] = {
    {Available, Line, "The domain has not been registered"},
    {Registered, Field, "Domain Name|NAME"},
};
// A taken name is told by a Registrant name field with any value ("*"), not by the domain's own
// name.
constexpr TWordingRule NicCl[] = {
    {Available, Line, "NAME: no entries found"},
    {Registered, Field, "Registrant name|*"},
};
constexpr TWordingRule Irnic[] = {
    {Available, Line, "%ERROR:101: no entries found"},
    {Registered, Field, "domain|NAME"},
};
constexpr TWordingRule Cctld_by[] = {
    {Available, Line, "Object does not exist"},
    {Registered, Field, "Domain Name|NAME"},
};
constexpr TWordingRule KazNic[] = {
    {Available, Line, "*** Nothing found for this query"},
    {Registered, Field, "Domain Name|NAME"},
};
// ">>> Domain NAME is available for registration": .my, .to.
constexpr TWordingRule AvailableForRegistration[] = {
    {Available, Line, ">>> Domain NAME is available for registration"},
    {Registered, Field, "Domain Name|NAME"},
};
constexpr TWordingRule Domreg[] = {
    {Available, Field, "Status|available"},
    {Reserved, Field, "Status|reserved"},
    {Reserved, Field, "Status|blocked"},
    {Registered, Field, "Domain|NAME"},
};
constexpr TWordingRule NicLv[] = {
    {Available, Field, "Status|free"},
    {Registered, Field, "Domain|NAME"},
};
constexpr TWordingRule TldEe[] = {
    {Available, Line, "Domain not found"},
    {Registered, Field, "name|NAME"},
};
constexpr TWordingRule DnsHr[] = {
    {Available, Line, "%ERROR: no entries found"},
    {Registered, Field, "Domain Name|NAME"},
};
constexpr TWordingRule Rnids[] = {
    {Available, Line, "%ERROR:103: Domain is not registered"},
    {Registered, Field, "Domain name|NAME"},
};
// Any registration status other than available counts as registered. "*" takes any value, and the
// available rule comes first.
constexpr TWordingRule RegisterBg[] = {
    {Available, Field, "registration status|available"},
    {Registered, Field, "registration status|*"},
};
constexpr TWordingRule IsocIl[] = {
    {Available, Line, "% No data was found to match the request criteria"},
    {Registered, Field, "domain|NAME"},
};
constexpr TWordingRule Restena[] = {
    {Available, Line, "% No such domain"},
    {Registered, Field, "domainname|NAME"},
};
// Here even a free answer is told by a status value, not by a line of its own.
constexpr TWordingRule Yachay[] = {
    {Available, Field, "Domain Status|No Object Found"},
    {Registered, Field, "Domain Name|NAME"},
};
constexpr TWordingRule RegistroBr[] = {
    {Available, Line, "% No match for NAME"},
    {Registered, Field, "domain|NAME"},
};

// Notes that a wording carries beside its rules. Only the "generic-us" and "rotld" entries have
// one.
constexpr std::string_view UsNote =
    "The .us registry says that a name it holds no record of may still not be available.";
constexpr std::string_view RoNote =
    "The .ro registry was seen saying this of a registered name: check before you rely on it.";

// Each entry gives the name a caller looks up, its rule table and a note, which is empty for most.
// "generic-us" reuses the Generic rules and differs from the generic entry only by its note.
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

// Returns the Common array as a span; the array is a namespace-scope constant that lives for the
// whole program.
std::span<const TWordingRule> CommonWordingRules()
{
    return Common;
}

// A linear search by exact, case-sensitive name; nullptr for a name not in Wordings.
const TWording* FindWording(std::string_view name)
{
    const auto found = std::find_if(std::begin(Wordings), std::end(Wordings),
                                    [name](const TWording& wording) { return wording.Name == name; });
    return found == std::end(Wordings) ? nullptr : &*found;
}
