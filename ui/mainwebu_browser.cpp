// TMainForm's hand-off to the web browser: a registered name's web site, a registrar's order page
// for an available name, and the registrar's home page behind the banner. Each uses the suffix the
// name was checked under.
#include "mainwebu.h"

#include "ResultView.h"

#include "BrowserAddresses.h"
#include "TextBytes.h"

void TMainForm::OpenInBrowser(const std::string& address)
{
    if (!FOpenUrl(QUrl(Text(address))))
        TModal::Information(this,
                            QStringLiteral("The desktop could not open this address in a web browser:\n\n") +
                                Latin1(address));
}

void TMainForm::LB1DblClick()
{
    if (const auto entry = SelectedEntry(LB1))
        OpenInBrowser(VisitAddress(entry->Name, entry->Suffix));
}

// "Open in Browser" of the lists' menu: the name the menu was opened on.
void TMainForm::MenuItem5Click()
{
    if (const auto entry = SelectedEntry(FActiveList))
        OpenInBrowser(VisitAddress(entry->Name, entry->Suffix));
}

void TMainForm::LB2DblClick()
{
    if (const auto entry = SelectedEntry(LB2))
        OpenInBrowser(OrderPageAddress(entry->Name, entry->Suffix));
}

void TMainForm::RegDomClick()
{
    if (!FPanel || FPanel->Kind != TVerdictKind::Available) {
        TModal::Information(
            this, QStringLiteral(
                      "You must select domain you wish to register from the list of available domains!"));
        return;
    }
    OpenInBrowser(OrderPageAddress(FPanel->Name, FPanel->Suffix));
}

void TMainForm::Image1Click()
{
    OpenInBrowser(std::string(RegistrarSite));
}
