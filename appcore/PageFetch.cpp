/*
 * Fetches web pages synchronously on the calling thread by running a private event loop until the
 * grabber reports a body or an error, or until a polled stop signal cancels it. PageTextFetcher
 * wraps this into the session's page fetcher: a failed fetch throws, a stopped one gives empty
 * text.
 */
#include "PageFetch.h"

#include <QEventLoop>
#include <QTimer>

#include <stdexcept>

#include "HttpGrabber.h"
#include "PageToText.h"
#include "Wait.h"

namespace {
// How often a download looks whether it was stopped.
constexpr int StopLookMs = 50;
} // namespace

std::optional<std::string> Download(const std::string& url, std::int64_t maxBytes, std::string& why,
                                    const TStopSignal* stop)
{
    THttpGrabber grabber;
    grabber.Url = url;
    grabber.MaxBodyBytes = maxBytes;
    std::optional<std::string> body;
    QEventLoop loop;
    grabber.OnDoneStream = [&](THttpGrabber&, int32_t, const std::string& stream, int32_t,
                               const std::string&) {
        body = stream;
        loop.quit();
    };
    grabber.OnError = [&](THttpGrabber&, int32_t, const std::string&, const std::string& error) {
        why = error;
        loop.quit();
    };
    // The stop signal is polled every StopLookMs; without a signal the wait ends only through the
    // grabber's callbacks.
    QTimer stopLook;
    if (stop) {
        QObject::connect(&stopLook, &QTimer::timeout, &loop, [&] {
            if (!stop->Raised())
                return;
            grabber.Cancel();
            why = "stopped";
            loop.quit();
        });
        stopLook.start(StopLookMs);
    }
    grabber.Start(0);
    // If a callback already ran during Start, entering the loop now would wait forever, since a
    // quit issued before exec is not remembered.
    if (!body && why.empty())
        loop.exec();
    return body;
}

TPageFetcher PageTextFetcher()
{
    return [](const std::string& address, const TStopSignal& stop) {
        std::string why;
        const std::optional<std::string> page =
            Download(address, THttpGrabber::DefaultMaxBodyBytes, why, &stop);
        // A stopped fetch gives empty text instead of an error, so a stop is not reported as a
        // failure.
        if (!page && !stop.Raised())
            throw std::runtime_error("The web page " + address + " could not be loaded: " + why + ".");
        return page ? ConvertPageToText(*page) : std::string();
    };
}
