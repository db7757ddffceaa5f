// The main window's start-up and shut-down through the settings store, the options it applies,
// the recently-used files, the notification-area icon and the about box.
#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSettings>

#include "IniCtrl.h"
#include "MRUList.h"
#include "MainFormFixture.h"
#include "TrayIcon.h"
#include "optionu.h"

// Fixture over the shared main-window fixture that adds its own handle on the settings store, so a
// test can seed values before a restart and read back what a window wrote when it was destroyed.
class MainFormShellTest : public TMainFormTest
{
  protected:
    // Opens "&Options", lets change work the dialog's controls, and presses OK.
    void ConfirmOptions(const std::function<void(QDialog&)>& change)
    {
        // The handler captures change by reference, which is why OnDialog is set back to null
        // before ConfirmOptions returns and change goes out of scope.
        OnDialog = [&](QDialog& dialog) {
            dialog.show(); // an opening reloads the dialog from the store
            change(dialog);
            dialog.findChild<QPushButton*>(QStringLiteral("OKBtn"))->click();
            // The first member copies the dialog's own result after the OK click, so the fixture
            // sees an acceptance only if that click really accepted the dialog.
            return TModalAnswer{dialog.result() == QDialog::Accepted, {}};
        };
        // The click opens Options modally, and the handler above runs inside this call.
        Click("OptBtn");
        // Clearing the handler keeps any later dialog in the test from reaching a lambda whose
        // captured change no longer exists.
        OnDialog = nullptr;
    }

    // Picks an entry from the drop-down of "Load &File".
    void PickRecentFile(int index) { Find<TMRUList>("Mru1")->Menu()->actions().at(index)->trigger(); }

    // The returned pointer is used unchecked, so the object name must match a checkbox in the
    // dialog exactly.
    static void Check(QDialog& dialog, const char* box, bool checked)
    {
        dialog.findChild<QCheckBox*>(QLatin1String(box))->setChecked(checked);
    }

    // Store reads and writes the same file as the window, TIniCtrl::FileName(), so its values are
    // only meaningful after the window has written, which happens at Form.reset() or Restart().
    TIniCtrl Store;
};

TEST_F(MainFormShellTest, FirstStartUsesTheDefaultsAndWritesOnlyAtExit)
{
    Form->show();
    // Settings are loaded at the first show, so this checks the state right after loading.
    EXPECT_FALSE(QFile::exists(TIniCtrl::FileName())) << "nothing is written before OK or exit";
    EXPECT_TRUE(Find<QCheckBox>("StripNumChk")->isChecked());
    EXPECT_TRUE(Find<QCheckBox>("StripHash")->isChecked());
    // A stored 4 shows as 5 in the next test, so a count of 2 here means a missing count is taken
    // as 1.
    EXPECT_EQ(Form->RunCount(), 2);
    EXPECT_TRUE(Find<TOptForm>("OptForm")->NeverTwiceActive());
    EXPECT_FALSE(Find<TOptForm>("OptForm")->IgnoreWordsActive());
    EXPECT_FALSE(Core->Session().Registered.Sorted());
    EXPECT_TRUE(Find<TTrayIcon>("Tico")->Active());
    EXPECT_TRUE(Form->ShowsHint(Find<QWidget>("LB1")));
    EXPECT_TRUE(Find<TOptForm>("OptForm")->TimeoutActive());
    EXPECT_EQ(Form->windowTitle(), "Kavimor - Sollentra");
    EXPECT_TRUE(Find<TMRUList>("Mru1")->Items().isEmpty());

    // Unchecking one switch before exit shows that the exit writes the live checkbox state and not
    // the defaults.
    Find<QCheckBox>("StripHash")->setChecked(false);
    // Destroying the form is the program's exit and the only point where these values are written.
    Form.reset();
    EXPECT_TRUE(Store.ReadBool("StripNumbers", "Active", false));
    EXPECT_FALSE(Store.ReadBool("StripHash", "Active", true));
    // The value written at exit is the incremented count, 2, and not the one that was read.
    EXPECT_EQ(Store.ReadInteger("RC", "SearchIndex", 0), 2);
    // An empty error list means every write at exit succeeded.
    EXPECT_TRUE(ShownTexts(TModalKind::Error).isEmpty());
}

