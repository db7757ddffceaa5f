/*
 * Runs a DNS server on a loopback port for the resolver tests, answering over UDP and TCP on the
 * same port number from one background thread. The constructor binds both sockets and a stop pipe,
 * then starts Run, which polls all three; the destructor writes to the pipe and joins. Tests shape
 * the answers through the setters, which take FLock, the same lock Reply holds while it reads the
 * sets and the mode and records each question in FAsked. UDP replies are queued in FPending with
 * the current delay and sent by SendDue, whose result is also Run's poll time-out; TCP connections
 * are served one at a time inline, as two-byte length-framed messages.
 */
#include "DnsTestServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <system_error>

#include "myutils.h"

namespace {
// Throws with the current errno, so it must be called right after the failing call, before
// anything else can change errno.
[[noreturn]] void Fail(const char* what)
{
    throw std::system_error(errno, std::generic_category(), what);
}

// Appends value as two bytes, high byte first, e.g. 258 gives 0x01 0x02.
void Put16(std::string& out, int value)
{
    out += char(value >> 8);
    out += char(value & 0xff);
}

// Turns a dotted name into length-prefixed labels with a closing zero byte, e.g. "a.co.uk" becomes
// \1a\2co\2uk\0; an empty name gives only the zero byte, and a trailing dot adds no empty label.
std::string Labels(const std::string& name)
{
    std::string wire;
    std::size_t start = 0;
    while (start < name.size()) {
        // npos from find is capped at the name's size, so the last label runs to the end of the
        // name.
        const std::size_t dot = std::min(name.find('.', start), name.size());
        wire += char(dot - start);
        wire += name.substr(start, dot - start);
        start = dot + 1;
    }
    return wire + '\0';
}

// An NS record for owner naming ns.
std::string NsRecord(const std::string& owner, const std::string& ns, int recordClass = 1)
{
    // Owner, type, class, a fixed four-byte TTL, then the data length and the server's name as
    // labels; Chaos mode passes 3 as recordClass.
    std::string record = Labels(owner);
    Put16(record, 2); // NS
    Put16(record, recordClass);
    record += std::string("\0\0\x0e\x10", 4);
    const std::string data = Labels(ns);
    // The data length covers the labels of ns, closing zero included.
    Put16(record, int(data.size()));
    return record + data;
}

// The name the query asks about, and where its question ends.
std::string QueryName(const std::string& query, std::size_t& end)
{
    std::string name;
    // The question starts after the 12-byte header; compressed names are not followed.
    std::size_t at = 12;
    while (at < query.size() && query[at] != 0) {
        const std::size_t length = static_cast<unsigned char>(query[at]);
        // Labels are joined with dots; a length that runs past the end of the query is cut short
        // by substr.
        name += (name.empty() ? "" : ".") + query.substr(at + 1, length);
        at += length + 1;
    }
    // Past the closing zero come two bytes of type and two of class; the result is capped at the
    // query's size for a short question.
    end = std::min(at + 5, query.size());
    // Lower-cased, so lookups in the server's sets ignore case.
    return LowerCase(name);
}
} // namespace

