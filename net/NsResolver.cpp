/*
 * Asks DNS servers, through c-ares, whether a name is delegated, and fetches TXT records. Ask and
 * AskTexts queue a query carrying a heap-allocated question, which the matching static callback
 * takes back and frees. Wait polls the channel's sockets alongside the caller's own descriptors
 * and lets c-ares process replies and time-outs; the callbacks run during that processing.
 * ReadNsReply parses the raw reply itself so that NS records in the authority section count too.
 */
#include "NsResolver.h"

#include <ares.h>
#include <arpa/nameser.h>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

#include "myutils.h"

namespace {
constexpr int HeaderSize = 12;

// Big-endian, the order of DNS wire fields.
int Read16(const unsigned char* at)
{
    return at[0] << 8 | at[1];
}

// The name at offset in reply, compression followed; its end in next. False for a name that cannot
// be read.
bool ReadName(const unsigned char* reply, int length, int offset, std::string& name, int& next)
{
    char* expanded = nullptr;
    long used = 0;
    // used is the number of bytes the name occupies at offset (2 for a bare compression pointer),
    // so next lands on the field after it; the string c-ares allocates is copied, then freed.
    if (offset >= length || ares_expand_name(reply + offset, reply, length, &expanded, &used) != ARES_SUCCESS)
        return false;
    name = expanded;
    ares_free_string(expanded);
    next = offset + int(used);
    return true;
}

struct TChannelCleanup
{
    void operator()(ares_channel channel) const { ares_destroy(channel); }
};
using TChannel = std::unique_ptr<std::remove_pointer_t<ares_channel>, TChannelCleanup>;

class TAresResolver : public TNsResolver
{
  public:
    // If the channel cannot be made, or the server list is rejected, FChannel stays empty and
    // HasServers reports false. servers is c-ares's comma-separated list; an empty one keeps the
    // channel's default servers.
    TAresResolver(const std::string& servers, int timeoutMs, int tries)
    {
        static std::once_flag once;
        std::call_once(once, [] { ares_library_init(ARES_LIB_INIT_ALL); });
        ares_options options{};
        options.timeout = timeoutMs;
        options.tries = tries;
        ares_channel channel = nullptr;
        if (ares_init_options(&channel, &options, ARES_OPT_TIMEOUTMS | ARES_OPT_TRIES) != ARES_SUCCESS)
            return;
        FChannel.reset(channel);
        if (!servers.empty() && ares_set_servers_ports_csv(FChannel.get(), servers.c_str()) != ARES_SUCCESS)
            FChannel.reset();
    }

    bool HasServers() const override
    {
        if (!FChannel)
            return false;
        ares_addr_port_node* servers = nullptr;
        if (ares_get_servers_ports(FChannel.get(), &servers) != ARES_SUCCESS)
            return false;
        const bool any = servers != nullptr;
        ares_free_data(servers);
        return any;
    }

    void Ask(const std::string& domain, TDone done) override
    {
        // Replied wraps question in a unique_ptr, so it is freed whatever the status, the
        // channel's destruction included.
        auto* question = new TQuestion{domain, std::move(done)};
        ares_query(FChannel.get(), domain.c_str(), ns_c_in, ns_t_ns, &TAresResolver::Replied, question);
    }

    void AskTexts(const std::string& name, std::function<void(std::vector<std::string> texts)> done) override
    {
        auto* question = new TTextQuestion{std::move(done)};
        ares_query(FChannel.get(), name.c_str(), ns_c_in, ns_t_txt, &TAresResolver::TextsReplied, question);
    }

    void Wait(std::span<pollfd> extra, TDeadline deadline, const TStopSignal& stop) override
    {
        ares_socket_t sockets[ARES_GETSOCK_MAXNUM];
        const int mask = ares_getsock(FChannel.get(), sockets, ARES_GETSOCK_MAXNUM);
        // extra stays at the front of fds so its revents can be copied back by index; the
        // channel's sockets follow, with the events c-ares asks for.
        std::vector<pollfd> fds(extra.begin(), extra.end());
        for (int i = 0; i < ARES_GETSOCK_MAXNUM; ++i) {
            const short events = short((ARES_GETSOCK_READABLE(mask, i) ? POLLIN : 0) |
                                       (ARES_GETSOCK_WRITABLE(mask, i) ? POLLOUT : 0));
            if (events)
                fds.push_back({sockets[i], events, 0});
        }
        // The channel's next time-out, even without a socket open: a question it requeues after a
        // refusal waits on its timer alone.
        timeval longest{1, 0};
        timeval left{};
        // ares_timeout returns the smaller of the channel's next time-out and longest, so one wait
        // lasts at most 1 s, or e.g. 250 ms when a retry falls due sooner.
        const timeval* next = ares_timeout(FChannel.get(), &longest, &left);
        deadline = std::min(
            deadline, DeadlineIn(std::chrono::milliseconds(next->tv_sec * 1000 + next->tv_usec / 1000)));
        const TWaitResult waited = WaitFor(fds, deadline, &stop);
        for (std::size_t i = 0; i < extra.size(); ++i)
            extra[i].revents = fds[i].revents;
        // On a stop nothing is processed, so no callback runs during this call.
        if (waited == TWaitResult::Stopped)
            return;
        bool any = false;
        for (std::size_t i = extra.size(); i < fds.size(); ++i) {
            const pollfd& fd = fds[i];
            if (fd.revents == 0)
                continue;
            any = true;
            // Hang-up and error count as readable so that c-ares reads the socket and sees the
            // failure.
            const bool readable = fd.revents & (POLLIN | POLLHUP | POLLERR);
            ares_process_fd(FChannel.get(), readable ? fd.fd : ARES_SOCKET_BAD,
                            fd.revents & POLLOUT ? fd.fd : ARES_SOCKET_BAD);
        }
        // Nothing ready: the time-outs are due.
        if (!any)
            ares_process_fd(FChannel.get(), ARES_SOCKET_BAD, ARES_SOCKET_BAD);
    }

