#include "RdapClient.h"

#include <curl/curl.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include <poll.h>

#include "CurlRequest.h"
#include "Wait.h"
#include "Wordings.h"
#include "myutils.h"

namespace {
// Keeps an easy handle in a multi handle for one transfer.
class TTransfer
{
  public:
    TTransfer(CURLM* multi, CURL* easy) : FMulti(multi), FEasy(easy) { curl_multi_add_handle(FMulti, FEasy); }
    ~TTransfer() { curl_multi_remove_handle(FMulti, FEasy); }
    TTransfer(const TTransfer&) = delete;
    TTransfer& operator=(const TTransfer&) = delete;

  private:
    CURLM* FMulti;
    CURL* FEasy;
};

// "https://rdap.example:8443" of an address: where a reply came from.
std::string_view Origin(std::string_view url)
{
    const std::size_t host = url.find("://");
    if (host == std::string_view::npos)
        return url;
    return url.substr(0, url.find('/', host + 3));
}

bool IsJsonType(std::string_view type)
{
    return type == "application/rdap+json" || type == "application/json";
}

size_t AppendBody(char* data, size_t size, size_t count, void* reply)
{
    std::string& body = static_cast<TRdapClient::TReply*>(reply)->Body;
    const size_t bytes = size * count;
    if (body.size() + bytes > TRdapClient::MaxBodyBytes)
        return 0; // ends the transfer as a failure
    body.append(data, bytes);
    return bytes;
}

using nlohmann::json;

// "example.com." names the same domain as "example.com".
std::string_view WithoutRootDot(std::string_view name)
{
    if (!name.empty() && name.back() == '.')
        name.remove_suffix(1);
    return name;
}

std::string Joined(const json& items, const char* field)
{
    std::string text;
    if (!items.is_array())
        return text;
    for (const json& item : items) {
        const json& value = field ? item.value(field, json()) : item;
        if (value.is_string())
            text += (text.empty() ? "" : ", ") + value.get<std::string>();
    }
    return text;
}

std::string EventDate(const json& domain, const char* action)
{
    for (const json& event : domain.value("events", json::array()))
        if (event.is_object() && event.value("eventAction", "") == action)
            return event.value("eventDate", "");
    return {};
}

// The "fn" of the registrar entity's vCard.
std::string Registrar(const json& domain)
{
    for (const json& entity : domain.value("entities", json::array())) {
        if (!entity.is_object())
            continue;
        const json roles = entity.value("roles", json::array());
        if (std::find(roles.begin(), roles.end(), "registrar") == roles.end())
            continue;
        const json card = entity.value("vcardArray", json::array());
        if (card.is_array() && card.size() > 1 && card[1].is_array())
            for (const json& property : card[1])
                if (property.is_array() && property.size() > 3 && property[0] == "fn" &&
                    property[3].is_string())
                    return property[3].get<std::string>();
    }
    return {};
}

// Words RDAP services write in a reply's title, description, notices or remarks of a name that is
// not registered yet not to be had, or to be had at a premium price. An RDAP reply's texts are the
// registry's own, so one table reads them all; a phrase that could stand in a notice of terms
// ("All rights reserved") is never one of them.
struct TRdapWording
{
    TRuleKind Kind;
    std::string_view Text;
};
constexpr TRdapWording RdapWordings[] = {
    {TRuleKind::Premium, "Available as a Premium"}, // .ml, 2026-09
    {TRuleKind::Premium, "Premium String"},
    {TRuleKind::Premium, "premium domain"},
    {TRuleKind::Reserved, "Registry Reserved"},
    {TRuleKind::Reserved, "reserved by the registry"},
    {TRuleKind::Reserved, "Domain reserved"},
    {TRuleKind::Reserved, "Name is reserved"},
    {TRuleKind::Reserved, "not available for registration"},
    {TRuleKind::Reserved, "Domain is blocked"},
    // A bootstrap redirector's 404 for a suffix it knows no service of (rdap.org, 2026-12).
    {TRuleKind::Unsupported, "No RDAP service is available"},
};

// RDAP services that are no registry's own: their 404 says only that they do not hold the name.
constexpr std::string_view NoRegistryServices[] = {
    "rdap.iana.org", // the root zone's: the suffixes themselves, never a name under them
    "rdap.org",      // a bootstrap redirector, sending each question on to the suffix's service
};

// Every text of a reply's title, description, notices and remarks.
void ReplyTexts(const json& reply, std::vector<std::string>& texts)
{
    if (!reply.is_object())
        return;
    const auto add = [&texts](const json& value) {
        if (value.is_string())
            texts.push_back(value.get<std::string>());
        else if (value.is_array())
            for (const json& line : value)
                if (line.is_string())
                    texts.push_back(line.get<std::string>());
    };
    add(reply.value("title", json()));
    add(reply.value("description", json()));
    for (const char* list : {"notices", "remarks"})
        for (const json& notice : reply.value(list, json::array()))
            if (notice.is_object()) {
                add(notice.value("title", json()));
                add(notice.value("description", json()));
            }
}

// The first text of reply that says a rule of kind, if any.
std::optional<std::string> RdapSays(const json& reply, TRuleKind kind)
{
    std::vector<std::string> texts;
    ReplyTexts(reply, texts);
    for (const TRdapWording& wording : RdapWordings)
        if (wording.Kind == kind)
            for (const std::string& text : texts)
                if (FindNoCase(text, wording.Text) != std::string_view::npos)
                    return text;
    return std::nullopt;
}

// The domain record's statuses, and its expiry as a day.
void ReadEnd(const json& domain, TSignals& signals)
{
    signals.Status = Joined(domain.value("status", json::array()), nullptr);
    signals.Expires = EventDate(domain, "expiration").substr(0, 10);
}

std::string DomainText(const json& domain, std::string_view asked)
{
    std::string text = "Domain Name: " + domain.value("ldhName", std::string(asked)) + "\n";
    const auto line = [&text](const char* label, const std::string& value) {
        if (!value.empty())
            text += std::string(label) + ": " + value + "\n";
    };
    line("Status", Joined(domain.value("status", json::array()), nullptr));
    line("Registrar", Registrar(domain));
    line("Created", EventDate(domain, "registration"));
    line("Expires", EventDate(domain, "expiration"));
    line("Name servers", Joined(domain.value("nameservers", json::array()), "ldhName"));
    return text;
}

// Whether the domain object is the record of asked: its ldhName, or its unicodeName.
bool Names(const json& domain, std::string_view asked)
{
    for (const char* field : {"ldhName", "unicodeName"}) {
        const json& name = domain.value(field, json());
        if (name.is_string() && EqualNoCase(WithoutRootDot(name.get<std::string>()), asked))
            return true;
    }
    return false;
}

TVerdict Verdict(TVerdictKind kind, TNoAnswer reason = TNoAnswer::Failed)
{
    TVerdict verdict;
    verdict.Kind = kind;
    verdict.Reason = reason;
    verdict.Recognised = true;
    return verdict;
}
} // namespace

