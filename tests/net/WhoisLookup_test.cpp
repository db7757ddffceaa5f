// A name's question to its registry: WHOIS first, RDAP where WHOIS has no data or fails, a limit
// waited out, a registry that keeps refusing given up for the run, a server that cannot be reached
// left alone for a minute.
#include "HttpTestServer.h"
#include "UnansweredListener.h"
#include "WhoisClient.h"
#include "WhoisLookup.h"
#include "WhoisTestServer.h"
#include "Wordings.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
// The refusal the rate-limited server plays. The server fills "%.3f" with the seconds until its
// next token: at 20 per second with no tokens, (1 - 0) / 20 gives "0.050".
const std::string Quota =
    "Error for \"x.co.uk\".\r\n\r\nthe WHOIS query quota for 127.0.0.1 has been exceeded\r\n"
    "and will be replenished in %.3f seconds\r\n";

// This builds a no-match answer, which the tests expect the generic wording to read as Available.
// For example, Free("x.co.uk") gives `No match for "x.co.uk".` with CRLF.
std::string Free(const std::string& asked)
{
    return "No match for \"" + asked + "\".\r\n";
}

// A .co.uk registry on loopback.
TWhoisServer Row(uint16_t whoisPort, std::string rdapBase = {}, std::string host = "127.0.0.1")
{
    // SpacingMs 0 lets questions follow each other at once unless a test sets spacing. An empty
    // host means no WHOIS service, and an empty rdapBase means no RDAP service.
    TWhoisServer row;
    row.Host = std::move(host);
    row.Port = whoisPort;
    row.SpacingMs = 0;
    row.RdapBase = std::move(rdapBase);
    row.Wording = FindWording(GenericWording);
    return row;
}

// One registry worker's lookup, asked as the session would.
class TAsking
{
  public:
    // The statuses vector is captured by pointer, so it must outlive this object. connectTimeoutMs
    // lets a test shorten the wait for an unreachable host.
    explicit TAsking(TWhoisServer registry, std::vector<std::string>* statuses = nullptr,
                     int connectTimeoutMs = TWhoisClient::DefaultConnectTimeoutMs)
        : Registry(std::move(registry)), Lookup({}, connectTimeoutMs)
    {
        if (statuses)
            Lookup.OnStatus = [statuses](const std::string& text) { statuses->push_back(text); };
    }
    // Every check goes to the same lookup, row and stop signal, so whatever the lookup remembers
    // between questions carries over from one check to the next.
    TCheckResult Check(const char* name) { return Lookup.Check(name, ".co.uk", Registry, Stop); }

    TWhoisServer Registry;
    TWhoisLookup Lookup;
    TStopSignal Stop;
};

// The fixture collects status texts for tests that pass &Statuses.
struct WhoisLookup : testing::Test
{
    std::vector<std::string> Statuses;
};

// Burst 2 at 20 per second lets two connections through, then refuses the fast ones with Quota.
// The lookup waits and asks again, so all six checks end Available and the server sees six
// answered connections plus its refusals. The expected wait status says 1 s, although each quota
// text announces 0.050 s or less.
TEST_F(WhoisLookup, ALimitedNameIsAskedAgainAfterTheServersWaitAndSettles)
{
    TWhoisTestServer server({TWhoisTestServer::Answer(Free("x.co.uk"))});
    server.LimitRate(20, 2, Quota);
    TAsking lookup(Row(server.Port()), &Statuses);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(lookup.Check("x").Verdict.Kind, TVerdictKind::Available) << i;
    EXPECT_GT(server.Refusals(), 0);
    EXPECT_EQ(server.Connections(), 6 + server.Refusals());
    ASSERT_FALSE(Statuses.empty());
    EXPECT_EQ(Statuses[0], "Waiting 1 s for the registry's limit\u2026");
    EXPECT_EQ(Statuses[1], "") << "the status is given back after the wait";
}

