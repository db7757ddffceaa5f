#include "DnsStage.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

TDnsStage::TDnsStage(std::unique_ptr<TNsResolver> resolver, TCommandRun& run,
                     std::function<bool(TQuestion)> hand, std::function<void(const TQuestion&)> dropped)
    : FResolver(std::move(resolver)), FRun(run), FHand(std::move(hand)), FDropped(std::move(dropped)),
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
                    FDropped(waiting->Question);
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
                out += !waiting->Delegated.has_value();
            }
        }
        for (const auto& waiting : toAsk) {
            // The cache settles these; the DNS would add nothing.
            if (waiting->Question.Kind != TQuestionKind::Ask) {
                waiting->Delegated = false;
                continue;
            }
            FResolver->Ask(waiting->Question.AskedName() + waiting->Question.Suffix,
                           [waiting](bool delegated) { waiting->Delegated = delegated; });
        }
        HandDecided();
        {
            const std::lock_guard lock(FLock);
            if (FClosed && FQueue.empty())
                return;
        }
        pollfd wake{FWake, POLLIN, 0};
        FResolver->Wait({&wake, 1}, TDeadline::max(), FRun.Stop);
        if (wake.revents & POLLIN) {
            uint64_t count = 0;
            [[maybe_unused]] const ssize_t got = ::read(FWake, &count, sizeof count);
        }
    }
}

void TDnsStage::HandDecided()
{
    for (;;) {
        std::shared_ptr<TWaiting> front;
        {
            const std::lock_guard lock(FLock);
            if (FQueue.empty() || !FQueue.front()->Delegated) {
                FRun.DnsFrontLine = FQueue.empty() ? 0 : FQueue.front()->Question.Line;
                return;
            }
            front = std::move(FQueue.front());
            FQueue.pop_front();
            FRun.DnsFrontLine = FQueue.empty() ? 0 : FQueue.front()->Question.Line;
            if (FQueue.size() + 1 == MaxPending / 2)
                FRoom.notify_all();
        }
        TQuestion question = std::move(front->Question);
        if (*front->Delegated)
            question.Kind = TQuestionKind::Delegated;
        // A worker refuses only once the command is stopped: the rest is dropped at the next turn.
        if (!FHand(question)) {
            FDropped(question);
            return;
        }
    }
}
