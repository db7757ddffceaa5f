#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>

#include "MainFormFixture.h"
#include "zonesu.h"

namespace {
class ZonesPageTest : public TMainFormTest
{
  protected:
    // A zone of .com delegating each of names.
    void WriteZone(const std::vector<std::string>& names)
    {
        std::string zone = "$ORIGIN com.\n@ SOA a. b. (1 2 3 4 5)\n";
        for (const std::string& name : names)
            zone += name + " NS ns1.x.\n" + name + " NS ns2.x.\n";
        WriteText(Folder.filePath("com.zone"), zone);
    }
    // Clicks the page's button and waits until the import it started has ended.
    void Import(const char* button)
    {
        Page().findChild<QPushButton*>(QLatin1String(button))->click();
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return Page().findChild<QPushButton*>("ZoneFileBtn")->isEnabled(); }, 10000));
    }
    TZonesPage& Page() { return *Form->findChild<TZonesPage*>("ZonesPage"); }
    QString Cell(int row, const char* column)
    {
        const auto* list = Page().findChild<QTableWidget*>("ZoneList");
        for (int at = 0; at < list->columnCount(); ++at)
            if (list->horizontalHeaderItem(at)->text() == QLatin1String(column))
                return list->item(row, at) ? list->item(row, at)->text() : QString();
        return QStringLiteral("no column ") + QLatin1String(column);
    }
    QString Status() { return Page().findChild<QLabel*>("ZoneStatus")->text(); }
};
} // namespace

// Options has a page of zones: a zone file imported from it is listed with its names and settles
// them in runs; "Import now" reads it again from where it came and counts what dropped and came
// in; the dropped names are loaded for a scan under the zone's suffix.
TEST_F(ZonesPageTest, ImportsAZoneAgainAndLoadsItsDroppedNames)
{
    const auto* tabs = Form->findChild<QTabWidget*>("OptTabs");
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->tabText(tabs->indexOf(&Page())), "Zones");
    EXPECT_FALSE(Page().findChild<QPushButton*>("ZoneImportBtn")->isEnabled()) << "no suffix chosen";

    Page().findChild<QLineEdit*>("ZoneSuffix")->setText(QStringLiteral(".comm"));
    Page().findChild<QPushButton*>("ZoneFileBtn")->click();
    EXPECT_EQ(ShownTexts(TModalKind::Information), QStringList{".comm is not a suffix this program knows."});

    WriteZone({"alpha", "bravo"});
    Page().findChild<QLineEdit*>("ZoneSuffix")->setText(QStringLiteral("com"));
    Answers.push_back({true, Folder.filePath("com.zone")});
    Import("ZoneFileBtn");
    EXPECT_EQ(Status(), ".com: 2 names imported") << Status().toStdString();
    EXPECT_EQ(Cell(0, "Suffix"), ".com");
    EXPECT_EQ(Cell(0, "Names"), "2");
    EXPECT_EQ(Cell(0, "Dropped"), "") << "nothing to compare the first import with";
    EXPECT_EQ(Page().findChild<QProgressBar*>("ZoneProgress")->value(), 100);
    EXPECT_FALSE(Page().findChild<QPushButton*>("ZoneDropsBtn")->isEnabled());

    WriteZone({"bravo", "charlie", "delta"});
    Page().findChild<QLineEdit*>("ZoneSuffix")->clear();
    Page().findChild<QTableWidget*>("ZoneList")->selectRow(0);
    Import("ZoneImportBtn");
    EXPECT_EQ(Status(), ".com: 3 names imported; 1 dropped and 2 new since the last import");
    EXPECT_EQ(Cell(0, "Dropped"), "1");
    EXPECT_EQ(Cell(0, "New"), "2");

    WriteText(Folder.filePath("com.zone"), "$ORIGIN com.\n$INCLUDE other.zone\n");
    Import("ZoneImportBtn");
    EXPECT_TRUE(Status().endsWith("; the index in use stays.")) << Status().toStdString();
    EXPECT_EQ(Cell(0, "Names"), "3");

    Page().findChild<QTableWidget*>("ZoneList")->selectRow(0);
    ASSERT_TRUE(Page().findChild<QPushButton*>("ZoneDropsBtn")->isEnabled());
    Page().findChild<QPushButton*>("ZoneDropsBtn")->click();
    WaitIdle();
    EXPECT_EQ(Find<QLabel>("FileLab")->text(), "Dropped from the zone of .com  - LOADED OK");
    Run("SearchBtn");
    EXPECT_EQ(Server->Received(), std::vector<std::string>{"alpha.com\r\n"});
}

// Where no secret store answers, the account typed is kept, when the user agrees, in the command
// line's file, readable by the user alone; a download then signs in with it.
TEST_F(ZonesPageTest, KeepsTheAccountInTheDataFolderWhereNoSecretStoreAnswers)
{
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + Folder.filePath("no-bus").toLocal8Bit());
    OnDialog = [](QDialog& form) {
        form.findChild<QLineEdit*>("CzdsUser")->setText(QStringLiteral("user"));
        form.findChild<QLineEdit*>("CzdsPassword")->setText(QStringLiteral("secret"));
        return TModalAnswer{};
    };
    Answers.push_back(TModalAnswer{}); // Yes: keep it in the file
    Page().findChild<QPushButton*>("ZoneAccountBtn")->click();
    ASSERT_EQ(ShownTexts(TModalKind::Question).size(), 1);
    EXPECT_TRUE(ShownTexts(TModalKind::Question)[0].startsWith(
        "The desktop's secret store did not keep the account"));
    EXPECT_EQ(ReadText(DataFile("czds-account")), "user\nsecret\n");
    EXPECT_EQ(QFile::permissions(DataFile("czds-account")) & (QFile::ReadGroup | QFile::ReadOther), 0);
    EXPECT_TRUE(Status().endsWith("czds-account, readable by you alone.")) << Status().toStdString();
    qunsetenv("DBUS_SESSION_BUS_ADDRESS");
}
