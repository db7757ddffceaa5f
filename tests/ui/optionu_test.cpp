/*
 * Drives the options dialog through its widgets under a temporary XDG_CONFIG_HOME, checking what
 * it shows on opening, what OK writes through TIniCtrl, and what Cancel and Escape leave
 * untouched. Before each test the fixture points the settings folder at its own temporary
 * directory. It also routes every TModal request to a handler that records error texts and lets a
 * per-test callback fill in and answer the phrase dialog. A table of checkbox names, ini sections,
 * defaults and getter pointers lets one loop check every switch. Opening through show() loads the
 * settings, so each test calls Open before reading controls.
 */
#include "ignword.h"
#include "optionu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

#include "IniCtrl.h"
#include "Modal.h"

// Readable failure output.
void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace {
// One on/off option: the checkbox's object name, the ini section whose Active key stores it, its
// value on a first run, and the form getter that reports the value in effect.
struct TSwitchCase
{
    const char* box;
    const char* section;
    bool byDefault;
    // Pointer to a const getter of TOptForm, called as (form.*accessor)().
    bool (TOptForm::*accessor)() const;
};

// Section names differ from box names (InTrChk is stored under RunInTray, ShowAllHints under
// Browser), so each pairing is fixed here and checked in both directions by the tests.
const TSwitchCase Switches[] = {
    {"InTrChk", "RunInTray", true, &TOptForm::RunInTrayActive},
    {"NeverTwice", "NeverTwice", true, &TOptForm::NeverTwiceActive},
    {"SortAlpha", "Sort Alpha", false, &TOptForm::SortAlphaActive},
    {"IgnoreWords", "Ignore Words", false, &TOptForm::IgnoreWordsActive},
    {"TimeOut", "Timeout", true, &TOptForm::TimeoutActive},
    {"CheckUpg", "Check For Upd", true, &TOptForm::CheckForUpdActive},
    {"ShowAllHints", "Browser", true, &TOptForm::ShowHintsActive},
    {"International", "International", true, &TOptForm::InternationalActive},
    {"DnsFirst", "DNS First", true, &TOptForm::DnsFirstActive},
};

// A dialog on a settings folder of its own; boxes shown through TModal are answered by the test.
class OptFormTest : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Stops before the environment is changed if no temporary folder could be made.
        ASSERT_TRUE(FDir.isValid());
        // Kept so TearDown can put the caller's value back.
        FSaved = qgetenv("XDG_CONFIG_HOME");
        // TIniCtrl resolves its file under this variable, so every read and write in the test
        // lands in FDir.
        qputenv("XDG_CONFIG_HOME", FDir.path().toLocal8Bit());
        // Error boxes are recorded instead of shown; a dialog request is answered by FDialogAnswer
        // when a test set one, otherwise with a default-constructed TModalAnswer.
        TModal::SetHandler([this](const TModalRequest& request) {
            if (request.Kind == TModalKind::Error)
                FErrors << request.Text;
            return request.Dialog && FDialogAnswer ? FDialogAnswer(*request.Dialog) : TModalAnswer{};
        });
    }
    void TearDown() override
    {
        // Clears the handler first, because its lambda captures this fixture.
        TModal::SetHandler({});
        qputenv("XDG_CONFIG_HOME", FSaved);
    }

    // EXPECT_NE records a failure naming the widget but lets the test go on with the null result.
    template <class T> T* Control(const char* name) const
    {
        T* control = FForm.findChild<T*>(name);
        EXPECT_NE(control, nullptr) << name;
        return control;
    }
    QCheckBox* Box(const char* name) const { return Control<QCheckBox>(name); }
    QListWidget* List() const { return Control<QListWidget>("IgnCB"); }

    // An opening as the main window's modal showing makes it.
    void Open() { FForm.show(); }
    void Click(const char* button) { Control<QPushButton>(button)->click(); }

    // Types text into "Add phrase to ignore" and presses its OK.
    void Add(const QString& text)
    {
        // Runs inside the modal request while the phrase dialog exists: it fills Phrase, presses
        // OkBtn, and reports accepted only if that click really accepted the dialog.
        FDialogAnswer = [text](QDialog& dialog) {
            EXPECT_EQ(dialog.windowTitle(), "Add phrase to ignore");
            dialog.findChild<QLineEdit*>("Phrase")->setText(text);
            dialog.findChild<QPushButton*>("OkBtn")->click();
            return TModalAnswer{dialog.result() == QDialog::Accepted, {}};
        };
        // SpeedButton1 is the add button; its click raises the phrase dialog through TModal.
        Click("SpeedButton1");
    }

    // Writes the ignore list straight to the store, as an earlier session would, for the next Open
    // to load.
    static void Store(const QStringList& phrases) { TIniCtrl().WriteStrings("Ignore", "List", phrases); }

    QTemporaryDir FDir;
    // Declared after FDir, so it is destroyed before the folder is removed.
    TOptForm FForm;
    QStringList FErrors;
    // Empty unless a test sets it; the handler then gives a default answer to any dialog.
    std::function<TModalAnswer(QDialog&)> FDialogAnswer;

  private:
    QByteArray FSaved;
};
} // namespace

