// Whole scans in the real main window (offscreen) against loopback registries:
//  - a run over distinct names against one unlimited registry, beside the bare socket loop asking
//    the same names (run_vs_raw_ratio);
//  - 200 names under 4 suffixes against 4 registries that each allow 5 questions a second
//    (multi_registry_ratio: domains settled per second ÷ 20), and the longest gap between two ticks
//    of a 10 ms timer of the window meanwhile (max_ui_stall_ms);
//  - how long a click on "Stop Sca&n" takes to bring the window back to idle while a server never
//    answers (stop_latency_ms) and while one sends a byte every 40 ms (drip_stop_latency_ms);
//  - how a run's time grows from 200,000 to 400,000 names with a lookup that answers at once, with
//    the lists sorted and not (sorted_run_growth, unsorted_run_growth);
//  - a run over a big word file, one name a line, against the unlimited registry: the longest gap
//    of the 10 ms timer (big_run_max_ui_stall_ms) and the growth of the peak resident memory per
//    name settled (big_run_peak_bytes_per_name), with the registry in a process of its own.
//   run_bench [names] [big-run-lines]     (default 100000 and 2000000)
#include "BenchWindow.h"
#include "IniCtrl.h"
#include "Modal.h"
#include "RawLookup.h"
#include "WhoisAnswers.h"
#include "WhoisTestServer.h"
#include "mainwebu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int WordsPerLine = 10;

// Distinct names of 6 to 7 letters: "w" and the number in base 26.
std::vector<std::string> Names(int count)
{
    std::vector<std::string> names;
    names.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        std::string name = "w";
        for (int n = i, digits = 0; digits < 5 || n > 0; ++digits, n /= 26)
            name += static_cast<char>('a' + n % 26);
        names.push_back(name);
    }
    return names;
}

void WriteScanFile(const QString& fileName, const std::vector<std::string>& names,
                   int wordsPerLine = WordsPerLine)
{
    std::ofstream file(fileName.toStdString(), std::ios::binary);
    for (std::size_t i = 0; i < names.size(); ++i)
        file << names[i]
             << ((i + 1) % std::size_t(wordsPerLine) == 0 || i + 1 == names.size() ? "\r\n" : " ");
}

// Every name is free, at once: the session and the lists are all that is measured.
class TFreeLookup : public TNameLookup
{
  public:
    TCheckResult Check(std::string_view, std::string_view, const TWhoisServer&, const TStopSignal&) override
    {
        TCheckResult result;
        result.Verdict.Kind = TVerdictKind::Available;
        result.Verdict.Recognised = true;
        return result;
    }
    TDetails MoreInfo(std::string_view, const TWhoisServer&, const TStopSignal&) override { return {}; }
};

// A window of its own, with its settings and data in a temporary folder.
class TBenchWindow
{
  public:
    explicit TBenchWindow(TAppCoreSetup setup)
    {
        setup.DataFolder = FData.path();
        Core = std::make_unique<TAppCore>(std::move(setup));
        TMainFormSetup window;
        window.VersionFileAddress = NoVersionFileAddress;
        Form = std::make_unique<TMainForm>(*Core, std::move(window));
        Form->show();
    }

    // Loads fileName as the source and waits for its lines to be counted.
    void Load(const QString& fileName)
    {
        Form->LoadScanFile(fileName);
        WaitIdle();
    }
    void Click(const char* name) { Form->findChild<QAbstractButton*>(QLatin1String(name))->click(); }
    // Runs the window's loop, as the program does, until it runs nothing.
    void WaitIdle()
    {
        QEventLoop loop;
        QTimer look;
        QObject::connect(&look, &QTimer::timeout, [&] {
            if (Form->Activity() == TActivity::Idle)
                loop.quit();
        });
        look.start(5);
        loop.exec();
    }
    // Runs the scan of the loaded source; its seconds. A timer of the window ticks every tickMs and
    // the longest gap between two ticks is kept in longestGapMs.
    double Scan(int tickMs = 10, qint64* longestGapMs = nullptr)
    {
        QTimer ticker(Form.get());
        QElapsedTimer sinceTick;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const qint64 gap = sinceTick.restart();
            if (longestGapMs)
                *longestGapMs = std::max(*longestGapMs, gap);
        });
        const auto start = Clock::now();
        sinceTick.start();
        ticker.start(tickMs);
        Click("SearchBtn");
        WaitIdle();
        ticker.stop();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }
    std::size_t Settled() const
    {
        return Core->Session().Registered.Count() + Core->Session().Available.Count();
    }

  private:
    QTemporaryDir FData; // outlives the window, which writes its caches there at the end

  public:
    std::unique_ptr<TAppCore> Core;
    std::unique_ptr<TMainForm> Form;
};

