// The instant search in the real main window (offscreen), typed as a person types: 25 words of 8
// letters at 8 characters a second, a pause after each, against one loopback registry for every
// favourite suffix and a loopback DNS server that names the name servers of each word under every
// suffix and answers after 20 ms, as a resolver a network away does. With "Suggest cool domain name" on, a
// text shows the name and its 24 best ideas under the 15 favourite suffixes: 375 cells.
//
//   instant_first_paint_ms          from a text change to every cell drawn in its first state, p99
//   instant_ui_stall_ms             the longest gap of a 10 ms timer of the window while typing
//   instant_stale_registry_questions  registry questions for texts already typed over: 0
//   instant_registry_questions_per_text  for the texts that stood: the cells the DNS left
//
// Usage: instant_bench [words, default 25]
#include "BenchWindow.h"
#include "DnsTestServer.h"
#include "Ideas.h"
#include "Modal.h"
#include "NsResolver.h"
#include "QuickSearch.h"
#include "WhoisAnswers.h"
#include "WhoisTestServer.h"
#include "mainwebu.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHeaderView>
#include <QLineEdit>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {
constexpr int KeystrokeMs = 125;
constexpr int PauseMs = 700;
constexpr int WordLength = 8;

// Runs the window's loop for ms, asleep between events as a window is: a loop that polls would
// take a core from the session's threads and time its own work as the window's.
void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

// Whether the grid shows every cell of the text whose first name is first.
bool Painted(const QTableWidget& grid, const QString& first, int cells)
{
    if (grid.isHidden() || grid.rowCount() * grid.columnCount() != cells)
        return false;
    const QTableWidgetItem* header = grid.verticalHeaderItem(0);
    return header && header->text() == first && grid.item(grid.rowCount() - 1, grid.columnCount() - 1);
}
} // namespace

int main(int argc, char* argv[])
{
    const int words = argc > 1 ? std::atoi(argv[1]) : 25;
    if (words <= 0) {
        std::cerr << "usage: instant_bench [words]\n";
        return 2;
    }
    QTemporaryDir folder;
    PrepareOffscreen(folder);
    QApplication app(argc, argv);
    NameAndRefuseBoxes();

    std::mt19937 random(7);
    std::vector<std::string> typed;
    for (int i = 0; i < words; ++i) {
        std::string word;
        for (int letter = 0; letter < WordLength; ++letter)
            word += char('a' + random() % 26);
        typed.push_back(word);
    }
    TDnsTestServer dns;
    std::vector<std::string> delegated;
    for (const std::string& word : typed)
        for (const std::string& suffix : DefaultFavourites)
            delegated.push_back(word + suffix);
    dns.Delegate(delegated);
    dns.SetDelay(std::chrono::milliseconds(20));
    TWhoisTestServer registry({TWhoisTestServer::Answer(FreeComAnswer())});

    TAppCoreSetup setup;
    setup.WhoisServers = LoopbackServers(registry.Port());
    for (const std::string& suffix : DefaultFavourites)
        setup.WhoisServers[suffix] = setup.WhoisServers.at(".com");
    setup.MakeNsResolver = [&dns] { return MakeNsResolver(dns.Address()); };
    setup.DataFolder = folder.filePath("data");
    TAppCore core(std::move(setup));
    TMainFormSetup windowSetup;
    windowSetup.VersionFileAddress = NoVersionFileAddress;
    TMainForm window(core, std::move(windowSetup));
    window.show();
    window.findChild<QCheckBox*>("CoolName")->setChecked(true);
    auto& field = *window.findChild<QLineEdit*>("InstantDom");
    auto& grid = *window.findChild<QTableWidget*>("InstantGrid");
    Spin(200);

    qint64 stall = 0;
    QElapsedTimer sinceTick;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { stall = std::max(stall, sinceTick.restart()); });

    std::vector<double> paints;
    std::set<std::string> allowed; // the domains of the texts that stood
    std::size_t cells = 0;
    TScanOptions options;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.start(10);
    sinceTick.start();
    for (const std::string& word : typed) {
        for (int length = 1; length <= WordLength; ++length) {
            const std::string text = word.substr(0, std::size_t(length));
            // Suggested names that clean to the same name are shown once.
            const std::vector<TCandidate> names =
                InstantNames(text, InstantVariants(text, core.IdeaData(), options, 24), options);
            QElapsedTimer paint;
            paint.start();
            field.setText(QString::fromStdString(text));
            while (!Painted(grid, QString::fromStdString(names.front().Name),
                            int(names.size() * DefaultFavourites.size())) &&
                   paint.elapsed() < 2000)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents);
            paints.push_back(double(paint.nsecsElapsed()) / 1e6);
            cells = std::max(cells, names.size() * DefaultFavourites.size());
            Spin(std::max<int>(0, (length == WordLength ? PauseMs : KeystrokeMs) - int(paint.elapsed())));
            if (length == WordLength)
                for (const TCandidate& name : names)
                    for (const std::string& suffix : DefaultFavourites)
                        allowed.insert(name.AskedName() + suffix + "\r\n");
        }
    }
    ticker.stop();
    Spin(1500);

    std::sort(paints.begin(), paints.end());
    const double p99 = paints[std::min(paints.size() - 1, std::size_t(double(paints.size()) * 0.99))];
    std::size_t stale = 0, standing = 0;
    for (const std::string& asked : registry.Received())
        (allowed.count(asked) ? standing : stale) += 1;
    std::printf("instant_texts: %zu\n", paints.size());
    std::printf("instant_most_cells_per_text: %zu\n", cells);
    std::printf("instant_first_paint_ms: %.1f\n", p99);
    std::printf("instant_first_paint_median_ms: %.1f\n", paints[paints.size() / 2]);
    std::printf("instant_ui_stall_ms: %lld\n", static_cast<long long>(stall));
    std::printf("instant_stale_registry_questions: %zu\n", stale);
    std::printf("instant_registry_questions_per_text: %.1f\n", double(standing) / double(typed.size()));
    return 0;
}
