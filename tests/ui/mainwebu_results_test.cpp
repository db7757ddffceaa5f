// The results as a working surface: the Not answered list and "Check again", the rows' hints, copy
// and the lists' menu, the filter, removal, export, the totals while a run goes, the registries'
// budgets across starts, the lists kept from one start to the next, and the question before a load
// replaces names not yet saved.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>

#include "MainFormFixture.h"
#include "ResultView.h"
#include "SettlingStage.h"
#include "WatchList.h"

namespace {

// The helpers load words as a scan file, run it against scripted loopback answers, and select rows
// the way a user would, so the tests can reach the lists' menu, filter, export and kept state.
class MainFormResultsTest : public TMainFormTest
{
  protected:
    // A run over words, each asked at the loopback registry in turn as scripts say.
    void RunOver(const std::string& words, std::vector<TWhoisTestServer::TScript> scripts)
    {
        Serve(std::move(scripts));
        LoadFile(words);
        Run("SearchBtn");
    }
    QStringList NotAnswered() { return Items(Find<TResultView>("LB3")); }
    QAction* Item(const char* name) { return Form->findChild<QAction*>(QLatin1String(name)); }
    // The focus event is sent directly because setFocus delivers none while the window is not
    // active. The lists' menu acts on the list that last had focus.
    void Focus(const char* listName)
    {
        QFocusEvent focus(QEvent::FocusIn);
        QApplication::sendEvent(Find<TResultView>(listName), &focus);
    }
    // Selects rows of a list, the first as its current row, as clicks with Ctrl held would.
    void SelectRows(const char* listName, std::initializer_list<int> rows)
    {
        auto* list = Find<TResultView>(listName);
        list->setFocus();
        Focus(listName);
        list->clearSelection();
        // Only the first row clears the previous selection; the rest add to it. Each row becomes
        // current in turn, so the last one listed ends as the current row.
        bool first = true;
        for (const int row : rows) {
            const QModelIndex index = list->model()->index(row, 0);
            list->selectionModel()->setCurrentIndex(index, first ? QItemSelectionModel::ClearAndSelect
                                                                 : QItemSelectionModel::Select);
            first = false;
        }
    }
    static TWhoisTestServer::TScript Taken() { return TWhoisTestServer::Answer(TakenComAnswer()); }
    static TWhoisTestServer::TScript Free() { return TWhoisTestServer::Answer(FreeComAnswer()); }
    // The connection is closed without an answer, which settles the name as not answered with the
    // reason "failed".
    static TWhoisTestServer::TScript Fails() { return TWhoisTestServer::CloseAtOnce(); }
};

TEST_F(MainFormResultsTest, NamesNotAnsweredAreListedWithWhyAndCheckedAgain)
{
    // A failed question is asked again at once, so the names that fail answer in words unknown.
    Server->AnswerFor({{"alpha.com", "Something else entirely."}, {"charlie.com", "Nor this."}});
    // Alpha and charlie get unknown wordings, and bravo gets the default taken answer.
    RunOver("alpha bravo charlie\n", {Taken()});
    EXPECT_EQ(NotAnswered(), (QStringList{"alpha.com", "charlie.com"}));
    EXPECT_EQ(Registered(), QStringList{"bravo.com"});
    EXPECT_EQ(Text("StatusBar3"), "Not answered 2");
    const QModelIndex row = Find<TResultView>("LB3")->model()->index(0, 0);
    // The hint names the source and the reason and ends with the time of day it was settled,
    // HH:MM:SS.
    EXPECT_TRUE(row.data(Qt::ToolTipRole)
                    .toString()
                    .contains(QRegularExpression(
                        "^Not answered: 127\\.0\\.0\\.1 answered in a wording this program does not know "
                        "at \\d\\d:\\d\\d:\\d\\d$")))
        << row.data(Qt::ToolTipRole).toString().toStdString();
    EXPECT_TRUE(Find<TResultView>("LB1")
                    ->model()
                    ->index(0, 0)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .startsWith("Registered: 127.0.0.1 answered at "));

    // The overrides are cleared so that "Check again" gets the scripted answers: the first
    // question, alpha.com, is answered taken and the next, charlie.com, free.
    Server->AnswerFor({});
    Serve({Taken(), Free()});
    Run("CheckAgainBtn");
    // Only the names in LB3 are asked again, in their list order.
    EXPECT_EQ(Server->Received(), (std::vector<std::string>{"alpha.com\r\n", "charlie.com\r\n"}));
    EXPECT_TRUE(NotAnswered().isEmpty());
    // The newly registered alpha.com is added after bravo.com and does not replace it.
    EXPECT_EQ(Registered(), (QStringList{"bravo.com", "alpha.com"}));
    EXPECT_EQ(Available(), QStringList{"charlie.com"});
    EXPECT_EQ(Text("StatusBar3"), "Ready...");
    EXPECT_FALSE(Find<QPushButton>("CheckAgainBtn")->isEnabled()) << "nothing left to check";
    // Only taken names enter the cache, so the available charlie is not in it.
    EXPECT_FALSE(Cached("charlie")) << "only taken names are cached";
}

TEST_F(MainFormResultsTest, CtrlCCopiesEverySelectedDomainAndTheMenuActsOnTheListUsed)
{
    RunOver("alpha bravo charlie delta\n", {Taken(), Taken(), Taken(), Free()});
    // Rows 0 and 2 are copied joined by newlines, with no trailing newline.
    SelectRows("LB1", {0, 2});
    QTest::keySequence(Find<TResultView>("LB1"), QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha.com\ncharlie.com");
    QTest::keySequence(Find<TResultView>("LB1"), QKeySequence::SelectAll);
    QTest::keySequence(Find<TResultView>("LB1"), QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha.com\nbravo.com\ncharlie.com");

    // The menu's Copy and "Open in Browser" act on LB2 because it was focused last.
    SelectRows("LB2", {0});
    Item("CopyItem")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "delta.com");
    Item("MenuItem5")->trigger();
    EXPECT_EQ(Opened.value(0), "http://www.delta.com") << "Open in Browser: the list the menu was opened on";

    SelectRows("LB1", {1, 2});
    // Removing rows 1 and 2 drops bravo and charlie, and the registered total follows at once.
    Item("RemoveItem")->trigger();
    EXPECT_EQ(Registered(), QStringList{"alpha.com"});
    EXPECT_EQ(Text("StatusBar1"), "Total registered 1");
}

TEST_F(MainFormResultsTest, TheMenusItemsAreEnabledByWhatIsSelectedAndWhatRuns)
{
    RunOver("alpha bravo\n", {Taken(), Free()});
    // Returns the menu items enabled, in the order listed here, so each comparison below shows the
    // whole menu state.
    const auto enabled = [this] {
        QStringList names;
        for (const char* name : {"CopyItem", "MenuItem5", "RegDomItem", "MoreInfoItem", "MenuItem6",
                                 "MenuItem3", "CheckAgainItem", "RemoveItem", "WatchItem"})
            if (Item(name)->isEnabled())
                names << name;
        return names;
    };
    SelectRows("LB1", {0});
    // Registered rows enable the three items for asking about a taken name but not Register
    // Domain. Available rows enable Register Domain and none of those three.
    EXPECT_EQ(enabled(), (QStringList{"CopyItem", "MenuItem5", "MoreInfoItem", "MenuItem6", "MenuItem3",
                                      "CheckAgainItem", "RemoveItem", "WatchItem"}));
    SelectRows("LB2", {0});
    EXPECT_EQ(enabled(), (QStringList{"CopyItem", "MenuItem5", "RegDomItem", "CheckAgainItem", "RemoveItem",
                                      "WatchItem"}));
    Find<TResultView>("LB2")->clearSelection();
    EXPECT_EQ(enabled(), QStringList{});

    // While a run goes, nothing that asks a registry; copying and the browser stay free.
    Serve({Taken(), TWhoisTestServer::Silent()});
    Answers.push_back({false, {}}); // "Save the 1 available names first?": No
    LoadFile("charlie delta\n");
    Click("SearchBtn");
    // The earlier lists were dropped at the "No", so the one registered name is charlie.com.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Registered().size() == 1; }, 5000));
    EXPECT_EQ(Text("StatusBar1"), "Total registered 1") << "the totals while the run goes";
    SelectRows("LB1", {0});
    EXPECT_EQ(enabled(), (QStringList{"CopyItem", "MenuItem5", "RemoveItem", "WatchItem"}));
    Click("CancelBtn");
    WaitIdle();
    // Once stopped, Check again comes back.
    EXPECT_TRUE(enabled().contains("CheckAgainItem"));
}

TEST_F(MainFormResultsTest, TheFilterNarrowsEveryListAndTheCommandsActOnTheRowsShown)
{
    RunOver("alpha calpha bravo palpha\n", {Taken(), Taken(), Taken(), Free()});
    // The filter matches anywhere in the name and ignores case, so "ALP" keeps alpha, calpha and
    // palpha and hides bravo.
    Find<QLineEdit>("FilterEdit")->setText("ALP");
    EXPECT_EQ(Registered(), (QStringList{"alpha.com", "calpha.com"}));
    EXPECT_EQ(Available(), QStringList{"palpha.com"});
    SelectRows("LB1", {1});
    EXPECT_EQ(Text("Label3"), "\n\nWWW.CALPHA.COM IS REGISTERED...\n\n>>> Click on More Info for details");
    Item("CopyItem")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "calpha.com");
    // Remove acts on the row as shown, calpha.com. Clearing the filter then brings bravo.com back.
    Item("RemoveItem")->trigger();
    EXPECT_EQ(Registered(), QStringList{"alpha.com"});
    Find<QLineEdit>("FilterEdit")->clear();
    EXPECT_EQ(Registered(), (QStringList{"alpha.com", "bravo.com"}));
}

TEST_F(MainFormResultsTest, EachListShowsItsEvidenceInColumnsAndSortsByTheOneClicked)
{
    Server->AnswerFor({{"alpha.com", "Something else entirely."}});
    // Alpha's unknown wording sends it to LB3, so LB1 settles as delta, charlie, bravo.
    RunOver("delta alpha charlie bravo\n", {Taken()});
    auto* list = Find<TResultView>("LB1");
    const QAbstractItemModel* model = list->model();
    ASSERT_EQ(model->columnCount(), 6);
    QStringList captions;
    for (int column = 0; column < 6; ++column)
        captions << list->Header()->model()->headerData(column, Qt::Horizontal).toString();
    EXPECT_EQ(captions,
              (QStringList{"Domain", "Verdict", "Source", "Checked at", "Signal", "Expected to drop"}));
    // The first row's Signal cell is empty because the taken answer gives no evidence of a signal.
    EXPECT_EQ(model->index(0, 4).data().toString(), "") << "no signal without evidence of one";
    EXPECT_EQ(model->index(0, 1).data().toString(), "Registered");
    EXPECT_EQ(model->index(0, 2).data().toString(), "127.0.0.1");
    EXPECT_TRUE(QDateTime::fromString(model->index(0, 3).data().toString(), "yyyy-MM-dd HH:mm:ss").isValid());
    EXPECT_EQ(Find<TResultView>("LB3")->model()->index(0, 1).data().toString(), "Not answered: unrecognised");
    EXPECT_EQ(model->index(0, 2).data(Qt::ToolTipRole), model->index(0, 0).data(Qt::ToolTipRole))
        << "every cell of a row has the row's hint";

    // A click on a caption sorts up, the next down, the third gives back the order they were settled in.
    const auto clickCaption = [list](int column) {
        QTest::mouseClick(list->Header()->viewport(), Qt::LeftButton, {},
                          QPoint(list->Header()->sectionViewportPosition(column) + 5, 5));
    };
    // The settled order was delta, charlie, bravo. The first click sorts it up and the second
    // down.
    clickCaption(0);
    EXPECT_EQ(Registered(), (QStringList{"bravo.com", "charlie.com", "delta.com"}));
    clickCaption(0);
    EXPECT_EQ(Registered(), (QStringList{"delta.com", "charlie.com", "bravo.com"}));
    // Sorted and filtered together; the commands act on the rows as shown.
    Find<QLineEdit>("FilterEdit")->setText("a");
    EXPECT_EQ(Registered(), (QStringList{"delta.com", "charlie.com", "bravo.com"}));
    Find<QLineEdit>("FilterEdit")->setText("r");
    EXPECT_EQ(Registered(), (QStringList{"charlie.com", "bravo.com"}));
    // Row 1 of the filtered and sorted view is bravo.com, and Copy takes it.
    SelectRows("LB1", {1});
    Item("CopyItem")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "bravo.com");
    Find<QLineEdit>("FilterEdit")->clear();
    // This is the third click on the caption, which gives back the order the names were settled
    // in.
    clickCaption(0);
    EXPECT_EQ(Registered(), (QStringList{"delta.com", "charlie.com", "bravo.com"})) << "as settled";

