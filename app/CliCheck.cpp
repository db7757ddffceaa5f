// The check of sollentra-cli on a scan session: the session's events are drained on the program's
// thread, each settled domain is written as it comes, and the lists are emptied after each batch,
// since a command line keeps nothing on screen: a run over millions of words stays small.
#include "CliCheck.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Idn.h"

namespace {
constexpr auto ProgressInterval = std::chrono::milliseconds(250);
constexpr auto DrainInterval = std::chrono::milliseconds(10);

int SignalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(SignalPipe[1], &byte, 1);
}

// "available     example.io", coloured on a terminal: what a user scans the column for.
std::string TextLine(const TResultEntry& entry, bool colour)
{
    std::string verdict = VerdictWord(entry.Kind);
    verdict.resize(14, ' ');
    const char* tint = entry.Kind == TVerdictKind::Available    ? "\033[1;32m"
                       : entry.Kind == TVerdictKind::Registered ? "\033[2m"
                                                                : "\033[33m";
    std::string line = colour ? tint + verdict + "\033[0m" : verdict;
    line += ToUnicode(entry.Domain());
    if (entry.Kind == TVerdictKind::NotAnswered)
        line += std::string("  (") + ReasonWord(entry.Reason) + ")";
    if (entry.Signals.Kind != TSignal::None)
        line += std::string("  [") + SignalWord(entry.Signals.Kind) + "]";
    if (const std::string drops = DropsOn(entry.Signals); !drops.empty())
        line += "  drops " + drops;
    return line + '\n';
}
} // namespace

TCliCheck::TCliCheck(TAppCore& core, TCliCheckSetup setup)
    : FSetup(std::move(setup)), FSession(core.Session()),
      FWriter(FSetup.Format.value_or(TExportFormat::JsonLines))
{
    connect(&core, &TAppCore::EventsWaiting, this, [this] {
        if (!FDrainTimer.isActive())
            FDrainTimer.start();
    });
    // Events are taken a few at a time: a drain and a write for every name would cost a fast
    // registry's run more than its questions.
    FDrainTimer.setSingleShot(true);
    FDrainTimer.setInterval(DrainInterval);
    connect(&FDrainTimer, &QTimer::timeout, this, [this] { FSession.Drain(*this); });
    FColour = !FSetup.Format && FSetup.OutputFile.empty() && ::isatty(STDOUT_FILENO) &&
              std::getenv("NO_COLOR") == nullptr;
}

TCliCheck::~TCliCheck() = default;

bool TCliCheck::OpenOutput()
{
    const std::string& path = FSetup.OutputFile;
    if (path.empty() || path == "-")
        return true;
    struct stat target
    {
    };
    struct stat out
    {
    };
    const bool exists = ::stat(path.c_str(), &target) == 0;
    // "-o /dev/stdout" names standard output itself, whatever it was opened as (">> log" appends).
    if (exists && ::fstat(STDOUT_FILENO, &out) == 0 && target.st_dev == out.st_dev &&
        target.st_ino == out.st_ino)
        return true;
    const QString name = QString::fromLocal8Bit(path.c_str());
    bool opened = false;
    if (exists && !S_ISREG(target.st_mode)) {
        // A device, FIFO or terminal is written as it is, never replaced by a file.
        auto file = std::make_unique<QFile>(name);
        opened = file->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        FFile = std::move(file);
    } else {
        auto file = std::make_unique<QSaveFile>(name);
        // Unbuffered: a write that fails (a full disk) fails at once; a buffer flushed by the commit
        // failed unseen, and the commit put an empty file in the old one's place.
        opened = file->open(QIODevice::WriteOnly | QIODevice::Unbuffered);
        FFile = std::move(file);
    }
    if (!opened)
        std::cerr << "sollentra-cli: cannot write " << path << ": "
                  << FFile->errorString().toLocal8Bit().constData() << '\n';
    return opened;
}

