// TBackgroundTask: work that would hold the window (counting a big file's lines, a ping waiting
// for its replies) on a thread of its own. What the work hands back runs on the window's thread as
// queued calls, in order; a stop ends the work's waits at once; destroying the task stops it and
// waits for its thread.
#pragma once

#include <QObject>

#include <functional>
#include <memory>
#include <thread>

#include "Wait.h"

class TBackgroundTask
{
  public:
    // Runs fn on the context's thread, after what was handed back before it.
    using TPost = std::function<void(std::function<void()> fn)>;
    using TWork = std::function<void(const TStopSignal& stop, const TPost& post)>;

    explicit TBackgroundTask(QObject* context) : FContext(context) {}
    ~TBackgroundTask();
    TBackgroundTask(const TBackgroundTask&) = delete;
    TBackgroundTask& operator=(const TBackgroundTask&) = delete;

    // Runs work on a new thread; done runs on the context's thread once work has returned and
    // everything it handed back has run. Only while no work runs.
    void Start(TWork work, std::function<void()> done);
    void Stop();
    // From Start until done has run.
    bool Running() const { return FRunning; }

  private:
    void Finish();

    QObject* FContext;
    std::shared_ptr<TStopSignal> FStop;
    std::thread FThread;
    bool FRunning = false;
    std::function<void()> FDone;
};