    // A row is selected whole wherever it is clicked, and the double-click acts on its domain.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(model->index(2, 3)).center());
    EXPECT_EQ(list->selectionModel()->selectedRows().size(), 1);
    Item("CopyItem")->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "bravo.com");
}

TEST_F(MainFormResultsTest, ExportWritesEveryListOrOneAsCsvOrJson)
{
    // The three names settle once each as registered, available and not answered.
    RunOver("alpha bravo charlie\n", {Taken(), Free(), Fails()});
    // OnDialog picks the format and the lists in the export dialog, and the queued answer gives
    // the save path. OnDialog is cleared afterwards so later dialogs are left alone.
    const auto exportAs = [this](const char* format, const char* lists, const QString& path) {
        OnDialog = [format, lists](QDialog& dialog) {
            dialog.findChild<QRadioButton*>(format)->setChecked(true);
            dialog.findChild<QRadioButton*>(lists)->setChecked(true);
            return TModalAnswer{true, {}};
        };
        Answers.push_back({true, path});
        Click("ExportBtn");
        OnDialog = nullptr;
    };
    const QString csv = Folder.filePath("results.csv");
    exportAs("CsvBtn", "AllListsBtn", csv);
    // Splitting on CRLF gives 5 parts: the header, three rows, and an empty part after the final
    // CRLF.
    const QStringList lines = QString::fromUtf8(ReadText(csv).c_str()).split("\r\n");
    ASSERT_EQ(lines.size(), 5) << ReadText(csv);
    EXPECT_EQ(
        lines[0],
        "domain,name,suffix,verdict,reason,source,checked_at,seen,signal,signal_detail,expires,drops_on,"
        "grade,note");
    // Strips everything from checked_at on: a UTC timestamp ending in Z, five empty fields, a
    // grade of lowercase letters and hyphens, and an empty note. What is left are the first six
    // fields, which can be compared exactly.
    const QRegularExpression time(",\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\dZ,,,,,,[a-z-]+,$");
    EXPECT_EQ(QString(lines[1]).remove(time), "alpha.com,alpha,.com,registered,,127.0.0.1");
    EXPECT_EQ(QString(lines[2]).remove(time), "bravo.com,bravo,.com,available,,127.0.0.1");
    EXPECT_EQ(QString(lines[3]).remove(time), "charlie.com,charlie,.com,not-answered,failed,127.0.0.1");
    EXPECT_EQ(lines[4], "");
    // The count is reported twice, in an information message and in the status bar.
    EXPECT_EQ(ShownTexts(TModalKind::Information).value(0), "Exported 3 rows to " + csv);
    EXPECT_EQ(Text("StatusBar1"), "Saved 3 names to " + csv);

    const QString json = Folder.filePath("available.json");
    exportAs("JsonBtn", "AvailableBtn", json);
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(ReadText(json)));
    ASSERT_TRUE(document.isArray());
    ASSERT_EQ(document.array().size(), 1);
    // Only the available list was exported, so the array holds bravo alone. Its reason is JSON
    // null rather than an empty string.
    const QJsonObject bravo = document.array()[0].toObject();
    EXPECT_EQ(bravo["domain"].toString(), "bravo.com");
    EXPECT_EQ(bravo["verdict"].toString(), "available");
    EXPECT_TRUE(bravo["reason"].isNull());
    EXPECT_EQ(bravo.keys().size(), 16);
    EXPECT_EQ(bravo["grade"].toString(), "available");
    // Exporting the available names counts as saving them.
    EXPECT_FALSE(Form->HasUnsavedNames()) << "the available names went out";
}

