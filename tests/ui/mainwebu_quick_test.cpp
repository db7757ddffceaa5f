// The main window's quick search against a loopback WHOIS server, and the hand-offs to the browser.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "BrowserAddresses.h"
#include "MainFormFixture.h"
#include "ResultView.h"

namespace {
// The helpers drive the quick-search controls the way a user would. The tests check what the
// server was asked, which lists the names reached, and the addresses handed to the browser.
class MainFormQuickTest : public TMainFormTest
{
  protected:
    // One quick search per call: the text goes in, Return starts it, and WaitIdle returns once the
    // window is idle again.
    void Type(const char* text)
    {
        auto* box = Find<QLineEdit>("QuickDom");
        box->setText(QString::fromLatin1(text));
        QTest::keyClick(box, Qt::Key_Return);
        WaitIdle();
    }
    // QComboBox::setCurrentIndex does not emit activated, since that signal is for user choices,
    // so it is emitted here to reach the window's handler.
    void ChooseQuickSuffix(int index)
    {
        auto* list = Find<QComboBox>("CB2");
        list->setCurrentIndex(index);
        emit list->activated(index);
    }
    void DoubleClick(const char* listName, int row)
    {
        // The double-click goes to the index that Select returns for the row, so the row is
        // selected as well as clicked.
        emit Find<TResultView>(listName)->doubleClicked(Select(listName, row));
    }
};

// A quick search empties the lists as a load does: it threw away a run's unsaved names without the
// question, and the totals went on describing the run.
TEST_F(MainFormQuickTest, AQuickSearchAsksBeforeItEmptiesUnsavedNamesAndShowsNoOldTotals)
{
    // Every question answers free, so the three loaded words leave three unsaved available names.
    Serve({TWhoisTestServer::Answer(FreeComAnswer())});
    LoadFile("alpha bravo charlie\n");
    Run("SearchBtn");
    ASSERT_EQ(Available().size(), 3);
    Answers.push_back({false, {}, true}); // Cancel
    // Cancel at the question leaves the lists whole, and the server count staying at 3 shows
    // "delta" was never asked.
    Type("delta");
    ASSERT_EQ(ShownTexts(TModalKind::YesNoCancel), QStringList{"Save the 3 available names first?"});
    EXPECT_EQ(Available().size(), 3) << "kept, and nothing asked";
    EXPECT_EQ(Server->Received().size(), 3u);

    // After "No" the quick search goes ahead: the lists hold only its own result and both status
    // panes say "Ready..." instead of the run's totals.
    Answers.push_back({false, {}}); // No: given up
    Type("delta");
    EXPECT_EQ(Available(), QStringList{"delta.com"});
    EXPECT_EQ(Text("StatusBar1"), "Ready...");
    EXPECT_EQ(Text("StatusBar2"), "Ready...") << "not the run's \"Total available 3\"";
    // Shown is not cleared between searches, so the count of 3 is Cancel, No and this third
    // question, which is asked because delta.com is now an unsaved available name.
    Type("echo");
    EXPECT_EQ(ShownTexts(TModalKind::YesNoCancel).size(), 3) << "a quick search's names are asked about too";
}

TEST_F(MainFormQuickTest, EnterChecksTheTextThenEveryLetterForTheStar)
{
    // The first question is answered free and every one after it taken, as the single available
    // name and the 26 registered names show.
    Serve({TWhoisTestServer::Answer(FreeComAnswer()), TWhoisTestServer::Answer(TakenComAnswer())});
    Type("Micr*");
    const std::vector<std::string> asked = Server->Received();
    // 27 questions: the text without its star, then the 26 letters a to z put in its place, in
    // order.
    ASSERT_EQ(asked.size(), 27u);
    EXPECT_EQ(asked[0], "Micr.com\r\n");
    EXPECT_EQ(asked[1], "Micra.com\r\n");
    EXPECT_EQ(asked[26], "Micrz.com\r\n");
    EXPECT_EQ(Available(), QStringList{"Micr.com"});
    EXPECT_EQ(Registered().size(), 26);
    EXPECT_EQ(Find<QLineEdit>("QuickDom")->text(), "Micrz") << "the box keeps the last text checked";
    EXPECT_EQ(Text("StatusBar1"), "Ready...") << "no totals";
    // When the search ends, the animation stops and the box takes typing again.
    EXPECT_FALSE(Find<TAnimate>("Animate1")->Active());
    EXPECT_FALSE(Find<QLineEdit>("QuickDom")->isReadOnly());
}

TEST_F(MainFormQuickTest, SuggestionsCheckFiftySixNamesUnderTheQuickSuffixWithTheBusyBar)
{
    // Index 3 picks the suffix the last suggestion is checked under, .co.uk, as the final name
    // received shows.
    ChooseQuickSuffix(3);
    Find<QCheckBox>("CoolName")->setChecked(true);
    auto* box = Find<QLineEdit>("QuickDom");
    box->setText("shop");
    QTest::keyClick(box, Qt::Key_Return);
    // Read before WaitIdle, while the search is still going after the key press.
    EXPECT_EQ(Text("StatusBar3"), "Busy...");
    WaitIdle();
    // Names the suggestions repeat are asked once: 56 texts, 50 names.
    ASSERT_EQ(Server->Connections(), 50);
    EXPECT_EQ(Server->Received()[49], "shopparty.co.uk\r\n");
    EXPECT_EQ(Text("StatusBar3"), "Ready...");
}

TEST_F(MainFormQuickTest, ABlankTextIsRefusedWithItsMessage)
{
    // Each case is refused before any question: an empty text, a text read as a domain with its
    // suffix, and a text with a space.
    const struct
    {
        const char* typed;
        const char* says;
    } cases[] = {
        {"", "Domain name cannot be blank."},
        {"...", "... is a domain: type the name without its suffix, and choose the suffixes apart."},
        {"garden shop",
         "garden shop cannot be asked as typed: a name holds letters, digits and hyphens only."},
    };
    for (const auto& c : cases) {
        Shown.clear();
        Type(c.typed);
        ASSERT_EQ(Shown.size(), 1u) << c.typed;
        EXPECT_EQ(Shown[0].Text, c.says);
    }
    // No case reaches the loopback server.
    EXPECT_EQ(Server->Connections(), 0);
}

TEST_F(MainFormQuickTest, StopEndsASuggestionPassEvenWhileAServerHangs)
{
    // Two names are answered taken and the third question gets no answer, so the Stop lands while
    // a connection hangs open.
    Serve({TWhoisTestServer::Answer(TakenComAnswer()), TWhoisTestServer::Answer(TakenComAnswer()),
           TWhoisTestServer::Silent()});
    Find<QCheckBox>("CoolName")->setChecked(true);
    Form->show();
    auto* box = Find<QLineEdit>("QuickDom");
    box->setText("name");
    QTest::keyClick(box, Qt::Key_Return);
    // After half a second the pass is still running, so the box is read-only and Start Scan is
    // disabled.
    QTest::qWait(500);
    EXPECT_TRUE(box->isReadOnly());
    EXPECT_FALSE(Find<QWidget>("SearchBtn")->isEnabled());
    QElapsedTimer took;
    took.start();
    Click("CancelBtn");
    WaitIdle();
    // Stop must end the pass within 200 ms without waiting for the silent server. Its third
    // question is filed in no list.
    EXPECT_LT(took.elapsed(), 200);
    EXPECT_EQ(Server->Connections(), 3);
    EXPECT_EQ(Registered(), (QStringList{"name.com", "ename.com"}))
        << "the name asked at the stop is filed nowhere";
    EXPECT_EQ(Text("StatusBar3"), "Ready...");
    EXPECT_TRUE(Find<QWidget>("QuickSearchBtn")->isEnabled());
}

// After a .com search and a switch of the selector to .me.uk, the hand-offs used to open
// www.ab.me.uk, a name nobody had asked about.
TEST_F(MainFormQuickTest, DoubleClicksAndRegisterDomainUseTheSuffixTheNameWasCheckedUnder)
{
    // "ab*" asks ab.com first, answered taken, then aba.com to abz.com, answered free. So LB1
    // holds ab.com and LB2 starts at aba.com.
    Serve({TWhoisTestServer::Answer(TakenComAnswer()), TWhoisTestServer::Answer(FreeComAnswer())});
    Type("ab*");
    ASSERT_FALSE(Registered().isEmpty());
    ASSERT_FALSE(Available().isEmpty());

    // Double-clicking an available name opens the registration address, with the name and the
    // suffix it was checked under.
    DoubleClick("LB2", 0);
    EXPECT_EQ(Opened.value(0), "http://www.kavimor.example/order.asp?domain=aba&type=.com");
    // After the selector moves away from .com, the registered row still opens under .com, its own
    // suffix, both by double-click and by "Open in Browser".
    ChooseQuickSuffix(4);
    DoubleClick("LB1", 0);
    EXPECT_EQ(Opened.value(1), "http://www.ab.com");
    Form->findChild<QAction*>("MenuItem5")->trigger();
    EXPECT_EQ(Opened.value(2), "http://www.ab.com") << "\"Open in Browser\" does the same";
    // Row 1 of the available list is abb.com, and Register Domain orders that name.
    Select("LB2", 1);
    Click("RegDom");
    EXPECT_EQ(Opened.value(3), "http://www.kavimor.example/order.asp?domain=abb&type=.com")
        << "the name the panel shows";
    QTest::mouseClick(Find<QWidget>("Image1"), Qt::LeftButton);
    EXPECT_EQ(Opened.value(4), "http://www.kavimor.example");
    // No hand-off shows a message when the browser accepts the address.
    EXPECT_TRUE(Shown.empty());
}

// With no browser or handler for the address, the hand-off used to do nothing visible.
TEST_F(MainFormQuickTest, AHandOffTheDesktopCannotTakeSaysSoAndShowsTheAddress)
{
    // The form is destroyed before Core is replaced and is then rebuilt on the new Core, with an
    // OpenUrl that reports failure for every address.
    Form.reset();
    TAppCoreSetup core;
    core.WhoisServers = LoopbackServers(Server->Port());
    core.DataFolder = Data.path();
    Core = std::make_unique<TAppCore>(std::move(core));
    TMainFormSetup setup;
    setup.OpenUrl = [](const QUrl&) { return false; };
    setup.VersionFileAddress = NoVersionFileAddress;
    Form = std::make_unique<TMainForm>(*Core, std::move(setup));
    // The logo's click is a hand-off. Its failure must show one information message that quotes
    // the address.
    QTest::mouseClick(Find<QWidget>("Image1"), Qt::LeftButton);
    ASSERT_EQ(ShownTexts(TModalKind::Information).size(), 1);
    EXPECT_EQ(ShownTexts(TModalKind::Information)[0],
              "The desktop could not open this address in a web browser:\n\nhttp://www.kavimor.example");
}

TEST_F(MainFormQuickTest, NothingSelectedOpensNothing)
{
    Serve({TWhoisTestServer::Answer(FreeComAnswer())});
    Type("name");
    // With the selection cleared, Register Domain shows its message, and "Open in Browser" opens
    // nothing.
    Find<TResultView>("LB2")->clearSelection();
    Click("RegDom");
    ASSERT_EQ(Shown.size(), 1u);
    EXPECT_EQ(Shown[0].Text,
              "You must select domain you wish to register from the list of available domains!");
    Form->findChild<QAction*>("MenuItem5")->trigger();
    EXPECT_TRUE(Opened.isEmpty());
}
} // namespace

