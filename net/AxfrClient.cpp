/*
 * Asks a DNS server for a whole zone by AXFR over TCP and hands on each name the zone delegates,
 * as a single label under its apex. TTransfer owns the non-blocking socket and makes every
 * connect, send and receive wait on poll, under a per-wait timeout and a stop signal, throwing
 * through Fail on any trouble. TransferZone builds the query, then reads length-prefixed messages
 * until the second SOA record, skipping questions and decoding record owners with ReadName.
 * ImportZoneTransfer feeds those labels to an index builder and a names writer and returns what
 * KeepZoneImport reports.
 */
#include "AxfrClient.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <vector>

#include "Descriptor.h"
#include "myutils.h"

namespace {
// Record types from the DNS standard: NS marks a delegation, SOA opens and closes a transfer, AXFR
// asks for the whole zone.
constexpr std::uint16_t TypeNs = 2, TypeSoa = 6, TypeAxfr = 252;

// Every failure in this file ends here as a std::runtime_error, so callers need catch only that
// type.
[[noreturn]] void Fail(const std::string& why)
{
    throw std::runtime_error("the zone transfer failed: " + why);
}

// The name at offset of message, lower case, dotted, without its final dot; offset moves past it.
std::string ReadName(const std::vector<unsigned char>& message, std::size_t& offset)
{
    std::string name;
    std::size_t at = offset;
    bool jumped = false;
    // hops caps the walk, so a compression pointer that loops back on itself fails instead of
    // spinning forever.
    for (int hops = 0;; ++hops) {
        if (at >= message.size() || hops > 128)
            Fail("a message with a broken name");
        const unsigned char length = message[at];
        // Two top bits set mark a compression pointer whose other 14 bits are an absolute offset,
        // so 0xc0 0x0c goes on at offset 12. offset moves only at the first jump, to just past the
        // pointer's two bytes, because that is where the name ends in the message.
        if ((length & 0xc0) == 0xc0) {
            if (at + 1 >= message.size())
                Fail("a message with a broken name");
            if (!jumped)
                offset = at + 2;
            jumped = true;
            at = std::size_t(length & 0x3f) << 8 | message[at + 1];
            continue;
        }
        // A zero length ends the name; without a jump, the caller resumes just after this byte.
        if (length == 0) {
            if (!jumped)
                offset = at + 1;
            return name;
        }
        // The whole label must fit in the message before any of its bytes are read.
        if (at + 1 + length > message.size())
            Fail("a message with a broken name");
        if (!name.empty())
            name += '.';
        for (std::size_t i = at + 1; i <= at + length; ++i) {
            const char c = char(message[i]);
            // A label holding a dot is no host name: kept apart from every real one.
            name += c == '.' ? '\x01' : char(c >= 'A' && c <= 'Z' ? c + 32 : c);
        }
        at += 1 + length;
    }
}

// Reads a big-endian 16-bit field; the caller must already have checked that at + 1 lies inside
// message.
std::uint16_t Word(const std::vector<unsigned char>& message, std::size_t at)
{
    return std::uint16_t(message[at] << 8 | message[at + 1]);
}

// One TCP connection to the server, closed with the object; each I/O step waits first, so a silent
// server or a stop request ends the transfer.
class TTransfer
{
  public:
    TTransfer(const std::string& address, std::uint16_t port, int waitMs, const TStopSignal* stop)
        : FWaitMs(waitMs), FStop(stop),
          FSocket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0))
    {
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(port);
        // A dotted IPv4 address is taken as it is; anything else is looked up by name, IPv4 only,
        // and the first result is used.
        if (::inet_pton(AF_INET, address.c_str(), &server.sin_addr) != 1) {
            addrinfo hints{};
            hints.ai_family = AF_INET;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            if (::getaddrinfo(address.c_str(), nullptr, &hints, &found) != 0 || !found)
                Fail("cannot find the address of " + address);
            server.sin_addr = reinterpret_cast<const sockaddr_in*>(found->ai_addr)->sin_addr;
            ::freeaddrinfo(found);
        }
        // The socket is checked only after the lookup, so a lookup failure is reported first.
        if (!FSocket.Valid())
            Fail(std::strerror(errno));
        // On a non-blocking socket connect usually gives EINPROGRESS; the real outcome is read
        // from SO_ERROR once the socket turns writable.
        if (::connect(FSocket.Get(), reinterpret_cast<sockaddr*>(&server), sizeof server) != 0 &&
            errno != EINPROGRESS)
            Fail("cannot connect to " + address + ": " + std::strerror(errno));
        Wait(POLLOUT);
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(FSocket.Get(), SOL_SOCKET, SO_ERROR, &error, &length);
        if (error != 0)
            Fail("cannot connect to " + address + ": " + std::strerror(error));
    }

    void Send(const std::vector<unsigned char>& bytes)
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            Wait(POLLOUT);
            const ssize_t now = ::send(FSocket.Get(), bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            // EAGAIN and EINTR send nothing and loop back to wait again; any other error throws.
            if (now < 0 && errno != EAGAIN && errno != EINTR)
                Fail(std::strerror(errno));
            sent += now > 0 ? std::size_t(now) : 0;
        }
    }

    // Fills bytes whole; false at the end of the stream before any byte.
    bool Read(unsigned char* bytes, std::size_t size)
    {
        for (std::size_t got = 0; got < size;) {
            Wait(POLLIN);
            const ssize_t now = ::recv(FSocket.Get(), bytes + got, size - got, 0);
            // recv giving zero is the end of the stream, which is clean only between messages.
            if (now == 0) {
                if (got == 0)
                    return false;
                Fail("the server closed the connection in the middle of a message");
            }
            if (now < 0 && errno != EAGAIN && errno != EINTR)
                Fail(std::strerror(errno));
            got += now > 0 ? std::size_t(now) : 0;
        }
        return true;
    }

  private:
    void Wait(short events)
    {
        pollfd poll{FSocket.Get(), events, 0};
        // Each wait gets a fresh deadline of FWaitMs, so this limits silence, not the whole
        // transfer.
        switch (WaitFor({&poll, 1}, DeadlineIn(std::chrono::milliseconds(FWaitMs)), FStop)) {
        case TWaitResult::Ready:
            return;
        case TWaitResult::TimedOut:
            // Fail never returns, so no case falls through to the next.
            Fail("the server was silent for " + std::to_string(FWaitMs / 1000) + " s");
        case TWaitResult::Stopped:
            Fail("stopped");
        }
    }

    int FWaitMs;
    const TStopSignal* FStop;
    TDescriptor FSocket;
};
} // namespace