TDnsTestServer::TDnsTestServer()
    : FUdp(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)),
      FTcp(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
{
    // The kernel picks a free UDP port; another process may hold that number for TCP, so a port
    // whose TCP side is taken is given back and another one picked.
    constexpr int Attempts = 50;
    // Up to 50 ports are tried; only EADDRINUSE on the TCP side leads to another try, and any
    // other failure throws.
    for (int attempt = 1;; ++attempt) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        // The zeroed address has port 0, so the kernel chooses; getsockname then reads back the
        // port it chose.
        if (!FUdp.Valid() || !FTcp.Valid() ||
            ::bind(FUdp.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            ::getsockname(FUdp.Get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
            Fail("udp");
        // FPort is the UDP port, which the TCP socket then binds as well, so both sides share one
        // number.
        FPort = ntohs(address.sin_port);
        const int yes = 1;
        ::setsockopt(FTcp.Get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        if (::bind(FTcp.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
            ::listen(FTcp.Get(), 16) == 0)
            break;
        if (errno != EADDRINUSE || attempt == Attempts)
            Fail("tcp");
        // Fresh sockets replace the pair, because a socket that is already bound cannot be bound
        // to another port.
        FUdp = TDescriptor(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        FTcp = TDescriptor(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    }
    // A pipe whose write end wakes the thread's poll at shutdown.
    std::array<int, 2> ends{};
    if (::pipe2(ends.data(), O_CLOEXEC) != 0)
        Fail("pipe");
    FStopRead = TDescriptor(ends[0]);
    FStopWrite = TDescriptor(ends[1]);
    // Started last, once every descriptor it polls exists.
    FThread = std::thread(&TDnsTestServer::Run, this);
}

TDnsTestServer::~TDnsTestServer()
{
    // One byte on the pipe ends Run, and any ServeTcp call it is in, at the next poll; join then
    // waits for the thread to finish.
    const char wake = 1;
    [[maybe_unused]] const auto written = ::write(FStopWrite.Get(), &wake, 1);
    FThread.join();
}

// Names are added lower-cased; inAuthority is one flag for the whole server, so the latest call
// decides it for every delegated name.
void TDnsTestServer::Delegate(std::vector<std::string> names, bool inAuthority)
{
    const std::lock_guard lock(FLock);
    for (std::string& name : names)
        FDelegated.insert(LowerCase(name));
    FInAuthority = inAuthority;
}

// A parked name is delegated too, so it gets NS records, whose host names Reply puts under the
// parking domain.
void TDnsTestServer::Park(std::vector<std::string> names)
{
    const std::lock_guard lock(FLock);
    for (std::string& name : names) {
        FDelegated.insert(LowerCase(name));
        FParked.insert(LowerCase(name));
    }
}

// Stored under the "_for-sale." name that the TXT question asks about, so Reply finds it by the
// question's name alone.
void TDnsTestServer::ForSale(std::map<std::string, std::string> records)
{
    const std::lock_guard lock(FLock);
    for (auto& [name, text] : records)
        FForSale["_for-sale." + LowerCase(name)] = text;
}

// These names get NOERROR with no records.
void TDnsTestServer::WithoutNs(std::vector<std::string> names)
{
    const std::lock_guard lock(FLock);
    for (std::string& name : names)
        FWithoutNs.insert(LowerCase(name));
}

// These names get no reply at all, over UDP or TCP.
void TDnsTestServer::Lame(std::vector<std::string> names)
{
    const std::lock_guard lock(FLock);
    for (std::string& name : names)
        FLame.insert(LowerCase(name));
}

void TDnsTestServer::SetMode(TMode mode)
{
    const std::lock_guard lock(FLock);
    FMode = mode;
}

// Added to each UDP reply's send time; TCP replies are not delayed.
void TDnsTestServer::SetDelay(std::chrono::milliseconds delay)
{
    const std::lock_guard lock(FLock);
    FDelay = delay;
}

// Sends each queued UDP reply whose time has come, in time order, then returns the poll time-out
// until the next one is due, or -1 to wait without limit when none is queued.
int TDnsTestServer::SendDue()
{
    const auto now = std::chrono::steady_clock::now();
    // FPending is ordered by send time, so its first entry is the earliest.
    while (!FPending.empty() && FPending.begin()->first <= now) {
        const TPending& due = FPending.begin()->second;
        ::sendto(FUdp.Get(), due.Reply.data(), due.Reply.size(), 0,
                 reinterpret_cast<const sockaddr*>(&due.To), sizeof due.To);
        FPending.erase(FPending.begin());
    }
    if (FPending.empty())
        return -1;
    // Rounded up, so the wait never ends just before the reply is due.
    return int(std::chrono::ceil<std::chrono::milliseconds>(FPending.begin()->first - now).count());
}

// Returns a copy taken under the lock, because the server thread appends to FAsked while tests
// read it.
std::vector<std::string> TDnsTestServer::Asked() const
{
    const std::lock_guard lock(FLock);
    return FAsked;
}

void TDnsTestServer::Run()
{
    for (;;) {
        // Rebuilt on every pass, because poll writes revents into it.
        std::array<pollfd, 3> waits{
            {{FUdp.Get(), POLLIN, 0}, {FTcp.Get(), POLLIN, 0}, {FStopRead.Get(), POLLIN, 0}}};
        // A delayed reply wakes the loop when it falls due; a poll error other than an interrupt
        // ends the thread.
        if (::poll(waits.data(), waits.size(), SendDue()) < 0 && errno != EINTR)
            return;
        // Any event on the stop pipe, data or hang-up, ends the thread.
        if (waits[2].revents)
            return;
        if (waits[0].revents & POLLIN) {
            std::array<char, 4096> buffer;
            sockaddr_in from{};
            socklen_t fromLength = sizeof from;
            const ssize_t got = ::recvfrom(FUdp.Get(), buffer.data(), buffer.size(), 0,
                                           reinterpret_cast<sockaddr*>(&from), &fromLength);
            // Only datagrams longer than the 12-byte header are answered; shorter ones are
            // dropped.
            if (got > 12) {
                // An empty reply means none is sent, as for a lame name or in Silent mode.
                std::string reply = Reply(std::string(buffer.data(), std::size_t(got)), false);
                if (!reply.empty()) {
                    const std::lock_guard lock(FLock);
                    // Queued even with a zero delay, so SendDue sends it on the next pass of the
                    // loop.
                    FPending.emplace(std::chrono::steady_clock::now() + FDelay,
                                     TPending{std::move(reply), from});
                }
            }
        }
        if (waits[1].revents & POLLIN) {
            // Each connection is served to its end on this thread, so UDP waits in the meantime;
            // the descriptor closes when connection goes out of scope.
            const TDescriptor connection(::accept4(FTcp.Get(), nullptr, nullptr, SOCK_CLOEXEC));
            if (connection.Valid())
                ServeTcp(connection.Get());
        }
    }
}

void TDnsTestServer::ServeTcp(int connection)
{
    std::string data;
    std::array<char, 4096> buffer;
    for (;;) {
        pollfd waits[2] = {{connection, POLLIN, 0}, {FStopRead.Get(), POLLIN, 0}};
        // Gives up after 2 s without data, or at once on a stop.
        if (::poll(waits, 2, 2000) <= 0 || waits[1].revents)
            return;
        const ssize_t got = ::recv(connection, buffer.data(), buffer.size(), 0);
        // Zero means the client closed the connection; a negative value is an error.
        if (got <= 0)
            return;
        data.append(buffer.data(), std::size_t(got));
        // Handles every complete message in the buffer, each framed by a two-byte length, e.g.
        // 0x00 0x1d followed by 29 bytes of query; a partial message waits for more data.
        while (data.size() >= 2) {
            const std::size_t length =
                std::size_t(static_cast<unsigned char>(data[0]) << 8 | static_cast<unsigned char>(data[1]));
            if (data.size() < 2 + length)
                break;
            const std::string reply = Reply(data.substr(2, length), true);
            // Erased before the reply is sent, so a message that gets no answer is still consumed.
            data.erase(0, 2 + length);
            if (reply.empty())
                continue;
            // Replies are framed the same way, length first.
            std::string framed;
            Put16(framed, int(reply.size()));
            framed += reply;
            if (::send(connection, framed.data(), framed.size(), MSG_NOSIGNAL) < 0)
                return;
        }
    }
}

std::string TDnsTestServer::Reply(const std::string& query, bool overTcp)
{
    std::size_t questionEnd = 0;
    const std::string name = QueryName(query, questionEnd);
    const std::lock_guard lock(FLock);
    // Every question is recorded, even one that gets no reply.
    FAsked.push_back(name);
    if (FLame.count(name))
        return {};
    const bool delegated = FDelegated.count(name) != 0;
    // NOERROR for a name that is delegated or listed without NS, NXDOMAIN for any other; ServFail
    // mode below overrides it.
    int rcode = delegated || FWithoutNs.count(name) ? 0 : 3; // NOERROR, or NXDOMAIN
    switch (FMode) {
    case TMode::Silent:
        return {};
    case TMode::Garbage: {
        // A header that promises 65535 answers, then seven bytes of nothing.
        static constexpr char header[] = "\x81\x80\x00\x01\xff\xff\x00\x00\x00\x00garbage";
        // Keeps the query's two-byte ID, so the reply still belongs to the question asked.
        return query.substr(0, 2) + std::string(header, sizeof header - 1);
    }
    case TMode::ServFail:
        rcode = 2;
        break;
    default:
        break;
    }
    // A TXT question: a "_for-sale" record where there is one.
    if (questionEnd >= 4 && static_cast<unsigned char>(query[questionEnd - 3]) == 16) {
        const auto record = FForSale.find(name);
        std::string reply = query.substr(0, 2);
        // The same flags as the NS reply below, with NXDOMAIN when the name has no for-sale
        // record.
        Put16(reply, 0x8180 | (record == FForSale.end() ? 3 : 0));
        // One question, one answer or none, and no authority or additional records.
        Put16(reply, 1);
        Put16(reply, record == FForSale.end() ? 0 : 1);
        Put16(reply, 0);
        Put16(reply, 0);
        // The question is copied back from the query byte for byte.
        reply += query.substr(12, questionEnd - 12);
        if (record != FForSale.end()) {
            reply += Labels(name);
            Put16(reply, 16);
            Put16(reply, 1);
            reply += std::string("\0\0\x0e\x10", 4);
            // The data is one character-string, a length byte followed by the text, so the text
            // must be at most 255 bytes.
            Put16(reply, int(record->second.size() + 1));
            reply += char(record->second.size());
            reply += record->second;
        }
        return reply;
    }
    // Over UDP, Truncate and Huge both send no records and set TC, so the client has to ask again
    // over TCP to see them.
    const bool cut = !overTcp && (FMode == TMode::Truncate || FMode == TMode::Huge);
    std::string records;
    int answers = 0, authorities = 0;
    // Records are made only for a delegated name under NOERROR; ServFail and a cut reply carry
    // none.
    if (rcode == 0 && delegated && !cut) {
        // OtherName gives the records to "other." plus the name, so they answer a name that was
        // not asked.
        const std::string owner = FMode == TMode::OtherName ? "other." + name : name;
        // Huge sends 1000 NS records, which only ever go out over TCP.
        const int count = FMode == TMode::Huge ? 1000 : 2;
        // Parked names get servers under the parking domain and the others under hosting.example,
        // with class 3 in Chaos mode; the count then goes into the answer or authority section
        // according to FInAuthority.
        for (int i = 0; i < count; ++i)
            records += NsRecord(owner,
                                "ns" + std::to_string(i + 1) +
                                    (FParked.count(name) ? ".sedoparking.com" : ".hosting.example"),
                                FMode == TMode::Chaos ? 3 : 1);
        (FInAuthority ? authorities : answers) = count;
    }
    std::string reply = query.substr(0, 2);
    Put16(reply, 0x8180 | (cut ? 0x0200 : 0) | rcode); // QR, RD, RA, maybe TC
    Put16(reply, 1);
    Put16(reply, answers);
    Put16(reply, authorities);
    Put16(reply, 0);
    reply += query.substr(12, questionEnd - 12);
    return reply + records;
}