TEST_F(MainFormResultsTest, ADailyBudgetIsCountedAcrossStartsAndWarnedOfBeforeARun)
{
    // Prepare applies on Restart and limits .com to 3 questions a day. Two names asked leave 1.
    Prepare = [](TAppCoreSetup& setup) { setup.WhoisServers[".com"].DailyLimit = 3; };
    Restart();
    RunOver("alpha bravo\n", {Free()});
    const QString registry = QStringLiteral("127.0.0.1:%1").arg(Server->Port());
    EXPECT_TRUE(Find<QLabel>("StatusBar3")->toolTip().contains(registry + ": 1 of 3 questions left today"))
        << Find<QLabel>("StatusBar3")->toolTip().toStdString();
    Restart();
    // After a second restart the count still reads 1, so it is kept across starts and not held in
    // memory only.
    EXPECT_TRUE(Find<QLabel>("StatusBar3")->toolTip().contains(registry + ": 1 of 3 questions left today"));

    // Two answers are queued in order: "No" to the save question of the load, then "No" to the
    // budget warning.
    Answers.push_back({false, {}}); // the names of the last start stay unsaved
    LoadFile("charlie delta\n");
    Shown.clear();
    Answers.push_back({false, {}});
    Click("SearchBtn");
    ASSERT_EQ(ShownTexts(TModalKind::Question).size(), 1);
    // The two loaded names need more questions than the one left, so the run is refused until the
    // user answers yes.
    EXPECT_EQ(ShownTexts(TModalKind::Question)[0], "This run may ask more questions than a registry allows "
                                                   "today.\n\n" +
                                                       registry +
                                                       ": 1 question left today\n\nStart it anyway?");
    EXPECT_EQ(Form->Activity(), TActivity::Idle) << "No: the run does not start";
    Answers.push_back({true, {}});
    Run("SearchBtn");
    EXPECT_EQ(Available(), (QStringList{"charlie.com", "delta.com"})) << "Yes: it runs";
}

