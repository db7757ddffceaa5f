/*
 * Runs work on its own thread and brings what it posts, and its end, back to the context's thread
 * as queued calls.
 */
#include "BackgroundTask.h"

#include <QMetaObject>

TBackgroundTask::~TBackgroundTask()
{
    Stop();
    if (FThread.joinable())
        FThread.join();
}

void TBackgroundTask::Start(TWork work, std::function<void()> done)
{
    if (FThread.joinable())
        FThread.join();
    // A fresh signal for each run, so a Stop raised for earlier work cannot end this work at once.
    FStop = std::make_shared<TStopSignal>();
    FRunning = true;
    FDone = std::move(done);
    QObject* context = FContext;
    const TPost post = [context](std::function<void()> fn) {
        QMetaObject::invokeMethod(context, std::move(fn), Qt::QueuedConnection);
    };
    FThread = std::thread([this, work = std::move(work), stop = FStop, post] {
        work(*stop, post);
        // Posted last, so Finish and done come after everything the work handed back.
        post([this] { Finish(); });
    });
}

void TBackgroundTask::Stop()
{
    if (FStop)
        FStop->Raise();
}

void TBackgroundTask::Finish()
{
    FThread.join();
    FRunning = false;
    if (const std::function<void()> done = std::move(FDone))
        done();
}