TEST_F(MainFormShellTest, TheRunCounterRisesByOnePerRunOfTheProgram)
{
    // The count is seeded before Restart, so the new window reads 4 at its first show.
    Store.WriteInteger("RC", "SearchIndex", 4);
    Restart();
    Form->show();
    EXPECT_EQ(Form->RunCount(), 5);
    // The store still holds 4 here, since nothing is written before exit, so a reload that added
    // one to the stored value would also give 5, not 6.
    ConfirmOptions([](QDialog&) {});
    EXPECT_EQ(Form->RunCount(), 5) << "every load starts from the stored count";

    Restart();
    // Restart destroyed the shown window, and its exit wrote 5.
    EXPECT_EQ(Store.ReadInteger("RC", "SearchIndex", 0), 5);
    Form->show();
    EXPECT_EQ(Form->RunCount(), 6);

    Form->hide();
    Restart();
    // The window created by the previous Restart was shown before it was hidden, so its exit wrote
    // 6.
    EXPECT_EQ(Store.ReadInteger("RC", "SearchIndex", 0), 6);
    Restart();
    EXPECT_EQ(Store.ReadInteger("RC", "SearchIndex", 0), 6) << "a window never shown leaves the count alone";
}

TEST_F(MainFormShellTest, StoredOptionsGovernTheScan)
{
    Form.reset(); // its exit writes would replace the strip switches
    Store.WriteBool("StripNumbers", "Active", false);
    Store.WriteBool("Ignore Words", "Active", true);
    Store.WriteStrings("Ignore", "List", {"shop"});
    Store.WriteInteger("IgnoreWay", "IgWay", 0);
    Store.WriteBool("Sort Alpha", "Active", true);
    Restart();
    Form->show();
    EXPECT_FALSE(Find<QCheckBox>("StripNumChk")->isChecked());

    Serve({TWhoisTestServer::Answer(FreeComAnswer())});
    LoadFile("zulu bigshop alpha mike\n");
    Run("SearchBtn");
    // The file gives zulu first, but the stored sort switch lists the names alphabetically;
    // bigshop, matched by the stored ignore list with "shop", drops out, so there are three names
    // and three connections.
    EXPECT_EQ(Available(), QStringList({"alpha.com", "mike.com", "zulu.com"}));
    EXPECT_EQ(Server->Connections(), 3) << "the ignored name is never asked";
}

TEST_F(MainFormShellTest, AShowingAfterTheFirstReadsNothingAgain)
{
    Form->show();
    Store.WriteBool("StripNumbers", "Active", false);
    // The title is set by hand so the test can see whether the second show restores it from the
    // store.
    Form->setWindowTitle("restored");
    Form->hide();
    Form->show();
    EXPECT_TRUE(Find<QCheckBox>("StripNumChk")->isChecked());
    EXPECT_EQ(Form->windowTitle(), "restored");
}

TEST_F(MainFormShellTest, ConfirmedOptionsTakeEffectAtOnce)
{
    Form->show();
    ConfirmOptions([](QDialog& dialog) {
        Check(dialog, "ShowAllHints", false);
        Check(dialog, "SortAlpha", true);
        Check(dialog, "InTrChk", false);
        Check(dialog, "NeverTwice", false);
        Check(dialog, "TimeOut", false);
    });
    EXPECT_FALSE(Form->ShowsHint(Find<QWidget>("LB1")));
    EXPECT_FALSE(Form->ShowsHint(Find<QWidget>("SearchBtn")));
    // These four widgets keep showing hints with ShowAllHints cleared, unlike LB1 and SearchBtn.
    for (const char* ownSwitch : {"QuickDom", "StatusBar1", "StatusBar2", "FileLab"})
        EXPECT_TRUE(Form->ShowsHint(Find<QWidget>(ownSwitch))) << ownSwitch;
    EXPECT_TRUE(Core->Session().Registered.Sorted());
    EXPECT_TRUE(Core->Session().Available.Sorted());
    EXPECT_FALSE(Find<TTrayIcon>("Tico")->Active());
    EXPECT_FALSE(Find<TOptForm>("OptForm")->NeverTwiceActive());
    EXPECT_FALSE(Find<TOptForm>("OptForm")->TimeoutActive());

    // Clearing SortAlpha is stored, but the lists already sorted stay sorted; only the window
    // shown after the restart starts unsorted.
    ConfirmOptions([](QDialog& dialog) { Check(dialog, "SortAlpha", false); });
    EXPECT_TRUE(Core->Session().Registered.Sorted()) << "sorted lists stay sorted until the program ends";
    Restart();
    Form->show();
    EXPECT_FALSE(Core->Session().Registered.Sorted());
}