TAppCoreSetup LoopbackSetup(uint16_t port)
{
    TAppCoreSetup setup;
    setup.WhoisServers = LoopbackServers(port);
    return setup;
}

// Milliseconds from a click on "Stop Sca&n" one second into a run against server to the window
// being idle, measured from when the click was due: a user's click waits in the queue until the
// window takes its messages.
double StopLatencyMs(uint16_t port, const QString& folder)
{
    TBenchWindow window(LoopbackSetup(port));
    WriteScanFile(folder + "/stop.txt", {"hanging", "server"});
    window.Load(folder + "/stop.txt");
    window.Click("SearchBtn");
    const auto clickDue = Clock::now() + std::chrono::seconds(1);
    QTest::qWait(1000);
    QTest::mouseClick(window.Form->findChild<QWidget*>(QStringLiteral("CancelBtn")), Qt::LeftButton);
    window.WaitIdle();
    return std::chrono::duration<double, std::milli>(Clock::now() - clickDue).count();
}

double ListRunSeconds(int count, bool sorted, const QString& folder)
{
    TIniCtrl().WriteBool(QStringLiteral("Sort Alpha"), QStringLiteral("Active"), sorted);
    WriteScanFile(folder + "/list.txt", Names(count));
    TAppCoreSetup setup;
    setup.MakeLookup = [] { return std::make_unique<TFreeLookup>(); };
    TBenchWindow window(std::move(setup));
    window.Load(folder + "/list.txt");
    const double seconds = window.Scan();
    if (window.Settled() != std::size_t(count))
        std::cerr << "the list run settled " << window.Settled() << " of " << count << '\n';
    return seconds;
}

// The test server as a process of its own: it keeps every request it gets, which is no part of the
// window's memory.
class TServerProcess
{
  public:
    explicit TServerProcess(const std::vector<std::string>& answers)
    {
        QStringList arguments;
        for (const std::string& answer : answers)
            arguments << QStringLiteral("--answer") << QString::fromStdString(answer);
        FProcess.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        FProcess.start(QStringLiteral(SOLLENTRA_WHOIS_TEST_SERVER), arguments);
        // It prints "port: N" once it listens.
        while (FProcess.waitForReadyRead(5000) && !FProcess.canReadLine()) {
        }
        FPort = static_cast<uint16_t>(FProcess.readLine().mid(6).trimmed().toUInt());
    }
    ~TServerProcess()
    {
        FProcess.terminate();
        FProcess.waitForFinished();
    }
    uint16_t Port() const { return FPort; }

  private:
    QProcess FProcess;
    uint16_t FPort = 0;
};

long StatusKilobytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
    return 0;
}

} // namespace

