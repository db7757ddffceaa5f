// TMainForm's suffixes: the registry table it hands the session (built from the built-in rows, the
// country registries, IANA's bootstrap and the Public Suffix List, with the "Servers" settings
// over them), the two selectors that offer every suffix in it, the suffixes a run checks under,
// and the bootstrap fetched when it is due or asked for.
#include "mainwebu.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <chrono>

#include "HttpGrabber.h"
#include "Idn.h"
#include "SuffixTable.h"
#include "TextBytes.h"
#include "optionu.h"
#include "suffixpick.h"

namespace {
// A bootstrap older than this is fetched again.
constexpr auto BootstrapKeptFor = std::chrono::hours(24 * 30);
constexpr std::int64_t MaxBootstrapBytes = 8 * 1024 * 1024;
} // namespace

// Refills both selectors from the session's current table and refreshes the suffix-list label in
// the Options dialog, so the two stay in step whenever the registries change.
void TMainForm::RegistriesChanged()
{
    FillSuffixLists();
    FOptForm->SetSuffixListText(Text(FCore.SuffixListText()));
}

void TMainForm::FillSuffixLists()
{
    const std::vector<std::string> offered = OfferedSuffixes(*FSession.Registries());
    // The note about the first connection shows only while suffix sources are set up and no
    // bootstrap has been taken yet; in every other case the plain prompt shows.
    const QString hint = FCore.HasSuffixSources() && !FCore.Bootstrap()
                             ? QStringLiteral("The full list of suffixes comes with the first connection.")
                             : QStringLiteral("Choose a suffix, or type one");
    // Each selector keeps its choice across the refill by its data (the ASCII suffix), not by its
    // row or its shown Unicode text. If the old choice is gone from the table, the first entry is
    // chosen instead.
    for (QComboBox* list : {CB1, CB2}) {
        const QString chosen = list->currentData().toString();
        list->clear();
        for (const std::string& suffix : offered)
            list->addItem(Text(ToUnicode(suffix)), QString::fromStdString(suffix));
        const int again = list->findData(chosen);
        list->setCurrentIndex(again >= 0 ? again : 0);
        list->setToolTip(hint);
    }
}

// Gives the ASCII suffix stored as the current entry's data. With no entry selected, the invalid
// QVariant turns into an empty string.
std::string TMainForm::ChosenSuffix(const QComboBox* list)
{
    return list->currentData().toString().toStdString();
}

// First looks for an entry whose shown text matches, in any letter case. Failing that, it adds a
// leading dot if one is missing, converts the text to ASCII and looks for that in the entries'
// data. For example, typed "de" is looked up as ".de".
void TMainForm::SuffixTyped(QComboBox* list)
{
    const QString typed = list->currentText().trimmed();
    // The text of the entry chosen, or one that names an entry in either form, any letter case.
    int found = list->findText(typed, Qt::MatchFixedString);
    if (found < 0)
        if (const std::optional<std::string> ascii =
                ToAscii(Bytes(typed.startsWith(QLatin1Char('.')) ? typed : QLatin1Char('.') + typed)))
            found = list->findData(QString::fromStdString(*ascii));
    // Going through -1 forces the combo to rewrite its edit text, because setting the same index
    // again does nothing. The typed text is therefore replaced by the kept entry's text.
    if (found < 0) {
        const int kept = list->currentIndex();
        list->setCurrentIndex(-1);
        list->setCurrentIndex(kept);
        TModal::Information(this, QStringLiteral("%1 is not a suffix this program knows.").arg(typed));
        return;
    }
    list->setCurrentIndex(found);
    UpdateCommands();
}

// The first selector's suffix always comes first. The extra suffixes follow in their stored order,
// minus any equal to the first and any the registry table no longer holds. For example, with
// ".com" chosen and extras {".com", ".net", ".xyz"}, where ".xyz" is unknown, the result is
// {".com", ".net"}.
std::vector<std::string> TMainForm::ScanSuffixes() const
{
    std::vector<std::string> suffixes{ChosenSuffix(CB1)};
    for (const QString& suffix : FExtraSuffixes)
        if (suffix.toStdString() != suffixes.front() && FSession.Registries()->count(suffix.toStdString()))
            suffixes.push_back(suffix.toStdString());
    return suffixes;
}

