// The "Who Is?" panel in the window: the notice for a picked name, More Info, the "WhoIS" command
// and Ping (through a stand-in for the ICMP socket that answers every request).
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QTest>

#include "DnsTestServer.h"
#include "MainFormFixture.h"
#include "NsResolver.h"
#include "ResultView.h"

namespace {
// Answers every echo request from 10.1.2.3 with TTL 52.
class TEchoTransport : public TIcmpTransport
{
  public:
    // Checks the Who Is? panel, where a name listed by a quick search or a scan is picked in LB1
    // (registered) or LB2 (available). The GB5 caption and Label3 then show that name's notice,
    // while More Info, the WhoIS menu command, Register Domain and Ping act on it. TEchoTransport
    // is handed to MakeForm as the ICMP transport: Resolve records each host and returns a fixed
    // address, Send keeps the last request, and Receive builds a reply around it, so every ping
    // request is answered with no network. MainFormWhoisTest adds helpers to register names, pick
    // a row and read the caption.
    uint32_t Resolve(const std::string& host, const TStopSignal*) override
    {
        Resolved.push_back(host);
        return 0x0100007f;
    }
    void Open(int) override {}
    uint16_t Identifier(uint16_t process) const override { return process; }
    void Send(const TEchoRequest& request, uint32_t, int) override { FLast = request; }
    std::optional<std::vector<uint8_t>> Receive(TDeadline, const TStopSignal*) override
    {
        std::vector<uint8_t> datagram{0x45, 0, 0, 0, 0, 0, 0, 0, 52, 1, 0, 0, 10, 1, 2, 3, 127, 0, 0, 1};
        // The bytes of the last request follow the 20 fixed bytes, so each reply matches the
        // request just sent.
        datagram.insert(datagram.end(), FLast.begin(), FLast.end());
        datagram[20] = 0;
        return datagram;
    }
    void Close() override {}
    std::vector<std::string> Resolved;

