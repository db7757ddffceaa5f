#include "Wordings.h"

#include <algorithm>
#include <array>

namespace {
using enum TRuleKind;
using enum TMatch;

constexpr TWordingRule Common[] = {
    // "the WHOIS query quota for 2003:… has been exceeded", "Query quota exceeded for proxy …",
    // "request limit exceeded for 192.0.2.1": whoever is named as the one who asked.
    {Limited, Contains, "quota exceeded"},         {Limited, Contains, "limit exceeded"},
    {Limited, Contains, "has been exceeded"},      {Limited, Contains, "replenished in"},
    {Limited, Starts, "WHOIS LIMIT EXCEEDED"},     {Unsupported, Contains, "whois service has been retired"},
    {Unsupported, Starts, "TLD is not supported"}, {Failed, Contains, "database is currently down"},
};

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
};

constexpr std::array<TWording, 1> Wordings{{
    {GenericWording, Generic, {}},
}};
} // namespace

std::span<const TWordingRule> CommonWordingRules()
{
    return Common;
}

const TWording* FindWording(std::string_view name)
{
    const auto found = std::find_if(Wordings.begin(), Wordings.end(),
                                    [name](const TWording& wording) { return wording.Name == name; });
    return found == Wordings.end() ? nullptr : &*found;
}