// The picker is offered every suffix as an (ASCII, Unicode) pair. Cancelling leaves both the
// extras and the store as they were. The fixed suffix is removed from the checked ones before
// saving, because ScanSuffixes always adds it first anyway.
void TMainForm::SuffixesBtnClick()
{
    QList<QPair<QString, QString>> known;
    for (const std::string& suffix : OfferedSuffixes(*FSession.Registries()))
        known.append({QString::fromStdString(suffix), Text(ToUnicode(suffix))});
    const QString fixed = QString::fromStdString(ChosenSuffix(CB1));
    TSuffixPicker picker(known, fixed, FExtraSuffixes, this);
    if (!TModal::Exec(picker))
        return;
    FExtraSuffixes = picker.Checked();
    FExtraSuffixes.removeAll(fixed);
    IniCtrl1.WriteStrings(QStringLiteral("ScanSuffixes"), QStringLiteral("S"), FExtraSuffixes,
                          TSuffixPicker::MaxChecked);
    ShowExtraSuffixes();
}

void TMainForm::ShowExtraSuffixes()
{
    SuffixesBtn->setText(FExtraSuffixes.isEmpty()
                             ? QStringLiteral("Suffixes\u2026")
                             : QStringLiteral("Suffixes\u2026 (+%1)").arg(FExtraSuffixes.size()));
}

void TMainForm::CB2Change()
{
    UpdateCommands();
}

// --- The bootstrap -------------------------------------------------------------------------

void TMainForm::StartBootstrapUpdateIfDue()
{
    // Without a bootstrap address no fetch is started, whether due or not.
    if (FCore.BootstrapAddress().empty())
        return;
    const QFileInfo copy(FCore.BootstrapFile());
    // The bootstrap is stale when none has been taken, when its file is missing, or when the file
    // was last modified more than 30 days (2,592,000 seconds) ago.
    const bool stale = !FCore.Bootstrap() || !copy.exists() ||
                       copy.lastModified().secsTo(QDateTime::currentDateTime()) >
                           std::chrono::duration_cast<std::chrono::seconds>(BootstrapKeptFor).count();
    if (stale)
        StartBootstrapUpdate(false);
}

void TMainForm::StartBootstrapUpdate(bool asked)
{
    if (FCore.BootstrapAddress().empty())
        return;
    // One fetch at a time; its outcome is told as asked for.
    if (HGetBoot->Working()) {
        // A request made while a fetch runs starts nothing new. Its "asked" flag is still merged
        // in, so a click during an automatic fetch gets the dialog when that fetch ends.
        FBootstrapAsked = FBootstrapAsked || asked;
        return;
    }
    FBootstrapAsked = asked;
    HGetBoot->Url = FCore.BootstrapAddress();
    HGetBoot->Start(0);
}

// A runtime_error from TakeBootstrap goes to the failure path. An empty result means the bootstrap
// brought no changes, and only the list in use is named. An asked-for fetch reports in a dialog;
// an automatic one reports in the status bar.
void TMainForm::BootstrapArrived(const std::string& stream)
{
    std::optional<TBootstrapChanges> changes;
    try {
        changes = FCore.TakeBootstrap(stream);
    } catch (const std::runtime_error& failure) {
        return BootstrapFailed(failure.what());
    }
    const QString list = Text(FCore.SuffixListText());
    const QString text =
        changes
            ? QStringLiteral("The suffix list was updated: %1. %2").arg(Text(DescribeChanges(*changes)), list)
            : QStringLiteral("The full list of suffixes is in use: %1").arg(list);
    if (FBootstrapAsked)
        TModal::Information(this, text);
    else
        StatusBar1->setText(text);
}

void TMainForm::BootstrapFailed(const std::string& why)
{
    const QString text =
        QStringLiteral("The suffix list could not be updated: %1. The list in use stays.").arg(Text(why));
    if (FBootstrapAsked)
        TModal::Information(this, text);
    else
        StatusBar1->setText(text);
}

void TMainForm::CreateBootstrapGrabber()
{
    // The grabber's parent is the form, so it lives as long as the window. Both callbacks run
    // through Guarded.
    HGetBoot = new THttpGrabber(this);
    HGetBoot->setObjectName(QStringLiteral("HGetBoot"));
    HGetBoot->MaxBodyBytes = MaxBootstrapBytes;
    HGetBoot->OnDoneStream = [this](THttpGrabber&, int32_t, const std::string& stream, int32_t,
                                    const std::string&) { Guarded([&] { BootstrapArrived(stream); }); };
    HGetBoot->OnError = [this](THttpGrabber&, int32_t, const std::string&, const std::string& error) {
        Guarded([&] { BootstrapFailed(error); });
    };
}
