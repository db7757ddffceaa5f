// The main window's scan: sources, the run against a loopback WHOIS server, what may run meanwhile,
// stopping, closing and saving the results.
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <QElapsedTimer>

#include "FullFolder.h"
#include "MainFormFixture.h"
#include "ResultView.h"
#include "UnansweredListener.h"

#include <sys/stat.h>

using MainFormRunTest = TMainFormTest;

// Drives the main form through the fixture's helpers and checks what a user would see. A source is
// loaded from a file or the clipboard, and Serve gives a loopback WHOIS server a scripted list of
// answers. Run or Click then starts a command, whose outcome shows in the Registered and Available
// lists, the status labels, the progress bar and the cache files under the data folder. Each modal
// the form would open is recorded in Shown, and Answers holds the replies those modals get, so a
// test queues them before the click that needs them. Resetting Form ends the window, which writes
// the caches and deletes the scan file; MakeForm builds a new window that reads the caches back.
TEST_F(MainFormRunTest, ControlsCarryTheirCaptionsAndHints)
{
    // Pairs an object name with its expected caption; the ampersand that marks a Qt mnemonic
    // letter is part of the text compared.
    const struct
    {
        const char* name;
        const char* text;
    } buttons[] = {
        {"CheckitBtn", "Load &File"},
        {"SpeedButton2", "Load &Web"},
        {"ClipBtn", "Load &Clip"},
        {"GetNewFavPosts", "&Save Search"},
        {"OptBtn", "&Options"},
        {"SCForumsBtn", "&About"},
        {"SpeedButton4", "&Help"},
        {"AbortBtn", "E&xit"},
        {"SearchBtn", "S&tart Scan"},
        {"CancelBtn", "Stop Sca&n"},
        {"StripNumChk", "Strip Numbers"},
        {"SuffixesBtn", "Suffixes\u2026"},
        {"StripHash", "Strip Hashes"},
        {"QuickSearchBtn", "&Quick Search"},
        {"CoolName", "Suggest cool domain name"},
        {"RegDom", "Register Domain"},
        {"PingBtn", "Ping Domain"},
        {"WhoIsBtn", "More Info"},
    };
    // The object name is streamed into the failure message so that a mismatch names the control.
    for (const auto& b : buttons)
        EXPECT_EQ(Find<QAbstractButton>(b.name)->text(), b.text) << b.name;
    // Each group box must have some title, but only GB3's exact wording is fixed below.
    for (const char* group : {"GB1", "GB2", "GB3", "GB4", "GB5"})
        EXPECT_FALSE(Find<QGroupBox>(group)->title().isEmpty()) << group;
    EXPECT_EQ(Find<QGroupBox>("GB3")->title(), "File / Web page Scan Options");
    EXPECT_EQ(Find<QAbstractButton>("SearchBtn")->toolTip(), "Runs a loaded file or a web page scan");
    EXPECT_EQ(Find<TResultView>("LB1")->toolTip(), "Double click to visit");
    EXPECT_EQ(Find<TResultView>("LB2")->toolTip(), "Double click to register");
    // CB1 picks the scan's suffix and CB2 the quick search's; both start with the same seven
    // entries, with .com chosen and .co.uk at index 3.
    for (const char* combo : {"CB1", "CB2"}) {
        auto* list = Find<QComboBox>(combo);
        ASSERT_EQ(list->count(), 7);
        EXPECT_EQ(list->currentText(), ".com");
        EXPECT_EQ(list->itemText(3), ".co.uk");
    }
    // SP1 is the maximum name length and SP2 the minimum, so the defaults of 10 and 4 already keep
    // the minimum below the maximum.
    EXPECT_EQ(Find<QSpinBox>("SP1")->value(), 10);
    EXPECT_EQ(Find<QSpinBox>("SP2")->value(), 4);
    for (const char* status : {"StatusBar1", "StatusBar2", "StatusBar3", "FileLab"})
        EXPECT_EQ(Text(status), "Ready...") << status;
    EXPECT_EQ(Form->windowTitle(), "Kavimor - Sollentra");
}

