#include "WhoisClient.h"

#include "WinsockError.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace {

// A failed step reports its errno as the WinSock number; take errno before anything
// else (an event handler, say) can overwrite it.
int32_t LastSocketError()
{
    return WinsockErrorFromErrno(errno);
}

// Whether the socket's handshake is over. To a near host it often is by the time a connect without
// blocking returns, and a wait for it would cost two calls more for each question.
bool Established(int socket)
{
    tcp_info info{};
    socklen_t length = sizeof info;
    return ::getsockopt(socket, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
           info.tcpi_state == TCP_ESTABLISHED;
}

// WinSock numbers the receive event reports relative to its base.
constexpr int32_t WinsockErrorBase = 10000;
// What a name that cannot be resolved reports.
constexpr int32_t HostNotFound = 11001;
// What an answer that reached MaxAnswerBytes reports: WSAEMSGSIZE.
constexpr int32_t AnswerTooLong = 10040;

} // namespace

void TWhoisClient::SetHostName(std::string name)
{
    hostName_ = std::move(name);
}

TQueryResult TWhoisClient::Query(std::string& Answer, const TStopSignal* stop)
{
    // The stop every wait of this query ends at, until it returns.
    stop_ = stop;
    struct TStopScope
    {
        const TStopSignal*& Current;
        ~TStopScope() { Current = nullptr; }
    } scope{stop_};
    Answer.clear();
    error_ = 0;
    const std::string host = hostName_;
    const std::string request = Request;
    switch (resolver_.Resolve(host, Port, addresses_, stop)) {
    case TResolver::TStatus::Aborted:
        return TQueryResult::Aborted;
    case TResolver::TStatus::NotFound:
        error_ = HostNotFound;
        Answer = *ErrorText(error_);
        return TQueryResult::Unreachable;
    case TResolver::TStatus::Resolved:
        break;
    }

    // A server is its host and port: two registries on one host are two servers.
    const std::string server = ServerName(host, Port);
    ExchangeStatus last;
    for (int exchanges = 0; exchanges < MaxExchanges; ++exchanges) {
        if (AbortRequested() || !pacer_.Pace(server, SpacingMs, stop_))
            return TQueryResult::Aborted;
        last = Exchange(addresses_, request, Answer);
        if (AbortRequested()) {
            Answer.clear();
            return TQueryResult::Aborted;
        }
        // Part of an answer from an exchange that failed is no answer.
        if (last.Failed())
            Answer.clear();
        // A server that cannot be reached, keeps silent, drips past the deadline or streams without
        // end is not asked again.
        if (last.Failure == TFailure::Connect || last.Failure == TFailure::Deadline ||
            last.Failure == TFailure::Silent || last.Failure == TFailure::Overflow)
            break;
        if (!Answer.empty())
            return TQueryResult::Answered;
    }
    if (!last.Failed())
        return TQueryResult::Empty;
    error_ = last.WinsockError;
    if (const auto text = ErrorText(error_))
        Answer = *text;
    return last.Failure == TFailure::Connect ? TQueryResult::Unreachable : TQueryResult::Failed;
}

