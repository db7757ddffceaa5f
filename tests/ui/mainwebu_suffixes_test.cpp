// The window's suffixes: every suffix of the table offered and typed, IANA's bootstrap fetched from a
// loopback server and checked before it replaces anything, and international names asked in ASCII.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "HttpGrabber.h"
#include "IniCtrl.h"
#include "MainFormFixture.h"
#include "optionu.h"

namespace {

// A bootstrap of count services, the first naming .ai and .dev.
std::string Bootstrap(int count, const std::string& publication = "2026-03-23T19:00:02Z")
{
    // The first service always names ai and dev, and the loop adds count minus one more, named t1
    // to t(count-1), so Bootstrap(520) ends at t519.
    std::string services = R"([["ai","dev"],["https://rdap.ai.example/"]])";
    for (int i = 1; i < count; ++i)
        services +=
            ",[[\"t" + std::to_string(i) + "\"],[\"https://rdap.t" + std::to_string(i) + ".example/\"]]";
    // publication is copied verbatim, so a test can later find its date in the suffix-list label.
    return R"({"version":"1.0","publication":")" + publication + R"(","services":[)" + services + "]}";
}

class MainFormSuffixesTest : public TMainFormTest
{
  protected:
    // A window with the full table: the fixture's list of suffixes, and the bootstrap on loopback.
    void MakeFullForm()
    {
        // The form takes *Core, so it is destroyed before Core is replaced below.
        Form.reset();
        // A minimal list between the ICANN markers: ai, com.ai and ch.
        WriteText(Folder.filePath("psl.dat"),
                  "// ===BEGIN ICANN DOMAINS===\nai\ncom.ai\nch\n// ===END ICANN DOMAINS===\n");
        TAppCoreSetup core;
        // Whois queries go to the fixture's loopback server, and both addresses below point at the
        // local web server.
        core.WhoisServers = LoopbackServers(Server->Port());
        core.DataFolder = Data.path();
        core.SuffixSources =
            TSuffixSources{Folder.filePath("psl.dat").toStdString(), Web.Base() + "dns.json"};
        Core = std::make_unique<TAppCore>(std::move(core));
        TMainFormSetup setup;
        setup.VersionFileAddress = Web.Base() + "verno.txt";
        Form = std::make_unique<TMainForm>(*Core, std::move(setup));
    }
    // The bootstrap the window fetches when it is first shown.
    void ShowWithBootstrap(std::string body, int status = 200)
    {
        // One reply is queued, and showing the window starts the fetch.
        Web.SetResponses({THttpTestServer::Reply(status, std::move(body))});
        Form->show();
        auto* grabber = Form->findChild<THttpGrabber*>("HGetBoot");
        // The wait succeeds once a request has arrived and the grabber has stopped, within 5000
        // ms; processEvents then lets pending events run before the test checks the table.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Web.Requests().empty() && !grabber->Working(); }, 5000));
        QCoreApplication::processEvents();
    }
    QStringList Offered(const char* list)
    {
        QStringList offered;
        auto* combo = Find<QComboBox>(list);
        for (int i = 0; i < combo->count(); ++i)
            offered << combo->itemText(i);
        return offered;
    }
    // Presses "Update suffix list" in Options once the last fetch has ended, and waits for its word.
    void UpdateSuffixList()
    {
        auto* grabber = Form->findChild<THttpGrabber*>("HGetBoot");
        // Waiting for any earlier fetch to end keeps the button from being pressed while one is
        // still running.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !grabber->Working(); }, 5000));
        Shown.clear();
        OnDialog = [](QDialog& dialog) {
            dialog.findChild<QPushButton*>("UpdateSuffixesBtn")->click();
            // The update starts from the button inside the dialog, so the dialog itself is
            // answered as not accepted.
            return TModalAnswer{false, {}};
        };
        Click("OptBtn");
        OnDialog = nullptr;
        // The update finishes later, so the test waits until its information box has been shown.
        EXPECT_TRUE(QTest::qWaitFor([this] { return !ShownTexts(TModalKind::Information).isEmpty(); }, 5000));
    }
    void Type(const char* list, const QString& text)
    {
        auto* edit = Find<QComboBox>(list)->lineEdit();
        edit->setText(text);
        // setText does not emit editingFinished, so the signal is emitted by hand to make the
        // window check the text.
        emit edit->editingFinished();
    }
};

TEST_F(MainFormSuffixesTest, WithoutABootstrapYetTheBuiltInSuffixesServeAndTheBoxSaysSo)
{
    MakeFullForm();
    QStringList offered = Offered("CB1");
    // The first seven entries come in this fixed order, ahead of the rest.
    EXPECT_EQ(offered.mid(0, 7), (QStringList{".com", ".net", ".org", ".co.uk", ".me.uk", ".biz", ".info"}));
    EXPECT_TRUE(offered.contains(".de")) << "the country registries without RDAP";
    EXPECT_TRUE(offered.contains(".com.ai")) << "and the list's suffixes";
    EXPECT_EQ(Find<QComboBox>("CB1")->toolTip(),
              "The full list of suffixes comes with the first connection.");
}

TEST_F(MainFormSuffixesTest, ATypedSuffixIsChosenWhenKnownAndRefusedElse)
{
    MakeFullForm();
    Type("CB2", ".de");
    EXPECT_EQ(Find<QComboBox>("CB2")->currentText(), ".de");
    Type("CB2", "CH");
    // "CH" becomes ".ch": the dot is added and the case ignored.
    EXPECT_EQ(Find<QComboBox>("CB2")->currentText(), ".ch") << "without its dot, in any case";
    Type("CB2", ".zz");
    EXPECT_EQ(ShownTexts(TModalKind::Information), QStringList{".zz is not a suffix this program knows."});
    EXPECT_EQ(Find<QComboBox>("CB2")->currentText(), ".ch") << "nothing changes";
}

TEST_F(MainFormSuffixesTest, AGoodBootstrapIsKeptAndEveryOtherChangesNothing)
{
    MakeFullForm();
    // A bootstrap of 520 services is accepted as it arrives.
    ShowWithBootstrap(Bootstrap(520));
    EXPECT_TRUE(Offered("CB1").contains(".dev"));
    EXPECT_TRUE(Text("StatusBar1").startsWith("The full list of suffixes is in use"))
        << Text("StatusBar1").toStdString();
    // The stored copy is byte for byte the body that was served.
    EXPECT_EQ(ReadText(DataFile("iana-rdap-dns.json")), Bootstrap(520));
    EXPECT_NE(Find<QComboBox>("CB1")->toolTip(),
              "The full list of suffixes comes with the first connection.");

    const struct
    {
        const char* what;
        std::string body;
        int status;
        const char* why;
    } bad[] = {
        {"cut short", Bootstrap(520).substr(0, 4000), 200, "it is not JSON, or is cut short"},
        {"not JSON", "<html>busy</html>", 200, "it is not JSON, or is cut short"},
        {"too few services", Bootstrap(40), 200, "it lists 40 services"},
        {"an error page", "Not here", 404, "The server answered 404 Not Found"},
    };
    for (const auto& c : bad) {
        Web.SetResponses({THttpTestServer::Reply(c.status, c.body)});
        UpdateSuffixList();
        ASSERT_EQ(ShownTexts(TModalKind::Information).size(), 1) << c.what;
        EXPECT_TRUE(
            ShownTexts(TModalKind::Information)[0].startsWith("The suffix list could not be updated: "))
            << c.what;
        EXPECT_TRUE(ShownTexts(TModalKind::Information)[0].contains(c.why)) << c.what;
        EXPECT_EQ(ReadText(DataFile("iana-rdap-dns.json")), Bootstrap(520))
            << c.what << ": the copy in use stays";
        EXPECT_TRUE(Offered("CB1").contains(".dev")) << c.what;
    }

    // 530 services against the 520 in use means ten new names, t520 to t529, which gives "10
    // suffixes added".
    Web.SetResponses({THttpTestServer::Reply(200, Bootstrap(530, "2026-09-01T00:00:00Z"))});
    UpdateSuffixList();
    ASSERT_EQ(ShownTexts(TModalKind::Information).size(), 1);
    EXPECT_TRUE(
        ShownTexts(TModalKind::Information)[0].startsWith("The suffix list was updated: 10 suffixes added."))
        << ShownTexts(TModalKind::Information)[0].toStdString();
    EXPECT_TRUE(Form->findChild<QLabel*>("SuffixListLab")->text().contains("2026-09-01"));

    const std::size_t fetched = Web.Requests().size();
    MakeFullForm();
    Form->show();
    QTest::qWait(200);
    // The next start makes no request, yet .t525 is offered, so the saved copy is read instead of
    // fetched.
    EXPECT_EQ(Web.Requests().size(), fetched);
    EXPECT_TRUE(Offered("CB1").contains(".t525"))
        << "the copy is read at the next start, and not fetched again";
}

// The user's servers stopped working once a suffix list arrived: the rebuilt table took none.
TEST_F(MainFormSuffixesTest, TheUsersServersHoldAcrossANewSuffixList)
{
    TWhoisTestServer moved({TWhoisTestServer::Answer(TakenComAnswer())});
    Form.reset();
    // An empty rdap.com entry and spacing.com=0 stand beside the moved whois server.
    WriteText(TIniCtrl::FileName(), "[Servers]\nwhois.com=127.0.0.1:" + std::to_string(moved.Port()) +
                                        "\nrdap.com=\nspacing.com=0\n");
    MakeFullForm();
    ShowWithBootstrap(Bootstrap(520));
    ASSERT_TRUE(Offered("CB1").contains(".dev")) << "the list arrived";
    Find<QLineEdit>("QuickDom")->setText("moved");
    Run("QuickSearchBtn");
    // The query still reaches the moved server after the table was rebuilt from the new list.
    EXPECT_EQ(moved.Received(), std::vector<std::string>{"moved.com\r\n"});
}

TEST_F(MainFormSuffixesTest, AnInternationalNameIsAskedInAsciiAndListedInUnicode)
{
    Serve({TWhoisTestServer::Answer(FreeComAnswer())});
    Find<QLineEdit>("QuickDom")->setText(QStringLiteral("Z\u00fcrich"));
    Run("QuickSearchBtn");
    // The server receives the ASCII form of the name, followed by CRLF.
    EXPECT_EQ(Server->Received(), std::vector<std::string>{"xn--zrich-kva.com\r\n"});
    // The available list shows the name lowercased and in Unicode.
    EXPECT_EQ(Available(), QStringList{QStringLiteral("z\u00fcrich.com")});
}

} // namespace