int TCliCheck::Exec()
{
    if (!OpenOutput())
        return CliBadInput;
    if (FSetup.Format)
        Write(FWriter.Begin());
    // A failed first write ends the check before the loop would run.
    if (FEnded)
        return FExitStatus;
    FTimeLeft.Start(FSetup.SourceLines, TTimeLeft::TClock::now());
    QTimer::singleShot(0, this, [this] { StartNext(); });
    return QCoreApplication::exec();
}

void TCliCheck::Interrupt()
{
    if (FInterrupted)
        return;
    FInterrupted = true;
    if (FSession.Busy() || FSession.Watching())
        FSession.Stop();
    else
        End(CliInterrupted);
}

void TCliCheck::StartNext()
{
    if (FInterrupted)
        return End(CliInterrupted);
    if (FNext == FSetup.Requests.size())
        return End(FNotAnswered > 0 || FCutShort ? CliNotAnswered : CliSettled);
    const std::string refused = FSession.Start(FSetup.Requests[FNext++]);
    if (!refused.empty()) {
        std::cerr << "sollentra-cli: " << refused << '\n';
        End(CliBadInput);
    }
}

void TCliCheck::NameSettled(const TSettled& settled)
{
    if (settled.Listed)
        Take(settled);
}

void OnStopSignals(QObject* owner, const std::function<void()>& stop)
{
    if (::pipe2(SignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    auto* notifier = new QSocketNotifier(SignalPipe[0], QSocketNotifier::Read, owner);
    QObject::connect(notifier, &QSocketNotifier::activated, owner, [stop] {
        char byte;
        while (::read(SignalPipe[0], &byte, 1) > 0) {
        }
        stop();
    });
    struct sigaction action
    {
    };
    action.sa_handler = OnSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int TCliCheck::ExecInterruptible()
{
    // Ctrl+C and SIGTERM end the check as Stop does: what settled is written, the caches saved.
    OnStopSignals(this, [this] { Interrupt(); });
    return Exec();
}

void TCliCheck::Take(const TSettled& settled)
{
    ++FSettled;
    if (settled.List == TListKind::NotAnswered)
        ++FNotAnswered;
    if (FSetup.OnSettled)
        FSetup.OnSettled(settled.Entry);
    if (!FSetup.Rows || (FSetup.Only && settled.List != *FSetup.Only))
        return;
    FPending += FSetup.Format ? FWriter.Row(settled.Entry) : TextLine(settled.Entry, FColour);
}

void TCliCheck::BatchDone()
{
    FSession.Registered.Clear();
    FSession.Available.Clear();
    FSession.NotAnswered.Clear();
    // Rows never land on the progress line: it goes, and comes back below them.
    const bool cleared = !FPending.empty() && FProgressShown;
    if (cleared)
        ClearProgress();
    Write(FPending);
    FPending.clear();
    if (cleared)
        FShown = {};
    ShowProgress(false);
}

void TCliCheck::Status(const std::string& text)
{
    // A wait under way ("Waiting 4 s for the registry's limit…") and its end (an empty text) are
    // the window's passing status; here they would only fill the terminal. What stays is said once.
    if (text.empty() || text.ends_with("\u2026"))
        return;
    ClearProgress();
    std::cerr << "sollentra-cli: " << text << '\n';
}

void TCliCheck::Finished(const TFinished& finished)
{
    ClearProgress();
    for (const std::string& refusal : finished.Refusals)
        std::cerr << "sollentra-cli: " << refusal << '\n';
    if (!finished.Error.empty()) {
        std::cerr << "sollentra-cli: " << finished.Error << '\n';
        FStatus = CliBadInput;
    }
    if (!finished.CutShort.empty()) {
        std::cerr << "sollentra-cli: " << finished.CutShort << '\n';
        FCutShort = true;
    }
    // The next request starts once this drain has handed back.
    QTimer::singleShot(0, this, [this] {
        if (FInterrupted)
            End(CliInterrupted);
        else if (FStatus == CliBadInput)
            End(CliBadInput);
        else
            StartNext();
    });
}

void TCliCheck::Write(const std::string& text)
{
    if (text.empty() || FWriteFailed)
        return;
    errno = 0;
    const bool written =
        FFile ? FFile->write(text.data(), qint64(text.size())) == qint64(text.size())
              : std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
    if (written)
        return;
    // Nothing more can be written: the check ends at once, and never as if it had been interrupted.
    FWriteFailed = true;
    const int error = errno;
    if (FSession.Busy() || FSession.Watching())
        FSession.Stop();
    // A reader that went away (`head`) wants no more, and is told nothing.
    FWriteStatus = !FFile && error == EPIPE ? CliPipeClosed : CliBadInput;
    if (FWriteStatus == CliBadInput) {
        const std::string output = FFile ? FSetup.OutputFile : "standard output";
        const std::string why = FFile ? FFile->errorString().toLocal8Bit().toStdString()
                                      : std::string(error ? std::strerror(error) : "write error");
        std::cerr << "sollentra-cli: cannot write " << output << ": " << why << '\n';
    }
    End(FWriteStatus);
}

void TCliCheck::ShowProgress(bool last)
{
    if (!FSetup.Progress)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (!last && now - FShown < ProgressInterval)
        return;
    FShown = now;
    std::string line = std::to_string(FSettled) + " domains settled";
    if (const std::optional<TRunPace> pace = FSession.Pace()) {
        // Counted where a budget needed the count; else told from the bytes read so far.
        const std::optional<std::size_t> guessed = pace->LinesGuessed();
        if (FSetup.SourceLines > 0)
            line += "; " + std::to_string(pace->LinesDone) + " of " + std::to_string(FSetup.SourceLines) +
                    " lines";
        else if (guessed) {
            line +=
                "; " + std::to_string(pace->LinesDone) + " of about " + std::to_string(*guessed) + " lines";
            FTimeLeft.SetTotal(*guessed);
        } else
            line += "; " + std::to_string(pace->LinesFed) + " lines read";
        if (const auto left = FTimeLeft.Estimate(pace->LinesDone, TTimeLeft::TClock::now()))
            line += "; " + TimeLeftText(*left);
        if (const std::string allows = PaceText(pace->Registry, pace->SpacingMs); !allows.empty())
            line += "; " + allows;
    }
    // Wider than the terminal, the line would wrap, and each redraw would leave one line more.
    winsize size{};
    if (::ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 1 && line.size() >= size.ws_col)
        line.resize(size.ws_col - 1);
    std::cerr << "\r\033[K" << line << (last ? "\n" : "") << std::flush;
    FProgressShown = !last;
}

void TCliCheck::ClearProgress()
{
    if (!FProgressShown)
        return;
    std::cerr << "\r\033[K" << std::flush;
    FProgressShown = false;
}

void TCliCheck::End(int status)
{
    // A signal may come while the end of the last command is already on its way.
    if (FEnded)
        return;
    FEnded = true;
    if (FSetup.Format)
        Write(FWriter.End());
    if (FWriteFailed)
        status = FWriteStatus;
    ShowProgress(true);
    try {
        FSession.SaveCaches();
    } catch (const std::exception& error) {
        std::cerr << "sollentra-cli: " << error.what() << '\n';
    }
    auto* saved = dynamic_cast<QSaveFile*>(FFile.get());
    if (saved && !FWriteFailed && !saved->commit()) {
        std::cerr << "sollentra-cli: cannot write " << FSetup.OutputFile << ": "
                  << saved->errorString().toLocal8Bit().constData() << '\n';
        status = CliBadInput;
    }
    // A new file a failed write left unfinished is thrown away; the old one stays.
    if (saved && FWriteFailed)
        saved->cancelWriting();
    if (status == CliNotAnswered)
        std::cerr << "sollentra-cli: " << FNotAnswered
                  << (FNotAnswered == 1 ? " domain was" : " domains were") << " not answered\n";
    FExitStatus = status;
    QCoreApplication::exit(status);
}
