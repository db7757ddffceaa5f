// The WHOIS client against scripted loopback servers: what goes on the wire, how replies
// are joined and cut, the ten exchanges, the error texts, the events and the bounds.
#include "UnansweredListener.h"
#include "WhoisClient.h"
#include "WhoisTestServer.h"
#include "WinsockError.h"

#include <gtest/gtest.h>

#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <string>
#include <vector>

using namespace std::string_literals;
using Clock = std::chrono::steady_clock;
using TScript = TWhoisTestServer::TScript;

namespace {

// A loopback port nobody listens on: bound once to learn a free number, then released.
uint16_t ClosedPort()
{
    TDescriptor probe(::socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(probe.Get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(probe.Get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

TWhoisClient ClientFor(uint16_t port, std::string request = "example.com")
{
    TWhoisClient client;
    client.SetHostName("127.0.0.1");
    client.Port = port;
    client.Request = std::move(request);
    return client;
}

std::string QueryOnce(TWhoisClient& client)
{
    std::string answer = "stale";
    client.Query(answer);
    return answer;
}

} // namespace

TEST(WhoisClient, SendsTheRequestEndedByCrLfWhateverItsLength)
{
    for (const std::string& request :
         {""s, "example.com"s, std::string(47, 'a') + ".com", std::string(4000, 'b')}) {
        TWhoisTestServer server({TWhoisTestServer::Answer("reply")});
        auto client = ClientFor(server.Port(), request);
        EXPECT_EQ(QueryOnce(client), "reply");
        ASSERT_EQ(server.Connections(), 1);
        EXPECT_EQ(server.Received().front(), request + "\r\n") << "request of " << request.size() << " bytes";
        EXPECT_EQ(client.Request, request);
    }
}

TEST(WhoisClient, JoinsChunksAndCutsEachChunkAtItsFirstZeroByte)
{
    struct TCase
    {
        const char* what;
        std::vector<std::string> chunks;
        std::string expected;
    };
    const std::string first(600, 'a'), second(700, 'b');
    const std::vector<TCase> cases{
        {"whole reply at once", {"Domain Name: EXAMPLE.COM\r\n"}, "Domain Name: EXAMPLE.COM\r\n"},
        {"chunks over 500 bytes joined in order", {first, second, "end"}, first + second + "end"},
        {"zero byte drops the rest of its chunk only", {"abc\0def"s, "ghi"}, "abcghi"},
        {"chunk starting with zero adds nothing", {"\0xyz"s, "tail"}, "tail"},
    };
    for (const auto& c : cases) {
        TWhoisTestServer server({TWhoisTestServer::Chunked(c.chunks, 40)});
        auto client = ClientFor(server.Port());
        EXPECT_EQ(QueryOnce(client), c.expected) << c.what;
        EXPECT_EQ(server.Connections(), 1) << c.what;
    }
}

TEST(WhoisClient, AnAnswerQueuedWithTheServersEndIsReadWholeWhateverItsLength)
{
    // The client looks only once the whole answer and the server's close are there: the reads that
    // fill the buffer and the short one that ends it must take every byte between them.
    for (const std::size_t length : {1u, 499u, 500u, 1000u, 1301u, 65536u}) {
        std::string text(length, ' ');
        for (std::size_t i = 0; i < length; ++i)
            text[i] = static_cast<char>('a' + i % 26);
        TWhoisTestServer server({TWhoisTestServer::Answer(text)});
        auto client = ClientFor(server.Port());
        client.BeforeReciveInformation = [](TWhoisClient&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        };
        EXPECT_EQ(QueryOnce(client), text) << length << " bytes";
    }
}

TEST(WhoisClient, RetriesAnEmptyExchangeOnce)
{
    TWhoisTestServer server({TWhoisTestServer::CloseAtOnce(), TWhoisTestServer::Answer("second time")});
    auto client = ClientFor(server.Port());
    EXPECT_EQ(QueryOnce(client), "second time");
    EXPECT_EQ(server.Connections(), 2);
}

// A server that says nothing is asked twice at most: ten exchanges cost a silent one 32 s a name.
TEST(WhoisClient, EmptyExchangesAndSilenceEndTheQueryWithinTwoExchanges)
{
    const struct
    {
        const char* what;
        TScript script;
        TQueryResult result;
        const char* answer;
        int connections;
    } cases[] = {
        {"server closes at once", TWhoisTestServer::CloseAtOnce(), TQueryResult::Empty, "", 2},
        {"server sends only zero bytes", TWhoisTestServer::Chunked({"\0\0\0"s}), TQueryResult::Empty, "", 2},
        {"server stays silent", TWhoisTestServer::Silent(), TQueryResult::Failed, "Error WSAETIMEDOUT", 1},
    };
    for (const auto& c : cases) {
        TWhoisTestServer server({c.script});
        auto client = ClientFor(server.Port());
        client.ReceiveWaitMs = 100;
        std::string answer = "stale";
        EXPECT_EQ(client.Query(answer), c.result) << c.what;
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(server.Connections(), c.connections) << c.what;
    }
}

// A failure after a connection is tried once more; a server that cannot be reached is not (connect
// time-outs made an outage cost minutes per name).
TEST(WhoisClient, FailuresBecomeTheErrorTextAndOnlyAReachableServerIsAskedTwice)
{
    TWhoisTestServer resetting({TWhoisTestServer::Reset()});
    const struct
    {
        const char* what;
        std::string host;
        uint16_t port;
        std::string expected;
        TQueryResult result;
        int connects;
    } cases[] = {
        {"nobody listens", "127.0.0.1", ClosedPort(), "Error WSAECONNREFUSED", TQueryResult::Unreachable, 1},
        {"server resets", "127.0.0.1", resetting.Port(), "Error WSAECONNRESET", TQueryResult::Failed, 2},
        {"no host at all", "", 43, "Error WSAHOST_NOT_FOUND", TQueryResult::Unreachable, 0},
    };
    for (const auto& c : cases) {
        auto client = ClientFor(c.port);
        client.SetHostName(c.host);
        int connects = 0;
        client.BeforeConnect = [&connects](TWhoisClient&) { ++connects; };
        std::string answer = "stale";
        EXPECT_EQ(client.Query(answer), c.result) << c.what;
        EXPECT_EQ(answer, c.expected) << c.what;
        EXPECT_EQ(WinsockErrorName(client.Error()), c.expected.substr(6))
            << c.what << ": the failure as a value";
        EXPECT_EQ(connects, c.connects) << c.what;
    }
    EXPECT_EQ(resetting.Connections(), 2);
}

TEST(WhoisClient, AResetAfterPartOfAnAnswerLeavesNoAnswer)
{
    // The first connection sends part of its answer and then resets; the second answers whole.
    TWhoisTestServer server({{TWhoisTestServer::TBehaviour::PartThenReset, {"part of it"}, 0},
                             TWhoisTestServer::Answer("whole")});
    auto client = ClientFor(server.Port());
    std::string answer;
    EXPECT_EQ(client.Query(answer), TQueryResult::Answered);
    EXPECT_EQ(answer, "whole") << "the part before the reset is not taken for the answer";
    EXPECT_EQ(client.Error(), 0);
    EXPECT_EQ(server.Connections(), 2);
}

TEST(WhoisClient, ADrippingServerIsCutAtTheDeadlineAsAFailure)
{
    std::vector<std::string> drops(40, "x");
    TWhoisTestServer server({TWhoisTestServer::Chunked(drops, 100)});
    auto client = ClientFor(server.Port());
    client.ExchangeDeadlineMs = 700;
    const auto start = Clock::now();
    std::string answer;
    EXPECT_EQ(client.Query(answer), TQueryResult::Failed);
    EXPECT_EQ(answer, "Error WSAETIMEDOUT");
    EXPECT_LT(Clock::now() - start, std::chrono::milliseconds(1500)) << "one exchange, not two";
    EXPECT_EQ(server.Connections(), 1);
}

TEST(WhoisClient, ExchangesWithOneServerKeepTheirSpacing)
{
    TWhoisTestServer server({TWhoisTestServer::CloseAtOnce()});
    auto client = ClientFor(server.Port());
    client.SpacingMs = 40;
    std::vector<Clock::time_point> connects;
    client.BeforeConnect = [&connects](TWhoisClient&) { connects.push_back(Clock::now()); };
    EXPECT_EQ(QueryOnce(client), "");
    ASSERT_EQ(connects.size(), std::size_t(TWhoisClient::MaxExchanges));
    for (std::size_t i = 1; i < connects.size(); ++i)
        EXPECT_GE(connects[i] - connects[i - 1], std::chrono::milliseconds(39)) << i;
}

TEST(WhoisClient, AHostNameIsResolvedAndEachAddressTried)
{
    // "localhost" comes from the hosts file, and may give ::1 before 127.0.0.1; the server listens
    // on 127.0.0.1 only.
    TWhoisTestServer server({TWhoisTestServer::Answer("reply")});
    auto client = ClientFor(server.Port());
    client.SetHostName("localhost");
    EXPECT_EQ(QueryOnce(client), "reply");
}

TEST(WhoisClient, RaisesTheSixEventsInOrderAndOnlyConnectEventsOnFailure)
{
    const auto run = [](uint16_t port, std::vector<std::string>& log) {
        auto client = ClientFor(port, "abc.com");
        auto before = [&log](const char* name) {
            return [&log, name](TWhoisClient&) { log.push_back(name); };
        };
        auto after = [&log](const char* name) {
            return [&log, name](TWhoisClient&, bool ok, int32_t number) {
                log.push_back(std::string(name) + (ok ? " ok " : " failed ") + std::to_string(number));
            };
        };
        client.BeforeConnect = before("BeforeConnect");
        client.AfterConnect = after("AfterConnect");
        client.BeforeSendInformation = before("BeforeSendInformation");
        client.AfterSendInformation = after("AfterSendInformation");
        client.BeforeReciveInformation = before("BeforeReciveInformation");
        client.AfterReciveInformation = after("AfterReciveInformation");
        QueryOnce(client);
    };

    TWhoisTestServer answering({TWhoisTestServer::Answer("reply")});
    std::vector<std::string> success;
    run(answering.Port(), success);
    EXPECT_EQ(success, (std::vector<std::string>{"BeforeConnect", "AfterConnect ok 0",
                                                 "BeforeSendInformation", "AfterSendInformation ok 9",
                                                 "BeforeReciveInformation", "AfterReciveInformation ok 9"}));

    TWhoisTestServer resetting({TWhoisTestServer::Reset()});
    std::vector<std::string> reset;
    run(resetting.Port(), reset);
    ASSERT_EQ(reset.size(), 12u);
    EXPECT_EQ(reset[5], "AfterReciveInformation failed 54");

    std::vector<std::string> refused;
    run(ClosedPort(), refused);
    EXPECT_EQ(refused, (std::vector<std::string>{"BeforeConnect", "AfterConnect failed -1"}));
}

// A stream that reaches the cap was cut short, whatever it says: no answer, one exchange only.
TEST(WhoisClient, AnEndlessStreamEndsTheQueryAtOneMebibyteAsAFailure)
{
    for (const char byte : {'x', '\0'}) {
        TWhoisTestServer server({TWhoisTestServer::Flood(std::string(4096, byte))});
        auto client = ClientFor(server.Port());
        std::string answer;
        EXPECT_EQ(client.Query(answer), TQueryResult::Failed) << int(byte);
        EXPECT_EQ(answer, "Error WSAEMSGSIZE") << int(byte);
        // Zero bytes add nothing to the answer, so the bound counts what was received.
        EXPECT_EQ(server.Connections(), 1) << int(byte);
    }
}

// A registry that looks a name up for 4 s is heard: a fixed 3 s of silence took every answer of
// such a registry for none.
TEST(WhoisClient, AnAnswerThatComesAfterSecondsIsHeardAndASilentServerGivenUp)
{
    TWhoisTestServer slow({TWhoisTestServer::Chunked({"", "late answer"}, 4000)});
    auto client = ClientFor(slow.Port());
    EXPECT_EQ(QueryOnce(client), "late answer");
    EXPECT_EQ(slow.Connections(), 1);

    TWhoisTestServer silent({TWhoisTestServer::Silent()});
    auto patient = ClientFor(silent.Port());
    const auto start = Clock::now();
    EXPECT_EQ(QueryOnce(patient), "Error WSAETIMEDOUT");
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    EXPECT_GE(waited, TWhoisClient::DefaultReceiveWaitMs - 100);
    EXPECT_LT(waited, TWhoisClient::DefaultReceiveWaitMs + 3000);
    EXPECT_EQ(silent.Connections(), 1);
}

TEST(WhoisClient, AConnectThatGetsNoAnswerTimesOut)
{
    TUnansweredListener unanswered;
    auto client = ClientFor(unanswered.Port());
    client.ConnectTimeoutMs = 100;
    const auto start = Clock::now();
    EXPECT_EQ(QueryOnce(client), "Error WSAETIMEDOUT");
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(5));
}

// A stop must not wait for a server that hangs: neither for its silence nor for a connect that
// never completes (with no time-out of the client's own), nor for a server that drips a byte every
// 40 ms (whose data used to keep the client from looking at the stop for the whole 30 s exchange),
// nor for the ten repeated exchanges.
TEST(WhoisClient, AStopEndsTheQueryAtOnceAndLeavesNoAnswer)
{
    TWhoisTestServer silent({TWhoisTestServer::Silent()});
    TWhoisTestServer partial({TWhoisTestServer::Chunked({"part of it", "rest"}, 5000)});
    TWhoisTestServer drip({TWhoisTestServer::Chunked(std::vector<std::string>(1000, "x"), 40)});
    TUnansweredListener unanswered;
    const struct
    {
        const char* what;
        uint16_t port;
    } cases[] = {{"silent server", silent.Port()},
                 {"answer cut off", partial.Port()},
                 {"a byte every 40 ms", drip.Port()},
                 {"connect never completes", unanswered.Port()}};
    for (const auto& c : cases) {
        auto client = ClientFor(c.port);
        client.ConnectTimeoutMs = 0;
        TStopSignal stop;
        // The stop is due 300 ms from the instant the clock starts, however late the thread runs.
        const auto start = Clock::now();
        std::thread stopper([&stop, start] {
            std::this_thread::sleep_until(start + std::chrono::milliseconds(300));
            stop.Raise();
        });
        std::string answer;
        EXPECT_EQ(client.Query(answer, &stop), TQueryResult::Aborted) << c.what;
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        stopper.join();
        EXPECT_EQ(answer, "") << c.what;
        EXPECT_GE(took, 300) << c.what;
        EXPECT_LT(took, 400) << c.what;
    }
    EXPECT_EQ(silent.Connections(), 1) << "no exchange is repeated after a stop";
}

TEST(WhoisClient, AStopRaisedBeforeTheQueryAsksNothing)
{
    TWhoisTestServer server({TWhoisTestServer::Answer("reply")});
    auto client = ClientFor(server.Port());
    TStopSignal stop;
    stop.Raise();
    std::string answer;
    EXPECT_EQ(client.Query(answer, &stop), TQueryResult::Aborted);
    EXPECT_EQ(server.Connections(), 0);
}
