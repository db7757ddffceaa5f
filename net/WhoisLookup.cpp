/*
 * Runs each name check for one registry's worker. Check calls AskOnce, which tries the registry's
 * WHOIS server through AskWhois and falls back to AskRdap when WHOIS gives no definite word; Check
 * then waits out limit answers and asks again. BeginRun clears the per-run state (FRefused,
 * FFailuresInRow, FFailedForRun) and must precede a run. FDownUntil is not cleared there, so a
 * host's down mark outlives the run. A "free" from a service in the false-free table passes
 * through Confirmed, which prefers the other service's definite answer. MoreInfo asks the
 * registry, then the registrar it names, for a detail record.
 */
#include "WhoisLookup.h"

#include <algorithm>
#include <cmath>

#include "AnswerClassifier.h"
#include "DetailAnswer.h"
#include "DropRules.h"
#include "Grade.h"
#include "ServerSettings.h"
#include "Wait.h"
#include "WinsockError.h"
#include "Wordings.h"

namespace {
using Clock = std::chrono::steady_clock;

// The verdict says only NotAnswered with the given reason. Answer carries the text shown to the
// user and is empty by default.
TCheckResult NotAnswered(TNoAnswer reason, std::string answer = {})
{
    TCheckResult result;
    result.Verdict.Kind = TVerdictKind::NotAnswered;
    result.Verdict.Reason = reason;
    result.Answer = std::move(answer);
    return result;
}

// Rounds up to whole seconds for the user's text: 2.1 becomes "3 s", and 60 stays "60 s".
std::string Seconds(double seconds)
{
    return std::to_string(static_cast<long>(std::ceil(seconds))) + " s";
}

// Why a query that brought no answer failed, in words: "Host not found".
std::string Failure(TQueryResult result, int32_t error)
{
    // An Empty query, or error 0, has no socket error to describe, so the text stays empty and
    // becomes "it sent nothing". Otherwise the table's description loses its closing period so the
    // caller can go on after it: "Connection refused." becomes "Connection refused".
    std::string text =
        result == TQueryResult::Empty || error == 0 ? std::string() : WinsockErrorDescription(error);
    if (!text.empty() && text.back() == '.')
        text.pop_back();
    return text.empty() ? "it sent nothing" : text;
}
} // namespace

// Must run before a run's first Check. It forgets refused registries and failure counts so the new
// run asks them again, but it keeps FDownUntil. With TimeOut off, a connect waits
// PatientConnectTimeoutMs (60 s) instead of the constructor's value.
void TWhoisLookup::BeginRun(const TScanOptions& options)
{
    FRefused.clear();
    FFailuresInRow.clear();
    FFailedForRun.clear();
    FClient.ConnectTimeoutMs = options.TimeOut ? FConnectTimeoutMs : PatientConnectTimeoutMs;
}