TWhoisClient::ExchangeStatus TWhoisClient::Exchange(const std::vector<TSocketAddress>& addresses,
                                                    const std::string& request, std::string& Answer)
{
    Answer.clear();
    const auto deadline = Clock::now() + std::chrono::milliseconds(ExchangeDeadlineMs);
    Raise(BeforeConnect);
    int32_t connectError = 0;
    const TDescriptor socket = Connect(addresses, connectError);
    Raise(AfterConnect, socket.Valid(), socket.Valid() ? 0 : -1);
    if (!socket.Valid())
        return {TFailure::Connect, connectError};
    const int fd = socket.Get();

    ExchangeStatus status;
    const std::string wire = request + "\r\n";
    Raise(BeforeSendInformation);
    // MSG_NOSIGNAL: a peer that already hung up must yield an error, not kill the program.
    const ssize_t sent = ::send(fd, wire.data(), wire.size(), MSG_NOSIGNAL);
    if (sent == -1)
        status = {TFailure::Other, LastSocketError()};
    Raise(AfterSendInformation, sent != -1, static_cast<int32_t>(sent));

    if (!status.Failed()) {
        Raise(BeforeReciveInformation);
        int32_t statusValue = static_cast<int32_t>(sent);
        std::array<char, ReceiveBufferSize> buffer;
        std::size_t received = 0;
        ssize_t result = 0;
        // Nothing is there before the server has had time to answer, nor after a read that left
        // room: the wait comes first then. A read that filled the buffer may have left more.
        bool drained = true;
        // The server's end came in: everything it sent is queued ahead of it, and a read that
        // leaves room has taken the rest, so no read is spent to learn that nothing follows.
        bool serverDone = false;
        // The bound counts received bytes, not answer bytes: a stream of zero bytes adds
        // nothing to the answer and must still end.
        while (received < MaxAnswerBytes) {
            const std::size_t room = std::min(buffer.size(), MaxAnswerBytes - received);
            if (!drained) {
                result = ::recv(fd, buffer.data(), room, MSG_DONTWAIT);
            } else {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                const bool lastChance = left <= ReceiveWaitMs;
                const int wait = static_cast<int>(
                    std::max<decltype(left)>(std::min<decltype(left)>(left, ReceiveWaitMs), 0));
                const short events = WaitFor(fd, POLLIN | POLLRDHUP, wait);
                serverDone = (events & POLLRDHUP) != 0;
                if (events != 0)
                    result = ::recv(fd, buffer.data(), room, MSG_DONTWAIT);
                else if ((lastChance || received == 0) && !AbortRequested()) {
                    errno = ETIMEDOUT;
                    result = -1;
                    status.Failure = received == 0 && !lastChance ? TFailure::Silent : TFailure::Deadline;
                } else
                    result = 0;
            }
            if (result == -1 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                drained = true;
                continue;
            }
            if (result == -1) {
                status = {status.Failure == TFailure::None ? TFailure::Other : status.Failure,
                          LastSocketError()};
                statusValue = status.WinsockError - WinsockErrorBase;
                break;
            }
            if (result == 0)
                break;
            received += static_cast<std::size_t>(result);
            const char* begin = buffer.data();
            const char* end = begin + result;
            Answer.append(begin, std::find(begin, end, '\0'));
            drained = static_cast<std::size_t>(result) < room;
            if (drained && serverDone)
                break;
        }
        // An answer that reached the cap was cut short: whatever it said, its end is missing.
        if (received >= MaxAnswerBytes) {
            status = {TFailure::Overflow, AnswerTooLong};
            statusValue = AnswerTooLong - WinsockErrorBase;
        }
        Raise(AfterReciveInformation, result != -1, statusValue);
    }

    ::shutdown(fd, SHUT_RD);
    return status;
}

TDescriptor TWhoisClient::Connect(const std::vector<TSocketAddress>& addresses, int32_t& winsockError)
{
    int error = EADDRNOTAVAIL;
    const auto deadline = Clock::now() + std::chrono::milliseconds(ConnectTimeoutMs);
    for (const TSocketAddress& address : addresses) {
        // Without blocking, so the wait can be bounded and sliced for the idle callback.
        TDescriptor socket(
            ::socket(address.Address.ss_family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
        if (!socket.Valid()) {
            error = errno;
            continue;
        }
        error = 0;
        if (::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address.Address), address.Length) !=
            0) {
            error = errno;
            if (error == EINPROGRESS && Established(socket.Get())) {
                error = 0;
            } else if (error == EINPROGRESS) {
                error = ETIMEDOUT;
                int wait = -1;
                if (ConnectTimeoutMs > 0) {
                    const auto left =
                        std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
                    wait = static_cast<int>(std::max<decltype(left)>(left, 0));
                }
                if (WaitFor(socket.Get(), POLLOUT, wait)) {
                    socklen_t length = sizeof error;
                    if (::getsockopt(socket.Get(), SOL_SOCKET, SO_ERROR, &error, &length) != 0)
                        error = errno;
                }
            }
        }
        if (error == 0) {
            winsockError = 0;
            return socket;
        }
        if (AbortRequested())
            break;
    }
    winsockError = WinsockErrorFromErrno(error);
    return {};
}

// Waits up to ms (forever when negative) for the socket to be ready, or for the stop; the events
// that came, none when it was not ready.
short TWhoisClient::WaitFor(int socket, short events, int ms)
{
    pollfd entry{socket, events, 0};
    const TDeadline deadline = ms < 0 ? TDeadline::max() : DeadlineIn(std::chrono::milliseconds(ms));
    return ::WaitFor({&entry, 1}, deadline, stop_) == TWaitResult::Ready ? entry.revents : 0;
}

std::optional<std::string> TWhoisClient::ErrorText(int32_t winsockError)
{
    const std::optional<std::string_view> name = WinsockErrorName(winsockError);
    if (!name)
        return std::nullopt;
    return "Error " + std::string(*name);
}

void TWhoisClient::Raise(const TNotifyEvent& event)
{
    if (event)
        event(*this);
}

void TWhoisClient::Raise(const TAfterNetworkOperation& event, bool theResult, int32_t errorNumb)
{
    if (event)
        event(*this, theResult, errorNumb);
}
