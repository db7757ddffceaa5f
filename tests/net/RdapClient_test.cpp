// RDAP questions against a loopback HTTP server standing in for a registry's RDAP service.
#include "HttpTestServer.h"
#include "RdapClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "Wait.h"

namespace {

// A registered record as RDAP JSON. Its ldhName is in upper case while the tests ask for
// google.biz, so names must be compared without regard to case. Its one registrar entity gives the
// Registrar line through the vCard fn. Its two events give Created and Expires. Its two
// nameservers give the name servers, and the second has no objectClassName.
const std::string Domain =
    R"({"objectClassName":"domain","ldhName":"GOOGLE.BIZ","status":["client delete prohibited",
  "active"],"events":[{"eventAction":"registration","eventDate":"2002-03-27T16:03:44Z"},
  {"eventAction":"expiration","eventDate":"2027-03-26T23:59:59Z"}],
  "entities":[{"objectClassName":"entity","roles":["registrar"],"vcardArray":["vcard",[["version",{},"text","4.0"],
  ["fn",{},"text","MarkMonitor Inc."]]]}],
  "nameservers":[{"objectClassName":"nameserver","ldhName":"ns1.google.com"},{"ldhName":"ns2.google.com"}]})";

// A base with a trailing slash and one without give the same URL. The base's own path segment is
// kept, and domain/NAME is joined to it after exactly one slash.
TEST(RdapDomainUrl, KeepsTheBasesPath)
{
    EXPECT_EQ(RdapDomainUrl("https://rdap.example/rdap/", "a.info"),
              "https://rdap.example/rdap/domain/a.info");
    EXPECT_EQ(RdapDomainUrl("https://rdap.example/rdap", "a.info"),
              "https://rdap.example/rdap/domain/a.info");
}