TEST_F(WhoisLookup, ARegistryThatKeepsRefusingIsGivenUpForTheRun)
{
    // The two cases put the quota and replenish lines in opposite orders; the lookup is expected
    // to read either order. Five short-wait refusals in a row cost five connections. One refusal
    // announcing 400 s, over five minutes, costs one.
    const struct
    {
        const char* what;
        const char* refusal;
        int asked;
    } cases[] = {
        {"five limit answers",
         "and will be replenished in 0.01 seconds\r\nthe WHOIS query quota for x has been exceeded", 5},
        {"a wait of more than five minutes",
         "the WHOIS query quota for x has been exceeded\r\nand will be replenished in 400 seconds", 1},
    };
    for (const auto& c : cases) {
        TWhoisTestServer server({TWhoisTestServer::Answer(c.refusal)});
        TAsking lookup(Row(server.Port()));
        // The first check reports the refusal with host and port. The second reports nothing new
        // and opens no connection. After BeginRun the registry is asked again.
        const TCheckResult first = lookup.Check("first");
        EXPECT_EQ(first.Verdict.Kind, TVerdictKind::NotAnswered) << c.what;
        EXPECT_EQ(first.Verdict.Reason, TNoAnswer::Limited) << c.what;
        EXPECT_NE(first.Refusal.find("127.0.0.1:" + std::to_string(server.Port()) + " refused"),
                  std::string::npos)
            << first.Refusal;
        EXPECT_EQ(server.Connections(), c.asked) << c.what;

        const TCheckResult second = lookup.Check("second");
        EXPECT_EQ(second.Verdict.Reason, TNoAnswer::Limited) << c.what;
        EXPECT_TRUE(second.Refusal.empty()) << "said once";
        EXPECT_EQ(server.Connections(), c.asked) << c.what << ": the rest of the run is not asked";

        lookup.Lookup.BeginRun({});
        lookup.Check("third");
        EXPECT_GT(server.Connections(), c.asked) << c.what << ": the next run asks again";
    }
}

// The stop is raised 300 ms in, and the check must end Stopped before 400 ms, well inside the
// first 2 s back-off.
TEST_F(WhoisLookup, AStopEndsTheWaitForALimit)
{
    TWhoisTestServer server(
        {TWhoisTestServer::Answer("WHOIS LIMIT EXCEEDED - SEE WWW.PIR.ORG/WHOIS FOR DETAILS\n")});
    TAsking lookup(Row(server.Port()));
    std::thread stopper([&lookup] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        lookup.Stop.Raise();
    });
    const auto start = Clock::now();
    const TCheckResult result = lookup.Check("x");
    stopper.join();
    EXPECT_EQ(result.Verdict.Reason, TNoAnswer::Stopped);
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(400)) << "not the 2 s of the first back-off";
}

TEST_F(WhoisLookup, RdapAnswersWhereWhoisHasNoDataOrFails)
{
    // The RDAP server plays its replies in connection order (404, 200, 500), so the cases below
    // must run in this order, one RDAP request each.
    THttpTestServer rdap({THttpTestServer::Reply(404),
                          THttpTestServer::Reply(200, R"({"objectClassName":"domain","ldhName":"a.co.uk"})"),
                          THttpTestServer::Reply(500)});
    TWhoisTestServer unsupported({TWhoisTestServer::Answer("TLD is not supported.\n")});
    TWhoisTestServer silent({TWhoisTestServer::CloseAtOnce()});
    const struct
    {
        const char* what;
        uint16_t port;
        TVerdictKind kind;
    } cases[] = {
        {"no data for the suffix, RDAP 404", unsupported.Port(), TVerdictKind::Available},
        {"no answer, RDAP 200", silent.Port(), TVerdictKind::Registered},
        {"no answer, RDAP 500", silent.Port(), TVerdictKind::NotAnswered},
    };
    // AnswerWaitMs 100 limits the wait on the WHOIS server that closes at once. In every case the
    // verdict is expected from RDAP, with Source "RDAP " plus the base.
    for (const auto& c : cases) {
        TWhoisServer row = Row(c.port, rdap.Base() + "rdap/");
        row.AnswerWaitMs = 100;
        TAsking lookup(row);
        const TCheckResult result = lookup.Check("a");
        EXPECT_EQ(result.Verdict.Kind, c.kind) << c.what;
        EXPECT_EQ(result.Source, "RDAP " + rdap.Base() + "rdap/") << c.what;
    }
    EXPECT_EQ(rdap.Requests().size(), 3u);

    // WHOIS answers free here, so RDAP is not asked and its request count stays at three. Source
    // is the WHOIS host alone.
    TWhoisTestServer free({TWhoisTestServer::Answer(Free("b.co.uk"))});
    TAsking answered(Row(free.Port(), rdap.Base()));
    const TCheckResult result = answered.Check("b");
    EXPECT_EQ(result.Verdict.Kind, TVerdictKind::Available);
    EXPECT_EQ(result.Source, "127.0.0.1");
    EXPECT_EQ(rdap.Requests().size(), 3u) << "a WHOIS verdict is not asked again over RDAP";

    THttpTestServer rdapOnly({THttpTestServer::Reply(404)});
    // Port 0 and an empty host mean no WHOIS, so RDAP's 404 alone makes the name Available.
    TAsking info(Row(0, rdapOnly.Base(), ""));
    EXPECT_EQ(info.Check("d").Verdict.Kind, TVerdictKind::Available) << "no WHOIS host: RDAP alone";

    // With neither service, the check gives the Unsupported reason and a fixed answer without
    // asking anyone.
    TAsking none(Row(0, "", ""));
    const TCheckResult unknown = none.Check("e");
    EXPECT_EQ(unknown.Verdict.Reason, TNoAnswer::Unsupported) << "no service known: nothing guessed";
    EXPECT_EQ(unknown.Answer, "No registry service is known for .co.uk: not asked.");
}