  private:
    // Zero-initialised, so a Receive before any Send still has a request to copy.
    TEchoRequest FLast{};
};

class MainFormWhoisTest : public TMainFormTest
{
  protected:
    // Lists names as registered through a quick search for each.
    void Register(std::initializer_list<const char*> names)
    {
        // Each name goes through a quick search of its own, which is one server question per name.
        for (const char* name : names) {
            Find<QLineEdit>("QuickDom")->setText(QLatin1String(name));
            Run("QuickSearchBtn");
        }
    }
    // The clicked signal is emitted with the index that Select returns, as a real click would be.
    void Pick(int row) { emit Find<TResultView>("LB1")->clicked(Select("LB1", row)); }
    QString Caption() { return Find<QGroupBox>("GB5")->title(); }
};

TEST_F(MainFormWhoisTest, PickingARegisteredNameShowsTheNotice)
{
    Register({"alpha"});
    Pick(0);
    EXPECT_EQ(Caption(), "WhoIs - www.alpha.com");
    EXPECT_EQ(Text("Label3"), "\n\nWWW.ALPHA.COM IS REGISTERED...\n\n>>> Click on More Info for details");
    // The one connection is the quick search's; a pick asks nothing.
    EXPECT_EQ(Server->Connections(), 1) << "no question for a pick";
}

// The notice sent users to a More Info that is hidden for such suffixes.
TEST_F(MainFormWhoisTest, TheNoticeMentionsMoreInfoOnlyWhereItIsOffered)
{
    auto* suffixes = Find<QComboBox>("CB2");
    // The suffix is found by its text rather than by a fixed index.
    const int couk = suffixes->findText(".co.uk");
    ASSERT_GE(couk, 0);
    suffixes->setCurrentIndex(couk);
    emit suffixes->activated(couk);
    Register({"alpha"});
    Pick(0);
    EXPECT_EQ(Text("Label3"), "\n\nWWW.ALPHA.CO.UK IS REGISTERED...");
    EXPECT_TRUE(Find<QWidget>("WhoIsBtn")->isHidden());
    EXPECT_EQ(Find<QWidget>("StripHash")->toolTip(), "Removes hyphens (-) from names");
}

TEST_F(MainFormWhoisTest, ANameTheDnsSettledSaysSoWhileQuickSearchAndMoreInfoAskTheRegistry)
{
    TDnsTestServer dns;
    dns.Delegate({"alpha.com", "charlie.com"});
    // The resolver the form uses is built from the DNS test server's address; Restart makes a form
    // that uses it.
    NsResolver = [&dns] { return MakeNsResolver(dns.Address(), 300, 1); };
    Restart();
    LoadFile("alpha bravo\n");
    Run("SearchBtn");
    // The DNS settles alpha, so only bravo reaches the WHOIS server.
    EXPECT_EQ(Server->Received(), std::vector<std::string>{"bravo.com\r\n"});
    // Each name is filed as soon as its evidence is in, so the DNS's need not come first.
    QStringList registered = Registered();
    registered.sort();
    EXPECT_EQ(registered, (QStringList{"alpha.com", "bravo.com"}));
    // The row is looked up in the unsorted list, since that is the order LB1 shows.
    Pick(int(Registered().indexOf("alpha.com")));
    EXPECT_EQ(Text("Label3"),
              "\n\nWWW.ALPHA.COM IS REGISTERED (its name servers are in the DNS)...\n\n>>> Click "
              "on More Info for details");
    // More Info and a later quick search still ask the registry, even for names the DNS knows.
    Run("WhoIsBtn");
    Register({"charlie"});
    EXPECT_EQ(Server->Received(),
              (std::vector<std::string>{"bravo.com\r\n", "alpha.com\r\n", "charlie.com\r\n"}));
}

TEST_F(MainFormWhoisTest, MoreInfoAsksTheRegistrarTheRegistryNames)
{
    // The registrar is a second server, which the registry's answer names by address and port.
    TWhoisTestServer registrar({TWhoisTestServer::Answer("Terms of use\nRegistrant Name: Jo Bloggs\n")});
    Serve({TWhoisTestServer::Answer(TakenComAnswer()),
           TWhoisTestServer::Answer("   Domain Name: ALPHA.COM\r\n   Registrar WHOIS Server: 127.0.0.1:" +
                                    std::to_string(registrar.Port()) + "\r\n")});
    Register({"alpha"});
    Pick(0);
    Run("WhoIsBtn");
    // The panel shows the registrar's answer from the Registrant line on, without the terms before
    // it.
    EXPECT_EQ(Text("Label3"), "Registrant Name: Jo Bloggs\n");
    EXPECT_EQ(registrar.Received(), std::vector<std::string>{"alpha.com\r\n"});
    // The second registry question is the one More Info asked.
    EXPECT_EQ(Server->Received().at(1), "alpha.com\r\n");
    EXPECT_EQ(Text("StatusBar3"), "Ready...");
    EXPECT_TRUE(Find<QWidget>("WhoIsBtn")->isEnabled());
    EXPECT_TRUE(Shown.empty());
}

TEST_F(MainFormWhoisTest, MoreInfoWithoutDetailsSaysSoAndShowsTheShortAnswer)
{
    // The short answer brings an information message and is shown as it came.
    Serve({TWhoisTestServer::Answer(TakenComAnswer()), TWhoisTestServer::Answer("tiny")});
    Register({"alpha"});
    Pick(0);
    Run("WhoIsBtn");
    ASSERT_EQ(ShownTexts(TModalKind::Information).size(), 1);
    EXPECT_EQ(ShownTexts(TModalKind::Information)[0],
              "Unable to retreive more info from WHOIS Server, for domain alpha.com");
    EXPECT_EQ(Text("Label3"), "tiny");
}

TEST_F(MainFormWhoisTest, WithoutAPickedNameMoreInfoAndPingSayWhatToDo)
{
    Click("WhoIsBtn");
    Click("PingBtn");
    EXPECT_EQ(ShownTexts(TModalKind::Information),
              (QStringList{"Select one domain you wish to explore from the list of Registered domains.\n"
                           "If the list is empty you need to scan file or a web page first.",
                           "Select one domain you wish to ping from the list of Registered domains.\n"
                           "If the list is empty you need to scan file or a web page first."}));
    // Neither command asked anything without a pick.
    EXPECT_EQ(Server->Connections(), 0);
}

TEST_F(MainFormWhoisTest, TheWhoIsCommandListsANameThatBecameFree)
{
    Serve({TWhoisTestServer::Answer(TakenComAnswer()), TWhoisTestServer::Answer(FreeComAnswer())});
    Register({"Alpha"});
    // The row is only selected, not clicked; the menu command acts on that selection.
    Select("LB1", 0);
    Form->findChild<QAction*>("MenuItem3")->trigger();
    WaitIdle();
    EXPECT_EQ(Server->Received().back(), "Alpha.com\r\n");
    EXPECT_EQ(Available(), QStringList{"Alpha.com"});
    // The name now appears in Available and also stays in Registered.
    EXPECT_EQ(Registered(), QStringList{"Alpha.com"}) << "and stays registered";
    // The quick-search box gets the name without its suffix.
    EXPECT_EQ(Find<QLineEdit>("QuickDom")->text(), "Alpha");
    EXPECT_EQ(Text("Label3").toStdString(), ShownFree("Alpha.com"));
}

TEST_F(MainFormWhoisTest, PingWritesFourReplyLinesForThePickedName)
{
    auto transport = std::make_unique<TEchoTransport>();
    // A reference is kept before ownership passes to the form.
    TEchoTransport& echo = *transport;
    Form = MakeForm(0, std::move(transport));
    Register({"alpha"});
    Pick(0);
    Run("PingBtn");
    const QStringList lines = Text("Label3").split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 8) << Text("Label3").toStdString()
                               << ShownTexts(TModalKind::Error).join(";").toStdString();
    EXPECT_EQ(lines[1], "PINGING www.alpha.com");
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(
            lines[3 + i].startsWith(QStringLiteral("72 BYTES FROM 10.1.2.3: ICMP_SEQ=%1 TTL=52 TIME").arg(i)))
            << lines[3 + i].toStdString();
    // The host is resolved once for each of the four requests.
    EXPECT_EQ(echo.Resolved, std::vector<std::string>(4, "www.alpha.com"));
    EXPECT_TRUE(Find<QWidget>("PingBtn")->isEnabled());