TEST_F(MainFormResultsTest, ALoadAsksBeforeItReplacesNamesNotSaved)
{
    RunOver("alpha\n", {Free()});
    ASSERT_TRUE(Form->HasUnsavedNames());
    const QString next = Folder.filePath("next.txt");
    WriteText(next, "bravo\n");

    // Cancel: nothing changes.
    Shown.clear();
    // Cancel shows only the question and opens no file dialog.
    Answers.push_back({false, {}, true});
    Click("CheckitBtn");
    ASSERT_EQ(ShownTexts(TModalKind::YesNoCancel), QStringList{"Save the 1 available names first?"});
    EXPECT_EQ(Shown.size(), 1u) << "no file dialog";
    EXPECT_EQ(Available(), QStringList{"alpha.com"});

    // Yes: saved, then loaded.
    const QString saved = Folder.filePath("saved.txt");
    // These are taken in order: Yes to saving, the path to save to, then the file to load. The
    // saved file holds the bare name with a CRLF ending.
    Answers.push_back({true, {}});
    Answers.push_back({true, saved});
    Answers.push_back({true, next});
    Run("CheckitBtn");
    EXPECT_EQ(ReadText(saved), "alpha\r\n");
    EXPECT_EQ(Text("FileLab"), "File : " + next + " - LOADED OK");
    EXPECT_TRUE(Available().isEmpty());

    // No: loaded without a save; and once nothing is unsaved, nothing is asked.
    RunOver("charlie\n", {Free()});
    Shown.clear();
    Answers.push_back({false, {}});
    Answers.push_back({true, next});
    Run("CheckitBtn");
    EXPECT_EQ(ShownTexts(TModalKind::YesNoCancel).size(), 1);
    EXPECT_EQ(Text("FileLab"), "File : " + next + " - LOADED OK");
    Shown.clear();
    Answers.push_back({true, next});
    Run("CheckitBtn");
    EXPECT_TRUE(ShownTexts(TModalKind::YesNoCancel).isEmpty());
}