void TransferZone(const std::string& address, std::uint16_t port, std::string_view zone,
                  const std::function<void(std::string_view)>& delegated, const TStopSignal* stop, int waitMs)
{
    // Owner names from ReadName are lower case without a final dot, so the apex is made the same
    // way before they are compared.
    std::string apex = LowerCase(zone);
    while (!apex.empty() && apex.back() == '.')
        apex.pop_back();
    TTransfer transfer(address, port, waitMs, stop);
    const std::uint16_t id = std::uint16_t(std::random_device()());
    // Two TCP length bytes, filled in last, then the 12-byte header carrying the random id and a
    // question count of one.
    std::vector<unsigned char> query = {0, 0, std::uint8_t(id >> 8), std::uint8_t(id), 0, 0, 0, 1, 0, 0, 0, 0,
                                        0, 0};
    // Each apex label goes out as its length and its bytes: for "se" that adds 2, 's', 'e'; the
    // root byte, type 252 and class 1 follow, giving 22 bytes with 20 in the length field.
    for (std::size_t start = 0; start < apex.size();) {
        const std::size_t end = std::min(apex.find('.', start), apex.size());
        query.push_back(std::uint8_t(end - start));
        query.insert(query.end(), apex.begin() + std::ptrdiff_t(start), apex.begin() + std::ptrdiff_t(end));
        start = end + 1;
    }
    query.insert(query.end(), {0, 0, std::uint8_t(TypeAxfr), 0, 1});
    query[0] = std::uint8_t((query.size() - 2) >> 8);
    query[1] = std::uint8_t(query.size() - 2);
    transfer.Send(query);

    int soas = 0;
    std::string last;
    std::vector<unsigned char> message;
    // A server that keeps sending messages without a record (nsd 4.6.1 does so after a very long
    // TXT record) makes no progress: given up after a run of them, and whatever it sends, after
    // MaxTransferTime in all.
    int emptyInRow = 0;
    const TDeadline giveUp =
        DeadlineIn(std::chrono::duration_cast<std::chrono::milliseconds>(MaxTransferTime));
    // An AXFR answer begins and ends with the zone's SOA record; the second one ends the loop.
    while (soas < 2) {
        if (TWaitClock::now() >= giveUp)
            Fail("the transfer took more than " +
                 std::to_string(std::chrono::duration_cast<std::chrono::minutes>(MaxTransferTime).count()) +
                 " minutes");
        unsigned char length[2];
        if (!transfer.Read(length, 2))
            Fail("the server ended the transfer before its closing SOA record");
        message.resize(std::size_t(length[0]) << 8 | length[1]);
        if (message.size() < 12 || !transfer.Read(message.data(), message.size()))
            Fail("a message cut short");
        if (Word(message, 0) != id)
            Fail("a message of another query");
        // The low four bits of byte 3 are the response code.
        if (const int code = message[3] & 0x0f; code != 0)
            Fail(code == 5   ? "the server refuses to transfer " + apex
                 : code == 9 ? "the server is no authority for " + apex
                             : "the server answered with error " + std::to_string(code));
        // Bytes 6 and 7 hold the record count; a message with none adds to the run.
        emptyInRow = Word(message, 6) == 0 ? emptyInRow + 1 : 0;
        if (emptyInRow >= MaxEmptyMessages)
            Fail("the server sent " + std::to_string(emptyInRow) + " messages in a row without a record");
        std::size_t at = 12;
        // Each question is a name followed by type and class, all skipped.
        for (std::uint16_t question = 0; question < Word(message, 4); ++question) {
            ReadName(message, at);
            at += 4;
        }
        for (std::uint16_t record = 0; record < Word(message, 6); ++record) {
            const std::string owner = ReadName(message, at);
            // Ten fixed bytes follow the owner: type, class, TTL and data length, the last at at +
            // 8.
            if (at + 10 > message.size())
                Fail("a message cut short");
            const std::uint16_t type = Word(message, at), size = Word(message, at + 8);
            at += 10 + size;
            if (at > message.size())
                Fail("a message cut short");
            if (type == TypeSoa) {
                if (owner != apex)
                    Fail("an SOA record of another zone");
                ++soas;
                continue;
            }
            if (soas == 0)
                Fail("a transfer that does not begin with the zone's SOA record");
            // Only NS records owned by a name longer than the apex plus its dot can be
            // delegations; the apex's own NS records are skipped.
            if (type != TypeNs || owner.size() <= apex.size() + 1)
                continue;
            // For owner "example.se" and apex "se", label is the first 7 bytes, "example", and
            // owner[7] must be the dot.
            const std::string_view label = std::string_view(owner).substr(0, owner.size() - apex.size() - 1);
            if (!owner.ends_with(apex) || owner[label.size()] != '.' ||
                label.find('.') != std::string_view::npos || label.find('\x01') != std::string_view::npos ||
                label == last)
                continue;
            // Only a repeat of the label just passed is dropped, so NS records of one delegation
            // that come together give one call.
            last = label;
            delegated(label);
        }
    }
}