TEST_F(MainFormShellTest, AStoreThatCannotBeWrittenAtExitCostsNeitherCacheNorScanFile)
{
    Serve({TWhoisTestServer::Answer(TakenComAnswer())});
    LoadFile("taken\n");
    Run("SearchBtn");
    // A settings folder under a plain file cannot be made, even by root.
    WriteText(Folder.filePath("plain"), "");
    // With the config home pointed below a regular file, the store cannot create its folder when
    // the window writes at exit.
    qputenv("XDG_CONFIG_HOME", Folder.filePath("plain/config").toLocal8Bit());
    Form.reset();

    EXPECT_EQ(ShownTexts(TModalKind::Error).size(), 3) << "each failure is reported once";
    EXPECT_TRUE(ShownTexts(TModalKind::Error)[0].startsWith("Failed to create key"));
    // The data file for the scanned name is still written, with a CRLF line end, although the
    // settings could not be saved.
    EXPECT_EQ(ReadText(DataFile("regi.com.cnf")), "taken\r\n");
}

TEST_F(MainFormShellTest, RecentFilesAreKeptAndReloaded)
{
    LoadFile("alpha\n");
    const QString path = Folder.filePath("words.txt");
    // Loading a file puts its full path into the first recent-files list.
    EXPECT_EQ(Find<TMRUList>("Mru1")->Items(), QStringList{path});
    Restart();
    // The entry survives a restart, so the list is saved at exit and read again at start.
    EXPECT_EQ(Find<TMRUList>("Mru1")->Items(), QStringList{path});
    Find<TMRUList>("Mru2")->Add("http://example.com/");

    PickRecentFile(0);
    // The pick starts a load, and WaitIdle lets it finish before the label is read.
    WaitIdle();
    EXPECT_EQ(Text("FileLab"), "File : " + path + " - LOADED OK");
    Restart();
    // The second list, filled directly, is kept across a restart as well.
    EXPECT_EQ(Find<TMRUList>("Mru2")->Items(), QStringList{"http://example.com/"});

    QFile::remove(path);
    const QString before = Text("FileLab");
    PickRecentFile(0);
    WaitIdle();
    ASSERT_EQ(ShownTexts(TModalKind::Error).size(), 1);
    EXPECT_TRUE(ShownTexts(TModalKind::Error)[0].contains(path));
    // When the file is gone, one error box names its path, and the label keeps its last text.
    EXPECT_EQ(Text("FileLab"), before);
}

TEST_F(MainFormShellTest, AboutHelpAndTheTrayMenuOpenTheAboutBox)
{
    QStringList captions;
    // Each opened dialog records its title, and the default answer closes it.
    OnDialog = [&](QDialog& dialog) {
        captions << dialog.windowTitle();
        return TModalAnswer{};
    };
    Click("SCForumsBtn");
    Click("SpeedButton4");
    Form->findChild<QAction*>("About2")->trigger();
    EXPECT_EQ(captions, QStringList({"About Sollentra", "About Sollentra", "About Sollentra"}));

    Form->show();
    // The tray menu's exit action leaves the window hidden, while Form stays in place for the
    // fixture.
    Form->findChild<QAction*>("Exit2")->trigger();
    EXPECT_FALSE(Form->isVisible());
}

TEST_F(MainFormShellTest, TheServersSectionMovesASuffixToAnotherServerAndSaysWhatItDidNotTake)
{
    TWhoisTestServer moved({TWhoisTestServer::Answer(TakenComAnswer())});
    {
        // The block scope destroys the QSettings object, which writes the file before the form
        // reads it.
        QSettings file(TIniCtrl::FileName(), QSettings::IniFormat);
        file.setValue(QStringLiteral("Servers/whois.com"), QStringLiteral("127.0.0.1:%1").arg(moved.Port()));
        // spacing.com=0 is accepted without complaint: only the third entry appears in the report.
        file.setValue(QStringLiteral("Servers/spacing.com"), QStringLiteral("0"));
        file.setValue(QStringLiteral("Servers/whois.com.example"), QStringLiteral("bad host"));
    }
    Form->show();
    // The report is a single information box, raised at the first show.
    ASSERT_EQ(ShownTexts(TModalKind::Information).size(), 1);
    EXPECT_EQ(ShownTexts(TModalKind::Information)[0],
              "These entries of the \"Servers\" settings were not "
              "understood and are ignored:\nwhois.com.example=bad host");

    Find<QLineEdit>("QuickDom")->setText("moved");
    Run("QuickSearchBtn");
    EXPECT_EQ(moved.Received(), std::vector<std::string>{"moved.com\r\n"});
    // The query reaches the moved server, and the fixture's own server gets no connection.
    EXPECT_EQ(Server->Connections(), 0);
    Form->hide();
    Form->show();
    // A second show does not read the section again, so the report is not repeated.
    EXPECT_EQ(ShownTexts(TModalKind::Information).size(), 1) << "said once";
}