std::string RdapDomainUrl(std::string_view base, std::string_view asked)
{
    std::string url(base);
    if (!url.empty() && url.back() != '/')
        url += '/';
    return url + "domain/" + std::string(asked);
}

namespace {
// The sockets libcurl wants waited on, and when it wants to be called anyway.
struct TCurlWaits
{
    std::map<curl_socket_t, short> Events;
    long TimeoutMs = -1; // none
};

int OnSocket(CURL*, curl_socket_t socket, int what, void* waits, void*)
{
    auto& events = static_cast<TCurlWaits*>(waits)->Events;
    if (what == CURL_POLL_REMOVE)
        events.erase(socket);
    else
        events[socket] = short((what & CURL_POLL_IN ? POLLIN : 0) | (what & CURL_POLL_OUT ? POLLOUT : 0));
    return 0;
}

int OnTimer(CURLM*, long timeoutMs, void* waits)
{
    static_cast<TCurlWaits*>(waits)->TimeoutMs = timeoutMs;
    return 0;
}
} // namespace

TRdapClient::TReply TRdapClient::Get(const std::string& url, const TStopSignal* stop)
{
    TReply reply;
    const TCurlEasy easy = NewRequest();
    const TCurlMulti multi(curl_multi_init());
    const TCurlList headers(curl_slist_append(nullptr, "Accept: application/rdap+json, application/json"));
    if (!easy || !multi || !headers) {
        reply.Error = "cannot start an HTTP request";
        return reply;
    }
    CURL* handle = easy.get();
    // Registries and redirectors move questions on (RFC 7480), up to five times, and never from
    // https to plain http; a service the user names over http is asked over http.
    TRequestRules rules;
    rules.PlainHttp = true;
    rules.MaxRedirects = MaxRedirects;
    rules.ConnectTimeoutMs = ConnectTimeoutMs;
    rules.TotalTimeoutMs = TotalTimeoutMs;
    SetUpRequest(handle, url, rules);
    curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, AppendBody);
    curl_easy_setopt(handle, CURLOPT_WRITEDATA, &reply);

    // libcurl says which sockets to wait for and how long; the wait is the program's one wait, so
    // a stop ends it at once.
    TCurlWaits waits;
    curl_multi_setopt(multi.get(), CURLMOPT_SOCKETFUNCTION, OnSocket);
    curl_multi_setopt(multi.get(), CURLMOPT_SOCKETDATA, &waits);
    curl_multi_setopt(multi.get(), CURLMOPT_TIMERFUNCTION, OnTimer);
    curl_multi_setopt(multi.get(), CURLMOPT_TIMERDATA, &waits);
    const TTransfer transfer(multi.get(), handle);
    int running = 1;
    curl_multi_socket_action(multi.get(), CURL_SOCKET_TIMEOUT, 0, &running);
    std::vector<pollfd> fds;
    while (running) {
        fds.clear();
        for (const auto& [socket, events] : waits.Events)
            fds.push_back({socket, events, 0});
        // Without a timer libcurl is waiting for a socket alone; its own time-outs still bound it.
        const TDeadline wake = waits.TimeoutMs < 0 ? DeadlineIn(std::chrono::milliseconds(TotalTimeoutMs))
                                                   : DeadlineIn(std::chrono::milliseconds(waits.TimeoutMs));
        const TWaitResult waited = WaitFor(fds, wake, stop);
        if (waited == TWaitResult::Stopped) {
            reply.Aborted = true;
            return reply;
        }
        if (waited == TWaitResult::TimedOut) {
            curl_multi_socket_action(multi.get(), CURL_SOCKET_TIMEOUT, 0, &running);
            continue;
        }
        for (const pollfd& fd : fds) {
            if (fd.revents == 0)
                continue;
            const int flags = (fd.revents & (POLLIN | POLLHUP) ? CURL_CSELECT_IN : 0) |
                              (fd.revents & POLLOUT ? CURL_CSELECT_OUT : 0) |
                              (fd.revents & (POLLERR | POLLNVAL) ? CURL_CSELECT_ERR : 0);
            curl_multi_socket_action(multi.get(), fd.fd, flags, &running);
        }
    }
    int left = 0;
    CURLcode result = CURLE_OK;
    while (const CURLMsg* message = curl_multi_info_read(multi.get(), &left))
        if (message->msg == CURLMSG_DONE)
            result = message->data.result;
    if (result != CURLE_OK) {
        reply.Error = curl_easy_strerror(result);
        reply.Body.clear();
        return reply;
    }
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &reply.Status);
    const char* contentType = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType) {
        const std::string_view type(contentType);
        reply.ContentType = LowerCase(TrimBlanks(type.substr(0, type.find(';'))));
    }
    const char* finalUrl = nullptr;
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &finalUrl) == CURLE_OK && finalUrl)
        reply.OffService = Origin(finalUrl) != Origin(url);
    curl_off_t retryAfter = 0;
    if (curl_easy_getinfo(handle, CURLINFO_RETRY_AFTER, &retryAfter) == CURLE_OK && retryAfter > 0)
        reply.RetryAfter = std::min(double(retryAfter), MaxNamedWaitSeconds);
    return reply;
}