TEST_F(MainFormRunTest, LoadingAFileShowsItAndBlinksStart)
{
    // The text mixes CRLF and LF endings, and either one ends a line, so the count is 3.
    LoadFile("alpha\r\nbravo\r\ncharlie\n");
    const QString path = Folder.filePath("words.txt");
    EXPECT_EQ(Shown.at(0).Kind, TModalKind::OpenFile);
    EXPECT_EQ(Shown.at(0).Caption, "Open text file to scan");
    EXPECT_EQ(Text("StatusBar1"), "Loaded 1 files..");
    EXPECT_EQ(Find<QLabel>("StatusBar1")->toolTip(), "File : " + path);
    EXPECT_EQ(Text("StatusBar2"), "3 lines..");
    EXPECT_EQ(Text("FileLab"), "File : " + path + " - LOADED OK");

    auto* timer = Form->findChild<QTimer*>("SrchReadyTimer");
    ASSERT_TRUE(timer->isActive());
    // The icon is compared as a 16-pixel image because QIcon has no equality operator.
    const QImage before = Find<QPushButton>("SearchBtn")->icon().pixmap(16).toImage();
    // This waits long enough for the blink timer to have swapped the icon at least once.
    QTest::qWait(900);
    EXPECT_NE(Find<QPushButton>("SearchBtn")->icon().pixmap(16).toImage(), before)
        << "the start button blinks";
    // A synthetic Enter event plays the pointer reaching the button, so no real mouse is needed.
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(Find<QPushButton>("SearchBtn"), &enter);
    EXPECT_FALSE(timer->isActive()) << "the pointer on the button stops the blink";
}

TEST_F(MainFormRunTest, RunFilesEachNameOnceAndShowsTotals)
{
    // The second scripted answer serves every later question, so only the first name asked comes
    // back taken.
    Serve({TWhoisTestServer::Answer(TakenComAnswer()), TWhoisTestServer::Answer(FreeComAnswer())});
    // The double blank, the leading blank and the line break each separate words. ALPHA differs
    // from Alpha only in case and is not asked again, so the repeat check ignores case, and the
    // first spelling is the one kept.
    LoadFile("Alpha  second\n bravo\ncharlie delta\nALPHA\n");
    Run("SearchBtn");

    // Every word, blanks in a row or at the start notwithstanding; a repeat is never asked again.
    EXPECT_EQ(Server->Received(),
              (std::vector<std::string>{"Alpha.com\r\n", "second.com\r\n", "bravo.com\r\n", "charlie.com\r\n",
                                        "delta.com\r\n"}));
    EXPECT_EQ(Registered(), QStringList{"Alpha.com"});
    EXPECT_EQ(Available(), (QStringList{"second.com", "bravo.com", "charlie.com", "delta.com"}));
    EXPECT_EQ(Text("StatusBar1"), "Total registered 1");
    EXPECT_EQ(Text("StatusBar2"), "Total available 4");
    // Label3 is left showing the free notice for the last name asked, delta.com.
    EXPECT_EQ(Text("Label3").toStdString(), ShownFree("delta.com"));
    EXPECT_EQ(Find<QProgressBar>("PB1")->text(), "100%");
    EXPECT_FALSE(Find<TAnimate>("Animate1")->Active());
}

