// The main window's instant search against a loopback WHOIS server: a grid of the typed name under
// the favourite suffixes, each cell in its state as it settles, and only the text that stands asked.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTest>

#include "MainFormFixture.h"

namespace {
// Setup gives every test two grid columns, .com and .net, from the favourites written to the
// settings. The loopback server answers taken by default and free for "alpha.com" only, so a typed
// "alpha" settles as available under .com and taken under .net.
class MainFormInstantTest : public TMainFormTest
{
  protected:
    void SetUp() override
    {
        TMainFormTest::SetUp();
        TIniCtrl().WriteStrings("Favourites", "F", {".com", ".net"});
        Serve({TWhoisTestServer::Answer(TakenComAnswer())});
        Server->AnswerFor({{"alpha.com", FreeComAnswer()}});
    }
    QTableWidget* Grid() { return Find<QTableWidget>("InstantGrid"); }
    // A cell with no item yet reads as an empty string, so the waits below can scan a grid that is
    // still being filled without a null item stopping them.
    QString Cell(int row, int column)
    {
        const QTableWidgetItem* item = Grid()->item(row, column);
        return item ? item->text() : QString();
    }
    // Waits until every cell of the grid has left "checking".
    bool Settled()
    {
        return QTest::qWaitFor(
            [this] {
                // A hidden or empty grid counts as not settled, so the wait cannot pass before the
                // first row is drawn. On the 10-second timeout qWaitFor returns false and the
                // callers' ASSERT_TRUE fails.
                if (Grid()->isHidden() || Grid()->rowCount() == 0)
                    return false;
                for (int row = 0; row < Grid()->rowCount(); ++row)
                    for (int column = 0; column < Grid()->columnCount(); ++column)
                        if (Cell(row, column) == "checking")
                            return false;
                return true;
            },
            10000);
    }
};

TEST_F(MainFormInstantTest, EachSuffixShowsItsStateAndOnlyTheTextThatStandsIsAsked)
{
    auto* field = Find<QLineEdit>("InstantDom");
    // Three texts are typed one after another with no wait between them; only the last should
    // reach the server, as the Received check further down shows with exactly two questions,
    // alpha.com and alpha.net.
    field->setText("alp");
    field->setText("alph");
    field->setText("alpha");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Grid()->isHidden(); }, 2000));
    EXPECT_EQ(Grid()->horizontalHeaderItem(0)->text(), ".com");
    EXPECT_EQ(Grid()->verticalHeaderItem(0)->text(), "alpha");
    // Read right after the grid appears and before Settled, so this catches the cell in its state
    // before the server has answered.
    EXPECT_EQ(Cell(0, 0), "checking") << "drawn before any registry answers";
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Cell(0, 0), "available");
    EXPECT_EQ(Cell(0, 1), "taken");
    // The taken cell's hint names the address that answered, the loopback server here.
    EXPECT_TRUE(Grid()->item(0, 1)->toolTip().contains("127.0.0.1 answered"))
        << Grid()->item(0, 1)->toolTip().toStdString();
    EXPECT_EQ(Server->Received(), (std::vector<std::string>{"alpha.com\r\n", "alpha.net\r\n"}))
        << "the texts typed over asked nothing";
    // Available() is the LB2 list of available names; it stays empty until Enter, so the grid by
    // itself files nothing.
    EXPECT_TRUE(Available().isEmpty()) << "the grid fills no list";

    // Picking the .com cell of the "alpha" row makes alpha.com the domain the WhoIs panel titles
    // itself with.
    Grid()->setCurrentCell(0, 0);
    EXPECT_EQ(Find<QGroupBox>("GB5")->title(), "WhoIs - www.alpha.com") << "the cell is the domain picked";
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(Available(), QStringList{"alpha.com"}) << "Enter keeps the free ones";

    // With both cells selected, Copy writes one domain per line, row by row and column by column:
    // .com before .net because that is the favourites' order.
    Grid()->selectAll();
    QTest::keySequence(Grid(), QKeySequence::Copy);
    EXPECT_EQ(QApplication::clipboard()->text(), "alpha.com\nalpha.net");

    // "ALPHA" differs from "alpha" only in case. The server count staying at 2 shows that the
    // verdicts already settled are reused rather than asked again.
    field->setText("ALPHA");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Cell(0, 0), "available");
    EXPECT_EQ(Server->Received().size(), 2u) << "a name typed again asks its registries nothing";
    field->clear();
    ASSERT_TRUE(QTest::qWaitFor([this] { return Grid()->isHidden(); }, 2000));
}

TEST_F(MainFormInstantTest, ACellSaysWhenAFreeNameIsPremiumOrHeldBack)
{
    // These answers override the defaults for this test alone: the .com text carries a premium
    // wording and the .net text a reserved one. Each cell names its state, and its hint quotes the
    // line or reason behind it.
    Server->AnswerFor({{"gamma.com", "Domain not found.\r\nThis name is available as a Premium name.\r\n"},
                       {"gamma.net", "Name is reserved by the registry\r\n"}});
    Find<QLineEdit>("InstantDom")->setText("gamma");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Cell(0, 0), "premium");
    EXPECT_TRUE(
        Grid()->item(0, 0)->toolTip().contains("Signal: premium (This name is available as a Premium"))
        << Grid()->item(0, 0)->toolTip().toStdString();
    EXPECT_EQ(Cell(0, 1), "reserved");
    EXPECT_TRUE(Grid()->item(0, 1)->toolTip().contains("holds it back from registration"))
        << Grid()->item(0, 1)->toolTip().toStdString();
}