// "Generate" emptied the lists without the question Load File and Start Scan ask: 725 available
// names lost. Every command that empties the lists passes one guard; Cancel there changes nothing.
TEST_F(MainFormResultsTest, EveryCommandThatEmptiesTheListsAsksFirst)
{
    const QString words = Folder.filePath("words.txt");
    const struct
    {
        const char* command;
        std::function<void()> start;
    } commands[] = {
        {"Load File", [&] { Click("CheckitBtn"); }},
        {"Clipboard",
         [&] {
             QApplication::clipboard()->setText("echo foxtrot");
             Click("ClipBtn");
         }},
        {"Generate",
         [&] {
             Find<QLineEdit>("QuickDom")->setText("garden");
             Click("GenerateBtn");
         }},
        {"Quick Search",
         [&] {
             Find<QLineEdit>("QuickDom")->setText("garden");
             Click("QuickSearchBtn");
         }},
        {"Start Scan", [&] { Click("SearchBtn"); }},
    };
    // Each command is cancelled, so alpha.com stays unsaved for the next one, which the assert at
    // the top of the loop checks.
    RunOver("alpha\n", {Free()});
    for (const auto& c : commands) {
        ASSERT_TRUE(Form->HasUnsavedNames()) << c.command;
        Shown.clear();
        // The queued Cancel answers the save question whichever command asks it, so no command
        // should go on to show anything else.
        Answers.push_back({false, {}, true}); // Cancel
        c.start();
        WaitIdle();
        EXPECT_EQ(ShownTexts(TModalKind::YesNoCancel), QStringList{"Save the 1 available names first?"})
            << c.command;
        EXPECT_EQ(Available(), QStringList{"alpha.com"}) << c.command << ": nothing lost";
        // Besides nothing being lost, no command leaves a run or load going after its Cancel.
        EXPECT_EQ(Form->Activity(), TActivity::Idle) << c.command;
    }
}

