// Pictures of the main window, the Options dialog, the about box and the web address dialog as the
// program draws them; of the main window after a page from a loopback server has loaded, and after
// its words were checked under three suffixes at loopback registries, while and after; and of the export
// dialog, for checking the layout by eye.
//   screenshots FOLDER      writes mainform.png, options.png, about.png, getinput.png, ignword.png,
//                           mainform-web.png, mainform-run.png, mainform-results.png, export.png,
//                           instant-filling.png, instant.png, instant-grid.png and laptop.png (a laptop's
//                           screen: 1366 x 768, or 1600 x 1000 at twice the scale, with 30-character domains
//                           in every list), signals.png (the lists wide enough for their signal and
//                           drop columns), watch.png (the Watch list after a watched name changed),
//                           options-zones.png (Options' zones after two days' imports) and drops.png
//                           (the names that dropped out of the zone, scanned) into FOLDER
// Run it through tools/screenshots.sh, which starts it on a virtual X display; SCREENSHOTS_DARK=1
// draws them in a dark palette.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <ctime>

#include <iostream>

#include "HttpTestServer.h"
#include "MRUList.h"
#include "ResultView.h"
#include "WatchList.h"
#include "WhoisTestServer.h"
#include "WindowPlace.h"
#include "aboutu.h"
#include "exportu.h"
#include "getinput.h"
#include "ignword.h"
#include "mainwebu.h"
#include "optionu.h"
#include "zonesu.h"

