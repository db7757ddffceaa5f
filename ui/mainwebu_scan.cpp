// TMainForm's scan: the sources that end in a scan file, the run over it, the suffixes it checks
// under, and saving the available names.
#include "mainwebu.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSaveFile>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <climits>
#include <stdexcept>

#include "Animate.h"
#include "HttpGrabber.h"
#include "Idn.h"
#include "MRUList.h"
#include "ResultView.h"
#include "ScanFileReader.h"
#include "TextBytes.h"
#include "optionu.h"

// Written beside the old file and renamed over it, so a failed write leaves the old file whole;
// unbuffered, so that a write that fails (a full disk) fails before the commit, not unseen in it.
void TMainForm::WriteWholeFile(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(bytes) != bytes.size() ||
        !file.commit())
        throw std::runtime_error("Cannot write file \"" + Bytes(path) + "\". " + Bytes(file.errorString()));
}

// --- Sources -------------------------------------------------------------------------------

void TMainForm::LoadScanFile(const QString& path, const QString& source)
{
    // Every command that loads a scan file empties the lists once it is counted: each passes this
    // one guard (a command that asked already is not asked again).
    if (!MayReplaceResults())
        return;
    // A device or a pipe never ends, or blocks: only a file of its own is a scan file.
    const QFileInfo file(path);
    if (file.exists() && !file.isFile()) {
        TModal::Information(this,
                            QStringLiteral("%1 is not a regular file, so it cannot be scanned.").arg(path));
        return;
    }
    // Counted first, and off the window's thread, so that a file that cannot be read changes
    // nothing and a big one holds nothing up.
    SetActivity(TActivity::Loading);
    SetBusy(true);
    const std::string fileName = Bytes(path);
    FCounter.Start(
        [this, path, source, fileName](const TStopSignal& stop, const TBackgroundTask::TPost& post) {
            try {
                if (const auto size = TScanFileReader::Measure(fileName, &stop))
                    post([this, path, source, size = *size] {
                        FSourceWords = size.Words;
                        ScanFileCounted(path, source, size.Lines);
                    });
            } catch (const std::runtime_error& failure) {
                post([error = std::string(failure.what())] { TModal::Error(QString::fromLocal8Bit(error)); });
            }
        },
        [this] {
            SetBusy(false);
            SetActivity(TActivity::Idle);
        });
}

void TMainForm::ScanFileCounted(const QString& path, const QString& source, std::size_t lines)
{
    Fod1FileName = path;
    FSourceLines = lines;
    FUnsaved = false;
    StatusBar1->setText(QStringLiteral("Loaded 1 files.."));
    StatusBar1->setToolTip(QStringLiteral("File : ") + path);
    PB1->setValue(0);
    // A bar whose maximum is 0 turns into a busy indicator; an empty file shows 0 % instead.
    PB1->setMaximum(int(std::min<std::size_t>(std::max<std::size_t>(lines, 1), INT_MAX)));
    StatusBar2->setText(QString::number(lines) + QStringLiteral(" lines.."));
    StatusBar2->setToolTip(QStringLiteral("File : ") + path);
    FSession.Registered.Clear();
    FSession.Available.Clear();
    FSession.NotAnswered.Clear();
    Label3->clear();
    SrchReadyTimer->start();
    FileLab->setText(source.isEmpty() ? QStringLiteral("File : ") + path + QStringLiteral(" - LOADED OK")
                                      : source);
}

