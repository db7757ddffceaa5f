// "Load &Web" in the window against a loopback web server: the address dialog, the load, a scan
// over the page, failures, the recent pages; and the update check of every fifth run.
#include <QDropEvent>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "HttpGrabber.h"
#include "IniCtrl.h"
#include "MRUList.h"
#include "MainFormFixture.h"
#include "getinput.h"

namespace {
// Exercises the web-page source and the startup update check through the main form, against a
// loopback HTTP server (Web) that is scripted by SetResponses and records Requests. AnswerDialog
// sets OnDialog, which receives the address dialog and returns the answer recorded for it; the
// other helpers wait for a load to finish or poll the update grabber. A loaded page becomes
// scanfile.txt in the data folder, and a WHOIS run proceeds over it as over a file, while Mru2
// keeps the recent addresses, newest first. Whether the update check asks anything depends on the
// stored run counter, the option and the version file's first line.
class MainFormWebTest : public TMainFormTest
{
  protected:
    // Answers the address dialog: types address and presses OK, or Cancel when cancel is set.
    void AnswerDialog(const QString& address, bool cancel = false)
    {
        // The lambda copies address and cancel because it runs later, when the dialog opens during
        // Click.
        OnDialog = [address, cancel](QDialog& dialog) {
            dialog.findChild<QLineEdit*>("UName")->setText(address);
            dialog.findChild<QPushButton*>(cancel ? "AbortBtn" : "OkBtn")->click();
            // The result after the button click decides whether the recorded answer counts as
            // accepted.
            return TModalAnswer{dialog.result() == QDialog::Accepted, {}};
        };
    }
    // Lets the event loop run until the page has loaded, or failed to.
    void WaitForLoad() { WaitIdle(); }
    void WaitForUpdateCheck()
    {
        auto* grabber = Form->findChild<THttpGrabber*>("HGetUpd");
        QElapsedTimer waited;
        waited.start();
        // The loop stops after 10 s, so a stuck check fails the test instead of hanging it.
        while (grabber->Working() && waited.elapsed() < 10000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // One last pass handles whatever the finished fetch queued, such as the update question.
        QCoreApplication::processEvents();
    }
    QString Page(const char* path) { return QString::fromStdString(Web.Base() + path); }
};

TEST_F(MainFormWebTest, APageLoadsAsTheScanFileAndAScanRunsOverIt)
{
    // The script's text is dropped, &amp; becomes &, <br> breaks a line and the text before <html>
    // is kept, which gives the three lines expected.
    Web.SetResponses({THttpTestServer::Reply(
        200, "Intro\r\n<html><head><script>\r\nvar hidden;\r\n</script></head>\r\n<body>alpha &amp; "
             "bravo<br>charlie</body>")});
    AnswerDialog(Page("index.htm"));
    Click("SpeedButton2");
    // Busy right after the click shows that the load goes on in the background.
    EXPECT_EQ(Text("StatusBar3"), "Busy...");
    WaitForLoad();
    EXPECT_EQ(Text("StatusBar3"), "Ready...");
    EXPECT_EQ(Text("FileLab"), "Web page : " + Page("index.htm") + " - LOADED OK");
    EXPECT_EQ(ReadText(DataFile("scanfile.txt")), "Intro \r\nalpha & bravo\r\ncharlie\r\n");
    EXPECT_EQ(Text("StatusBar2"), "3 lines..");
    EXPECT_EQ(Find<TMRUList>("Mru2")->Items(), QStringList{Page("index.htm")});
    // Only the request line up to HTTP/ is checked, whatever protocol version follows.
    EXPECT_EQ(Web.Requests().at(0).substr(0, 20), "GET /index.htm HTTP/");

    Serve({TWhoisTestServer::Answer(FreeComAnswer())});
    Run("SearchBtn");
    // The lone & is not a word, so it is never asked.
    EXPECT_EQ(Server->Received(), (std::vector<std::string>{"Intro.com\r\n", "alpha.com\r\n", "bravo.com\r\n",
                                                            "charlie.com\r\n"}));
    EXPECT_EQ(Available(), (QStringList{"Intro.com", "alpha.com", "bravo.com", "charlie.com"}));
}

// Words after a closing inline tag or an &nbsp; were never asked; a style sheet's were.
TEST_F(MainFormWebTest, EveryWordOfThePageTextIsAskedAndNothingOfItsStyleOrComments)
{
    // "We" and "and" are shorter than the default 4-character minimum, so they are not asked,
    // while the style, the comment and the script give no words at all.
    Web.SetResponses({THttpTestServer::Reply(
        200, "<html><head><style>\r\nbody { font-family: sans-serif }\r\n</style></head><body>\r\n"
             "<p>We grow <b>plants</b> rosemary&nbsp;thyme and <i>wisteria</i> here</p>\r\n"
             "<!-- hidden <b>notes</b> -->\r\n<script>var secret = 1;</script></body></html>")});
    AnswerDialog(Page("garden.htm"));
    Click("SpeedButton2");
    WaitForLoad();
    Serve({TWhoisTestServer::Answer(FreeComAnswer())});
    Run("SearchBtn");
    EXPECT_EQ(Available(), (QStringList{"grow.com", "plants.com", "rosemary.com", "thyme.com", "wisteria.com",
                                        "here.com"}));
}

TEST_F(MainFormWebTest, AFailedLoadSaysWhyAndKeepsTheSourceAndTheLists)
{
    Serve({TWhoisTestServer::Answer(FreeComAnswer())});
    LoadFile("kept\n");
    Run("SearchBtn");
    const QString loaded = Text("FileLab");
    // The server is destroyed at once, leaving an address where nothing listens.
    std::string gone;
    {
        THttpTestServer closed({THttpTestServer::Reply(200)});
        gone = closed.Base() + "page.htm";
    }
    const struct
    {
        QString address;
        const char* reason;
        THttpTestServer::TResponse response;
    } cases[] = {{QString::fromStdString(gone), "Unable to connect", THttpTestServer::Reply(200)},
                 {Page("empty.htm"), "The page is empty", THttpTestServer::Reply(200)},
                 // An error page used to be "LOADED OK" and its text scanned.
                 {Page("gone.htm"), "The server answered 404 Not Found",
                  THttpTestServer::Reply(404, "<h1>Error</h1> response code")},
                 {Page("broken.htm"), "The server answered 500 Internal Server Error",
                  THttpTestServer::Reply(500, "<h1>Error</h1>")}};
    for (const auto& c : cases) {
        Web.SetResponses({c.response});
        Shown.clear();
        AnswerDialog(c.address);
        Answers.push_back({false, {}}); // "Save the 1 available names first?": No
        Click("SpeedButton2");
        WaitForLoad();
        EXPECT_EQ(Text("StatusBar3"), "Ready...");
        ASSERT_EQ(ShownTexts(TModalKind::Information).size(), 1);
        EXPECT_EQ(ShownTexts(TModalKind::Information)[0],
                  "The web page " + c.address + " could not be loaded: " + c.reason);
        // A failed load keeps the earlier file as the source.
        EXPECT_EQ(Text("FileLab"), loaded);
        EXPECT_EQ(Available(), QStringList{"kept.com"}) << "the lists stay until a page has loaded";
    }
    Run("SearchBtn");
    EXPECT_EQ(Available(), QStringList{"kept.com"}) << "the file loaded before is still the source";
}

TEST_F(MainFormWebTest, StopGivesUpAPageThatDoesNotComeAndOtherCommandsWaitMeanwhile)
{
    // The page never arrives, so the load stays in progress until Stop.
    Web.SetResponses({THttpTestServer::Silent()});
    AnswerDialog(Page("slow.htm"));
    Click("SpeedButton2");
    EXPECT_EQ(Form->Activity(), TActivity::WebLoad);
    for (const char* name : {"SpeedButton2", "SpeedButton3", "SearchBtn", "QuickSearchBtn", "ClipBtn"})
        EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
    Click("CancelBtn");
    WaitIdle();
    EXPECT_EQ(Form->Activity(), TActivity::Idle);
    EXPECT_EQ(Text("StatusBar3"), "Ready...");
    EXPECT_TRUE(Find<QWidget>("SpeedButton2")->isEnabled());
    QTest::qWait(100);
    // The wait gives a late failure message time to appear if one were sent.
    EXPECT_TRUE(ShownTexts(TModalKind::Information).isEmpty()) << "a stop is no failure to report";
}

TEST_F(MainFormWebTest, CancelLoadsNothingAndARecentPageLoadsAtOnce)
{
    Web.SetResponses({THttpTestServer::Reply(200, "first"), THttpTestServer::Reply(200, "second")});
    // A cancelled dialog sends no request and adds no recent entry.
    AnswerDialog(Page("a.htm"), true);
    Click("SpeedButton2");
    EXPECT_EQ(Form->Activity(), TActivity::Idle);
    EXPECT_TRUE(Find<TMRUList>("Mru2")->Items().isEmpty());
    EXPECT_TRUE(Web.Requests().empty());

    AnswerDialog(Page("a.htm"));
    Click("SpeedButton2");
    WaitForLoad();
    AnswerDialog(Page("b.htm"));
    Click("SpeedButton2");
    WaitForLoad();
    EXPECT_EQ(Find<TMRUList>("Mru2")->Items(), (QStringList{Page("b.htm"), Page("a.htm")}));

    // Entry 1 is a.htm, the older page; choosing it loads it without the dialog and moves it to
    // the top, which makes the third request.
    Find<TMRUList>("Mru2")->Choose(1);
    WaitForLoad();
    EXPECT_EQ(Find<TMRUList>("Mru2")->Items(), (QStringList{Page("a.htm"), Page("b.htm")}));
    EXPECT_EQ(Text("FileLab"), "Web page : " + Page("a.htm") + " - LOADED OK");
    EXPECT_EQ(Web.Requests().size(), 3u);
}

TEST_F(MainFormWebTest, ADroppedLinkFillsTheAddressAndLoadsNothing)
{
    // The dialog is built on its own, with no form behind it.
    TGinp dialog;
    EXPECT_EQ(dialog.windowTitle(), "Enter web address.");
    EXPECT_EQ(dialog.size(), QSize(392, 91));
    EXPECT_TRUE(dialog.findChild<QLabel*>("InfoLabel")->text().endsWith("/index.htm)"));
    QMimeData data;
    // Two links are dropped; only the first fills the address.
    data.setUrls(
        {QUrl(QStringLiteral("https://example.test/page.htm")), QUrl(QStringLiteral("https://other.test/"))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&dialog, &drop);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("UName")->text(), "https://example.test/page.htm");
    EXPECT_TRUE(dialog.WebAddress.isEmpty()) << "the load starts with OK only";
    // Return triggers OK, and only OK sets WebAddress.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(dialog.WebAddress, "https://example.test/page.htm");
}

TEST_F(MainFormWebTest, TheUpdateCheckAsksOncePerRunWhenTheVersionFileIsNewer)
{
    // The store writes the settings the form reads when it starts.
    TIniCtrl store;
    const struct
    {
        const char* firstLine;
        bool checkForUpdates;
        int questions;
    } cases[] = {
        {"2.15", true, 0},   {"Version 2.15 beta", true, 0},
        {"12.150", true, 0}, {"2.16", true, 1},
        {"", true, 1},       {"2.16", false, 0},
    };
    // A window's exit writes its run counter: each start is set up with no window standing.
    const auto start = [&](int storedRuns, bool checkForUpdates, const std::string& versionFile) {
        Form.reset();
        // A stored counter of 4 makes this start run 5, which checks; a stored 5 makes run 6,
        // which does not.
        store.WriteInteger("RC", "SearchIndex", storedRuns);
        store.WriteBool("Check For Upd", "Active", checkForUpdates);
        Web.SetResponses({THttpTestServer::Reply(200, versionFile)});
        Form = MakeForm();
        Form->show();
    };
    for (const auto& c : cases) {
        Shown.clear();
        Opened.clear();
        // One Yes is queued for the update question.
        Answers = {TModalAnswer{true, {}}};
        start(4, c.checkForUpdates, std::string(c.firstLine) + "\r\nnotes\r\n");
        WaitForUpdateCheck();
        // The fetch happens even with the option off; the option only decides whether the question
        // is asked.
        EXPECT_EQ(Web.Requests().size(), 1u) << c.firstLine << ": fetched, whatever the option says";
        EXPECT_EQ(ShownTexts(TModalKind::Question).size(), c.questions) << c.firstLine;
        if (c.questions) {
            EXPECT_EQ(ShownTexts(TModalKind::Question)[0],
                      "New version of Sollentra is available would you like to update?");
            EXPECT_EQ(Opened, QStringList{"http://www.kavimor.example/download.htm"})
                << "Yes opens the download page";
        }
        // Opening and dismissing the options dialog twice must not bring the question back.
        OnDialog = [](QDialog&) { return TModalAnswer{false, {}}; };
        Click("OptBtn");
        Click("OptBtn");
        OnDialog = nullptr;
        WaitForUpdateCheck();
        EXPECT_EQ(ShownTexts(TModalKind::Question).size(), c.questions) << c.firstLine << ": once a run";
    }

    start(5, true, "2.16\n");
    WaitForUpdateCheck();
    EXPECT_TRUE(Web.Requests().empty()) << "run 6 does not check";
}

// An error page, or 30 MiB of anything, used to be read as the version file (and the whole of it
// shown: 7.9 s frozen, 1.3 GB).
TEST_F(MainFormWebTest, TheUpdateCheckIgnoresAnErrorPageAndAnythingTooLongForAVersionFile)
{
    TIniCtrl store;
    // One reply is an error page whose body starts like a newer version, and the other is a 200
    // longer than 64 KiB.
    for (const THttpTestServer::TResponse& response :
         {THttpTestServer::Reply(404, "2.16\r\nNot Found"),
          THttpTestServer::Reply(200, "2.16\r\n" + std::string(65 * 1024, 'x'))}) {
        Form.reset();
        store.WriteInteger("RC", "SearchIndex", 4);
        store.WriteBool("Check For Upd", "Active", true);
        Web.SetResponses({response});
        Shown.clear();
        Form = MakeForm();
        Form->show();
        WaitForUpdateCheck();
        EXPECT_EQ(Web.Requests().size(), 1u);
        EXPECT_TRUE(ShownTexts(TModalKind::Question).isEmpty()) << response.Status;
        // Memo1 stays empty, so nothing of either body is shown.
        EXPECT_TRUE(Find<QPlainTextEdit>("Memo1")->toPlainText().isEmpty()) << response.Status;
    }
}
} // namespace