    // Questions still out are dropped unanswered as the channel goes.
    ~TAresResolver() override = default;

  private:
    struct TQuestion
    {
        std::string Domain;
        TDone Done;
    };

    struct TTextQuestion
    {
        std::function<void(std::vector<std::string> texts)> Done;
    };

    static void TextsReplied(void* argument, int status, int, unsigned char* reply, int length)
    {
        // Cancellation and destruction free the question without calling Done.
        const std::unique_ptr<TTextQuestion> question(static_cast<TTextQuestion*>(argument));
        if (status == ARES_EDESTRUCTION || status == ARES_ECANCELLED)
            return;
        std::vector<std::string> texts;
        ares_txt_ext* records = nullptr;
        if (status == ARES_SUCCESS && ares_parse_txt_reply_ext(reply, length, &records) == ARES_SUCCESS) {
            // A record's strings follow one another, the first of each marked.
            for (const ares_txt_ext* part = records; part; part = part->next) {
                // Parts "v=a" (start), "bc" and "x" (start) give two texts, "v=abc" and "x"; a
                // failed query or parse gives Done an empty list.
                if (part->record_start || texts.empty())
                    texts.emplace_back();
                texts.back().append(reinterpret_cast<const char*>(part->txt), part->length);
            }
            ares_free_data(records);
        }
        question->Done(std::move(texts));
    }

    static void Replied(void* argument, int status, int, unsigned char* reply, int length)
    {
        const std::unique_ptr<TQuestion> question(static_cast<TQuestion*>(argument));
        // Whoever asked is going too.
        if (status == ARES_EDESTRUCTION || status == ARES_ECANCELLED)
            return;
        std::vector<std::string> servers;
        // Time-out and refusal mean no server answered. Any other failure, or a reply ReadNsReply
        // rejects, counts as not delegated.
        if (status == ARES_ETIMEOUT || status == ARES_ECONNREFUSED)
            return question->Done(TNsAnswer::NoReply, servers);
        // c-ares calls a NOERROR reply without answers ARES_ENODATA; a delegation in its authority
        // section still counts.
        const bool replied = status == ARES_SUCCESS || status == ARES_ENODATA;
        question->Done(replied && ReadNsReply(reply, length, question->Domain, &servers)
                           ? TNsAnswer::Delegated
                           : TNsAnswer::NotDelegated,
                       servers);
    }

    TChannel FChannel;
};
} // namespace

bool ReadNsReply(const unsigned char* reply, int length, std::string_view asked,
                 std::vector<std::string>* servers)
{
    if (!reply || length < HeaderSize)
        return false;
    // Flags 0x8180 pass; 0x8183 (an error code in the low nibble) fails, as does any value with
    // 0x0200 set.
    const int flags = Read16(reply + 2);
    // A reply (QR), not cut short (TC), NOERROR.
    if (!(flags & 0x8000) || (flags & 0x0200) || (flags & 0x000f) != 0)
        return false;
    const int questions = Read16(reply + 4);
    // Additional-section records are never read.
    const int records = Read16(reply + 6) + Read16(reply + 8); // the answer and authority sections
    int at = HeaderSize;
    std::string name;
    // Each question is a name followed by 4 bytes of type and class.
    for (int i = 0; i < questions; ++i) {
        if (!ReadName(reply, length, at, name, at) || at + 4 > length)
            return false;
        at += 4;
    }
    bool delegated = false;
    for (int i = 0; i < records; ++i) {
        // Each record is its owner name, 10 fixed bytes (type, class, TTL, data length) and its
        // data. A record that runs past the reply ends the scan with what was found so far.
        if (!ReadName(reply, length, at, name, at) || at + 10 > length)
            return delegated;
        const int type = Read16(reply + at);
        const int recordClass = Read16(reply + at + 2);
        const int dataLength = Read16(reply + at + 8);
        const int data = at + 10;
        at = data + dataLength;
        if (at > length)
            return delegated;
        // Only the Internet class delegates: an NS record of class CH or HS says nothing of the name.
        if (type != ns_t_ns || recordClass != ns_c_in || !EqualNoCase(name, asked))
            continue;
        delegated = true;
        // Without a list to fill, the first matching record settles the answer.
        if (!servers)
            return true;
        std::string server;
        int end = 0;
        // The server name may use compression pointers into the whole reply, which ReadName
        // follows. It is stored lower-cased; one that cannot be read is skipped, though the name
        // still counts as delegated.
        if (ReadName(reply, length, data, server, end))
            servers->push_back(LowerCase(server));
    }
    return delegated;
}

std::unique_ptr<TNsResolver> MakeNsResolver(const std::string& servers, int timeoutMs, int tries)
{
    // Returns a resolver even when its channel failed; HasServers reports that case.
    return std::make_unique<TAresResolver>(servers, timeoutMs, tries);
}