TCheckResult TWhoisLookup::Check(std::string_view name, std::string_view suffix, const TWhoisServer& registry,
                                 const TStopSignal& stop)
{
    // A registry with neither a WHOIS host nor an RDAP base cannot be asked at all, so the result
    // is Unsupported rather than Failed.
    if (registry.Host.empty() && registry.RdapBase.empty())
        return NotAnswered(TNoAnswer::Unsupported,
                           "No registry service is known for " + std::string(suffix) + ": not asked.");
    // Name and suffix are joined exactly as given, with no separator added between them.
    const std::string asked = std::string(name) + std::string(suffix);
    // Once a registry has refused for its limit in this run, every later name for it returns at
    // once with reason Limited and no question sent.
    if (FRefused.count(RegistryOf(registry)))
        return NotAnswered(TNoAnswer::Limited,
                           RegistryOf(registry) + " refuses questions for its limit: not asked.");

    // This backoff applies when a limit answer names no wait of its own: 2, 4, 8 … seconds, capped
    // at 60.
    double backOff = FirstBackOffSeconds;
    // limits counts this name's limit answers in a row. The loop ends only by returning.
    for (int limits = 1;; ++limits) {
        TCheckResult result = AskOnce(registry, asked, suffix, stop);
        // Said once: the pace this process keeps alone is not seen by the user's other ones.
        for (const std::string& trouble : {FClient.TakePaceTrouble(), FRdapPace.TakeTrouble()})
            if (!trouble.empty())
                Status(trouble);
        // Every registered answer feeds its signals to PredictDrop, stamped with the current time.
        if (result.Verdict.Kind == TVerdictKind::Registered)
            PredictDrop(suffix, result.Signals, std::time(nullptr));
        if (result.Verdict.Kind != TVerdictKind::Limited)
            return result;
        // A wait named by the registry wins over the backoff. Trace: a first limit with no wait
        // named waits 2 s and doubles backOff to 4; a registry asking for 400 s exceeds
        // MaxLimitWaitSeconds (300) and is given up at once.
        const double wait = result.Verdict.WaitSeconds.value_or(backOff);
        backOff = std::min(backOff * 2, MaxBackOffSeconds);
        // On the fifth limit answer in a row, or on any wait above 300 s, the registry is marked
        // refused for the run. The result turns NotAnswered and carries the Refusal text.
        if (limits >= MaxLimitAnswers || wait > MaxLimitWaitSeconds) {
            FRefused.insert(RegistryOf(registry));
            result.Verdict.Kind = TVerdictKind::NotAnswered;
            result.Refusal = RegistryOf(registry) + " refused " + std::to_string(limits) +
                             (limits == 1 ? " question" : " questions") +
                             " in a row for its limit (the last asked for a wait of " + Seconds(wait) +
                             "). Its other names in this run were not asked; the next run asks them again.";
            return result;
        }
        // The fractional wait is converted to the clock's own duration, so 2.5 s is kept rather
        // than cut to 2.
        const auto until =
            Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(wait));
        // Every process of the user sharing the pace waits it out, not this one alone.
        if (result.Source == registry.Host)
            FClient.Hold(until);
        else
            FRdapPace.Hold(HostOf(registry.RdapBase), until);
        // The status line shows the wait while sleeping. It is cleared afterwards whether the
        // sleep ran out or was stopped.
        Status("Waiting " + Seconds(wait) + " for the registry's limit\u2026");
        const bool waited = SleepUntil(until, &stop);
        Status("");
        // A stop during the wait ends the check as Stopped. Otherwise the loop asks the same
        // registry again.
        if (!waited)
            return NotAnswered(TNoAnswer::Stopped);
    }
}

TCheckResult TWhoisLookup::AskOnce(const TWhoisServer& server, const std::string& asked,
                                   std::string_view suffix, const TStopSignal& stop)
{
    // The result starts as Failed so that a skipped host, or a registry without RDAP, still
    // returns a failure carrying the reason text set below.
    TCheckResult result = NotAnswered(TNoAnswer::Failed);
    const auto down = FDownUntil.find(server.Host);
    // A host is skipped while its down mark lies in the future, or after it has failed
    // MaxFailuresInRow questions in this run. A host with no entries in either counts as
    // reachable.
    const bool reachable =
        (down == FDownUntil.end() || down->second <= Clock::now()) && !FFailedForRun.count(server.Host);
    // An empty Host skips WHOIS and goes straight to RDAP.
    if (!server.Host.empty() && reachable) {
        result = AskWhois(server, asked, suffix, stop);
        // A "free" from a WHOIS host in the false-free table is checked against RDAP before it is
        // returned, provided the registry has an RDAP base.
        if (result.Verdict.Kind == TVerdictKind::Available && FalseFreeServiceOf(FFalseFree, server.Host))
            return Confirmed(std::move(result), server.Host,
                             server.RdapBase.empty() ? std::nullopt
                                                     : std::optional(AskRdap(server, asked, stop)));
        // A definite word (a record, a hold, a free name) stands: a weaker answer of the registry's
        // other service never overwrites it. A limit is waited out at the same server; a failure, an
        // unknown wording or a registry without data goes to RDAP.
        if (IsDefinite(result) || result.Verdict.Kind == TVerdictKind::Limited ||
            result.Verdict.Reason == TNoAnswer::Stopped)
            return result;
    } else if (FFailedForRun.count(server.Host))
        result.Answer = server.Host + " failed too many questions in a row: this run asks it nothing more.";
    else if (!server.Host.empty())
        result.Answer = server.Host + " cannot be reached; it is asked again a minute after it failed.";
    // Without an RDAP base, the WHOIS result, or the skip text, is final.
    if (server.RdapBase.empty())
        return result;
    TCheckResult rdap = AskRdap(server, asked, stop);
    // The WHOIS server, asked first, gave no verdict: there is no other service to put it to.
    if (rdap.Verdict.Kind == TVerdictKind::Available &&
        FalseFreeServiceOf(FFalseFree, HostOf(server.RdapBase)))
        return Confirmed(std::move(rdap), HostOf(server.RdapBase), std::nullopt);
    return rdap;
}