// A server that closes without a word used to file every name as registered, and cache it, so a
// later healthy run asked nothing.
TEST_F(MainFormRunTest, NamesNotAnsweredAreFiledNowhereAndAskedAgainByTheNextRun)
{
    // The server drops each connection without an answer, so neither name gets a verdict.
    Serve({TWhoisTestServer::CloseAtOnce()});
    LoadFile("alpha bravo\n");
    Form->show();
    Run("SearchBtn");
    EXPECT_TRUE(Registered().isEmpty());
    EXPECT_TRUE(Available().isEmpty());
    // An unanswered name must stay out of the cache, or the next run would count it registered
    // without asking.
    EXPECT_FALSE(Cached("alpha"));
    EXPECT_EQ(Text("StatusBar3"), "Not answered 2");
    // The tooltip lists each unanswered name on a line of its own.
    EXPECT_EQ(Find<QLabel>("StatusBar3")->toolTip(), "alpha.com\nbravo.com");
    EXPECT_EQ(Text("StatusBar1"), "Total registered 0");

    // The new script replaces the old one, and the file loaded before is run again without a new
    // LoadFile.
    Serve({TWhoisTestServer::Answer(TakenComAnswer())});
    Run("SearchBtn");
    EXPECT_EQ(Server->Received(), (std::vector<std::string>{"alpha.com\r\n", "bravo.com\r\n"}));
    EXPECT_EQ(Registered(), (QStringList{"alpha.com", "bravo.com"}));
    // Once every name has an answer, the unanswered count clears back to Ready.
    EXPECT_EQ(Text("StatusBar3"), "Ready...");
    EXPECT_TRUE(Cached("alpha"));
}

TEST_F(MainFormRunTest, StartWithoutSourceKeepsTheListsAndShowsTotals)
{
    Click("SearchBtn");
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Kind, TModalKind::Information);
    EXPECT_EQ(Shown[0].Text, "You must load text file or web page first.");
    // The totals are still written even though nothing ran, and both are zero.
    EXPECT_EQ(Text("StatusBar1"), "Total registered 0");
    EXPECT_EQ(Text("StatusBar2"), "Total available 0");
}

TEST_F(MainFormRunTest, EmptyFileEndsAtOnceWithProgressAtZero)
{
    // An empty file has no names, so the run ends with progress at 0% rather than 100%.
    LoadFile("");
    EXPECT_EQ(Text("StatusBar2"), "0 lines..");
    Run("SearchBtn");
    EXPECT_EQ(Text("StatusBar1"), "Total registered 0");
    EXPECT_EQ(Find<QProgressBar>("PB1")->text(), "0%");
}

TEST_F(MainFormRunTest, ACachedNameIsRegisteredWithoutAQueryAndEachSuffixHasACacheOfItsOwn)
{
    // The first form is ended so that the cache file, one CRLF-ended name per line and named after
    // the suffix, exists before a new form starts and reads it.
    Form.reset();
    WriteText(DataFile("regi.com.cnf"), "cached\r\n");
    Form = MakeForm();
    Serve({TWhoisTestServer::Answer(TakenComAnswer())});
    LoadFile("cached fresh\n");
    Run("SearchBtn");
    // Only fresh is asked, yet cached.com is listed as registered from the cache alone.
    EXPECT_EQ(Server->Received(), std::vector<std::string>{"fresh.com\r\n"});
    EXPECT_EQ(Registered(), (QStringList{"cached.com", "fresh.com"}));

    auto* suffix = Find<QComboBox>("CB1");
    // QComboBox emits activated only on user interaction, so the test emits it itself to reach the
    // form's handler.
    suffix->setCurrentIndex(1);
    emit suffix->activated(1);
    Serve({TWhoisTestServer::Answer(TakenComAnswer())});
    Run("SearchBtn");
    EXPECT_EQ(Server->Received(), (std::vector<std::string>{"cached.net\r\n", "fresh.net\r\n"}))
        << "the .com cache is not the .net one";
    // Ending the form writes the caches: fresh joins cached in the .com file, and .net gets a file
    // of its own.
    Form.reset();
    const std::string comCache = ReadText(DataFile("regi.com.cnf"));
    EXPECT_NE(comCache.find("fresh\r\n"), std::string::npos) << "written when the program ends";
    EXPECT_NE(comCache.find("cached\r\n"), std::string::npos);
    EXPECT_NE(ReadText(DataFile("regi.net.cnf")).find("fresh\r\n"), std::string::npos);
}