// A registry's WHOIS said the name is held back; its RDAP service, holding no record of a name nobody
// registered, answers 404. The hold stands: the name was filed available, and added to Available.
TEST_F(WhoisLookup, AHoldFromWhoisIsNeverOverwrittenByAnRdap404)
{
    // Each registry's hold text, read with its own wording, must give NotAnswered with reason
    // Reserved and name the WHOIS host as Source. RDAP must get no request at all.
    const struct
    {
        const char* registry;
        const char* wording;
        std::string answer;
    } cases[] = {
        {"Nominet (.co.uk, .uk)", "generic",
         "    This domain cannot be registered because it contravenes the Nominet UK naming rules.\r\n"},
        {".io", "generic", "Domain reserved\r\n"},
        {"Registro.it", "registro-it", "Domain:             a.it\r\nStatus:             RESERVED\r\n"},
        {"JPRS", "jprs",
         "[Domain Name]                   A.JP\r\n[Status]                        Reserved\r\n"},
    };
    for (const auto& c : cases) {
        THttpTestServer rdap({THttpTestServer::Reply(404)});
        TWhoisTestServer whois({TWhoisTestServer::Answer(c.answer)});
        TWhoisServer row = Row(whois.Port(), rdap.Base());
        row.Wording = FindWording(c.wording);
        TAsking lookup(row);
        const TCheckResult result = lookup.Check("a");
        EXPECT_EQ(result.Verdict.Kind, TVerdictKind::NotAnswered) << c.registry;
        EXPECT_EQ(result.Verdict.Reason, TNoAnswer::Reserved) << c.registry;
        EXPECT_EQ(result.Source, "127.0.0.1") << c.registry;
        EXPECT_TRUE(rdap.Requests().empty()) << c.registry << ": a hold is not put to another service";
    }
}