TEST(RdapClient, StatusesBecomeVerdicts)
{
    // Each case is a canned response and the verdict expected for it. A 404 with no body, or with
    // an RDAP error body, means Available. A 404 that carries an HTML page means NotAnswered,
    // because that page comes from a web server at the wrong path. A 429 means Limited. A 500, and
    // a 200 whose body is not the expected JSON, both mean NotAnswered.
    const struct
    {
        const char* what;
        THttpTestServer::TResponse response;
        TVerdictKind kind;
        // A fragment that must appear somewhere in the result's Answer, checked with find rather
        // than by equality.
        const char* inText;
    } cases[] = {
        {"registered", THttpTestServer::Reply(200, Domain), TVerdictKind::Registered,
         "Registrar: MarkMonitor Inc."},
        {"not in the registry", THttpTestServer::Reply(404), TVerdictKind::Available,
         "has no domain google.biz"},
        {"not in the registry, said in RDAP",
         THttpTestServer::Reply(404, R"({"errorCode": 404, "title": "Not Found"})",
                                {"Content-Type: application/rdap+json"}),
         TVerdictKind::Available, "has no domain google.biz"},
        {"a web server's page: a wrong base path",
         THttpTestServer::Reply(404, "<html><body>Not Found</body></html>", {"Content-Type: text/html"}),
         TVerdictKind::NotAnswered, "not RDAP"},
        {"limited", THttpTestServer::Reply(429, "", {"Retry-After: 7"}), TVerdictKind::Limited, "wait"},
        {"server error", THttpTestServer::Reply(500), TVerdictKind::NotAnswered, "answered 500"},
        {"not RDAP", THttpTestServer::Reply(200, "<html>hello</html>"), TVerdictKind::NotAnswered,
         "cannot be read"},
        {"JSON of another shape", THttpTestServer::Reply(200, R"({"ldhName": 5, "events": "none"})"),
         TVerdictKind::NotAnswered, "cannot be read"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh one-response server, so Requests() holds only this case's
        // request.
        THttpTestServer server({c.response});
        TRdapClient client;
        // The base ends in rdap/, so the request line checked below proves that the base's path
        // reaches the server unchanged.
        const TCheckResult result =
            RdapResult(client.Get(RdapDomainUrl(server.Base() + "rdap/", "google.biz")), "google.biz");
        EXPECT_EQ(result.Verdict.Kind, c.kind) << c.what;
        EXPECT_NE(result.Answer.find(c.inText), std::string::npos) << c.what << ": " << result.Answer;
        ASSERT_EQ(server.Requests().size(), 1u) << c.what;
        const std::string request = server.Requests()[0];
        // Only the request line is compared: substr up to the first CR drops the CRLF and every
        // header.
        EXPECT_EQ(request.substr(0, request.find('\r')), "GET /rdap/domain/google.biz HTTP/1.1") << c.what;
        // The Accept header must list the RDAP media type ahead of plain JSON.
        EXPECT_NE(request.find("Accept: application/rdap+json, application/json"), std::string::npos)
            << c.what;
    }
}

// One client is reused across three servers. Get fetches the reply, and RdapResult turns it into
// the Answer text and a Verdict.
TEST(RdapClient, ReadsTheRegistrationAndTheServersWait)
{
    THttpTestServer registered({THttpTestServer::Reply(200, Domain)});
    TRdapClient client;
    const TCheckResult taken = RdapResult(client.Get(registered.Base() + "domain/google.biz"), "google.biz");
    // The Answer has a fixed field order. Status joins the status array with ", ", and Name
    // servers joins the nameservers in the same way. The dates are kept exactly as the events give
    // them.
    EXPECT_EQ(taken.Answer, "RDAP:\nDomain Name: GOOGLE.BIZ\nStatus: client delete prohibited, active\n"
                            "Registrar: MarkMonitor Inc.\nCreated: 2002-03-27T16:03:44Z\n"
                            "Expires: 2027-03-26T23:59:59Z\nName servers: ns1.google.com, ns2.google.com\n");

    THttpTestServer limited({THttpTestServer::Reply(429, "", {"Retry-After: 7"})});
    // A numeric Retry-After becomes WaitSeconds as a double, here 7 gives 7.0.
    EXPECT_EQ(RdapResult(client.Get(limited.Base() + "domain/x.biz"), "x.biz").Verdict.WaitSeconds, 7.0);
    // A wait beyond counting in whole seconds used to reach the refusal message as it came.
    THttpTestServer endless({THttpTestServer::Reply(429, "", {"Retry-After: 9223372036854775807"})});
    // A Retry-After that does not fit in whole seconds is capped at MaxNamedWaitSeconds, so the
    // verdict carries a bounded wait.
    EXPECT_EQ(RdapResult(client.Get(endless.Base() + "domain/x.biz"), "x.biz").Verdict.WaitSeconds,
              MaxNamedWaitSeconds);
}

TEST(RdapClient, FailuresAreNoVerdict)
{
    // The body is one byte over MaxBodyBytes. The read must fail and give no verdict, even though
    // the body is only spaces.
    THttpTestServer huge({THttpTestServer::Reply(200, std::string(TRdapClient::MaxBodyBytes + 1, ' '))});
    THttpTestServer silent({THttpTestServer::Silent()});
    TRdapClient client;
    EXPECT_EQ(RdapResult(client.Get(huge.Base() + "domain/a.biz"), "a.biz").Verdict.Kind,
              TVerdictKind::NotAnswered);

    // The silent server accepts the connection but never replies, so only the 300 ms total timeout
    // ends this Get.
    client.TotalTimeoutMs = 300;
    EXPECT_EQ(RdapResult(client.Get(silent.Base() + "domain/a.biz"), "a.biz").Verdict.Kind,
              TVerdictKind::NotAnswered);

    // The timeout is raised to 30 s so that only the stop, raised after 200 ms, can end the next
    // Get.
    client.TotalTimeoutMs = 30000;
    TStopSignal stop;
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        stop.Raise();
    });
    const auto start = std::chrono::steady_clock::now();
    const TCheckResult stopped = RdapResult(client.Get(silent.Base() + "domain/a.biz", &stop), "a.biz");
    stopper.join();
    EXPECT_EQ(stopped.Verdict.Reason, TNoAnswer::Stopped);
    // The elapsed time must stay under 300 ms. That leaves about 100 ms after the stop at 200 ms,
    // far below the 30 s timeout, so Get must watch the signal while it waits.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300)) << "at once";
}

