// The registry services seen calling registered names free: a "free" from one of them is put to
// another service of its registry where there is one, and is otherwise told as no promise. One
// table, dated as seen.
#pragma once

#include <string>
#include <vector>

struct TFalseFreeService
{
    std::string Host; // of its address: a WHOIS server, or an RDAP service's host
    std::string Seen; // when it was seen, "2026-09"
    std::string What; // what it did, as users read it
};
using TFalseFreeTable = std::vector<TFalseFreeService>;

// The services this program knows of.
const TFalseFreeTable& KnownFalseFree();
// The row of host in table, in any letter case; none when it is not there.
const TFalseFreeService* FalseFreeServiceOf(const TFalseFreeTable& table, std::string_view host);