TEST_F(MainFormRunTest, SourcesSuffixesAndOtherChecksAreRefusedWhileARunGoesAndTheRestAnswers)
{
    // These start runs or loads, change the suffix or ask the network, so each must be disabled
    // while a run is going.
    const char* refused[] = {"SearchBtn",    "QuickSearchBtn", "CheckitBtn", "SpeedButton1",
                             "SpeedButton2", "SpeedButton3",   "ClipBtn",    "CB1",
                             "CB2",          "SuffixesBtn",    "WhoIsBtn",   "PingBtn"};
    // The answer comes slowly enough that the run is still busy 100 ms after the start.
    Serve({TWhoisTestServer::Chunked({"", FreeComAnswer()}, 300)});
    LoadFile("alpha bravo\n");
    Form->show();
    Click("SearchBtn");
    QTest::qWait(100);
    for (const char* name : refused)
        EXPECT_FALSE(Find<QWidget>(name)->isEnabled()) << name;
    // Nothing of these runs inside a network wait any more: they are free during a run.
    for (const char* name :
         {"CancelBtn", "AbortBtn", "GetNewFavPosts", "OptBtn", "SCForumsBtn", "LB1", "LB2"})
        EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name << " answers during a question";
    // Enter in the quick-search box during a run must start nothing; the check at the end sees
    // only the scan's two questions.
    Find<QLineEdit>("QuickDom")->setText("other");
    QTest::keyClick(Find<QLineEdit>("QuickDom"), Qt::Key_Return);
    Click("SCForumsBtn");
    EXPECT_EQ(Shown.back().Kind, TModalKind::Dialog) << "the about box opens at once";
    // After the run ends, every control that was refused must be enabled again.
    WaitIdle();
    EXPECT_EQ(Server->Received(), (std::vector<std::string>{"alpha.com\r\n", "bravo.com\r\n"}))
        << "Enter in the quick-search box started nothing";
    for (const char* name : refused)
        EXPECT_TRUE(Find<QWidget>(name)->isEnabled()) << name;
}

// A server that hangs must not hold the window: Stop, Exit and the close box each cut the question
// in flight short at once.
TEST_F(MainFormRunTest, StopExitAndCloseCutAHangingQuestionShort)
{
    // The listener supplies the port handed to the form in the unreachable cases.
    TUnansweredListener unanswered;
    const struct
    {
        const char* what;
        bool unreachable;
        const char* how; // "stop", "exit" or "close"
    } cases[] = {
        {"silent server, Stop", false, "stop"},     {"silent server, Exit", false, "exit"},
        {"silent server, close", false, "close"},   {"unreachable server, Stop", true, "stop"},
        {"unreachable server, Exit", true, "exit"},
    };
    // Each case builds a new form, which replaces the one from the case before.
    for (const auto& c : cases) {
        const std::string how = c.how;
        Serve({TWhoisTestServer::Silent()});
        // The form asks the WHOIS server at the port it is built with: either the silent server or
        // the listener.
        Form = MakeForm(c.unreachable ? unanswered.Port() : Server->Port());
        LoadFile("alpha bravo\n");
        Form->show();
        Click("SearchBtn");
        // After 300 ms the first question has started and is hanging.
        QTest::qWait(300);
        QElapsedTimer took;
        took.start();
        if (how == "stop")
            Click("CancelBtn");
        else if (how == "exit")
            Click("AbortBtn");
        else
            Form->close();
        WaitIdle();
        // However the run is ended, control must come back within 200 ms.
        EXPECT_LT(took.elapsed(), 200) << c.what;
        EXPECT_TRUE(Registered().isEmpty()) << c.what;
        EXPECT_TRUE(Available().isEmpty()) << c.what;
        EXPECT_FALSE(Cached("alpha")) << c.what << ": the name asked is filed nowhere";
        EXPECT_FALSE(Find<TAnimate>("Animate1")->Active()) << c.what;
        EXPECT_EQ(Text("StatusBar1"), "Total registered 0") << c.what;
        // A close can take a turn of the event loop, so the test waits briefly; only Stop leaves
        // the window shown.
        QTest::qWait(20);
        EXPECT_EQ(Form->isVisible(), how == "stop") << c.what;
        EXPECT_TRUE(Find<QWidget>("SearchBtn")->isEnabled()) << c.what;
    }
}