int main(int argc, char* argv[])
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 100000;
    const int bigLines = argc > 2 ? std::atoi(argv[2]) : 2000000;
    if (count <= 0 || bigLines <= 0) {
        std::cerr << "usage: run_bench [names] [big-run-lines]\n";
        return 2;
    }
    QTemporaryDir folder;
    PrepareOffscreen(folder);
    QApplication app(argc, argv);
    NameAndRefuseBoxes();
    const QString dir = folder.path();

    // One unlimited registry, half of its answers free; the bare socket loop beside it.
    const std::vector<std::string> names = Names(count);
    WriteScanFile(dir + "/names.txt", names);
    TWhoisTestServer server(
        {TWhoisTestServer::Answer(FreeComAnswer()), TWhoisTestServer::Answer(TakenComAnswer())}, 0,
        TWhoisTestServer::TAfterScripts::StartAgain);
    double runSeconds = 0;
    {
        TBenchWindow window(LoopbackSetup(server.Port()));
        window.Load(dir + "/names.txt");
        runSeconds = window.Scan();
        if (window.Settled() != names.size()) {
            std::cerr << "the run settled " << window.Settled() << " names of " << names.size() << '\n';
            return 1;
        }
    }
    const auto rawStart = Clock::now();
    for (const std::string& name : names)
        if (RawLookup(server.Port(), name + ".com\n").find(name + ".com") == std::string::npos) {
            std::cerr << "unexpected raw answer\n";
            return 1;
        }
    const double rawSeconds = std::chrono::duration<double>(Clock::now() - rawStart).count();

    // Four registries side by side, each allowing 5 questions a second and refusing beyond.
    constexpr int MultiNames = 200;
    const char* const multiSuffixes[] = {".com", ".net", ".org", ".biz"};
    std::vector<std::unique_ptr<TWhoisTestServer>> registries;
    TAppCoreSetup multi;
    multi.WhoisServers = LoopbackServers(server.Port());
    for (const char* suffix : multiSuffixes) {
        auto& registry = registries.emplace_back(
            std::make_unique<TWhoisTestServer>(std::vector{TWhoisTestServer::Answer(FreeComAnswer())}));
        registry->LimitRate(
            5, 5,
            "Error for \"x.co.uk\".\r\n\r\nthe WHOIS query quota for 127.0.0.1 has been exceeded\r\n"
            "and will be replenished in %.3f seconds\r\n");
        TWhoisServer& row = multi.WhoisServers[suffix];
        row.Port = registry->Port();
        row.SpacingMs = DefaultWhoisServers().at(".co.uk").SpacingMs;
    }
    TIniCtrl().WriteStrings(QStringLiteral("ScanSuffixes"), QStringLiteral("S"), {".net", ".org", ".biz"},
                            64);
    WriteScanFile(dir + "/multi.txt", Names(MultiNames));
    qint64 multiStallMs = 0;
    double multiSeconds = 0;
    std::size_t multiNotAnswered = 0;
    {
        TBenchWindow window(std::move(multi));
        window.Load(dir + "/multi.txt");
        multiSeconds = window.Scan(10, &multiStallMs);
        multiNotAnswered = window.Core->Session().NotAnswered.Count() + (4 * MultiNames - window.Settled());
    }
    TIniCtrl().WriteStrings(QStringLiteral("ScanSuffixes"), QStringLiteral("S"), {}, 64);

    TWhoisTestServer hanging({TWhoisTestServer::Silent()});
    const double stopLatencyMs = StopLatencyMs(hanging.Port(), dir);
    TWhoisTestServer dripping({TWhoisTestServer::Chunked(std::vector<std::string>(2000, "x"), 40)});
    const double dripStopLatencyMs = StopLatencyMs(dripping.Port(), dir);

    const double sorted200k = ListRunSeconds(200000, true, dir),
                 sorted400k = ListRunSeconds(400000, true, dir);
    const double unsorted200k = ListRunSeconds(200000, false, dir);
    const double unsorted400k = ListRunSeconds(400000, false, dir);

    // The big run, with the peak of resident memory counted afresh from its start.
    WriteScanFile(dir + "/big.txt", Names(bigLines), 1);
    qint64 bigStallMs = 0;
    double peakBytesPerName = 0;
    {
        const TServerProcess bigServer({FreeComAnswer(), TakenComAnswer()});
        if (bigServer.Port() == 0) {
            std::cerr << "the test server did not start\n";
            return 1;
        }
        TBenchWindow window(LoopbackSetup(bigServer.Port()));
        window.Load(dir + "/big.txt");
        std::ofstream("/proc/self/clear_refs") << "5";
        const long before = StatusKilobytes("VmRSS:");
        window.Scan(10, &bigStallMs);
        const long peak = StatusKilobytes("VmHWM:");
        peakBytesPerName = double(peak - before) * 1024 / double(std::max<std::size_t>(window.Settled(), 1));
        if (window.Settled() != std::size_t(bigLines))
            std::cerr << "the big run settled " << window.Settled() << " of " << bigLines << '\n';
    }

    const double runRate = count / runSeconds, rawRate = count / rawSeconds;
    std::cout << "names: " << count << '\n'
              << "run_names_per_s: " << runRate << '\n'
              << "raw_lookups_per_s: " << rawRate << '\n'
              << "run_vs_raw_ratio: " << runRate / rawRate << '\n'
              << "multi_registry_seconds: " << multiSeconds << '\n'
              << "multi_registry_ratio: " << 4 * MultiNames / multiSeconds / 20 << '\n'
              << "multi_registry_not_answered: " << multiNotAnswered << '\n'
              << "max_ui_stall_ms: " << multiStallMs << '\n'
              << "stop_latency_ms: " << stopLatencyMs << '\n'
              << "drip_stop_latency_ms: " << dripStopLatencyMs << '\n'
              << "sorted_run_400k_s: " << sorted400k << '\n'
              << "sorted_run_growth: " << sorted400k / sorted200k << '\n'
              << "unsorted_run_400k_s: " << unsorted400k << '\n'
              << "unsorted_run_growth: " << unsorted400k / unsorted200k << '\n'
              << "big_run_lines: " << bigLines << '\n'
              << "big_run_max_ui_stall_ms: " << bigStallMs << '\n'
              << "big_run_peak_bytes_per_name: " << peakBytesPerName << '\n';
    return 0;
}