TCheckResult TWhoisLookup::Confirmed(TCheckResult free, const std::string& host,
                                     std::optional<TCheckResult> other) const
{
    // Precondition: host has an entry in FFalseFree. Both callers check FalseFreeServiceOf before
    // calling, because its result is dereferenced here.
    const TFalseFreeService& service = *FalseFreeServiceOf(FFalseFree, host);
    const std::string doubt = host + " " + service.What + " (seen " + service.Seen + ")";
    // A definite answer from the other service wins and is prefixed by why it was asked. Any other
    // answer, or none, leaves the free verdict standing, with the doubt placed before any existing
    // note.
    if (other && IsDefinite(*other)) {
        other->Answer = doubt + ", so " + other->Source + " was asked too:\n\n" + other->Answer;
        return std::move(*other);
    }
    free.Verdict.Note = doubt + ", and no other service of the registry confirmed this \"free\"." +
                        (free.Verdict.Note.empty() ? "" : " " + free.Verdict.Note);
    return free;
}

TCheckResult TWhoisLookup::AskWhois(const TWhoisServer& server, const std::string& asked,
                                    std::string_view suffix, const TStopSignal& stop)
{
    std::string answer;
    // A server Query template has its first "NAME" replaced by the full name, so "domain NAME"
    // becomes "domain example.de". Without a template, the bare name is sent. A template lacking
    // NAME is sent unchanged.
    std::string request = server.Query.empty() ? asked : server.Query;
    if (const std::size_t at = request.find("NAME"); !server.Query.empty() && at != std::string::npos)
        request.replace(at, 4, asked);
    const TQueryResult query = AskHost(server, request, answer, stop);
    // A stop counts no failure and sets no down mark.
    if (query == TQueryResult::Aborted)
        return NotAnswered(TNoAnswer::Stopped);
    // An Unreachable host is marked down for DownFor (60 s), and AskOnce skips it until then.
    if (query == TQueryResult::Unreachable)
        FDownUntil[server.Host] = Clock::now() + DownFor;
    TCheckResult result;
    int& failures = FFailuresInRow[server.Host];
    // Failed and Empty add one to the host's run of failures, and any other end, Unreachable
    // included, resets it to 0. The test below uses ==, so the Refusal text is set only on the
    // third failure in a row. From then on AskOnce skips the host.
    failures = query == TQueryResult::Failed || query == TQueryResult::Empty ? failures + 1 : 0;
    // Every later name would cost it the whole wait again: said once, in the run's closing message.
    if (failures == MaxFailuresInRow) {
        FFailedForRun.insert(server.Host);
        result.Refusal = server.Host + " failed " + std::to_string(failures) +
                         " questions in a row. Its other names in this run were not asked there" +
                         (server.RdapBase.empty() ? "" : " but at its RDAP service") +
                         "; the next run asks them again.";
    }
    // A query that failed left only its error's name in place of an answer: nothing to read.
    if (query == TQueryResult::Answered) {
        // ClassifyAnswer reads the answer by the server's Wording and fills Signals. A registered
        // answer also has ReadRecordEnd add what it reads into the same Signals.
        result.Verdict = ClassifyAnswer(answer, suffix, asked, server.Wording, &result.Signals);
        if (result.Verdict.Kind == TVerdictKind::Registered)
            ReadRecordEnd(answer, result.Signals);
    }
    // AnswerToShow runs for every outcome, so a failed query still gets a text built from its
    // verdict and whatever answer holds.
    result.Answer = AnswerToShow(answer, suffix, result.Verdict);
    result.Source = server.Host;
    return result;
}