// A "free" from a service seen calling registered names free is put to the registry's other
// service; where none answers, it stays free with a note that it is no promise.
TEST_F(WhoisLookup, AFreeFromAServiceKnownToLieIsConfirmedElsewhereOrToldAsNoPromise)
{
    // The table lists the loopback WHOIS host as one seen calling registered names free, so a free
    // answer from it is put to RDAP.
    const TFalseFreeTable falseFree = {{"127.0.0.1", "2026-09", "answered 404 for registered names"}};
    TWhoisTestServer free({TWhoisTestServer::Answer(Free("a.co.uk"))});
    TWhoisTestServer silent({TWhoisTestServer::CloseAtOnce()});
    const std::string registered = R"({"objectClassName":"domain","ldhName":"a.co.uk"})";
    // rdapSource and noted trace each case. RDAP registered or free becomes the verdict. When RDAP
    // fails, WHOIS's free stands with the no-promise note. When WHOIS is silent, RDAP's free also
    // carries the note, since no second service agreed. Each case makes exactly one RDAP request.
    const struct
    {
        const char* what;
        uint16_t whoisPort;
        THttpTestServer::TResponse rdap;
        TVerdictKind kind;
        bool rdapSource;
        bool noted;
    } cases[] = {
        {"WHOIS free, RDAP registered", free.Port(), THttpTestServer::Reply(200, registered),
         TVerdictKind::Registered, true, false},
        {"WHOIS free, RDAP free", free.Port(), THttpTestServer::Reply(404), TVerdictKind::Available, true,
         false},
        {"WHOIS free, RDAP fails", free.Port(), THttpTestServer::Reply(500), TVerdictKind::Available, false,
         true},
        {"WHOIS silent, RDAP free", silent.Port(), THttpTestServer::Reply(404), TVerdictKind::Available, true,
         true},
    };
    for (const auto& c : cases) {
        THttpTestServer rdap({c.rdap});
        TWhoisServer row = Row(c.whoisPort, rdap.Base());
        row.AnswerWaitMs = 100;
        // The lookup is built directly rather than through TAsking so the false-free table can be
        // passed.
        TWhoisLookup lookup({}, TWhoisClient::DefaultConnectTimeoutMs, falseFree);
        TStopSignal stop;
        const TCheckResult result = lookup.Check("a", ".co.uk", row, stop);
        EXPECT_EQ(result.Verdict.Kind, c.kind) << c.what;
        EXPECT_EQ(result.Source.starts_with("RDAP "), c.rdapSource) << c.what;
        EXPECT_EQ(result.Verdict.Note.find("no other service of the registry confirmed") != std::string::npos,
                  c.noted)
            << c.what << ": " << result.Verdict.Note;
        EXPECT_EQ(rdap.Requests().size(), 1u) << c.what;
    }

    THttpTestServer rdap({THttpTestServer::Reply(200, registered)});
    // With an empty table, the same free WHOIS answer is taken as it stands: RDAP, which would say
    // registered, gets no request.
    TWhoisLookup trusted({}, TWhoisClient::DefaultConnectTimeoutMs, {});
    TStopSignal stop;
    EXPECT_EQ(trusted.Check("a", ".co.uk", Row(free.Port(), rdap.Base()), stop).Verdict.Kind,
              TVerdictKind::Available);
    EXPECT_TRUE(rdap.Requests().empty()) << "a service not in the table is taken at its word";
}

// RDAP questions went out as fast as the service answered, whatever spacing the registry's row set.
TEST_F(WhoisLookup, RdapQuestionsKeepTheRegistrysSpacing)
{
    // Four checks spaced 150 ms apart have three gaps, so they take at least 450 ms. The loop runs
    // with RDAP alone (host cleared) and with WHOIS answering unsupported before RDAP.
    constexpr int Spacing = 150;
    for (const bool rdapOnly : {true, false}) {
        THttpTestServer rdap({THttpTestServer::Reply(404)});
        TWhoisTestServer unsupported({TWhoisTestServer::Answer("TLD is not supported.\n")});
        TWhoisServer row = Row(unsupported.Port(), rdap.Base());
        if (rdapOnly)
            row.Host.clear();
        row.SpacingMs = Spacing;
        TAsking lookup(row);
        const auto start = Clock::now();
        for (const char* name : {"alpha", "bravo", "charlie", "delta"})
            EXPECT_EQ(lookup.Check(name).Verdict.Kind, TVerdictKind::Available) << name;
        EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(3 * Spacing)) << rdapOnly;
        EXPECT_EQ(rdap.Requests().size(), 4u);
    }
}

