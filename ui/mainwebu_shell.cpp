// TMainForm's start-up and shut-down, the options it takes from the store and the Options dialog,
// the notification-area icon and the about box.
#include "mainwebu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QShowEvent>
#include <QTableWidget>
#include <QToolButton>

#include <sys/utsname.h>

#include <algorithm>
#include <filesystem>
#include <iterator>

#include "Animate.h"
#include "AppCore.h"
#include "Controls.h"
#include "Ideas.h"
#include "Modal.h"
#include "TextBytes.h"
#include "TrayIcon.h"
#include "aboutu.h"
#include "lookupw.h"
#include "myutils.h"
#include "optionu.h"
#include "suffixpick.h"

namespace {
// The caption's two pieces, kept scrambled like the other texts of the program's maker.
constexpr const char* CaptionMaker = "K7a1v4i0m9o3r";
constexpr const char* CaptionProgram = "S2o8l5l6e1n3t0r9a";

// The platform version as major and minor number joined by a dot: the kernel's, here.
QString PlatformVersion()
{
    utsname name{};
    if (::uname(&name) != 0)
        return {};
    const QStringList numbers = QString::fromLatin1(name.release).split(QLatin1Char('.'));
    return numbers.size() < 2 ? QString()
                              : numbers[0] + QLatin1Char('.') + numbers[1].section(QLatin1Char('-'), 0, 0);
}
} // namespace

void TMainForm::FormCreate()
{
    // Set in code, which raises no "activated": the change handlers do not run.
    CB1->setCurrentIndex(0);
    CB2->setCurrentIndex(0);
    // Older versions kept the caches in the folder the program started in; they move once, so a
    // cache a user built is not lost, and what saves that never ended left behind goes.
    const std::filesystem::path data = FDataFolder.toStdString();
    for (const std::string& moved : MoveCacheFiles(std::filesystem::current_path(), data))
        FMovedCaches << QString::fromStdString(moved);
    RemoveUnfinishedSaves(data);
    RestoreResultLists();
    ShowWatchList();
    FExtraSuffixes = ReadOrReplace(
        [this] {
            return IniCtrl1.ReadStrings(QStringLiteral("ScanSuffixes"), QStringLiteral("S"),
                                        TSuffixPicker::MaxChecked);
        },
        QStringList(), QStringLiteral("ScanSuffixes"), &FReplacedSettings);
    ShowExtraSuffixes();
}

void TMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    Guarded([this] { FormShow(); });
}

void TMainForm::resizeEvent(QResizeEvent* event)
{
    QMainWindow::resizeEvent(event);
    ShowBanner();
    SizeInstantGrid();
}

void TMainForm::ShowBanner()
{
    Image1->setVisible(InstantGrid->isHidden() && height() >= BannerMinHeight);
}

void TMainForm::FormShow()
{
    if (!FFirstShow)
        return;
    for (QWidget* control : findChildren<QWidget*>())
        control->setToolTipDuration(HintHidePauseMs);
    FFirstShow = false;
    // The instant grid's synonyms read WordNet's index: read once, off the window's thread.
    try {
        FWordNetReader.Start([folder = FCore.IdeaData().WordNetFolder](
                                 const TStopSignal&, const TBackgroundTask::TPost&) { ReadWordNet(folder); },
                             [] {});
    } catch (const std::runtime_error&) {
        // Without the program's own files the grid shows names without ideas, and says why there.
    }
    // At start one value that cannot be read costs only itself: the others still apply.
    for (QCheckBox* box : {StripNumChk, StripHash}) {
        const QString section =
            box == StripNumChk ? QStringLiteral("StripNumbers") : QStringLiteral("StripHash");
        box->setChecked(ReadOrReplace(
            [&] { return IniCtrl1.ReadBool(section, QStringLiteral("Active"), box->isChecked()); },
            box->isChecked(), section + QStringLiteral("/Active"), &FReplacedSettings));
    }
    FStarting = true;
    LoadOptions();
    FStarting = false;
    LoadServers();
    StartBootstrapUpdateIfDue();
    setWindowTitle(Latin1(Unscramble(CaptionMaker)) + QStringLiteral(" - ") +
                   Latin1(Unscramble(CaptionProgram)));
    if (PlatformVersion() == QLatin1String("5.0"))
        Animate1->show();
    if (!FBrokenSettings.isEmpty())
        TModal::Information(this,
                            QStringLiteral("The settings could not be read and were reset to their defaults. "
                                           "The old settings file was kept as %1.")
                                .arg(FBrokenSettings));
    if (!FReplacedSettings.isEmpty())
        TModal::Information(this,
                            QStringLiteral("These settings could not be read and were replaced by their "
                                           "defaults:\n") +
                                FReplacedSettings.join(QLatin1Char('\n')));
    FReplacedSettings.clear();
    if (!FListsNotice.isEmpty())
        TModal::Information(this, FListsNotice);
    FListsNotice.clear();
    if (!FMovedCaches.isEmpty())
        StatusBar1->setText(
            QStringLiteral("Moved %1 cache files to %2").arg(FMovedCaches.size()).arg(FDataFolder));
}