TEST_F(MainFormResultsTest, TheListsComeBackAtTheNextStartWithTheirEvidenceAndStillAskBeforeAScan)
{
    RunOver("alpha bravo charlie\n", {Taken(), Free(), Fails()});
    // The hint is read before the restart so that it can be compared with the one restored from
    // the kept lists.
    const QString hint = Find<TResultView>("LB2")->model()->index(0, 0).data(Qt::ToolTipRole).toString();
    Restart();
    EXPECT_EQ(Registered(), QStringList{"alpha.com"});
    EXPECT_EQ(Available(), QStringList{"bravo.com"});
    EXPECT_EQ(NotAnswered(), QStringList{"charlie.com"});
    EXPECT_EQ(Find<TResultView>("LB2")->model()->index(0, 0).data(Qt::ToolTipRole).toString(), hint);
    EXPECT_EQ(Text("StatusBar2"), "Total available 1");
    // The not-answered charlie comes back, so Check again is enabled at once.
    EXPECT_TRUE(Find<QPushButton>("CheckAgainBtn")->isEnabled());
    ASSERT_TRUE(Form->HasUnsavedNames());

    // Unsaved still: a load asks first.
    Shown.clear();
    // The No lets the load replace the restored lists. The scan then leaves only delta.com, and
    // nothing registered.
    Answers.push_back({false, {}});
    LoadFile("delta\n");
    EXPECT_EQ(ShownTexts(TModalKind::YesNoCancel), QStringList{"Save the 1 available names first?"});
    Serve({Free()});
    Run("SearchBtn");
    EXPECT_EQ(Available(), QStringList{"delta.com"});
    EXPECT_TRUE(Registered().isEmpty());
}