// "garden24" showed the grid of "garden" under the scan's Strip Numbers: the user read another
// name's verdicts. A typed name is shown as typed, or the grid says why it cannot be.
TEST_F(MainFormInstantTest, TheGridShowsTheNameAsTypedOrSaysWhyNot)
{
    // Strip Numbers is a scan option; with it on, the grid must still head its row with "alpha24"
    // exactly as typed, and show no note.
    Find<QCheckBox>("StripNumChk")->setChecked(true);
    auto* field = Find<QLineEdit>("InstantDom");
    auto* note = Find<QLabel>("InstantNote");
    field->setText("alpha24");
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Grid()->verticalHeaderItem(0)->text(), "alpha24");
    EXPECT_TRUE(note->isHidden());
    // Each text cannot be a bare name: it has a suffix, a space or a leading hyphen. For each, the
    // note must start with the typed text and the grid must be hidden, so no verdicts of some
    // other name are shown.
    for (const char* typed : {"alpha.com", "alpha beta", "-alpha"}) {
        field->setText(typed);
        ASSERT_TRUE(QTest::qWaitFor(
            [note, typed] { return !note->isHidden() && note->text().startsWith(typed); }, 2000))
            << typed << ": " << note->text().toStdString();
        EXPECT_TRUE(Grid()->isHidden()) << typed << ": no other name's grid";
    }
    field->clear();
    ASSERT_TRUE(QTest::qWaitFor([note] { return note->isHidden(); }, 2000));
}

TEST_F(MainFormInstantTest, WithSuggestionsTheNamesBestIdeasAreTheRowsBelowIt)
{
    // With suggestions on, the grid has 25 rows with the typed name first. The loop starts at row
    // 2 so that row 0, the typed name, is not held to the shortest-first order of the ideas below
    // it.
    Find<QCheckBox>("CoolName")->setChecked(true);
    Find<QLineEdit>("InstantDom")->setText("alpha");
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Grid()->isHidden(); }, 2000));
    QStringList rows;
    for (int row = 0; row < Grid()->rowCount(); ++row)
        rows << Grid()->verticalHeaderItem(row)->text();
    ASSERT_EQ(rows.size(), 25) << rows.join(' ').toStdString();
    EXPECT_EQ(rows[0], "alpha");
    for (const char* idea : {"alphas", "ealpha"})
        EXPECT_TRUE(rows.contains(idea)) << idea << ": " << rows.join(' ').toStdString();
    for (int row = 2; row < rows.size(); ++row)
        EXPECT_LE(rows[row - 1].size(), rows[row].size()) << "shorter first";
}

TEST_F(MainFormInstantTest, StopLeavesNoCellChecking)
{
    // A silent script accepts the connection but never answers. Waiting for a connection makes the
    // Stop land while a question is open and the cells still read "checking".
    Serve({TWhoisTestServer::Silent()});
    Find<QLineEdit>("InstantDom")->setText("alpha");
    ASSERT_TRUE(QTest::qWaitFor([this] { return Server->Connections() > 0; }, 5000))
        << "the registry is asked";
    EXPECT_EQ(Cell(0, 0), "checking");
    Click("CancelBtn");
    ASSERT_TRUE(Settled());
    // After Stop, both columns must leave "checking" for "not answered", with a hint that says the
    // search was stopped.
    for (const int column : {0, 1}) {
        EXPECT_EQ(Cell(0, column), "not answered");
        EXPECT_TRUE(Grid()->item(0, column)->toolTip().startsWith("Not answered: stopped before"))
            << Grid()->item(0, column)->toolTip().toStdString();
    }
}

// The favourites are edited in place and kept; a suffix the table does not know keeps them as they were.
TEST_F(MainFormInstantTest, TheFavouritesAreEditedInPlaceAndKept)
{
    Form->show(); // the settings are read as the window opens
    auto* suffixes = Find<QLineEdit>("InstantSuffixes");
    // The favourites written in setup come back joined by single spaces.
    EXPECT_EQ(suffixes->text(), ".com .net");
    Find<QLineEdit>("InstantDom")->setText("alpha");
    ASSERT_TRUE(Settled());
    const struct
    {
        const char* typed;
        QString shown;
        QStringList kept;
        QStringList told;
    } cases[] = {
        {"org, NET", ".org .net", {".org", ".net"}, {}},
        {".org .zzz", ".org .zzz", {".org", ".net"}, {".zzz is not a suffix this program knows."}},
    };
    for (const auto& c : cases) {
        // Shown is emptied per case, so ShownTexts holds only the messages of this edit.
        Shown.clear();
        suffixes->setText(QString::fromLatin1(c.typed));
        // QLineEdit::setText never emits editingFinished, so the signal is emitted here as the end
        // of a user's edit.
        emit suffixes->editingFinished();
        EXPECT_EQ(suffixes->text(), c.shown) << c.typed;
        EXPECT_EQ(TIniCtrl().ReadStrings("Favourites", "F"), c.kept) << c.typed;
        EXPECT_EQ(ShownTexts(TModalKind::Information), c.told) << c.typed;
    }
    // After the edits the kept favourites are .org and .net, and the grid rebuilds with those two
    // columns without the name being typed again.
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Grid()->columnCount(), 2);
    EXPECT_EQ(Grid()->horizontalHeaderItem(0)->text(), ".org") << "the grid follows at once";
}

} // namespace