void TMainForm::LoadOptions()
{
    FOptForm->LoadControls(FStarting ? &FReplacedSettings : nullptr);
    OptFormLoaded();
}

void TMainForm::LoadServers()
{
    std::vector<std::string> rejected;
    FCore.LoadServers(rejected);
    if (rejected.empty())
        return;
    QString text =
        QStringLiteral("These entries of the \"Servers\" settings were not understood and are ignored:");
    for (const std::string& entry : rejected)
        text += QLatin1Char('\n') + Latin1(entry);
    TModal::Information(this, text);
}

void TMainForm::OptFormLoaded()
{
    FRunCount =
        ReadOrReplace(
            [this] { return IniCtrl1.ReadInteger(QStringLiteral("RC"), QStringLiteral("SearchIndex"), 1); },
            1, QStringLiteral("RC/SearchIndex"), FStarting ? &FReplacedSettings : nullptr) +
        1;
    if (FRunCount % 5 == 0)
        StartUpdateCheck();
    LoadFavourites();
    ApplyOptions();
}

// The options a command needs it reads when it starts; these take effect at once.
void TMainForm::ApplyOptions()
{
    Tico->SetActive(FOptForm->RunInTrayActive());
    if (FOptForm->SortAlphaActive()) {
        FSession.Registered.SetSorted();
        FSession.Available.SetSorted();
        FSession.NotAnswered.SetSorted();
    }
    FShowHints = FOptForm->ShowHintsActive();
}

bool TMainForm::ShowsHint(const QWidget* control) const
{
    const QWidget* ownSwitch[] = {QuickDom, StatusBar1, StatusBar2, FileLab};
    return FShowHints ||
           std::find(std::begin(ownSwitch), std::end(ownSwitch), control) != std::end(ownSwitch);
}

void TMainForm::OptBtnClick()
{
    TModal::Exec(*FOptForm);
}

void TMainForm::SCForumsBtnClick()
{
    TAboutBox box(this);
    TModal::Exec(box);
}

// The window is never hidden for the icon's sake: a desktop without a notification area would
// leave no way back to it.
void TMainForm::CreateTrayIcon()
{
    TrayMenu = Make<QMenu>("TrayMenu", this);
    QAction* menuItem1 = Named(TrayMenu->addAction(QStringLiteral("Open Sollentra")), "MenuItem1");
    TrayMenu->addSeparator();
    QAction* about2 = Named(TrayMenu->addAction(QStringLiteral("About")), "About2");
    QAction* exit2 = Named(TrayMenu->addAction(QStringLiteral("Exit")), "Exit2");
    Tico = new TTrayIcon(QStringLiteral("Tico"), this);
    Tico->SetPopupMenu(TrayMenu);

    On(menuItem1, &QAction::triggered, &TMainForm::MenuItem1Click);
    On(about2, &QAction::triggered, &TMainForm::SCForumsBtnClick);
    On(exit2, &QAction::triggered, &TMainForm::AbortBtnClick);
    On(Tico, &TTrayIcon::OnDblClick, &TMainForm::TicoDblClick);
    On(Tico, &TTrayIcon::OnMouseUp, &TMainForm::TicoMouseUp);
    On(Tico, &TTrayIcon::OnPopup, &TMainForm::TicoMouseUp);
}

void TMainForm::TicoDblClick()
{
    showNormal();
    activateWindow();
}

void TMainForm::MenuItem1Click()
{
    TicoDblClick();
}

void TMainForm::TicoMouseUp()
{
    raise();
    activateWindow();
}

// Each step on its own: a store that cannot be written must not cost the cache or leave the scan
// file behind.
void TMainForm::FormDestroy()
{
    Guarded([this] {
        IniCtrl1.WriteBool(QStringLiteral("StripNumbers"), QStringLiteral("Active"),
                           StripNumChk->isChecked());
        IniCtrl1.WriteBool(QStringLiteral("StripHash"), QStringLiteral("Active"), StripHash->isChecked());
        // Where it was, and at what scale, for the next start; a window never shown has nowhere to be.
        if (!FFirstShow)
            for (const auto& [name, value] : {std::pair{"Left", x()},
                                              {"Top", y()},
                                              {"Width", width()},
                                              {"Height", height()},
                                              {"Scale", ScalePercent()}})
                IniCtrl1.WriteInteger(QStringLiteral("Window"), QLatin1String(name), value);
        // Never loaded, the counter is not known, and writing it would start it again.
        if (FRunCount > 0)
            IniCtrl1.WriteInteger(QStringLiteral("RC"), QStringLiteral("SearchIndex"), FRunCount);
    });
    Guarded([this] { FSession.SaveCaches(); });
    // Closing asks nothing, so what the lists hold is kept for the next start instead.
    Guarded([this] { KeepResultLists(); });
    QFile::remove(FDataFolder + QLatin1Char('/') + QLatin1String(ScanFileTxt));
}