// Every connection is reset. The server should see MaxFailuresInRow checks of MaxExchanges
// connections each, then none, and exactly one result should carry the refusal. BeginRun brings
// one more check's worth of connections.
TEST_F(WhoisLookup, AServerThatKeepsFailingIsLeftAloneForTheRunAndSaidOnce)
{
    TWhoisTestServer failing({TWhoisTestServer::Reset()});
    TAsking lookup(Row(failing.Port()));
    std::vector<std::string> refusals;
    for (const char* name : {"alpha", "bravo", "charlie", "delta", "echo"}) {
        const TCheckResult result = lookup.Check(name);
        EXPECT_EQ(result.Verdict.Kind, TVerdictKind::NotAnswered) << name;
        if (!result.Refusal.empty())
            refusals.push_back(result.Refusal);
    }
    EXPECT_EQ(failing.Connections(), TWhoisLookup::MaxFailuresInRow * TWhoisClient::MaxExchanges);
    ASSERT_EQ(refusals.size(), 1u);
    EXPECT_NE(refusals[0].find("127.0.0.1 failed 3 questions in a row"), std::string::npos) << refusals[0];

    lookup.Lookup.BeginRun({});
    lookup.Check("foxtrot");
    EXPECT_EQ(failing.Connections(), (TWhoisLookup::MaxFailuresInRow + 1) * TWhoisClient::MaxExchanges)
        << "the next run asks it again";
}

// The listener never answers, and the connect timeout is 200 ms. The first check times out and the
// second is not asked, so both together stay under 600 ms. Its answer must say the server is asked
// again a minute after it failed.
TEST_F(WhoisLookup, AServerThatCannotBeReachedIsLeftAloneForAMinute)
{
    TUnansweredListener unanswered;
    THttpTestServer rdap({THttpTestServer::Reply(404)});
    TAsking alone(Row(unanswered.Port()), nullptr, 200);
    const auto start = Clock::now();
    EXPECT_EQ(alone.Check("a").Verdict.Kind, TVerdictKind::NotAnswered);
    const TCheckResult second = alone.Check("b");
    EXPECT_EQ(second.Verdict.Kind, TVerdictKind::NotAnswered);
    EXPECT_NE(second.Answer.find("cannot be reached; it is asked again a minute after it failed"),
              std::string::npos)
        << "not asked: " << second.Answer;
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(600)) << "one time-out, not ten, not two";

    // With an RDAP base on the same row, RDAP's 404 gives Available although WHOIS cannot be
    // reached.
    TAsking withRdap(Row(unanswered.Port(), rdap.Base()), nullptr, 200);
    EXPECT_EQ(withRdap.Check("c").Verdict.Kind, TVerdictKind::Available) << "RDAP stands in";
}

} // namespace