void TMainForm::CheckitBtnClick()
{
    if (!MayReplaceResults())
        return;
    const QString path = TModal::OpenFileName(this, QStringLiteral("Open text file to scan"),
                                              QLatin1String(TextFileFilter), QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    Mru1->Add(path);
    LoadScanFile(path);
}

void TMainForm::Mru1Click(const QString& path)
{
    if (!MayReplaceResults())
        return;
    LoadScanFile(path);
}

// The names that left a zone at its last import, scanned under the zone's suffix.
void TMainForm::ZonesLoadDrops(const QString& path, const QString& suffix)
{
    if (!MayReplaceResults())
        return;
    if (const int at = CB1->findData(suffix); at >= 0)
        CB1->setCurrentIndex(at);
    LoadScanFile(
        path, QStringLiteral("Dropped from the zone of %1  - LOADED OK").arg(Text(ToUnicode(Bytes(suffix)))));
}

void TMainForm::ClipBtnClick()
{
    if (!MayReplaceResults())
        return;
    Memo1->setPlainText(QApplication::clipboard()->text());
    if (Memo1->toPlainText().isEmpty()) {
        TModal::Information(this, QStringLiteral("Clipboard empty. Nothing to load..."));
        return;
    }
    QByteArray bytes;
    for (const QString& line : Memo1->toPlainText().split(QLatin1Char('\n')))
        bytes += line.toLocal8Bit() + "\r\n";
    const QString scanFile = FDataFolder + QLatin1Char('/') + QLatin1String(ScanFileTxt);
    WriteWholeFile(scanFile, bytes);
    LoadScanFile(scanFile, QStringLiteral("Clipboard  - LOADED OK"));
}

// --- The run -------------------------------------------------------------------------------

TScanOptions TMainForm::ReadOptions() const
{
    TScanOptions options;
    options.MaxChars = SP1->value();
    options.MinChars = SP2->value();
    options.StripNumbers = StripNumChk->isChecked();
    options.StripHashes = StripHash->isChecked();
    options.IgnoreWords = FOptForm->IgnoreWordsActive();
    // Read from the Options dialog itself, so phrases edited there and left by Cancel still count.
    for (const QString& phrase : FOptForm->IgnorePhrases())
        options.IgnorePhrases.push_back(Bytes(phrase));
    options.IgnoreWay = FOptForm->IgnoreWay();
    options.NeverTwice = FOptForm->NeverTwiceActive();
    options.Sort = FOptForm->SortAlphaActive();
    options.TimeOut = FOptForm->TimeoutActive();
    options.International = FOptForm->InternationalActive();
    options.DnsFirst = FOptForm->DnsFirstActive();
    return options;
}

bool TMainForm::StartCommand(TScanRequest request, TActivity activity)
{
    const TScanCommand command = request.Command;
    // Both empty the lists: names not saved are asked about first, as before a load.
    const bool emptiesLists = command == TScanCommand::Run || command == TScanCommand::QuickSearch;
    if (emptiesLists && FActivity == TActivity::Idle && !MayReplaceResults())
        return false;
    const std::string refusal = FSession.Start(std::move(request));
    if (!refusal.empty()) {
        TModal::Information(this, Text(refusal));
        return false;
    }
    Animate1->SetActive(true);
    SetActivity(activity);
    // A run and a quick search begin with empty lists and an empty panel, and totals that say so.
    if (emptiesLists) {
        FUnsaved = false;
        FPanel.reset();
        Label3->clear();
        GB5->setTitle(QStringLiteral("Who Is?"));
        // A quick search shows no totals: those of an earlier run would describe other lists.
        if (command == TScanCommand::Run) {
            ShowTotals();
        } else {
            StatusBar1->setText(QStringLiteral("Ready..."));
            StatusBar2->setText(QStringLiteral("Ready..."));
        }
        UpdateCommands();
    }
    return true;
}

void TMainForm::SearchBtnClick()
{
    TScanRequest request;
    request.Command = TScanCommand::Run;
    request.Sources = {{TSourceKind::File, Bytes(Fod1FileName)}};
    request.Suffixes = ScanSuffixes();
    request.Options = ReadOptions();
    // A registry that rations its answers is warned of before the run spends what is left.
    if (!Fod1FileName.isEmpty()) {
        QStringList over;
        for (const TBudgetLeft& budget : FSession.BudgetsShort(request.Suffixes, FSourceWords))
            over << QStringLiteral("%1: %2 %3 left today%4")
                        .arg(Text(budget.Registry), QLocale().toString(budget.Left),
                             budget.Left == 1 ? QStringLiteral("question") : QStringLiteral("questions"),
                             request.Options.DnsFirst && FCore.AsksDns()
                                 ? QStringLiteral("; the DNS stage settles most taken names without asking")
                                 : QString());
        if (!over.isEmpty() &&
            !TModal::Question(this, QStringLiteral("This run may ask more questions than a registry allows "
                                                   "today.\n\n%1\n\nStart it anyway?")
                                        .arg(over.join(QLatin1Char('\n')))))
            return;
        // Past the budget only where the user said so.
        request.Options.OverBudget = !over.isEmpty();
    }
    if (!StartCommand(std::move(request), TActivity::Run)) {
        ShowTotals();
        return;
    }
    FTimeLeft.Start(FSourceLines, TTimeLeft::TClock::now());
    FSinceTotals.invalidate();
    TimeLeftLab->clear();
}

void TMainForm::CancelBtnClick()
{
    ShowTotals();
    FSession.Stop();
    FCounter.Stop();
    FPinger.Stop();
    if (FActivity == TActivity::WebLoad) {
        hget->Cancel();
        EndWebLoad();
    }
}

void TMainForm::AbortBtnClick()
{
    FSession.Stop();
    close();
}

void TMainForm::SrchReadyTimerTimer()
{
    FSearchImageIndex = FSearchImageIndex == SearchImageOff ? SearchImageOn : SearchImageOff;
    SearchBtn->setIcon(SearchImage(FSearchImageIndex));
}

void TMainForm::SearchBtnMouseEnter()
{
    SrchReadyTimer->stop();
}
