// TWhoisLookup: the questions of one registry's worker. It asks the suffix's WHOIS server and reads
// the answer by the registry's wording; where the registry has no WHOIS data, or its server fails,
// it asks the registry's RDAP service instead. It waits out a registry's limit and asks again,
// gives a registry that keeps refusing up for the rest of the run, and leaves a server that cannot
// be reached alone for a minute. Its clients, pace and marks are its own: one worker, one lookup.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <set>
#include <string>

#include "FalseFree.h"
#include "RdapClient.h"
#include "ScanRequest.h"
#include "Verdict.h"
#include "WhoisClient.h"

class TWhoisLookup : public TNameLookup
{
  public:
    static constexpr std::chrono::seconds DownFor{60};
    static constexpr int MaxLimitAnswers = 5;
    static constexpr double MaxLimitWaitSeconds = 300;
    static constexpr double FirstBackOffSeconds = 2;
    static constexpr double MaxBackOffSeconds = 60;
    // How long a connect may wait with "Time out if server is unavailable" off: long, never for ever.
    static constexpr int PatientConnectTimeoutMs = 60000;
    // A WHOIS server that fails this many questions in a row is asked nothing more in the run.
    static constexpr int MaxFailuresInRow = 3;

    // paceFolder: where each server's turns are shared with the user's other processes (the
    // window, command lines, the agent server), so that together they keep its spacing; empty:
    // this lookup's questions alone are spaced. connectTimeoutMs: how long a connect waits with
    // "Time out if server is unavailable" on. falseFree: the services whose "free" another service
    // of the registry confirms.
    explicit TWhoisLookup(const std::filesystem::path& paceFolder = {},
                          int connectTimeoutMs = TWhoisClient::DefaultConnectTimeoutMs,
                          TFalseFreeTable falseFree = KnownFalseFree())
        : FClient(paceFolder.empty() ? paceFolder : paceFolder / "whois"),
          FConnectTimeoutMs(connectTimeoutMs),
          FRdapPace(paceFolder.empty() ? paceFolder : paceFolder / "rdap"), FFalseFree(std::move(falseFree))
    {
        FClient.ConnectTimeoutMs = connectTimeoutMs;
    }

    TCheckResult Check(std::string_view name, std::string_view suffix, const TWhoisServer& registry,
                       const TStopSignal& stop) override;
    // Asks the suffix's registry, then the registrar's WHOIS server it names; the first answer, cut
    // to its registrant part, is kept when it is long enough, else the registry's whole answer, with
    // a line saying why the registrar's server could not be asked when it failed.
    TDetails MoreInfo(std::string_view domain, const TWhoisServer& registry,
                      const TStopSignal& stop) override;
    void BeginRun(const TScanOptions& options) override;

  private:
    TCheckResult AskOnce(const TWhoisServer& server, const std::string& asked, std::string_view suffix,
                         const TStopSignal& stop);
    TCheckResult AskWhois(const TWhoisServer& server, const std::string& asked, std::string_view suffix,
                          const TStopSignal& stop);
    TCheckResult AskRdap(const TWhoisServer& server, const std::string& asked, const TStopSignal& stop);
    // A "free" from host, a service known to call registered names free: what the other service
    // said instead, where it answered; else free, with a note that it is no promise.
    TCheckResult Confirmed(TCheckResult free, const std::string& host,
                           std::optional<TCheckResult> other) const;
    // One question to server about domain, at its pace and within its wait: the answer, or the
    // query's end when it failed.
    TQueryResult AskHost(const TWhoisServer& server, std::string_view domain, std::string& answer,
                         const TStopSignal& stop);
    void Status(const std::string& text);

    TWhoisClient FClient;
    int FConnectTimeoutMs;
    TRdapClient FRdap;
    TPacer FRdapPace; // by RDAP host, apart from the WHOIS hosts' pace
    TFalseFreeTable FFalseFree;
    std::map<std::string, std::chrono::steady_clock::time_point> FDownUntil; // WHOIS hosts
    std::set<std::string> FRefused; // registries that refused the rest of this run
    // WHOIS hosts' failures in a row (no answer, silence, a broken exchange), and the hosts that
    // failed so often that this run asks them nothing more.
    std::map<std::string, int> FFailuresInRow;
    std::set<std::string> FFailedForRun;
};
