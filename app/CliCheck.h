// The "check" command of sollentra-cli: the requests of one invocation run one after another on a
// scan session, each domain written out as it settles, in the chosen format, to standard output or
// to a file that only appears whole. Progress goes to standard error when it is a terminal.
#pragma once

#include <QObject>
#include <QTimer>

#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AppCore.h"
#include "ResultText.h"
#include "TimeLeft.h"

class QFileDevice;

struct TCliCheckSetup
{
    std::vector<TScanRequest> Requests;  // in order; each starts when the one before finished
    std::optional<TListKind> Only;       // none: every domain is written
    std::optional<TExportFormat> Format; // none: the aligned text
    std::string OutputFile;              // empty or "-": standard output
    bool Progress = false;               // one line on standard error, redrawn
    std::size_t SourceLines = 0;         // of the files read, where known, for the progress
    bool Rows = true;                    // off: no domain is written; OnSettled alone hears of them
    std::function<void(const TResultEntry& entry)> OnSettled;
};

// Exit statuses.
enum TCliStatus
{
    CliSettled = 0,     // every domain settled
    CliNotAnswered = 1, // some were not answered
    CliBadInput = 2,    // bad usage, a source that cannot be read, an output that cannot be written
    CliInterrupted = 130,
    CliPipeClosed = 141, // the reader of standard output went away, as a shell reports SIGPIPE
};

// Calls stop on owner's thread at Ctrl+C (SIGINT) or SIGTERM, from then on in this process.
void OnStopSignals(QObject* owner, const std::function<void()>& stop);

class TCliCheck : public QObject, private TScanEvents
{
  public:
    // core lives longer than the check.
    TCliCheck(TAppCore& core, TCliCheckSetup setup);
    ~TCliCheck() override;

    // Runs every request; the status to exit with.
    int Exec();
    // Exec, with Ctrl+C and SIGTERM ending the check as Interrupt does.
    int ExecInterruptible();
    // Ends the check as soon as what is in flight is stopped (a signal): what settled is written.
    void Interrupt();
    // The registries whose questions left today may not suffice for words under suffixes.
    std::vector<TBudgetLeft> BudgetsShort(const std::vector<std::string>& suffixes, std::size_t words) const
    {
        return FSession.BudgetsShort(suffixes, words);
    }

  private:
    void NameSettled(const TSettled& settled) override;
    void Finished(const TFinished& finished) override;
    void InstantSettled(const TSettled& settled) override { Take(settled); }
    void InstantFinished(const TFinished& finished) override { Finished(finished); }
    void WatchSettled(const TSettled& settled) override { Take(settled); }
    void WatchFinished(const TFinished& finished) override { Finished(finished); }
    // Counts a domain settled, and writes it unless --only leaves it out.
    void Take(const TSettled& settled);
    void Status(const std::string& text) override;
    void BatchDone() override;

    void StartNext();
    bool OpenOutput();
    void Write(const std::string& text);
    void ShowProgress(bool last);
    void ClearProgress();
    void End(int status);

    TCliCheckSetup FSetup;
    TScanSession& FSession; // the core's
    QTimer FDrainTimer;     // started when the session has events, drains them when it fires
    TResultWriter FWriter;
    std::size_t FNext = 0;
    std::size_t FSettled = 0;
    std::size_t FNotAnswered = 0;
    bool FCutShort = false; // a source was cut short while it was read
    bool FInterrupted = false;
    bool FEnded = false;
    bool FColour = false;
    int FStatus = CliSettled;
    int FExitStatus = CliSettled; // of End, for an end that came before the loop ran
    std::string FPending;         // written out after each batch
    bool FWriteFailed = false;
    int FWriteStatus = CliBadInput; // the status a failed write ends the check with
    // --output: a new regular file put in place whole, or a device, FIFO or terminal written as it
    // is; none for standard output.
    std::unique_ptr<QFileDevice> FFile;
    TTimeLeft FTimeLeft;
    std::chrono::steady_clock::time_point FShown; // the progress line last drawn
    bool FProgressShown = false;                  // and still on the terminal
};