TCheckResult RdapResult(const TRdapClient::TReply& reply, std::string_view asked, std::string_view base)
{
    TCheckResult result;
    const std::string name(asked);
    if (reply.Aborted) {
        result.Verdict = Verdict(TVerdictKind::NotAnswered, TNoAnswer::Stopped);
        return result;
    }
    switch (reply.Status) {
    case 200: {
        // A reply of another shape than RDAP's is no verdict.
        try {
            const json domain = json::parse(reply.Body);
            // A record that says the name is not registered, only offered at a premium price.
            if (const auto premium = RdapSays(domain, TRuleKind::Premium);
                premium && FindNoCase(*premium, "Not Registered") != std::string_view::npos) {
                result.Verdict = Verdict(TVerdictKind::Available);
                result.Signals.Kind = TSignal::Premium;
                result.Signals.Detail = *premium;
                result.Answer = "RDAP: the registry has no domain " + name + " registered: " + *premium;
                return result;
            }
            if (domain.is_object() && domain.value("objectClassName", "") == "domain") {
                // A record of another domain than the one asked is no verdict about it.
                if (!Names(domain, asked)) {
                    result.Answer = "RDAP: the registry answered with the record of another domain than " +
                                    name + ":\n" + DomainText(domain, asked);
                    break;
                }
                result.Verdict = Verdict(TVerdictKind::Registered);
                result.Answer = "RDAP:\n" + DomainText(domain, asked);
                ReadEnd(domain, result.Signals);
                return result;
            }
        } catch (const json::exception&) {
        }
        result.Answer = "RDAP: the registry's reply about " + name + " cannot be read.";
        break;
    }
    case 404:
        // A web page's "not found" (a wrong base path, a redirect to the registry's site) says
        // nothing of the name: only the service's own reply, empty or JSON, does.
        if (reply.OffService ||
            !(reply.Body.empty() || IsJsonType(reply.ContentType) || json::accept(reply.Body))) {
            result.Answer = "RDAP: the registry answered 404 about " + name +
                            " with a page that is not RDAP" +
                            (reply.OffService ? " from another host." : ".");
            break;
        }
        if (const std::string host = HostOf(base);
            std::find(std::begin(NoRegistryServices), std::end(NoRegistryServices), host) !=
            std::end(NoRegistryServices)) {
            result.Verdict = Verdict(TVerdictKind::NotAnswered, TNoAnswer::Unsupported);
            result.Answer =
                "RDAP: " + host + " is no registry's own service: its 404 says nothing of " + name + ".";
            return result;
        }
        result.Answer = "RDAP: the registry has no domain " + name + ".";
        // Its body may say why: a name held back, or one for a premium price; or that the service
        // holds no data for the name at all, which says nothing of it.
        if (const json body = json::parse(reply.Body, nullptr, false); !body.is_discarded()) {
            if (const auto none = RdapSays(body, TRuleKind::Unsupported)) {
                result.Verdict = Verdict(TVerdictKind::NotAnswered, TNoAnswer::Unsupported);
                result.Answer = "RDAP: the service holds no data for " + name + ": " + *none;
                return result;
            }
            if (const auto reserved = RdapSays(body, TRuleKind::Reserved)) {
                result.Verdict = Verdict(TVerdictKind::NotAnswered, TNoAnswer::Reserved);
                result.Answer += " It says: " + *reserved;
                return result;
            }
            if (const auto premium = RdapSays(body, TRuleKind::Premium)) {
                result.Signals.Kind = TSignal::Premium;
                result.Signals.Detail = *premium;
                result.Answer += " It says: " + *premium;
            }
        }
        result.Verdict = Verdict(TVerdictKind::Available);
        return result;
    case 429:
        result.Verdict = Verdict(TVerdictKind::Limited, TNoAnswer::Limited);
        result.Verdict.WaitSeconds = reply.RetryAfter;
        result.Answer = "RDAP: the registry asks to wait before the next question.";
        return result;
    case 0:
        result.Answer = "RDAP: no reply about " + name + ": " + reply.Error;
        break;
    default:
        result.Answer =
            "RDAP: the registry answered " + std::to_string(reply.Status) + " about " + name + ".";
        break;
    }
    result.Verdict = Verdict(TVerdictKind::NotAnswered, TNoAnswer::Failed);
    return result;
}
