// TMainForm's "Who Is?" panel: the answer of the latest question, the notice for a picked name, the
// "WhoIS" command that asks about it again, More Info, and Ping. Every panel command acts on the
// name the panel shows, under the suffix it was checked under.
#include "mainwebu.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <cctype>

#include "Idn.h"
#include "ResultView.h"
#include "TextBytes.h"

namespace {
// Four echo requests per run, each waiting up to 1000 ms for its reply.
constexpr int PingsPerRun = 4;
constexpr int PingWaitMs = 1000;

// Upper-cases ASCII letters only. Bytes of a multi-byte UTF-8 sequence lie outside 'a'..'z' and
// pass through unchanged.
std::string UpperCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return c >= 'a' && c <= 'z' ? char(c - 32) : c; });
    return text;
}

// A CR that ends a line on its own becomes the line feed a label breaks at.
QString ShownLines(const std::string& text)
{
    std::string shown;
    // "a\rb" becomes "a\nb", while "a\r\nb" stays as it is.
    for (std::size_t i = 0; i < text.size(); ++i)
        shown += text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n') ? '\n' : text[i];
    return Text(shown);
}
} // namespace

// Shows the answer as it is, without the CR conversion ShowPanelText does.
void TMainForm::ShowAnswer(const std::string& answer)
{
    Label3->setText(Text(answer));
}

void TMainForm::ShowPanelText(const std::string& text)
{
    Label3->setText(ShownLines(text));
}

void TMainForm::ShowInPanel(const TResultEntry& entry, TListKind list)
{
    // The panel keeps its own copy of the entry. Its Kind comes from the list that was clicked,
    // and NoDomainPicked tests that Kind.
    FPanel = entry;
    FPanel->Kind = list == TListKind::Available ? TVerdictKind::Available : TVerdictKind::Registered;
    const std::string domain = ToUnicode(entry.Domain());
    // Upper-casing through QString also covers non-ASCII letters of the Unicode form, which
    // UpperCase would leave alone.
    const std::string upper = Text(domain).toUpper().toStdString();
    GB5->setTitle(Text("WhoIs - www." + domain));
    if (list == TListKind::Available)
        ShowPanelText("\r\rWWW." + upper + " IS AVAILABLE...\r\r>>> Click on Register Domain to order it");
    else
        ShowPanelText("\r\rWWW." + upper +
                      (entry.Source == DnsSource ? " IS REGISTERED (its name servers are in the DNS)..."
                                                 : " IS REGISTERED...") +
                      (OffersMoreInfo(entry.Suffix) ? "\r\r>>> Click on More Info for details" : ""));
    UpdateCommands();
}

// Returns true, after telling the user, unless a registered name is in the panel. An available
// name counts as no pick.
bool TMainForm::NoDomainPicked(const char* verb)
{
    if (FPanel && FPanel->Kind == TVerdictKind::Registered)
        return false;
    TModal::Information(this,
                        ShownLines(std::string("Select one domain you wish to ") + verb +
                                   " from the list of Registered domains.\rIf the list is empty you need "
                                   "to scan file or a web page first."));
    return true;
}

void TMainForm::LB1Click()
{
    if (const auto entry = SelectedEntry(LB1))
        ShowInPanel(*entry, TListKind::Registered);
}

void TMainForm::LB2Click()
{
    if (const auto entry = SelectedEntry(LB2))
        ShowInPanel(*entry, TListKind::Available);
}

// Asks again about the name selected in the registered list, under the suffix it was checked
// under, and copies the name into QuickDom.
void TMainForm::MenuItem3Click()
{
    const auto entry = SelectedEntry(LB1);
    if (!entry)
        return;
    QuickDom->setText(Text(entry->Name));
    TScanRequest request;
    request.Command = TScanCommand::Recheck;
    request.Typed = entry->Name;
    request.Suffixes = {entry->Suffix};
    request.Options = ReadOptions();
    StartCommand(std::move(request), TActivity::Recheck);
}

void TMainForm::WhoIsBtnClick()
{
    if (NoDomainPicked("explore"))
        return;
    TScanRequest request;
    request.Command = TScanCommand::MoreInfo;
    request.Typed = FPanel->Name;
    request.Suffixes = {FPanel->Suffix};
    request.Options = ReadOptions();
    // The form turns busy only when StartCommand accepted the request.
    if (StartCommand(std::move(request), TActivity::MoreInfo))
        SetBusy(true);
}

void TMainForm::DetailsReady(const TDetails& details)
{
    // When the details fall short, the message is deferred through ShowLater. The answer is kept
    // either way.
    if (!details.Enough)
        ShowLater([this, domain = details.Domain] {
            TModal::Information(this,
                                Text("Unable to retreive more info from WHOIS Server, for domain " + domain));
        });
    FLatestAnswer = details.Answer;
}

void TMainForm::PingBtnClick()
{
    if (NoDomainPicked("ping"))
        return;
    // The resolver is asked the ASCII form of an international name.
    ICMP.Host = "www." + ToAscii(FPanel->Domain()).value_or(FPanel->Domain());
    ICMP.ReceiveTimeout = PingWaitMs;
    SetActivity(TActivity::Ping);
    SetBusy(true);
    FPingText = "\rPINGING " + ICMP.Host + "\r\r";
    ShowPanelText(FPingText);
    // The client is the worker's alone until the pings are done.
    FPinger.Start(
        [this](const TStopSignal& stop, const TBackgroundTask::TPost& post) {
            // Each reply is posted to the window's thread as an upper-cased line and added to the
            // panel text. OnReply is cleared before the worker ends, because the handler holds
            // post by reference.
            ICMP.OnReply = [this, &post](TIcmpClient&, const TReplyStatus& status) {
                post([this, line = UpperCase(ReplyLine(status))] {
                    FPingText += line + "\r";
                    ShowPanelText(FPingText);
                });
            };
            std::string error;
            try {
                // The loop stops after four pings or as soon as Ping returns false. An exception
                // ends the pings and its text goes to PingDone.
                for (int i = 0; i < PingsPerRun && ICMP.Ping(&stop); ++i) {
                }
            } catch (const std::exception& failure) {
                error = failure.what();
            }
            ICMP.OnReply = nullptr;
            post([this, error] { PingDone(error); });
        },
        {});
}

void TMainForm::PingDone(const std::string& error)
{
    // Busy and activity are reset before any error is shown.
    SetBusy(false);
    SetActivity(TActivity::Idle);
    if (!error.empty())
        TModal::Error(Latin1(error));
}