// With no ini file, every box and getter shows its byDefault value and the way is Ending; the file
// appears only after OK.
TEST_F(OptFormTest, FirstRunShowsDefaultsAndWritesNothingUntilOK)
{
    // Spies are made before Open so the load done by show() is counted.
    QSignalSpy loaded(&FForm, &TOptForm::Loaded);
    QSignalSpy confirmed(&FForm, &TOptForm::Confirmed);
    Open();
    EXPECT_EQ(loaded.count(), 1);
    for (const TSwitchCase& s : Switches) {
        EXPECT_EQ(Box(s.box)->isChecked(), s.byDefault) << s.box;
        EXPECT_EQ((FForm.*s.accessor)(), s.byDefault) << s.box;
    }
    EXPECT_TRUE(FForm.IgnorePhrases().isEmpty());
    EXPECT_EQ(Control<QComboBox>("IgnrWay")->currentText(), "Ending");
    EXPECT_EQ(FForm.IgnoreWay(), TIgnoreWay::Ending);
    EXPECT_FALSE(QFile::exists(TIniCtrl::FileName()));

    Click("OKBtn");
    EXPECT_EQ(confirmed.count(), 1);
    EXPECT_FALSE(FForm.isVisible());
    // OK hides the dialog with an Accepted result and sends Confirmed once.
    EXPECT_EQ(FForm.result(), QDialog::Accepted);
    EXPECT_TRUE(QFile::exists(TIniCtrl::FileName()));
    EXPECT_TRUE(FErrors.isEmpty());
}

// For each switch in turn, only that one is flipped and saved; exactly its section must change,
// and a fresh form must load the same pattern.
TEST_F(OptFormTest, EachSwitchIsStoredInItsOwnSectionAndComesBack)
{
    // Each ReadBool gets the opposite of the default as fallback, so a key that was never written
    // fails the check.
    const TIniCtrl ini;
    for (const TSwitchCase& flipped : Switches) {
        // Reopening the same form reloads what the previous round saved before the boxes are set
        // again.
        Open();
        for (const TSwitchCase& s : Switches)
            Box(s.box)->setChecked(&s == &flipped ? !s.byDefault : s.byDefault);
        Click("OKBtn");
        for (const TSwitchCase& s : Switches)
            EXPECT_EQ(ini.ReadBool(s.section, "Active", !s.byDefault),
                      &s == &flipped ? !s.byDefault : s.byDefault)
                << flipped.box << " flipped, " << s.section << " stored";

        // A second form shows the values come from the file, not from the first form's state.
        TOptForm next;
        next.show();
        for (const TSwitchCase& s : Switches)
            EXPECT_EQ((next.*s.accessor)(), &s == &flipped ? !s.byDefault : s.byDefault)
                << flipped.box << " flipped, " << s.box << " loaded";
    }
}