    Form->findChild<QAction*>("MenuItem6")->trigger();
    WaitIdle();
    // A second ping continues with sequence numbers 4 to 7.
    EXPECT_TRUE(Text("Label3").contains("ICMP_SEQ=7")) << "the sequence runs on across runs";
}
// After a .com scan and a switch of the selectors to .net, a pick used to show
// "WWW.ERROR.NET IS REGISTERED" without anyone being asked.
TEST_F(MainFormWhoisTest, ThePanelShowsTheNameUnderTheSuffixItWasCheckedUnder)
{
    Register({"error"});
    for (const char* selector : {"CB1", "CB2"}) {
        auto* list = Find<QComboBox>(selector);
        // Index 1 is .net in both selectors, while the name was checked under .com.
        list->setCurrentIndex(1);
        emit list->activated(1);
    }
    Pick(0);
    EXPECT_EQ(Caption(), "WhoIs - www.error.com");
    EXPECT_TRUE(Text("Label3").contains("WWW.ERROR.COM IS REGISTERED"));
}

// Clicks and arrow keys in Available used to leave the panel on another name while "Register
// Domain" acted on the Available selection.
TEST_F(MainFormWhoisTest, SelectingInEitherListShowsThatNameAndEveryPanelButtonActsOnIt)
{
    Serve({TWhoisTestServer::Answer(TakenComAnswer()), TWhoisTestServer::Answer(FreeComAnswer())});
    // The pattern yields ab.com, with the first answer, taken and abb.com, with the second, free.
    Find<QLineEdit>("QuickDom")->setText("ab*");
    Run("QuickSearchBtn");
    ASSERT_EQ(Registered(), QStringList{"ab.com"});
    Pick(0);
    auto* available = Find<TResultView>("LB2");
    // Focus lets the key press move the current row one step, onto abb.com.
    available->setFocus();
    available->setCurrentIndex(available->model()->index(0, 0));
    QTest::keyClick(available, Qt::Key_Down);
    EXPECT_EQ(Caption(), "WhoIs - www.abb.com") << "the arrow key moved the panel along";
    EXPECT_EQ(Text("Label3"), "\n\nWWW.ABB.COM IS AVAILABLE...\n\n>>> Click on Register Domain to order it");
    Click("RegDom");
    // The order page is given the name and the suffix as separate values.
    EXPECT_EQ(Opened.value(0), "http://www.kavimor.example/order.asp?domain=abb&type=.com");
    Click("PingBtn");
    // A free name is not pinged; one information message explains why.
    EXPECT_EQ(ShownTexts(TModalKind::Information).size(), 1) << "a free name is not pinged";

    Pick(0);
    EXPECT_EQ(Caption(), "WhoIs - www.ab.com");
    Shown.clear();
    Click("RegDom");
    // A registered pick cannot be ordered, so Register Domain only shows a message.
    EXPECT_EQ(ShownTexts(TModalKind::Information),
              QStringList{"You must select domain you wish to register from the list of available domains!"})
        << "a registered name is not ordered";
}
} // namespace