TEST_F(MainFormRunTest, ExitDuringARunStopsTheQuestionInFlight)
{
    // The first of the three names is still waiting for its answer when Exit comes.
    Serve({TWhoisTestServer::Chunked({"", FreeComAnswer()}, 300)});
    LoadFile("alpha\nbravo\ncharlie\n");
    Form->show();
    Click("SearchBtn");
    QTest::qWait(100);
    Click("AbortBtn");
    WaitIdle();
    // One connection means that no name after the first was asked once Exit was clicked.
    EXPECT_EQ(Server->Connections(), 1);
    EXPECT_TRUE(Available().isEmpty()) << "the name asked when the stop came is filed nowhere";
    QTest::qWait(20);
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(MainFormRunTest, AScanFileThatCannotBeReadLeavesTheWindowIdle)
{
    // The open-file dialog is accepted with a path that does not exist.
    Answers.push_back({true, Folder.filePath("missing.txt")});
    Run("CheckitBtn");
    // Two modals are recorded: the open-file dialog and then the error.
    ASSERT_EQ(Shown.size(), 2u);
    EXPECT_EQ(Shown[1].Kind, TModalKind::Error);
    EXPECT_TRUE(Shown[1].Text.contains("missing.txt")) << Shown[1].Text.toStdString();
    EXPECT_EQ(Text("StatusBar1"), "Ready...") << "a failed load changes nothing";

    Serve({TWhoisTestServer::Answer(FreeComAnswer())});
    LoadFile("alpha\n");
    // The file is removed after it was loaded, so the run itself fails to read it; the error must
    // name the file, and the window must end up idle.
    QFile::remove(Folder.filePath("words.txt"));
    Shown.clear();
    Run("SearchBtn");
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Kind, TModalKind::Error);
    EXPECT_TRUE(Shown[0].Text.contains("words.txt"));
    EXPECT_FALSE(Find<TAnimate>("Animate1")->Active());
    EXPECT_TRUE(Find<QWidget>("CheckitBtn")->isEnabled());

    LoadFile("alpha\n");
    Run("SearchBtn");
    EXPECT_EQ(Available(), QStringList{"alpha.com"}) << "the next run works";
}

TEST_F(MainFormRunTest, ClipboardTextBecomesTheScanFile)
{
    // The clipboard uses LF, but the scan file is written with CRLF, including after the last
    // line.
    QApplication::clipboard()->setText("one two\nthree");
    Run("ClipBtn");
    EXPECT_EQ(ReadText(DataFile("scanfile.txt")), "one two\r\nthree\r\n") << "in the data folder";
    EXPECT_FALSE(QFile::exists("scanfile.txt")) << "never in the current folder";
    EXPECT_EQ(Text("FileLab"), "Clipboard  - LOADED OK");
    EXPECT_EQ(Text("StatusBar2"), "2 lines..");

    QApplication::clipboard()->clear();
    // An empty clipboard only brings a message and keeps the label of the earlier load.
    Click("ClipBtn");
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Text, "Clipboard empty. Nothing to load...");
    EXPECT_EQ(Text("FileLab"), "Clipboard  - LOADED OK");

    Form.reset();
    EXPECT_FALSE(QFile::exists(DataFile("scanfile.txt"))) << "deleted at exit";
}

