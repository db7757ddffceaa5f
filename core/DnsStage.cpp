#include "DnsStage.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {
// The evidence of a name the DNS shows delegated to servers; parked where they are a parking or
// sales service's.
std::shared_ptr<const TCheckResult> DelegatedResult(const TQuestion& question,
                                                    const std::vector<std::string>& servers,
                                                    const std::string& forSale,
                                                    const TParkingServices& parking)
{
    auto result = std::make_shared<TCheckResult>();
    result->Verdict.Kind = TVerdictKind::Registered;
    result->Verdict.Recognised = true;
    result->Source = DnsSource;
    result->Answer =
        "The DNS names the name servers of " + question.AskedName() + question.Suffix + ": it is registered.";
    // Its owner's own word that it is for sale says more than where it is parked.
    if (!forSale.empty()) {
        result->Signals.Kind = TSignal::ForSale;
        result->Signals.Detail = forSale;
        return result;
    }
    for (const std::string& server : servers)
        if (const std::string_view service = parking.Of(server); !service.empty()) {
            result->Signals.Kind = TSignal::Parked;
            result->Signals.Detail = "its name server " + server + " is " + std::string(service) + "'s";
            break;
        }
    return result;
}
// The "_for-sale" record of RFC 10023 among texts: the first that starts with its version tag.
std::string ForSaleRecord(const std::vector<std::string>& texts)
{
    for (const std::string& text : texts)
        if (text.starts_with("v=FORSALE1;"))
            return text;
    return {};
}
} // namespace

TDelegationCheckFactory DelegationCheck(TNsResolverFactory resolver)
{
    return [resolver]() -> TDelegationCheck {
        std::shared_ptr<TNsResolver> asker = resolver();
        if (!asker || !asker->HasServers())
            return {};
        // A DNS that answers nothing is left alone for a while, as the stage leaves it for its run.
        auto silent = std::make_shared<int>(0);
        auto restFrom = std::make_shared<TDeadline>();
        return [asker, silent, restFrom](const std::string& domain,
                                         const TStopSignal& stop) -> std::optional<bool> {
            const auto now = std::chrono::steady_clock::now();
            if (*silent >= TDnsStage::SilentLimit) {
                if (now < *restFrom + std::chrono::minutes(1))
                    return std::nullopt;
                *silent = 0;
            }
            std::optional<TNsAnswer> answer;
            asker->Ask(domain, [&answer](TNsAnswer said, const std::vector<std::string>&) { answer = said; });
            // The resolver's own time-outs end the question; the bound is for a resolver gone wrong.
            const TDeadline deadline = DeadlineIn(std::chrono::seconds(10));
            while (!answer && !stop.Raised() && std::chrono::steady_clock::now() < deadline)
                asker->Wait({}, deadline, stop);
            if (!answer || *answer == TNsAnswer::NoReply) {
                if (++*silent == TDnsStage::SilentLimit)
                    *restFrom = std::chrono::steady_clock::now();
                return std::nullopt;
            }
            *silent = 0;
            return *answer == TNsAnswer::Delegated;
        };
    };
}

TStageFactory DnsStage(TNsResolverFactory resolver, std::shared_ptr<const TParkingServices> parking)
{
    if (!parking)
        parking = std::make_shared<const TParkingServices>();
    return [resolver = std::move(resolver), parking](TCommandRun& run,
                                                     TStageLinks links) -> std::unique_ptr<TCheckStage> {
        if (!run.Options.DnsFirst)
            return nullptr;
        std::unique_ptr<TNsResolver> asking = resolver();
        if (!asking || !asking->HasServers()) {
            links.Status("The DNS has no servers to ask here: every name goes to its registry.");
            return nullptr;
        }
        return std::make_unique<TDnsStage>(std::move(asking), run, std::move(links), parking);
    };
}

TDnsStage::TDnsStage(std::unique_ptr<TNsResolver> resolver, TCommandRun& run, TStageLinks links,
                     std::shared_ptr<const TParkingServices> parking)
    : FResolver(std::move(resolver)), FRun(run), FLinks(std::move(links)), FParking(std::move(parking)),
      FWake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    if (FWake < 0)
        throw std::system_error(errno, std::generic_category(), "eventfd");
    FThread = std::thread(&TDnsStage::Run, this);
}

TDnsStage::~TDnsStage()
{
    Close();
    FThread.join();
    ::close(FWake);
}

bool TDnsStage::Push(TQuestion question)
{
    {
        std::unique_lock lock(FLock);
        // Refilled once half the room is free, so that the two threads do not wake each other for
        // every name.
        if (FQueue.size() >= MaxPending)
            FRoom.wait(lock, [this] { return FQueue.size() < MaxPending / 2 || FRun.Stop.Raised(); });
        if (FRun.Stop.Raised())
            return false;
        auto waiting = std::make_shared<TWaiting>();
        waiting->Question = std::move(question);
        FQueue.push_back(std::move(waiting));
    }
    Wake();
    return true;
}

void TDnsStage::Close()
{
    {
        const std::lock_guard lock(FLock);
        FClosed = true;
    }
    Wake();
}

void TDnsStage::Wake()
{
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t written = ::write(FWake, &one, sizeof one);
}