// Twenty phrases are added from p19 down to p00; after OK and reopening only p00 to p15 come back,
// the first sixteen of the sorted list.
TEST_F(OptFormTest, WayAndPhrasesRoundTripAndOnlyFirstSixteenSortedSurvive)
{
    Open();
    // Width 2 with fill '0' gives p00 to p19, so string order equals numeric order.
    for (int i = 19; i >= 0; --i)
        Add(QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0')));
    ASSERT_EQ(FForm.IgnorePhrases().size(), 20);
    // Index 2 of IgnrWay is Containing, as the check after reopening confirms.
    Control<QComboBox>("IgnrWay")->setCurrentIndex(2);
    Click("OKBtn");

    Open();
    QStringList expected;
    for (int i = 0; i < 16; ++i)
        expected << QStringLiteral("p%1").arg(i, 2, 10, QLatin1Char('0'));
    EXPECT_EQ(FForm.IgnorePhrases(), expected);
    EXPECT_EQ(FForm.IgnoreWay(), TIgnoreWay::Containing);
    EXPECT_EQ(List()->currentRow(), 0);
}

// IgWay 3 lies past the combo's entries and loads as TIgnoreWay::None.
TEST_F(OptFormTest, StoredWayOutsideTheListSelectsNone)
{
    TIniCtrl().WriteInteger("IgnoreWay", "IgWay", 3);
    Open();
    EXPECT_EQ(FForm.IgnoreWay(), TIgnoreWay::None);
}

// Duplicates are compared ignoring case and the first spelling stays: a stored "shop" keeps out
// "Shop". Sorting ignores case too, so "alpha" precedes "Beta". Spaces are kept, so " x" and "x "
// are distinct.
TEST_F(OptFormTest, AddKeepsListSortedWithoutCaseInsensitiveDuplicates)
{
    const struct
    {
        QStringList stored;
        QStringList added;
        QStringList shown;
    } cases[] = {
        {{"shop"}, {"Shop"}, {"shop"}},
        {{}, {"b", "a"}, {"a", "b"}},
        {{}, {"Beta", "alpha", "ALPHA"}, {"alpha", "Beta"}},
        {{"x"}, {" x", "x "}, {" x", "x", "x "}}, // taken exactly as typed
    };
    for (const auto& c : cases) {
        Store(c.stored);
        Open();
        for (const QString& phrase : c.added)
            Add(phrase);
        EXPECT_EQ(FForm.IgnorePhrases(), c.shown) << c.added.join('|').toStdString();
        // Cancel between cases, so the next Store and Open start from the store rather than from
        // these edits.
        Click("AbortBtn");
    }
}

// An empty phrase disables OkBtn, so clicking it does not accept; the second round types text but
// aborts. Both leave the list and the stored list unchanged.
TEST_F(OptFormTest, EmptyPhraseIsRefusedAndCancelAddsNothing)
{
    Store({"a", "b"});
    Open();
    FDialogAnswer = [](QDialog& dialog) {
        auto* ok = dialog.findChild<QPushButton*>("OkBtn");
        dialog.findChild<QLineEdit*>("Phrase")->setText("");
        ok->click();
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        return TModalAnswer{}; // and even an accepted empty phrase is not added
    };
    Click("SpeedButton1");
    FDialogAnswer = [](QDialog& dialog) {
        dialog.findChild<QLineEdit*>("Phrase")->setText("typed");
        dialog.findChild<QPushButton*>("AbortBtn")->click();
        return TModalAnswer{dialog.result() == QDialog::Accepted, {}};
    };
    Click("SpeedButton1");
    EXPECT_EQ(FForm.IgnorePhrases(), (QStringList{"a", "b"}));

    Click("OKBtn");
    EXPECT_EQ(TIniCtrl().ReadStrings("Ignore", "List"), (QStringList{"a", "b"}));
}

// SpeedButton2 removes the current row only, not the selection: rows 1 to 3 are selected, row 2
// ("c") is current, and only "c" goes. On an empty list it does nothing.
TEST_F(OptFormTest, RemoveDeletesOnlyTheCurrentItem)
{
    Store({"a", "b", "c", "d"});
    Open();
    QListWidget* list = List();
    for (int row : {1, 2, 3})
        list->item(row)->setSelected(true);
    // NoUpdate moves the current index without touching the selection.
    list->setCurrentRow(2, QItemSelectionModel::NoUpdate);
    Click("SpeedButton2");
    EXPECT_EQ(FForm.IgnorePhrases(), (QStringList{"a", "b", "d"}));

    Click("AbortBtn");
    Store({});
    Open();
    Click("SpeedButton2");
    EXPECT_TRUE(FForm.IgnorePhrases().isEmpty());
}

// Edits made before Cancel still show through the same form's getters but are not written; the
// next opening reloads the stored list, way and switch.
TEST_F(OptFormTest, CancelledListAndWayStayInEffectUntilNextOpening)
{
    Store({"ing", "shop"});
    TIniCtrl().WriteBool("Ignore Words", "Active", true);
    Open();
    Click("SpeedButton2"); // the first phrase is current after opening
    // Index 1 is Begining.
    Control<QComboBox>("IgnrWay")->setCurrentIndex(1);
    Box("IgnoreWords")->setChecked(false);
    QSignalSpy confirmed(&FForm, &TOptForm::Confirmed);
    Click("AbortBtn");

    EXPECT_FALSE(FForm.isVisible());
    EXPECT_EQ(confirmed.count(), 0);
    EXPECT_EQ(FForm.IgnorePhrases(), QStringList{"shop"});
    EXPECT_EQ(FForm.IgnoreWay(), TIgnoreWay::Begining);
    EXPECT_EQ(TIniCtrl().ReadStrings("Ignore", "List"), (QStringList{"ing", "shop"}));

    Open();
    EXPECT_EQ(FForm.IgnorePhrases(), (QStringList{"ing", "shop"}));
    EXPECT_EQ(FForm.IgnoreWay(), TIgnoreWay::Ending);
    EXPECT_TRUE(FForm.IgnoreWordsActive());
}

// Whatever has focus, even AbortBtn, Escape rejects and writes no file, while Return accepts and
// writes Sort Alpha.
TEST_F(OptFormTest, EnterAnywhereConfirmsAndEscapeCancels)
{
    for (const char* focused : {"SortAlpha", "IgnCB", "IgnrWay", "AbortBtn"}) {
        Open();
        QSignalSpy confirmed(&FForm, &TOptForm::Confirmed);
        QWidget* control = Control<QWidget>(focused);
        Box("SortAlpha")->setChecked(true);
        QTest::keyClick(control, Qt::Key_Escape);
        EXPECT_FALSE(FForm.isVisible()) << focused;
        EXPECT_EQ(FForm.result(), QDialog::Rejected) << focused;
        EXPECT_EQ(confirmed.count(), 0) << focused;
        EXPECT_FALSE(QFile::exists(TIniCtrl::FileName())) << focused << ": Escape writes nothing";

        Open();
        Box("SortAlpha")->setChecked(true);
        QTest::keyClick(control, Qt::Key_Return);
        EXPECT_FALSE(FForm.isVisible()) << focused;
        EXPECT_EQ(FForm.result(), QDialog::Accepted) << focused;
        EXPECT_EQ(confirmed.count(), 1) << focused;
        EXPECT_TRUE(TIniCtrl().ReadBool("Sort Alpha", "Active", false)) << focused;
        // Removed so the next round's Escape check again starts with no file.
        QFile::remove(TIniCtrl::FileName());
    }
}

// TIgnForm on its own: Return and Enter accept a typed phrase, and Escape rejects and hides it.
// Return on an empty phrase neither accepts nor closes the form.
TEST(IgnFormTest, EnterAddsThePhraseTypedAndEscapeCancels)
{
    const struct
    {
        const char* typed;
        Qt::Key key;
        bool accepted;
    } cases[] = {{"shop", Qt::Key_Return, true},
                 {"shop", Qt::Key_Enter, true},
                 {"shop", Qt::Key_Escape, false},
                 {"", Qt::Key_Return, false}};
    for (const auto& c : cases) {
        TIgnForm form;
        form.show();
        auto* phrase = form.findChild<QLineEdit*>("Phrase");
        phrase->setText(QLatin1String(c.typed));
        QTest::keyClick(phrase, c.key);
        EXPECT_EQ(form.result() == QDialog::Accepted, c.accepted) << c.typed << " " << c.key;
        // The form stays visible only in the empty-phrase Return case.
        EXPECT_EQ(form.isVisible(), !c.accepted && c.key != Qt::Key_Escape) << c.typed << " " << c.key;
    }
}

// With XDG_CONFIG_HOME on a plain file the first write, the RunInTray key, fails. Its one error is
// shown, the dialog stays open, and Confirmed is not sent.
TEST_F(OptFormTest, FailedWriteIsShownAndLeavesDialogOpen)
{
    // No settings folder can be made under a regular file, whoever runs the test.
    QFile blocker(FDir.path() + "/plain");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // Overrides SetUp's value; TearDown still restores the caller's original.
    qputenv("XDG_CONFIG_HOME", blocker.fileName().toLocal8Bit());
    Open();
    QSignalSpy confirmed(&FForm, &TOptForm::Confirmed);
    Click("OKBtn");
    EXPECT_EQ(FErrors, QStringList{"Failed to create key RunInTray."});
    EXPECT_TRUE(FForm.isVisible());
    EXPECT_EQ(confirmed.count(), 0);
}

// A folder at the ini file's path makes reading fail; the error goes through TModal and Loaded is
// not emitted.
TEST_F(OptFormTest, UnreadableStoreIsShownAtOpening)
{
    ASSERT_TRUE(QDir().mkpath(TIniCtrl::FileName())); // a folder where the file should be
    QSignalSpy loaded(&FForm, &TOptForm::Loaded);
    Open();
    EXPECT_EQ(FErrors, QStringList{"Failed to get data for 'Active'"});
    EXPECT_EQ(loaded.count(), 0);
}