TCheckResult TWhoisLookup::AskRdap(const TWhoisServer& server, const std::string& asked,
                                   const TStopSignal& stop)
{
    // An RDAP service keeps the registry's spacing too, as a server of its own.
    if (!FRdapPace.Pace(HostOf(server.RdapBase), server.SpacingMs, &stop))
        return NotAnswered(TNoAnswer::Stopped);
    // Source names the RDAP base, not the WHOIS host. That is why Check's comparison with
    // registry.Host sends a limit from RDAP to FRdapPace.
    TCheckResult result =
        RdapResult(FRdap.Get(RdapDomainUrl(server.RdapBase, asked), &stop), asked, server.RdapBase);
    result.Source = "RDAP " + server.RdapBase;
    return result;
}

TQueryResult TWhoisLookup::AskHost(const TWhoisServer& server, std::string_view domain, std::string& answer,
                                   const TStopSignal& stop)
{
    // FClient serves every server, so each call resets host, port, spacing, wait and request, and
    // nothing from the previous server carries over. ConnectTimeoutMs is not set here and stays as
    // BeginRun left it.
    FClient.SetHostName(server.Host);
    FClient.Port = server.Port;
    FClient.SpacingMs = server.SpacingMs;
    FClient.ReceiveWaitMs = server.AnswerWaitMs;
    FClient.Request = std::string(domain);
    return FClient.Query(answer, &stop);
}

TDetails TWhoisLookup::MoreInfo(std::string_view domain, const TWhoisServer& registry,
                                const TStopSignal& stop)
{
    TDetails details;
    details.Domain = std::string(domain);
    // Without a WHOIS host, the details hold only the domain name.
    if (registry.Host.empty())
        return details;
    std::string registryAnswer;
    // A stop during the registry's question returns Stopped with no answer. Any other outcome goes
    // on with whatever registryAnswer holds.
    if (AskHost(registry, domain, registryAnswer, stop) == TQueryResult::Aborted) {
        details.Stopped = true;
        return details;
    }
    // The first detail server: the registrar's, where the registry names one; else the registry.
    std::string first = registryAnswer;
    std::string registrarFailure;
    TWhoisServer registrar;
    // The registrar is asked only when the registry names a server that SetWhoisHost accepts and
    // that server differs in host or port. A registry that names itself is therefore not asked
    // twice.
    if (SetWhoisHost(registrar, RegistrarWhoisServer(registryAnswer)) && !registrar.Host.empty() &&
        (registrar.Host != registry.Host || registrar.Port != registry.Port)) {
        std::string answer;
        const TQueryResult query = AskHost(registrar, domain, answer, stop);
        if (query == TQueryResult::Aborted) {
            details.Stopped = true;
            return details;
        }
        if (query == TQueryResult::Answered)
            first = answer;
        else {
            // A failed registrar question clears first so that the cut comes out short and the
            // registry's answer is used instead, preceded by the failure line.
            first.clear();
            registrarFailure = "The registrar's server " + registrar.Host +
                               " could not be asked: " + Failure(query, FClient.Error()) +
                               ". The registry's record follows.\n\n";
        }
    }
    details.Answer = CutDetailAnswer(first);
    // The fallback: the registry's own answer, whole.
    if (details.Answer.size() < MinDetailAnswer)
        details.Answer = registrarFailure + registryAnswer;
    // Enough is true only when the kept answer reaches MinDetailAnswer. A short answer is still
    // returned, with Enough false.
    details.Enough = details.Answer.size() >= MinDetailAnswer;
    return details;
}

void TWhoisLookup::Status(const std::string& text)
{
    // Without a handler, status texts are dropped.
    if (OnStatus)
        OnStatus(text);
}