void TDnsStage::Run()
{
    for (;;) {
        std::vector<std::shared_ptr<TWaiting>> toAsk;
        {
            const std::lock_guard lock(FLock);
            if (FRun.Stop.Raised()) {
                for (const auto& waiting : FQueue)
                    FLinks.Dropped(waiting->Question);
                FQueue.clear();
                FRun.DnsFrontLine = 0;
                FRoom.notify_all();
                return;
            }
            // The window's questions out, the oldest first.
            std::size_t out = 0;
            for (const auto& waiting : FQueue) {
                if (out == Window)
                    break;
                if (!waiting->Asked) {
                    waiting->Asked = true;
                    toAsk.push_back(waiting);
                }
                out += !waiting->Answer.has_value();
            }
        }
        for (const auto& waiting : toAsk) {
            waiting->GiveUpAt = DeadlineIn(NameDeadline);
            // The cache or an earlier stage settles these.
            if (waiting->Question.Kind != TQuestionKind::Ask || waiting->Question.Settled) {
                waiting->Passed = true;
                waiting->Answer = TNsAnswer::NotDelegated;
                continue;
            }
            // A DNS that stopped answering would only cost its wait, here or after the registry.
            if (FDeaf) {
                waiting->Answer = TNsAnswer::NoReply;
                continue;
            }
            FResolver->Ask(waiting->Question.AskedName() + waiting->Question.Suffix,
                           [this, waiting](TNsAnswer answer, const std::vector<std::string>& servers) {
                               // Given up on at its deadline, and maybe handed on already.
                               if (waiting->Answer)
                                   return;
                               // Those still out when the DNS is given up go on without it.
                               const bool heard = Heard(answer);
                               if (!heard || answer != TNsAnswer::Delegated) {
                                   waiting->Answer = heard ? answer : TNsAnswer::NoReply;
                                   return;
                               }
                               waiting->Servers = servers;
                               // A taken name's owner may say it is for sale: asked before it goes on.
                               FResolver->AskTexts("_for-sale." + waiting->Question.AskedName() +
                                                       waiting->Question.Suffix,
                                                   [waiting](std::vector<std::string> texts) {
                                                       if (waiting->Answer)
                                                           return;
                                                       waiting->ForSale = ForSaleRecord(texts);
                                                       waiting->Answer = TNsAnswer::Delegated;
                                                   });
                           });
        }
        const TDeadline next = GiveUpOverdue();
        HandDecided();
        {
            const std::lock_guard lock(FLock);
            if (FClosed && FQueue.empty())
                return;
        }
        // Never longer than the first name's deadline: a resolver that keeps a question without
        // a socket or a time-out of its own (a refusal retried, a reply lost) holds nothing for ever.
        pollfd wake{FWake, POLLIN, 0};
        FResolver->Wait({&wake, 1}, next, FRun.Stop);
        if (wake.revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(FWake, &count, sizeof count);
        }
    }
}

TDeadline TDnsStage::GiveUpOverdue()
{
    std::vector<std::shared_ptr<TWaiting>> out;
    {
        const std::lock_guard lock(FLock);
        for (const auto& waiting : FQueue) {
            if (!waiting->Asked)
                break;
            if (!waiting->Answer)
                out.push_back(waiting);
        }
    }
    const TDeadline now = TWaitClock::now();
    TDeadline next = TDeadline::max();
    for (const auto& waiting : out) {
        if (waiting->GiveUpAt > now) {
            next = std::min(next, waiting->GiveUpAt);
            continue;
        }
        // A delegation seen, its "_for-sale" question unanswered: still taken.
        if (!waiting->Servers.empty()) {
            waiting->Answer = TNsAnswer::Delegated;
            continue;
        }
        Heard(TNsAnswer::NoReply);
        waiting->Answer = TNsAnswer::NoReply;
    }
    return next;
}

bool TDnsStage::Heard(TNsAnswer answer)
{
    if (FDeaf)
        return false;
    FSilentInRow = answer == TNsAnswer::NoReply ? FSilentInRow + 1 : 0;
    if (FSilentInRow < SilentLimit)
        return true;
    FDeaf = true;
    FLinks.Status("The DNS has not answered " + std::to_string(SilentLimit) +
                  " questions in a row: the rest of this run asks the registries alone.");
    return false;
}

void TDnsStage::HandDecided()
{
    std::vector<std::shared_ptr<TWaiting>> decided;
    {
        const std::lock_guard lock(FLock);
        // Only the asked ones can be answered: they are at the front, with at most a window of them
        // still out among them.
        std::size_t undecided = 0;
        for (auto at = FQueue.begin(); at != FQueue.end() && (*at)->Asked && undecided < Window;) {
            if ((*at)->Answer) {
                decided.push_back(std::move(*at));
                at = FQueue.erase(at);
            } else {
                ++undecided;
                ++at;
            }
        }
        FRun.DnsFrontLine = FQueue.empty() ? 0 : FQueue.front()->Question.Line;
        if (!decided.empty() && FQueue.size() < MaxPending / 2 &&
            FQueue.size() + decided.size() >= MaxPending / 2)
            FRoom.notify_all();
    }
    for (std::size_t i = 0; i < decided.size(); ++i) {
        TQuestion question = std::move(decided[i]->Question);
        if (decided[i]->Answer == TNsAnswer::Delegated)
            question.Settled = DelegatedResult(question, decided[i]->Servers, decided[i]->ForSale, *FParking);
        else if (!decided[i]->Passed)
            question.Seen = decided[i]->Answer == TNsAnswer::NotDelegated ? "the DNS names no name servers"
                                                                          : "the DNS did not answer";
        // A worker refuses only once the command is stopped: the rest is dropped here.
        if (!FLinks.Hand(question)) {
            FLinks.Dropped(question);
            for (std::size_t rest = i + 1; rest < decided.size(); ++rest)
                FLinks.Dropped(decided[rest]->Question);
            return;
        }
    }
}