TEST_F(MainFormResultsTest, KeptListsThatCannotBeReadWhollyAreSetAsideAndSaid)
{
    const std::string entry = "{\"name\":\"echo\",\"suffix\":\".com\",\"verdict\":\"available\","
                              "\"source\":\"127.0.0.1\",\"checked_at\":null}\n";
    Form.reset();
    // The file holds a header line, one readable entry, and a last line that does not parse.
    WriteText(DataFile(TMainForm::KeptListsFile), "{\"unsaved\":true}\n" + entry + "\x1a\xfe garbage\n");
    Form = MakeForm();
    Form->show();
    EXPECT_EQ(Available(), QStringList{"echo.com"});
    // The readable entry is kept, and one entry is reported as unreadable.
    EXPECT_EQ(ShownTexts(TModalKind::Information).value(0),
              "1 entries of the lists kept at the last close could not be read. The file was kept as " +
                  DataFile(TMainForm::KeptListsFile) + ".broken.");
    // The first 17 characters are the 16-character header line and its newline, which shows the
    // whole file was moved aside as it was written.
    EXPECT_EQ(ReadText(DataFile(TMainForm::KeptListsFile) + ".broken").substr(0, 17), "{\"unsaved\":true}\n");
}

// A stage the window has never heard of settles a name in it: filed, hinted and counted like any.
TEST_F(MainFormResultsTest, ANameANewStageSettlesIsListedWithItsEvidence)
{
    // The stage settles "bravo" before any question. Only alpha.com reaches the server.
    Prepare = [](TAppCoreSetup& setup) { setup.Stages = {TSettlingStage::Factory("bravo")}; };
    Restart();
    RunOver("alpha bravo\n", {Free()});
    EXPECT_EQ(Server->Received(), std::vector<std::string>{"alpha.com\r\n"});
    EXPECT_EQ(Registered(), QStringList{"bravo.com"});
    EXPECT_EQ(Available(), QStringList{"alpha.com"});
    // The registered row's hint names the stage as its source.
    EXPECT_TRUE(Find<TResultView>("LB1")
                    ->model()
                    ->index(0, 0)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(TSettlingStage::Source));
    EXPECT_EQ(Text("StatusBar1"), "Total registered 1");
}

} // namespace