namespace {

TEST_F(WhoisLookup, MoreInfoAsksTheRegistrarTheRegistryNamesAndFallsBackToTheRegistry)
{
    // The registrar plays the registrant answer to its first connection and "short" to every later
    // one; the registry repeats its single answer. The expected first result keeps only the
    // organization line, and each server receives the domain once with CRLF.
    TWhoisTestServer registrar(
        {TWhoisTestServer::Answer("Terms\nRegistrant Name: Jo\nRegistrant Organization: Co\n"),
         TWhoisTestServer::Answer("short")});
    const std::string registryAnswer =
        "   Domain Name: EXAMPLE.COM\r\n   Registrar WHOIS Server: 127.0.0.1:" +
        std::to_string(registrar.Port()) + "\r\n";
    TWhoisTestServer registry({TWhoisTestServer::Answer(registryAnswer)});
    TWhoisLookup lookup;
    TStopSignal stop;
    const TWhoisServer row = Row(registry.Port());

    TDetails details = lookup.MoreInfo("example.com", row, stop);
    EXPECT_EQ(details.Answer, "Organization: Co\n");
    EXPECT_TRUE(details.Enough);
    EXPECT_EQ(details.Domain, "example.com");
    EXPECT_EQ(registry.Received(), std::vector<std::string>{"example.com\r\n"});
    EXPECT_EQ(registrar.Received(), std::vector<std::string>{"example.com\r\n"});

    // The second ask gets "short" from the registrar, so the registry's answer is returned whole
    // and still counts as enough.
    details = lookup.MoreInfo("example.com", row, stop);
    EXPECT_EQ(details.Answer, registryAnswer) << "a short registrar answer: the registry's, whole";
    EXPECT_TRUE(details.Enough);
}

// A registrar's server that could not be asked used to throw the registry's record away and show
// only "Error WSAHOST_NOT_FOUND".
TEST_F(WhoisLookup, MoreInfoShowsTheRegistrysRecordWhenTheRegistrarsServerFails)
{
    // One case uses a port where nobody listens and one a server that closes at once. In both, the
    // answer names the host (the text before the colon) and the reason, then appends the
    // registry's record whole.
    TRefusingPort refused;
    TWhoisTestServer refusing({TWhoisTestServer::CloseAtOnce()});
    const struct
    {
        const char* what;
        std::string server;
        const char* why;
    } cases[] = {
        {"a port nobody listens on", "127.0.0.1:" + std::to_string(refused.Port()), "Connection refused"},
        {"a server that closes at once", "127.0.0.1:" + std::to_string(refusing.Port()), "it sent nothing"},
    };
    for (const auto& c : cases) {
        const std::string record =
            "   Domain Name: EXAMPLE.COM\r\n   Registrar WHOIS Server: " + c.server + "\r\n";
        TWhoisTestServer registry({TWhoisTestServer::Answer(record)});
        TWhoisLookup lookup;
        TStopSignal stop;
        const TDetails details = lookup.MoreInfo("example.com", Row(registry.Port()), stop);
        const std::string host = c.server.substr(0, c.server.find(':'));
        EXPECT_EQ(details.Answer, "The registrar's server " + host + " could not be asked: " + c.why +
                                      ". The registry's record follows.\n\n" + record)
            << c.what;
        EXPECT_TRUE(details.Enough) << c.what;
    }
}

// A silent registry with a 50 ms answer wait gives an empty answer that is not enough and not
// stopped. With the stop raised before the call, the result is Stopped.
TEST_F(WhoisLookup, MoreInfoWithoutAnswersIsNotEnoughAndAStopLeavesNothing)
{
    TWhoisTestServer silent({TWhoisTestServer::CloseAtOnce()});
    TWhoisLookup lookup;
    TWhoisServer row = Row(silent.Port());
    row.AnswerWaitMs = 50;
    TStopSignal stop;
    TDetails details = lookup.MoreInfo("example.org", row, stop);
    EXPECT_FALSE(details.Enough);
    EXPECT_EQ(details.Answer, "");
    EXPECT_FALSE(details.Stopped);

    stop.Raise();
    details = lookup.MoreInfo("example.org", Row(silent.Port()), stop);
    EXPECT_TRUE(details.Stopped);
}

} // namespace

namespace {

// Another process asking the registry meanwhile (a command line beside the window) waits out the
// limit one of them was told of, rather than being refused too.
TEST_F(WhoisLookup, ALimitsWaitHoldsBackEveryLookupSharingThePace)
{
    // The folder is made unique by process id, and both lookups are given it, so they share one
    // pace through it. It is removed at the end.
    const auto folder =
        std::filesystem::temp_directory_path() / ("sollentra-pace-" + std::to_string(::getpid()));
    // The first connection is refused with a 1 s wait; every later one plays the free answer.
    TWhoisTestServer server(
        {TWhoisTestServer::Answer("the WHOIS query quota for 127.0.0.1 has been exceeded\r\n"
                                  "and will be replenished in 1 seconds\r\n"),
         TWhoisTestServer::Answer(Free("x.co.uk"))});
    const TWhoisServer row = Row(server.Port());
    TStopSignal stop;
    TWhoisLookup told(folder);
    TWhoisLookup other(folder);
    std::atomic<bool> waiting{false};
    // The flag turns true at the first non-empty status, which is the wait being announced, and
    // stays true.
    told.OnStatus = [&waiting](const std::string& text) { waiting = waiting || !text.empty(); };
    std::thread first(
        [&] { EXPECT_EQ(told.Check("x", ".co.uk", row, stop).Verdict.Kind, TVerdictKind::Available); });
    // The main thread polls until `told` is waiting. `other` then asks and must take at least 900
    // ms, holding back for the wait it shares instead of being refused itself.
    while (!waiting)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const auto start = Clock::now();
    other.Check("x", ".co.uk", row, stop);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(900)) << "asked within the wait";
    first.join();
    std::filesystem::remove_all(folder);
}

} // namespace