TZoneImported ImportZoneTransfer(const std::string& address, std::uint16_t port, const std::string& suffix,
                                 const std::string& indexFile, const TStopSignal* stop, bool mayShrink)
{
    TZoneIndexBuilder builder;
    TZoneNamesWriter names(indexFile);
    TransferZone(
        address, port, suffix.substr(1),
        [&](std::string_view label) {
            builder.Add(label);
            names.Add(label);
        },
        stop);
    TZoneImported imported{
        {suffix, std::string(TransferSource) + address + ":" + std::to_string(port), std::time(nullptr), 0},
        {}};
    imported.Changes = KeepZoneImport(builder, names, indexFile, imported.Info, mayShrink);
    // Names is 0 when KeepZoneImport receives Info and is filled from the builder only afterwards.
    imported.Info.Names = builder.Size();
    return imported;
}

const std::vector<TZoneTransferRow>& ZoneTransfers()
{
    // As the registries published them; a server that stops transferring says so when it is asked.
    static const std::vector<TZoneTransferRow> Table = {
        {".se", "zonedata.iis.se", "2026-12"},
        {".nu", "zonedata.iis.se", "2026-12"},
        {".ee", "zone.internet.ee", "2026-12"},
    };
    // Built on the first call and returned by reference for the rest of the program.
    return Table;
}