namespace {
// "Generate" loads the best ideas of the typed words as the scan file, for Start Scan to check.
TEST_F(MainFormQuickTest, GenerateLoadsTheIdeasOfTheTypedWordsForAScan)
{
    // With the box empty, Generate only says what to type.
    Click("GenerateBtn");
    EXPECT_EQ(Shown.back().Text, "Type the words to make names of in the quick-search box.");

    Find<QLineEdit>("QuickDom")->setText("alphas");
    // Only the mutations generator stays checked, so the ideas all come from changing "alphas".
    for (QAction* choice : Find<QMenu>("GeneratorsMenu")->actions())
        choice->setChecked(choice->objectName() == "Generator_mutations");
    Click("GenerateBtn");
    WaitIdle();
    EXPECT_TRUE(Text("FileLab").contains(QRegularExpression(
        "^Ideas: \\d+ listed of \\d+ made, 0 dropped as found taken before  - LOADED OK$")))
        << Text("FileLab").toStdString();
    // The scan file holds the ideas one per line with CRLF endings, the typed word's own variants
    // among them.
    const std::string list = ReadText(DataFile("scanfile.txt"));
    for (const char* idea : {"alpha\r\n", "alphs\r\n", "alphass\r\n"})
        EXPECT_NE(list.find(idea), std::string::npos) << idea << " in " << list;

    // Every question answers taken, and alphs.com reaches the registered list, so Start Scan
    // checks the ideas Generate loaded.
    Serve({TWhoisTestServer::Answer(TakenComAnswer())});
    Run("SearchBtn");
    EXPECT_TRUE(Registered().contains("alphs.com")) << Registered().join(' ').toStdString();

    // A pattern of more than 100,000 names is made only once the user says yes.
    Find<QLineEdit>("QuickDom")->setText("ab\\l\\l\\l\\l");
    Find<QAction>("Generator_patterns")->setChecked(true);
    Answers.push_back({false, {}});
    Click("GenerateBtn");
    EXPECT_EQ(Shown.back().Text, "The pattern ab\\l\\l\\l\\l makes 456976 names. Make them all?");
}
} // namespace
