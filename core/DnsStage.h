// The DNS stage of a run: before a name is put to its registry, the DNS is asked for its name
// servers, and a name the DNS shows delegated is settled as taken without spending the registry's
// ration. The DNS never makes a name free: everything else goes to the registry as before. The
// questions are asked ahead, a window of them at once, and each is handed on to its registry's
// worker as soon as the DNS has answered for it, so one name whose servers never answer holds no
// other back. A resolver that answers nothing at all is left alone after SilentLimit questions in
// a row, and the run goes on at the registries' pace alone.
#pragma once

#include <poll.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "CheckStage.h"
#include "Parking.h"
#include "RegistryWorker.h"
#include "Wait.h"

// What the DNS said of a domain's NS records.
enum class TNsAnswer
{
    Delegated,    // its NS records are there
    NotDelegated, // a reply without them (NXDOMAIN, no NS, a failure the server reported)
    NoReply,      // nothing came back in time
};

// Asks the DNS for the NS records of domains, many at once, on the thread of the stage that owns it.
class TNsResolver
{
  public:
    virtual ~TNsResolver() = default;
    // Whether the resolver has any server to ask.
    virtual bool HasServers() const = 0;
    // What the DNS said of a domain, and for a delegated one the host names of its name servers.
    using TDone = std::function<void(TNsAnswer answer, const std::vector<std::string>& servers)>;
    // Asks about domain; done runs inside a later Wait with what the DNS said.
    virtual void Ask(const std::string& domain, TDone done) = 0;
    // Asks for the TXT records of name; done runs inside a later Wait with each record's text (its
    // strings joined), none when there are none or no answer came.
    virtual void AskTexts(const std::string& name,
                          std::function<void(std::vector<std::string> texts)> done) = 0;
    // Waits for replies and for extra, until deadline or stop, running the done of each reply.
    virtual void Wait(std::span<pollfd> extra, TDeadline deadline, const TStopSignal& stop) = 0;
};
using TNsResolverFactory = std::function<std::unique_ptr<TNsResolver>()>;

// Checks for the registries' workers, each asking through a resolver of its own.
TDelegationCheckFactory DelegationCheck(TNsResolverFactory resolver);

// The DNS stage of the runs that ask the DNS first, asking through the resolvers resolver makes;
// a taken name is parked where its name servers are one of parking's services (none: never).
TStageFactory DnsStage(TNsResolverFactory resolver, std::shared_ptr<const TParkingServices> parking = {});

class TDnsStage : public TCheckStage
{
  public:
    // How many DNS questions are out at once, and how many questions wait for the stage at most.
    static constexpr std::size_t Window = 64;
    static constexpr std::size_t MaxPending = 4096;
    // Questions in a row without a reply after which the DNS is asked nothing more in the run.
    static constexpr int SilentLimit = 20;
    // The longest a name waits for the DNS, its NS and "_for-sale" questions together, whatever the
    // resolver does: then it goes on as one the DNS did not answer.
    static constexpr std::chrono::seconds NameDeadline{3};

    // The stage keeps run's DnsFrontLine; it says once, through links, that the DNS stopped answering.
    TDnsStage(std::unique_ptr<TNsResolver> resolver, TCommandRun& run, TStageLinks links,
              std::shared_ptr<const TParkingServices> parking);
    ~TDnsStage() override;
    TDnsStage(const TDnsStage&) = delete;
    TDnsStage& operator=(const TDnsStage&) = delete;

    bool Push(TQuestion question) override;
    void Close() override;

  private:
    struct TWaiting
    {
        TQuestion Question;
        bool Asked = false;
        TDeadline GiveUpAt{};             // when asked: past it, the DNS did not answer
        bool Passed = false;              // handed on without a question: the DNS saw nothing of it
        std::optional<TNsAnswer> Answer;  // what the DNS said, once it did
        std::vector<std::string> Servers; // its name servers, when delegated
        std::string ForSale;              // its "_for-sale" record, when delegated and it has one
    };

    void Run();
    void Wake();
    // Hands on every question the DNS has answered for.
    void HandDecided();
    // Gives up on the questions out past their deadline; the soonest deadline still to come.
    TDeadline GiveUpOverdue();
    // Counts answer towards SilentLimit; true while the DNS is still asked.
    bool Heard(TNsAnswer answer);

    std::unique_ptr<TNsResolver> FResolver;
    TCommandRun& FRun;
    TStageLinks FLinks;
    std::shared_ptr<const TParkingServices> FParking;
    int FSilentInRow = 0; // the stage's thread alone
    bool FDeaf = false;   // the DNS stopped answering: questions pass unasked
    int FWake;            // an eventfd: a question came, or the feeder closed
    mutable std::mutex FLock;
    std::condition_variable FRoom;
    std::deque<std::shared_ptr<TWaiting>> FQueue; // in the order they came
    bool FClosed = false;
    std::thread FThread;
};