// Ctrl+W starts watching a row from the state it was just settled in; Delete in the Watch list
// stops it.
TEST_F(MainFormResultsTest, CtrlWWatchesTheSelectedNamesOnceFromTheirStateNow)
{
    // Every question answers taken, so all three names are registered.
    RunOver("alpha bravo charlie\n", {Taken()});
    EXPECT_TRUE(Find<QGroupBox>("GB7")->isHidden()) << "no Watch list while nothing is watched";
    SelectRows("LB1", {0, 2});
    EXPECT_EQ(Item("WatchItem")->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    // The first trigger adds the two selected names. The second adds none because both are already
    // watched.
    Item("WatchItem")->trigger();
    EXPECT_TRUE(Text("StatusBar3").startsWith("Watching 2 more names")) << Text("StatusBar3").toStdString();
    Item("WatchItem")->trigger();
    EXPECT_TRUE(Text("StatusBar3").startsWith("Watching 0 more names")) << "each watched once";
    const TWatchList watched = TWatchList::Load(Core->WatchListFile());
    ASSERT_EQ(watched.Watched().size(), 2u);
    EXPECT_EQ(watched.Watched()[0].Domain(), "alpha.com");
    EXPECT_EQ(watched.Watched()[1].Domain(), "charlie.com");
    EXPECT_EQ(watched.Watched()[0].State(), "registered");
    // Each name is recorded with the state it was just settled in, so none is due now.
    EXPECT_TRUE(watched.Due(std::time(nullptr)).empty()) << "no question for a state just seen";

    auto* view = Find<QTreeWidget>("WatchView");
    EXPECT_FALSE(Find<QGroupBox>("GB7")->isHidden());
    ASSERT_EQ(view->topLevelItemCount(), 2);
    EXPECT_EQ(view->topLevelItem(0)->text(0), "alpha.com");
    EXPECT_EQ(view->topLevelItem(0)->text(1), "registered");
    EXPECT_EQ(Item("UnwatchItem")->shortcut(), QKeySequence(QKeySequence::Delete));
    // Unwatch drops the selected row from the view and from the file.
    view->topLevelItem(0)->setSelected(true);
    Item("UnwatchItem")->trigger();
    ASSERT_EQ(view->topLevelItemCount(), 1);
    EXPECT_EQ(view->topLevelItem(0)->text(0), "charlie.com");
    EXPECT_EQ(TWatchList::Load(Core->WatchListFile()).Watched().size(), 1u);
}

// While the window runs, the watched names due are asked of their registry, past the cache; a
// change is told once, in a notification and in the Watch list, and the file keeps it.
TEST_F(MainFormResultsTest, TheWindowAsksTheWatchedNamesDueAndTellsAChangeOnce)
{
    // Each name was added and recorded as registered three intervals ago, so both are overdue at
    // the next look.
    const std::time_t longAgo = std::time(nullptr) - 3 * TWatchList::Interval;
    TWatchList list;
    for (const char* name : {"alpha", "bravo"}) {
        list.Add(name, ".com", longAgo);
        TResultEntry taken;
        taken.Name = name;
        taken.Suffix = ".com";
        taken.Kind = TVerdictKind::Registered;
        list.Record(taken, longAgo);
    }
    // The list is written to the file before Restart, so the new window reads two watched names.
    TWatchList::Change(Core->WatchListFile(), [&list](TWatchList& kept) { kept = list; });
    Restart();
    EXPECT_EQ(Find<QTreeWidget>("WatchView")->topLevelItemCount(), 2);

    // Alpha is asked first and answered free, bravo taken, so only alpha has changed.
    Serve({Free(), Taken()});
    auto* timer = Find<QTimer>("WatchTimer");
    // start(0) makes the timer fire at once rather than after its interval.
    timer->start(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Notices.isEmpty(); }, 10000))
        << Server->Received().size() << " " << Text("StatusBar3").toStdString();
    EXPECT_EQ(Server->Received(), (std::vector<std::string>{"alpha.com\r\n", "bravo.com\r\n"}));
    ASSERT_EQ(Notices.size(), 1);
    EXPECT_TRUE(Notices[0].startsWith("alpha.com is now available | alpha.com: registered \u2192 available"))
        << Notices[0].toStdString();
    auto* view = Find<QTreeWidget>("WatchView");
    EXPECT_EQ(view->topLevelItem(0)->text(1), "available");
    EXPECT_TRUE(view->topLevelItem(0)->text(2).startsWith("registered \u2192 available"));
    // A watched name's answer reaches neither result list.
    EXPECT_EQ(Registered().size() + Available().size(), 0) << "filed in no list";

    // Nothing is due again today: a look asks nothing and tells nothing.
    timer->start(0);
    // The second look asks nothing and tells nothing, because both names were just recorded.
    QTest::qWait(200);
    EXPECT_EQ(Server->Received().size(), 2u);
    EXPECT_EQ(Notices.size(), 1);
    // After the look, the timer runs at its regular interval again.
    EXPECT_EQ(timer->interval(), TMainForm::WatchIntervalMs);
    const TWatchList kept = TWatchList::Load(Core->WatchListFile());
    // The file keeps alpha's new state, and bravo stays registered.
    EXPECT_EQ(kept.Watched()[0].State(), "available");
    EXPECT_EQ(kept.Watched()[1].State(), "registered");
}