// A registry's 200 for another name than the one asked used to file the name asked as taken.
TEST(RdapClient, ARecordOfAnotherDomainIsNoVerdict)
{
    // The record always names GOOGLE.BIZ. Asking google.biz matches it without regard to case.
    // Asking googler.biz does not match, and neither does google.bi, which is a prefix of the
    // record's name, so whole names are compared.
    const struct
    {
        const char* what;
        const char* asked;
        TVerdictKind kind;
    } cases[] = {
        {"the name asked, in another letter case", "google.biz", TVerdictKind::Registered},
        {"another name", "googler.biz", TVerdictKind::NotAnswered},
        {"a name that only begins alike", "google.bi", TVerdictKind::NotAnswered},
    };
    for (const auto& c : cases) {
        THttpTestServer server({THttpTestServer::Reply(200, Domain)});
        TRdapClient client;
        const TCheckResult result = RdapResult(client.Get(server.Base() + "domain/" + c.asked), c.asked);
        EXPECT_EQ(result.Verdict.Kind, c.kind) << c.what;
    }
    const std::string unicode =
        R"({"objectClassName":"domain","ldhName":"xn--zrich-kva.ch","unicodeName":"zürich.ch"})";
    THttpTestServer server({THttpTestServer::Reply(200, unicode)});
    TRdapClient client;
    // The path asked, domain/x, has nothing to do with the name. The verdict rests on the name
    // passed to RdapResult, which matches the record's ldhName here.
    EXPECT_EQ(RdapResult(client.Get(server.Base() + "domain/x"), "xn--zrich-kva.ch").Verdict.Kind,
              TVerdictKind::Registered);
}

} // namespace

namespace {
// RFC 7480: a registry or a redirector answers with the service that holds the record.
TEST(RdapClient, RedirectsAreFollowedFiveTimesAtMost)
{
    THttpTestServer registry({THttpTestServer::Reply(200, Domain)});
    // The target lies under other/ on another server, so a Registered verdict shows that the
    // client fetched the Location URL.
    const std::string target = registry.Base() + "other/domain/google.biz";
    for (const int status : {301, 302, 303, 307, 308}) {
        THttpTestServer redirector({THttpTestServer::Reply(status, "", {"Location: " + target})});
        TRdapClient client;
        EXPECT_EQ(RdapResult(client.Get(redirector.Base() + "domain/google.biz"), "google.biz").Verdict.Kind,
                  TVerdictKind::Registered)
            << status;
    }
    // The loop's Location must contain its own Base(), which is known only once the server runs.
    // So it starts with a bare 302, and SetResponses then replaces that.
    THttpTestServer loop({THttpTestServer::Reply(302)});
    loop.SetResponses({THttpTestServer::Reply(302, "", {"Location: " + loop.Base() + "again"})});
    TRdapClient client;
    const TCheckResult looped = RdapResult(client.Get(loop.Base() + "domain/google.biz"), "google.biz");
    EXPECT_EQ(looped.Verdict.Kind, TVerdictKind::NotAnswered);
    // With MaxRedirects of five, the first request plus five followed ones make six requests
    // before the client gives up.
    EXPECT_EQ(loop.Requests().size(), std::size_t(TRdapClient::MaxRedirects + 1));

    // A redirect to another host's 404 (the registry's web site) is not the service's answer.
    THttpTestServer site({THttpTestServer::Reply(404)});
    THttpTestServer moved({THttpTestServer::Reply(302, "", {"Location: " + site.Base() + "nothing"})});
    const TCheckResult elsewhere = RdapResult(client.Get(moved.Base() + "domain/google.biz"), "google.biz");
    EXPECT_EQ(elsewhere.Verdict.Kind, TVerdictKind::NotAnswered) << elsewhere.Answer;

    // A 429 without a Retry-After header leaves WaitSeconds empty.
    THttpTestServer limited({THttpTestServer::Reply(429)});
    const TCheckResult unnamed = RdapResult(client.Get(limited.Base() + "domain/x.biz"), "x.biz");
    EXPECT_EQ(unnamed.Verdict.Kind, TVerdictKind::Limited);
    EXPECT_EQ(unnamed.Verdict.WaitSeconds, std::nullopt) << "no Retry-After: the lookup's own back-off";
}
} // namespace