namespace {
void WaitIdle(const TMainForm& form)
{
    while (form.Activity() != TActivity::Idle)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
}

bool Save(QWidget& window, const QDir& folder, const char* name)
{
    window.show();
    QApplication::processEvents();
    const QString path = folder.filePath(QLatin1String(name));
    const bool saved = window.grab().save(path);
    std::cout << (saved ? "wrote " : "cannot write ") << path.toStdString() << '\n';
    window.hide();
    return saved;
}
} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName("Sollentra");
    // SCREENSHOTS_DARK=1: the pictures in a dark palette, as a dark desktop theme gives the program.
    if (qEnvironmentVariableIntValue("SCREENSHOTS_DARK") == 1) {
        QApplication::setStyle("Fusion");
        QPalette dark;
        dark.setColor(QPalette::Window, QColor(45, 45, 48));
        dark.setColor(QPalette::WindowText, QColor(230, 230, 230));
        dark.setColor(QPalette::Base, QColor(30, 30, 30));
        dark.setColor(QPalette::AlternateBase, QColor(45, 45, 48));
        dark.setColor(QPalette::Text, QColor(230, 230, 230));
        dark.setColor(QPalette::Button, QColor(60, 60, 64));
        dark.setColor(QPalette::ButtonText, QColor(230, 230, 230));
        dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
        dark.setColor(QPalette::HighlightedText, Qt::white);
        dark.setColor(QPalette::Link, QColor(100, 170, 255));
        dark.setColor(QPalette::PlaceholderText, QColor(150, 150, 150));
        dark.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
        dark.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
        dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
        QApplication::setPalette(dark);
    }
    if (argc != 2) {
        std::cerr << "usage: screenshots FOLDER\n";
        return 2;
    }
    const QDir folder(QString::fromLocal8Bit(argv[1]));
    if (!folder.exists() && !QDir().mkpath(folder.path())) {
        std::cerr << "cannot make " << argv[1] << '\n';
        return 1;
    }
    // The pictures show the first start, whatever the user running this has stored.
    QTemporaryDir settings;
    qputenv("XDG_CONFIG_HOME", settings.path().toLocal8Bit());
    // Scans check .net and .org besides the suffix chosen.
    QFile suffixes(settings.filePath("Sollentra.ini"));
    if (!suffixes.open(QIODevice::WriteOnly) || suffixes.write("[ScanSuffixes]\nS0=.net\nS1=.org\n") < 0)
        return 1;
    suffixes.close();

    THttpTestServer web({THttpTestServer::Reply(200, "<html><body><h1>Garden tools</h1><p>Spades, rakes "
                                                     "&amp; hoes</p><p>Watering cans</p></body></html>")});
    // The registry: most names taken, a few free, one answered in words nobody knows.
    const std::string endOfRecord = ">>> Last update of whois database: 2026-12-11T12:00:00Z <<<\r\n";
    TWhoisTestServer registry({TWhoisTestServer::Answer("   Domain Name: {DOMAIN}\r\n" + endOfRecord)});
    const std::string free = "No match for \"{DOMAIN}\".\r\n" + endOfRecord;
    // rakes.net expired and is in redemption: its row says when it is expected to drop.
    const std::string redemption =
        "   Domain Name: RAKES.NET\r\n   Registry Expiry Date: 2026-11-01T00:00:00Z\r\n"
        "   Domain Status: redemptionPeriod https://icann.org/epp#redemptionPeriod\r\n" +
        endOfRecord;
    const std::string premium = "Domain not found.\r\nThis name is available as a Premium name.\r\n";
    registry.AnswerFor({{"hoes.com", free},
                        {"cans.com", premium},
                        {"rakes.net", redemption},
                        {"Watering.com", "Try again later."},
                        {"rakes.org", free},
                        {"Spades.net", free}});
    // .net's registry allows one question a second, so its run is still going when the picture
    // of a run is taken.
    TWhoisTestServer slowRegistry({TWhoisTestServer::Answer("   Domain Name: {DOMAIN}\r\n" + endOfRecord)});
    slowRegistry.AnswerFor({{"Spades.net", free}, {"rakes.net", redemption}});
    QTemporaryDir data;
    TAppCoreSetup setup;
    for (auto& [suffix, server] : setup.WhoisServers) {
        server.Host = "127.0.0.1";
        server.Port = registry.Port();
        server.SpacingMs = 0;
        server.RdapBase.clear();
        server.DailyLimit = 0;
    }
    // The instant grid's suffixes answered by the loopback registry too, in .com's wording.
    for (const std::string& suffix : DefaultFavourites)
        if (!setup.WhoisServers.contains(suffix))
            setup.WhoisServers[suffix] = setup.WhoisServers[".com"];
    setup.WhoisServers[".net"].Port = slowRegistry.Port();
    setup.WhoisServers[".net"].SpacingMs = 1000;
    setup.DataFolder = data.path();
    TAppCore core(std::move(setup));
    TMainFormSetup window;
    window.VersionFileAddress = web.Base() + "verno.txt";
    // No notification service runs on a bare virtual display: what would be shown is printed.
    QString notice;
    window.Notify = [&notice](const QString& summary, const QString& body) {
        notice = summary;
        std::cout << "notification: " << summary.toStdString() << " | " << body.toStdString() << '\n';
        return true;
    };
    TMainForm mainForm(core, std::move(window));
    TAboutBox aboutBox(&mainForm);
    TGinp addressDialog(&mainForm);
    auto& options = *mainForm.findChild<TOptForm*>(QStringLiteral("OptForm"));
    TIgnForm phraseDialog(&options);
    bool saved = Save(mainForm, folder, "mainform.png") && Save(options, folder, "options.png") &&
                 Save(aboutBox, folder, "about.png") && Save(addressDialog, folder, "getinput.png") &&
                 Save(phraseDialog, folder, "ignword.png");

    mainForm.show();
    auto& webList = *mainForm.findChild<TMRUList*>(QStringLiteral("Mru2"));
    webList.Add(QString::fromStdString(web.Base() + "garden.htm"));
    webList.Choose(0);
    WaitIdle(mainForm);
    saved = saved && Save(mainForm, folder, "mainform-web.png");

    mainForm.show();
    mainForm.findChild<QPushButton*>("SearchBtn")->click();
    QElapsedTimer running;
    running.start();
    while (running.elapsed() < 5500)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    saved = saved && Save(mainForm, folder, "mainform-run.png");
    mainForm.show();
    WaitIdle(mainForm);
    auto* registered = mainForm.findChild<TResultView*>("LB1");
    registered->setCurrentIndex(registered->model()->index(1, 0));
    saved = saved && Save(mainForm, folder, "mainform-results.png");
    TExportForm exportForm(TListKind::Available, &mainForm);
    saved = saved && Save(exportForm, folder, "export.png");

    // The lists given the width of a wide screen, where every column shows: the signals and the
    // expected drop among them.
    const QSize usual = mainForm.size();
    mainForm.resize(2300, usual.height());
    mainForm.findChild<QSplitter*>("Panes")->setSizes({1900, 400});
    mainForm.findChild<QSplitter*>("ListSplit")->setSizes({1000, 900});
    saved = saved && Save(mainForm, folder, "signals.png");
    mainForm.resize(usual);

    // rakes.net and hoes.com watched since two days ago, as their rows stood; at the next check
    // rakes.net has dropped and hoes.com was registered.
    const std::time_t twoDaysAgo = std::time(nullptr) - 2 * TWatchList::Interval;
    TWatchList::Change(core.WatchListFile(), [&core, twoDaysAgo](TWatchList& watchList) {
        for (const TResultList* list : {&core.Session().Registered, &core.Session().Available})
            for (const TResultEntry& entry : list->Entries())
                if (entry.Domain() == "rakes.net" || entry.Domain() == "hoes.com") {
                    watchList.Add(entry.Name, entry.Suffix, twoDaysAgo);
                    watchList.Record(entry, twoDaysAgo);
                }
    });
    registry.AnswerFor({{"hoes.com", "   Domain Name: HOES.COM\r\n" + endOfRecord}});
    slowRegistry.AnswerFor({{"rakes.net", free}});
    mainForm.show();
    mainForm.findChild<QTimer*>("WatchTimer")->start(0);
    QElapsedTimer checking;
    checking.start();
    while (notice.isEmpty() && checking.elapsed() < 10000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    saved = saved && !notice.isEmpty() && Save(mainForm, folder, "watch.png");

    // The instant grid while its registries are still asked, and once every cell has settled.
    registry.AnswerFor({{"garden.dev", free},
                        {"garden.app", free},
                        {"garden.xyz", premium},
                        {"garden.ai", "Name is reserved by the registry\r\n"},
                        {"egarden.io", free},
                        {"mygarden.ai", free},
                        {"igarden.me", free},
                        {"mygarden.co", free}});
    mainForm.findChild<QCheckBox*>("CoolName")->setChecked(true);
    mainForm.findChild<QLineEdit*>("InstantDom")->setText(QStringLiteral("garden"));
    QElapsedTimer typing;
    typing.start();
    while (typing.elapsed() < 150)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    saved = saved && Save(mainForm, folder, "instant-filling.png");
    while (typing.elapsed() < 4000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    saved = saved && Save(mainForm, folder, "instant.png");
    // The grid alone, with its field, for the README.
    mainForm.show();
    QApplication::processEvents();
    const QString gridPath = folder.filePath("instant-grid.png");
    saved = saved && mainForm.findChild<QTableWidget*>("InstantGrid")->parentWidget()->grab().save(gridPath);

    // The window as a laptop's screen has room for, with 30-character domains in every list.
    mainForm.findChild<QLineEdit*>("InstantDom")->clear();
    while (typing.elapsed() < 4300)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    QFile longNames(data.filePath("long.txt"));
    if (!longNames.open(QIODevice::WriteOnly) ||
        longNames.write("weatherproofgardentoolsets\nraisedbedplanterboxesforyou\nautumnleafmulchdelivery\n"
                        "heirloomtomatoseedlings\n") < 0)
        return 1;
    longNames.close();
    registry.AnswerFor({{"raisedbedplanterboxesforyou.com", free},
                        {"heirloomtomatoseedlings.org", free},
                        {"autumnleafmulchdelivery.com", "Try again later."}});
    mainForm.findChild<QSpinBox*>("SP1")->setValue(30); // "Max Chars"
    mainForm.LoadScanFile(longNames.fileName());
    WaitIdle(mainForm);
    mainForm.findChild<QPushButton*>("SearchBtn")->click();
    WaitIdle(mainForm);
    const QSize screen = mainForm.devicePixelRatioF() >= 2 ? QSize(1600, 1000) : QSize(1366, 768);
    const QRect laptop(QPoint(0, 0), screen / mainForm.devicePixelRatioF() - QSize(0, 32)); // less a panel
    mainForm.resize(WindowPlace(laptop, std::nullopt, mainForm.size(), QMargins(4, 32, 4, 4)).size());
    saved = saved && Save(mainForm, folder, "laptop.png");

    // Two days' zones of .com imported: Options' zones page after the second, and its dropped names
    // scanned.
    const auto zone = [&data](const std::vector<const char*>& names) {
        QFile file(data.filePath("com.zone"));
        if (!file.open(QIODevice::WriteOnly))
            return std::string();
        file.write("$ORIGIN com.\n@ SOA a. b. (1 2 3 4 5)\n");
        for (const char* name : names)
            file.write(QByteArray(name) + " NS ns1.host.net.\n" + name + " NS ns2.host.net.\n");
        return file.fileName().toStdString();
    };
    try {
        ImportZone(core.Zones(),
                   TZoneSource::OfFile(".com", zone({"compostbin", "gardenshed", "hosereel", "pottingbench",
                                                     "seedtray", "trowelpro", "wheelbarrowco"})),
                   {});
        ImportZone(core.Zones(),
                   TZoneSource::OfFile(".com", zone({"compostbin", "gardenshed", "greenhouseplus",
                                                     "pottingbench", "raisedbeds", "wheelbarrowco"})),
                   {});
    } catch (const std::runtime_error& failure) {
        std::cerr << failure.what() << '\n';
        return 1;
    }
    auto& zones = *options.findChild<TZonesPage*>(QStringLiteral("ZonesPage"));
    zones.Refresh();
    zones.findChild<QTableWidget*>(QStringLiteral("ZoneList"))->selectRow(0);
    options.findChild<QTabWidget*>(QStringLiteral("OptTabs"))->setCurrentWidget(&zones);
    saved = saved && Save(options, folder, "options-zones.png");
    registry.AnswerFor({{"hosereel.com", free}, {"trowelpro.com", free}});
    mainForm.findChild<QSpinBox*>("SP1")->setValue(20);
    mainForm.findChild<QComboBox*>("CB1")->setCurrentIndex(0);
    mainForm.LoadScanFile(
        QString::fromStdString(ZoneListFile(core.Zones().FileOf(".com").string(), TZoneList::Dropped)),
        QStringLiteral("Dropped from the zone of .com  - LOADED OK"));
    WaitIdle(mainForm);
    mainForm.findChild<QPushButton*>("SearchBtn")->click();
    WaitIdle(mainForm);
    saved = saved && Save(mainForm, folder, "drops.png");
    return saved ? 0 : 1;
}
