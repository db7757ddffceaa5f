// The grabber against a loopback HTTP server: the events in order, the body in both output modes,
// cancelling, redirects, every way a download fails, and a grabber destroyed mid-download.
#include "CzdsClient.h"
#include "HttpGrabber.h"
#include "HttpTestServer.h"
#include "RdapClient.h"
#include "Version.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

namespace {

using TResponse = THttpTestServer::TResponse;

TEST(SplitUrl, PartsServerAndObjectAtTheFirstSlash)
{
    const struct
    {
        const char* url;
        const char* server;
        const char* object;
    } cases[] = {
        {"www.example.com", "www.example.com", ""},
        {"HtTp://www.example.com/dir/page.htm", "www.example.com", "dir/page.htm"},
        {"www.example.com//page.htm", "www.example.com", "/page.htm"},
        {"host:8080/x", "host:8080", "x"},
        {"https://host/x", "https:", "/host/x"},
        {"", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SplitUrl(c.url), (std::pair<std::string, std::string>{c.server, c.object})) << c.url;
}

// A grabber whose events are written down as text, in order.
class HttpGrabber : public testing::Test
{
  protected:
    // Each handler appends one text line to Events, so a test compares the whole sequence at once.
    void SetUp() override
    {
        Grabber = std::make_unique<THttpGrabber>();
        // Records position/total and the address each time; with StopAt set, the handler for
        // progress number *StopAt (0 is the first) sets go to false.
        Grabber->OnProgress = [this](THttpGrabber&, int32_t, int32_t position, int32_t total,
                                     const std::string& url, bool& go) {
            Log("progress " + std::to_string(position) + "/" + std::to_string(total));
            Urls.push_back(url);
            if (StopAt && Progresses++ == *StopAt)
                go = false;
        };
        // Logs the user data given to Start and the size, and keeps the body for content checks.
        Grabber->OnDoneStream = [this](THttpGrabber&, int32_t data, const std::string& stream, int32_t size,
                                       const std::string&) {
            Log("stream " + std::to_string(data) + " " + std::to_string(size));
            Body = stream;
        };
        Grabber->OnDoneFile = [this](THttpGrabber&, int32_t, const std::string& file, int32_t size,
                                     const std::string&) {
            Log("file " + file + " " + std::to_string(size));
        };
        Grabber->OnError = [this](THttpGrabber&, int32_t, const std::string&, const std::string& error) {
            Log("error " + error);
        };
        // Only the part from the last '/' is logged, so the entry does not depend on the server's
        // port.
        Grabber->OnRedirect = [this](THttpGrabber&, int32_t, const std::string&, const std::string& to) {
            Log("redirect " + to.substr(to.rfind('/')));
        };
    }

    // Every handler goes through here, so entries are appended under FMutex one at a time.
    void Log(const std::string& entry)
    {
        std::lock_guard lock(FMutex);
        Events.push_back(entry);
    }

    // Starts a download of url and lets the event loop run until the grabber is idle.
    void Fetch(const std::string& url, int32_t userData = 0)
    {
        Grabber->Url = url;
        Grabber->Start(userData);
        Wait();
    }
    // Pumps the Qt event loop in 20 ms slices until Working() turns false, giving up after 20 s; a
    // grabber still working then fails the test.
    void Wait()
    {
        QElapsedTimer waited;
        waited.start();
        while (Grabber->Working() && waited.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_FALSE(Grabber->Working());
    }
    std::unique_ptr<THttpGrabber> Grabber;
    std::vector<std::string> Events;
    std::vector<std::string> Urls;
    std::string Body;
    std::optional<int> StopAt; // the progress (counted from 0) whose handler clears Continue
    int Progresses = 0;

  private:
    std::mutex FMutex;
};

// Progress comes at 0, after each piece read, and once more at the end, then the body with user
// data 7. The 514-byte case shows a first piece of 513 bytes, and without Content-Length the total
// is -1. An empty body or a 4xx or 5xx status ends in an error instead.
TEST_F(HttpGrabber, HandsTheBodyOverInPiecesWithAProgressEach)
{
    const struct
    {
        const char* what;
        TResponse response;
        std::vector<std::string> events;
    } cases[] = {
        {"513 bytes",
         THttpTestServer::Reply(200, std::string(513, 'a')),
         {"progress 0/513", "progress 513/513", "progress 513/513", "stream 7 513"}},
        {"514 bytes without a length",
         [] {
             auto r = THttpTestServer::Reply(200, std::string(514, 'b'));
             r.WithLength = false;
             return r;
         }(),
         {"progress 0/-1", "progress 513/-1", "progress 514/-1", "progress 514/-1", "stream 7 514"}},
        {"nothing", THttpTestServer::Reply(200), {"progress 0/0", "progress 0/0", "error The page is empty"}},
        {"an error page is no page",
         THttpTestServer::Reply(404, "gone"),
         {"progress 0/4", "progress 4/4", "error The server answered 404 Not Found"}},
        {"nor is a server's failure",
         THttpTestServer::Reply(500, "oops"),
         {"progress 0/4", "progress 4/4", "error The server answered 500 Internal Server Error"}},
    };
    for (const auto& c : cases) {
        // A new server per case, so Requests() holds only this case's request.
        THttpTestServer server({c.response});
        Events.clear();
        Fetch(server.Base() + "dir/page.htm", 7);
        EXPECT_EQ(Events, c.events) << c.what;
        ASSERT_EQ(server.Requests().size(), 1u);
        // The request line carries the object part of the address.
        EXPECT_EQ(server.Requests()[0].substr(0, 27), "GET /dir/page.htm HTTP/1.1\r") << c.what;
    }
    EXPECT_EQ(Urls.front().substr(0, 7), "http://") << "events carry the address as it was started";
}

// With StopAt 0 the first progress clears go, and neither a stream nor an error event follows.
TEST_F(HttpGrabber, ClearingContinueAtTheFirstProgressEndsTheDownloadQuietly)
{
    THttpTestServer server({THttpTestServer::Reply(200, "body")});
    StopAt = 0;
    Fetch(server.Base());
    EXPECT_EQ(Events, std::vector<std::string>{"progress 0/4"});
}

// The redirect event comes first, the second request goes to /target, and the body is the one from
// there.
TEST_F(HttpGrabber, FollowsARedirectToAnotherPath)
{
    THttpTestServer server(
        {THttpTestServer::Reply(302, "", {"Location: /target"}), THttpTestServer::Reply(200, "there")});
    Fetch(server.Base() + "start");
    EXPECT_EQ(Events.front(), "redirect /target") << testing::PrintToString(Events);
    EXPECT_EQ(Body, "there");
    EXPECT_EQ(server.Requests().at(1).substr(0, 12), "GET /target ");
}

// Two Starts without waiting: the slow server drips every 30 ms, so both downloads run together,
// and each stream event carries its own user data (1 with 6 bytes, 2 with 5).
TEST_F(HttpGrabber, RunsTwoDownloadsAtOnce)
{
    THttpTestServer slow({[] {
        auto r = THttpTestServer::Reply(200, "slowly");
        r.DripMs = 30;
        return r;
    }()});
    THttpTestServer quick({THttpTestServer::Reply(200, "quick")});
    Grabber->Url = slow.Base();
    Grabber->Start(1);
    Grabber->Url = quick.Base();
    Grabber->Start(2);
    EXPECT_TRUE(Grabber->Working());
    Wait();
    EXPECT_NE(std::find(Events.begin(), Events.end(), "stream 1 6"), Events.end());
    EXPECT_NE(std::find(Events.begin(), Events.end(), "stream 2 5"), Events.end());
}

// In omFile mode the body replaces an existing file's content and the event names the target and 8
// bytes. A target in a missing folder ends with an error starting "Cannot" and no file event.
TEST_F(HttpGrabber, SavesTheBodyThroughATemporaryFileAndReportsAFailedSave)
{
    QTemporaryDir folder;
    const std::string target = folder.filePath("page.html").toStdString();
    std::ofstream(target) << "old contents";
    THttpTestServer server({THttpTestServer::Reply(200, "new page")});
    Grabber->OutputMode = TOutputMode::omFile;
    Grabber->FileName = target;
    Fetch(server.Base());
    EXPECT_EQ(Events.back(), "file " + target + " 8");
    std::ostringstream saved;
    saved << std::ifstream(target).rdbuf();
    EXPECT_EQ(saved.str(), "new page");

    Events.clear();
    Grabber->FileName = folder.filePath("missing/page.html").toStdString();
    Fetch(server.Base());
    ASSERT_FALSE(Events.empty());
    EXPECT_EQ(Events.back().substr(0, 13), "error Cannot ") << Events.back();
    EXPECT_EQ(std::count_if(Events.begin(), Events.end(),
                            [](const std::string& e) { return e.starts_with("file"); }),
              0);
}

// Each case must end with an error event and no stream event.
TEST_F(HttpGrabber, EveryFailureEndsTheDownloadWithAnErrorAndNoBody)
{
    THttpTestServer silent({THttpTestServer::Silent()});
    THttpTestServer huge({THttpTestServer::Reply(200, std::string(40 * 1024 * 1024, 'x'))});
    THttpTestServer reset({[] {
        auto r = THttpTestServer::Reply(200, std::string(5000, 'r'));
        r.ResetAfter = 2000;
        return r;
    }()});
    THttpTestServer plain({THttpTestServer::Reply(200, "plain")});
    // The address of a server that has gone: bound once for its port, then closed, after the others
    // took theirs, so that none of them can be given the port it left.
    std::string gone;
    {
        // The server's scope ends here, freeing its port.
        THttpTestServer server({THttpTestServer::Reply(200)});
        gone = server.Base();
    }
    const struct
    {
        const char* what;
        std::string url;
        const char* error;
        // Given to the grabber before each fetch; the silent case lowers it to 1 and is still
        // reported as Unable to connect.
        long lowSpeedSeconds = 30;
    } cases[] = {
        {"nobody listens", gone, "error Unable to connect"},
        {"a server that never answers", silent.Base(), "error Unable to connect", 1},
        {"a body past 32 MiB", huge.Base(), "error Page too large"},
        {"a reset in the middle of the body", reset.Base(), "error "},
        {"HTTPS to a server that speaks plain HTTP",
         "https://127.0.0.1:" + std::to_string(plain.Port()) + "/", "error Unable to connect"},
    };
    for (const auto& c : cases) {
        Grabber->LowSpeedSeconds = c.lowSpeedSeconds;
        Events.clear();
        Fetch(c.url);
        ASSERT_FALSE(Events.empty()) << c.what;
        EXPECT_EQ(Events.back().substr(0, std::string(c.error).size()), c.error)
            << c.what << ": " << Events.back();
        EXPECT_EQ(std::count_if(Events.begin(), Events.end(),
                                [](const std::string& e) { return e.starts_with("stream"); }),
                  0)
            << c.what;
    }
    // The plain server logs a TLS handshake attempt as its first request.
    EXPECT_EQ(plain.Requests().at(0), "TLS") << "an https address is fetched over TLS";
}

// A body sent in 20 ms drips is still handed over as one whole string.
TEST_F(HttpGrabber, ADripStillArrivesWhole)
{
    THttpTestServer drip({[] {
        auto r = THttpTestServer::Reply(200, "drip by drip");
        r.DripMs = 20;
        return r;
    }()});
    Fetch(drip.Base());
    EXPECT_EQ(Body, "drip by drip");
}

// Once some event has come from two running downloads, Cancel stops both, and no event follows it.
TEST_F(HttpGrabber, CancelEndsRunningDownloadsWithoutAWord)
{
    THttpTestServer drip({[] {
        auto r = THttpTestServer::Reply(200, std::string(1000, 'd'));
        r.DripMs = 5;
        return r;
    }()});
    THttpTestServer silent({THttpTestServer::Silent()});
    for (const std::string& url : {drip.Base(), silent.Base()}) {
        Grabber->Url = url;
        Grabber->Start(0);
    }
    QElapsedTimer waited;
    waited.start();
    while (Events.empty() && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const std::size_t before = Events.size();
    Grabber->Cancel();
    Wait();
    EXPECT_EQ(Events.size(), before) << "no event after the cancel";
}

// Destroying the grabber with both downloads running must return within one second.
TEST_F(HttpGrabber, ADestroyedGrabberCancelsItsDownloads)
{
    THttpTestServer silent({THttpTestServer::Silent()});
    THttpTestServer drip({[] {
        auto r = THttpTestServer::Reply(200, std::string(1000, 'd'));
        r.DripMs = 5;
        return r;
    }()});
    Grabber->Url = silent.Base();
    Grabber->Start(0);
    Grabber->Url = drip.Base();
    Grabber->Start(0);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_TRUE(Grabber->Working());
    QElapsedTimer closing;
    closing.start();
    Grabber.reset();
    EXPECT_LT(closing.elapsed(), 1000);
    // Runs any events still queued after the grabber is gone.
    QCoreApplication::processEvents();
}

} // namespace

// RDAP questions went out with no User-Agent, the zone service's with "Sollentra", the pages' with
// "Sollentra/2.16 (…)": every request now names the program and its version, one way.
TEST_F(HttpGrabber, EveryRequestNamesTheProgramAndItsVersion)
{
    // A reply with an accessToken field, so the zone service's sign-in has something to read; any
    // runtime_error it throws is caught.
    THttpTestServer server({THttpTestServer::Reply(200, R"({"accessToken":"t"})")});
    const std::string expected = std::string("User-Agent: ") + UserAgent;
    const struct
    {
        const char* what;
        std::function<void()> ask;
    } requests[] = {
        {"a web page", [&] { Fetch(server.Base() + "page.htm"); }},
        {"an RDAP question", [&] { TRdapClient().Get(server.Base() + "domain/a.com"); }},
        {"the zone service",
         [&] {
             TCzdsService service;
             service.SignIn = server.Base() + "api/authenticate";
             try {
                 TCzdsClient(service).SignIn({"user", "password"});
             } catch (const std::runtime_error&) {
             }
         }},
    };
    // Each kind of request must add exactly one request to the server's log, and that newest
    // request must carry the User-Agent line.
    for (const auto& request : requests) {
        const std::size_t before = server.Requests().size();
        request.ask();
        ASSERT_EQ(server.Requests().size(), before + 1) << request.what;
        EXPECT_NE(server.Requests().back().find(expected), std::string::npos)
            << request.what << ": " << server.Requests().back();
    }
    // The shared UserAgent string contains ProgramVersion.
    EXPECT_NE(std::string(UserAgent).find(ProgramVersion), std::string::npos);
}
