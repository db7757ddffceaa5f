// What one question about a domain brings back, and the interface of whoever answers it. The scan
// session asks through TNameLookup; the registries' clients behind it live in net/.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "RegistryTable.h"
#include "ScanRequest.h"

class TStopSignal;

enum class TVerdictKind
{
    Available,   // listed in "Available"
    Registered,  // listed in "Registered" and, when recognised, cached
    Limited,     // the registry refused for now; asked again after a wait
    NotAnswered, // in neither list and never cached: the next run asks again
};

// Why a name was not answered.
enum class TNoAnswer
{
    Failed,       // no answer, an error, or an answer cut short
    Limited,      // the registry kept refusing for its limit
    Unsupported,  // the registry holds no data for the suffix
    Unrecognised, // the registry answered in none of its known wordings
    Stopped,      // the user stopped the question
    Reserved,     // the registry holds the name back from registration: free, yet not to be had
    Disputed,     // the registry says free, but the DNS names its name servers
    NotAsked,     // only the cache and the DNS were asked: a text shorter than Min Chars
};

// The longest wait a verdict names: longer than any wait a run sits out, and short enough to count
// in whole seconds. A registry naming more is taken to mean this.
inline constexpr double MaxNamedWaitSeconds = 24 * 60 * 60;

struct TVerdict
{
    TVerdictKind Kind = TVerdictKind::NotAnswered;
    TNoAnswer Reason = TNoAnswer::Failed; // for NotAnswered
    std::optional<double> WaitSeconds;    // for Limited, when the registry names a wait
    bool Recognised = false;              // read from a registry's own wording
    std::string Note;                     // for Free: why the registry's word is no promise
};

// What the evidence says of a name beyond its verdict: a free name that costs more than a plain
// one, a taken one offered for sale.
enum class TSignal
{
    None,
    Premium, // free, at the registry's premium price
    Parked,  // taken, its name servers a parking or sales service's
    ForSale, // taken, and its owner publishes a "_for-sale" record
};

// The signal with what it rests on, and for a taken name what its registry's record says of its
// end: when it expires, in which status, and from that the days it is expected to drop.
struct TSignals
{
    TSignal Kind = TSignal::None;
    std::string Detail;  // what was seen: the registry's words, the parking service, the record
    std::string Expires; // the registry's expiry date, "2027-03-01"
    std::string Status;  // the registry's statuses, ", " between
    // The predicted drop, the first and last day it may come ("2027-04-15"), and the rule that
    // gave them; all empty where the rules of the suffix's registry are not known.
    std::string DropsFrom, DropsTo, DropRule;

    bool operator==(const TSignals&) const = default;
};

// The sources of verdicts settled without a registry's answer.
inline constexpr const char* CacheSource = "cache"; // the cache of names found taken before
inline constexpr const char* DnsSource = "DNS";     // the DNS names the name's name servers

// What one question about a name brought back.
struct TCheckResult
{
    std::string Answer; // the text to show in the "Who Is?" panel
    TVerdict Verdict;
    std::string Source; // who answered: the WHOIS host, or "RDAP " and the service's base
    // Set by the question that made a registry refuse the rest of the run: who and for how long.
    std::string Refusal;
    TSignals Signals;
};

// More Info: the detailed record of a registered domain.
struct TDetails
{
    std::string Domain;
    std::string Answer;
    bool Enough = false;  // long enough to count as details
    bool Stopped = false; // cut short by a stop; nothing to show
};

// Answers questions for one registry, on the one thread of that registry's worker; its pace and
// its limits are its own. Every wait ends when stop is raised.
class TNameLookup
{
  public:
    virtual ~TNameLookup() = default;

    // Whether name + suffix is registered, asked as registry says.
    virtual TCheckResult Check(std::string_view name, std::string_view suffix, const TWhoisServer& registry,
                               const TStopSignal& stop) = 0;
    // The detailed record of domain (name + suffix) from the registry and the registrar it names.
    virtual TDetails MoreInfo(std::string_view domain, const TWhoisServer& registry,
                              const TStopSignal& stop) = 0;
    // A command begins, with these options: a registry that refused in the last one is asked again.
    virtual void BeginRun(const TScanOptions& options) { (void)options; }

    // Told of a wait for a registry's limit ("Waiting 2 s for the registry's limit…", UTF-8), and
    // with an empty text when it is over; called on the worker's thread.
    std::function<void(const std::string&)> OnStatus;
};

// Makes the lookup of one registry's worker.
using TLookupFactory = std::function<std::unique_ptr<TNameLookup>()>;