// A broken settings file used to give an error box at start and at exit, and was rewritten anyway.
TEST_F(MainFormShellTest, ABrokenSettingsFileIsSetAsideAndTheProgramStartsFromTheDefaults)
{
    // The binary case gives its length, 22, explicitly, so the embedded zero bytes stay part of
    // the string instead of ending it.
    const struct
    {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"not INI", "[Sort Alpha\nActive==\"\n[[[\n\"unterminated\n"},
        // Read only at the first look into it: such a file used to pass start-up unnoticed and fail
        // every write at exit.
        {"text without a setting in it", "this is just some text\nwith no equals at all\n%%%\n"},
        {"binary", std::string("\x7f"
                               "ELF\0\0\x01[RC]\nSearchIndex=9\n",
                               22)},
    };
    for (const auto& c : cases) {
        // Each case first destroys the previous form, so its exit write cannot overwrite the file
        // seeded next.
        Form.reset();
        WriteText(TIniCtrl::FileName(), c.bytes);
        // Clearing Shown means only the boxes from this case are compared.
        Shown.clear();
        Form = MakeForm();
        Form->show();
        EXPECT_EQ(
            ShownTexts(TModalKind::Information),
            QStringList{"The settings could not be read and were reset to their defaults. The old settings "
                        "file was kept as " +
                        TIniCtrl::FileName() + ".broken."})
            << c.what;
        // The set-aside copy must hold exactly the original bytes.
        EXPECT_EQ(ReadText(TIniCtrl::FileName() + ".broken"), c.bytes) << c.what;
        // A count of 2 is the first-start value, so the count stored inside the binary case is not
        // taken.
        EXPECT_EQ(Form->RunCount(), 2) << c.what << ": the defaults";
        Form.reset();
        EXPECT_TRUE(ShownTexts(TModalKind::Error).isEmpty()) << c.what;
        // The exit replaces the broken file with a fresh one without any error box.
        EXPECT_EQ(Store.ReadInteger("RC", "SearchIndex", 0), 2) << c.what << ": a fresh file at exit";
    }
}

// One value that could not be read used to make the start skip every option and the whole
// "Servers" section until the program was restarted.
TEST_F(MainFormShellTest, AValueThatCannotBeReadFallsBackAloneAndIsNamedOnce)
{
    TWhoisTestServer moved({TWhoisTestServer::Answer(TakenComAnswer())});
    Form.reset();
    // Only the Sort Alpha value is unreadable; the other switches and the Servers entry must still
    // be applied.
    WriteText(TIniCtrl::FileName(),
              "[Sort Alpha]\nActive=1, 2\n[Ignore Words]\nActive=1\n[StripHash]\nActive=0\n"
              "[Servers]\nwhois.com=127.0.0.1:" +
                  std::to_string(moved.Port()) + "\n");
    Shown.clear();
    Form = MakeForm();
    Form->show();
    EXPECT_EQ(
        ShownTexts(TModalKind::Information),
        QStringList{
            "These settings could not be read and were replaced by their defaults:\nSort Alpha/Active"});
    EXPECT_TRUE(ShownTexts(TModalKind::Error).isEmpty());
    // The unreadable value falls back to its default, off.
    EXPECT_FALSE(Find<TOptForm>("OptForm")->SortAlphaActive()) << "the default";
    EXPECT_TRUE(Find<TOptForm>("OptForm")->IgnoreWordsActive()) << "the others still apply";
    EXPECT_FALSE(Find<QCheckBox>("StripHash")->isChecked());
    Find<QLineEdit>("QuickDom")->setText("moved");
    Run("QuickSearchBtn");
    EXPECT_EQ(moved.Received(), std::vector<std::string>{"moved.com\r\n"}) << "and so do the servers";
}

TEST_F(MainFormShellTest, TheWindowOpensWhereItWasClosed)
{
    Form->show();
    Form->resize(700, 500);
    Form->move(20, 10);
    // The rectangle is taken after the move, so it holds the position and size the window will
    // save.
    const QRect place(Form->pos(), Form->size());
    Restart();
    EXPECT_EQ(QRect(Form->pos(), Form->size()), place) << "a size chosen at this scale is the user's";

    // The same numbers saved at scale 2 are too small for the controls at this one.
    Form.reset();
    TIniCtrl().WriteInteger("Window", "Scale", 200);
    Form = MakeForm();
    Form->show();
    // The stored 700 by 500 is not used as it stands: both dimensions open larger at this scale.
    EXPECT_GT(Form->width(), 700);
    EXPECT_GT(Form->height(), 500);
}