// On a full disk a save left the file empty and said "Saved 3 names".
TEST_F(MainFormRunTest, ASaveOnAFullDiskSaysSoAndLeavesTheOldFileWhole)
{
    // The helper mounts a small tmpfs that can be filled, which needs root, so the test skips
    // without it.
    const TFullFolder full;
    if (!full.Mounted())
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    Serve({TWhoisTestServer::Answer(FreeComAnswer())});
    LoadFile("alpha bravo charlie\n");
    Run("SearchBtn");
    const QString results = QString::fromStdString(full.File("results.txt"));
    WriteText(results, "old\r\n");
    // The disk is filled after the old file is written, so the save cannot write its new contents.
    full.Fill();
    // The first answer picks the path in the save dialog, and the second says yes to replacing the
    // file.
    Answers.push_back({true, results});
    Answers.push_back({true, {}});
    Click("GetNewFavPosts");
    EXPECT_EQ(Shown.back().Kind, TModalKind::Error);
    EXPECT_TRUE(Shown.back().Text.contains(results)) << Shown.back().Text.toStdString();
    // The old contents must survive, so the save must not have truncated the file before it
    // failed.
    EXPECT_EQ(ReadText(results), "old\r\n");
    EXPECT_NE(Text("StatusBar1"), "Saved 3 names to " + results);
}

TEST_F(MainFormRunTest, SavingWritesTheAvailableNamesWithCrLf)
{
    Click("GetNewFavPosts");
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Text, "Available domains list blank. Nothing to save...");

    Serve({TWhoisTestServer::Answer(FreeComAnswer())});
    LoadFile("alpha bravo charlie\n");
    Run("SearchBtn");
    const QString results = Folder.filePath("results.txt");
    // The old text is longer than the new, so a replace that kept a tail of it would fail the
    // exact comparison below.
    WriteText(results, "old contents that are longer\r\n");
    // A file already there is replaced only when the user says so.
    Answers.push_back({true, results});
    Answers.push_back({false, {}});
    Click("GetNewFavPosts");
    ASSERT_EQ(Shown.back().Kind, TModalKind::Question);
    EXPECT_EQ(Shown.back().Text, results + " already exists.\nDo you want to replace it?");
    EXPECT_EQ(ReadText(results), "old contents that are longer\r\n");
    Answers.push_back({true, results});
    Answers.push_back({true, {}});
    Click("GetNewFavPosts");
    // The save dialog is the second-to-last modal, and the replace question is the last.
    const TModalRequest& dialog = Shown[Shown.size() - 2];
    EXPECT_EQ(dialog.Kind, TModalKind::SaveFile);
    EXPECT_EQ(dialog.Caption, "Save your search results");
    EXPECT_EQ(dialog.DefaultSuffix, "txt");
    EXPECT_EQ(ReadText(results), "alpha\r\nbravo\r\ncharlie\r\n") << "one suffix: bare names, as ever";
    EXPECT_EQ(Text("StatusBar1"), "Saved 3 names to " + results);

    // The file does not exist, so one answer is enough and no replace question comes; the error
    // must name the path.
    Answers.push_back({true, Folder.filePath("no-such-folder/results.txt")});
    Click("GetNewFavPosts");
    EXPECT_EQ(Shown.back().Kind, TModalKind::Error);
    EXPECT_TRUE(Shown.back().Text.contains("no-such-folder/results.txt"));
}

TEST_F(MainFormRunTest, MoreInfoIsOfferedWhereTheRegistryNamesARegistrar)
{
    // Index 5 of CB2 is .biz and index 2 is .org; only the quick search's suffix decides whether
    // More Info is shown.
    auto* quick = Find<QComboBox>("CB2");
    quick->setCurrentIndex(5);
    emit quick->activated(5);
    EXPECT_TRUE(Find<QWidget>("WhoIsBtn")->isHidden()) << ".biz";

    auto* scan = Find<QComboBox>("CB1");
    scan->setCurrentIndex(1);
    emit scan->activated(1);
    EXPECT_TRUE(Find<QWidget>("WhoIsBtn")->isHidden()) << "the scan's suffix does not decide";

    quick->setCurrentIndex(2);
    emit quick->activated(2);
    EXPECT_FALSE(Find<QWidget>("WhoIsBtn")->isHidden()) << ".org";
}

// "Min Chars" above "Max Chars" used to be accepted, and the scan then silently checked nothing.
TEST_F(MainFormRunTest, TheLengthLimitsKeepTheMinimumAtMostTheMaximum)
{
    auto* max = Find<QSpinBox>("SP1");
    auto* min = Find<QSpinBox>("SP2");
    // A minimum of 12 is above the maximum of 10, so the maximum moves to 12; a maximum of 6 is
    // then below 12, so the minimum moves to 6.
    min->setValue(12);
    EXPECT_EQ(max->value(), 12) << "raising the minimum pulls the maximum along";
    max->setValue(6);
    EXPECT_EQ(min->value(), 6) << "lowering the maximum pulls the minimum along";
    EXPECT_LE(min->value(), max->value());
}

// "Load &File" of a pipe or a device used to hang the window at full speed in the line count.
TEST_F(MainFormRunTest, OnlyARegularFileIsTakenAsAScanFile)
{
    // A named pipe and a character device are both things that are not regular files.
    const QString fifo = Folder.filePath("pipe");
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    for (const QString& path : {fifo, QStringLiteral("/dev/zero")}) {
        Shown.clear();
        Answers.push_back({true, path});
        Click("CheckitBtn");
        // The activity stays Idle, so the form refused the path before any counting started.
        EXPECT_EQ(Form->Activity(), TActivity::Idle) << path.toStdString() << ": nothing is counted";
        EXPECT_EQ(ShownTexts(TModalKind::Information),
                  QStringList{path + " is not a regular file, so it cannot be scanned."});
        EXPECT_FALSE(Text("FileLab").contains("LOADED OK"));
    }
}

TEST_F(MainFormRunTest, CountingABigFileHoldsNothingUpAndStopEndsIt)
{
    // 300000 lines of 1001 bytes each make about 300 MB, too much to count before the Cancel click
    // arrives.
    const QString big = Folder.filePath("big.txt");
    {
        std::ofstream file(big.toStdString(), std::ios::binary);
        const std::string line(1000, 'a');
        for (int i = 0; i < 300000; ++i)
            file << line << "\n";
    }
    Answers.push_back({true, big});
    Click("CheckitBtn");
    // Right after the click the form is still Loading, so Click returned while the count went on.
    EXPECT_EQ(Form->Activity(), TActivity::Loading) << "counted in the background";
    Click("CancelBtn");
    WaitIdle();
    EXPECT_FALSE(Text("FileLab").contains("LOADED OK")) << "a stopped count loads nothing";
    EXPECT_EQ(Text("StatusBar3"), "Ready...");
}

// The caches used to be written into whatever folder the program was started from.
TEST_F(MainFormRunTest, CachesOfTheStartUpFolderMoveToTheDataFolderOnceAndTheStatusLineSaysSo)
{
    // The form is ended first so that the new one starts while the startup folder is current.
    Form.reset();
    const QString startup = Folder.filePath("startup");
    QDir().mkpath(startup);
    WriteText(startup + "/regi.com.cnf", "old\r\n");
    const QString before = QDir::currentPath();
    QDir::setCurrent(startup);
    Form = MakeForm();
    Form->show();
    // The working folder is restored right after show, so the move must already have happened by
    // then.
    QDir::setCurrent(before);
    EXPECT_EQ(Text("StatusBar1"), "Moved 1 cache files to " + Data.path());
    EXPECT_EQ(ReadText(DataFile("regi.com.cnf")), "old\r\n");
    // The cache is moved rather than copied: its contents arrive unchanged, and the source file is
    // gone.
    EXPECT_FALSE(QFile::exists(startup + "/regi.com.cnf"));
}
