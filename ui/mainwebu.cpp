// TMainForm's making and unmaking, its wiring, the routine that enables the commands from what is
// running, and how the session's events reach the controls.
#include "mainwebu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QSplitter>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <cmath>

#include "Animate.h"
#include "Artwork.h"
#include "DesktopNotice.h"
#include "HttpGrabber.h"
#include "Idn.h"
#include "MRUList.h"
#include "ResultListModel.h"
#include "ResultView.h"
#include "TextBytes.h"
#include "UpdateCheck.h"
#include "WaitingGradient.h"
#include "WindowPlace.h"
#include "optionu.h"
#include "zonesu.h"

TMainForm::TMainForm(TAppCore& core, TMainFormSetup setup, QWidget* parent)
    : QMainWindow(parent), ICMP(setup.IcmpTransport ? std::move(setup.IcmpTransport) : SocketIcmpTransport()),
      FCore(core), FSession(core.Session()), FDataFolder(core.DataFolder()), FCounter(this), FPinger(this),
      FWordNetReader(this), FOpenUrl(std::move(setup.OpenUrl)), FNotify(std::move(setup.Notify)),
      FVersionFileAddress(setup.VersionFileAddress.empty() ? VersionFileAddress() : setup.VersionFileAddress)
{
    if (!FOpenUrl)
        FOpenUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    if (!FNotify)
        FNotify = NotifyDesktop;
    // The session's events are taken a few times a frame, not one by one: a fast registry settles
    // thousands of names a second, and drawing each on its own would cost more than asking it.
    FDrainTimer.setSingleShot(true);
    FDrainTimer.setInterval(DrainIntervalMs);
    connect(&FDrainTimer, &QTimer::timeout, this, [this] { FSession.Drain(*this); });
    connect(&FCore, &TAppCore::EventsWaiting, this, [this] {
        if (!FDrainTimer.isActive())
            FDrainTimer.start();
    });
    FDrawLater.setSingleShot(true);
    connect(&FDrawLater, &QTimer::timeout, this, [this] { BatchDone(); });
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("Kavimor - Sollentra"));
    setWindowIcon(Artwork::ProgramIcon());
    CreateControls();
    ConnectHandlers();
    for (QWidget* control : findChildren<QWidget*>())
        if (!control->toolTip().isEmpty())
            control->installEventFilter(this);

    FBrokenSettings = TIniCtrl::SetAsideBrokenFile();
    const QScreen* screen = QGuiApplication::primaryScreen();
    PlaceWindow(screen ? screen->availableGeometry() : QRect(0, 0, 1024, 768));
    // The recently-used lists load before the window's own creation handler runs.
    Mru2 = new TMRUList(QStringLiteral("Mru2"), QStringLiteral("LoadWebList"), this);
    Mru2->SetButton(SpeedButton3);
    Mru1 = new TMRUList(QStringLiteral("Mru1"), QStringLiteral("LoadFileList"), this);
    Mru1->SetButton(SpeedButton1);
    Mru1->OnClick = [this](const QString& path, bool&) { Mru1Click(path); };
    Mru2->OnClick = [this](const QString& address, bool&) { Guarded([&] { Mru2Click(address); }); };
    CreateGrabbers();
    Guarded([this] { Mru2->Load(&FReplacedSettings); });
    Guarded([this] { Mru1->Load(&FReplacedSettings); });
    CreateTrayIcon();
    FormCreate();
    FOptForm = new TOptForm(this);
    On(FOptForm, &TOptForm::Loaded, &TMainForm::OptFormLoaded);
    On(FOptForm, &TOptForm::Confirmed, &TMainForm::ApplyOptions);
    connect(FOptForm, &TOptForm::UpdateSuffixes, this,
            [this] { Guarded([this] { StartBootstrapUpdate(true); }); });
    auto* zones = new TZonesPage(FCore);
    FOptForm->AddPage(zones, QStringLiteral("Zones"));
    connect(zones, &TZonesPage::LoadDrops, this, [this](const QString& path, const QString& suffix) {
        Guarded([&] { ZonesLoadDrops(path, suffix); });
    });
    if (FCore.HasSuffixSources())
        CreateBootstrapGrabber();
    On(&FCore, &TAppCore::RegistriesChanged, &TMainForm::RegistriesChanged);
    RegistriesChanged();
    for (QComboBox* list : {CB1, CB2})
        connect(list->lineEdit(), &QLineEdit::editingFinished, this,
                [this, list] { Guarded([&] { SuffixTyped(list); }); });
    UpdateCommands();
    UpdateStatusHint();
    // The favourites' registries made ready while the window comes up: the first name typed then
    // draws its grid as fast as the next.
    std::vector<std::string> warnings; // told of as the settings were read
    FSession.Prepare(TAppCore::ReadDefaults(warnings).Favourites);
}

TMainForm::~TMainForm()
{
    // A field that loses its focus as the window's widgets go says its editing finished, to a
    // window already half gone.
    InstantSuffixes->blockSignals(true);
    Guarded([this] { Mru2->Save(); });
    Guarded([this] { Mru1->Save(); });
    FormDestroy();
}

void TMainForm::ConnectHandlers()
{
    On(CheckitBtn, &QToolButton::clicked, &TMainForm::CheckitBtnClick);
    On(SpeedButton2, &QToolButton::clicked, &TMainForm::SpeedButton2Click);
    On(ClipBtn, &QToolButton::clicked, &TMainForm::ClipBtnClick);
    On(GetNewFavPosts, &QToolButton::clicked, &TMainForm::GetNewFavPostsClick);
    On(AbortBtn, &QToolButton::clicked, &TMainForm::AbortBtnClick);
    On(OptBtn, &QToolButton::clicked, &TMainForm::OptBtnClick);
    On(SCForumsBtn, &QToolButton::clicked, &TMainForm::SCForumsBtnClick);
    On(SpeedButton4, &QToolButton::clicked, &TMainForm::SCForumsBtnClick);
    On(SearchBtn, &QPushButton::clicked, &TMainForm::SearchBtnClick);
    On(CancelBtn, &QPushButton::clicked, &TMainForm::CancelBtnClick);
    On(GenerateBtn, &QToolButton::clicked, &TMainForm::GenerateBtnClick);
    On(SrchReadyTimer, &QTimer::timeout, &TMainForm::SrchReadyTimerTimer);
    On(SuffixesBtn, &QToolButton::clicked, &TMainForm::SuffixesBtnClick);
    On(CB2, &QComboBox::activated, &TMainForm::CB2Change);
    On(QuickSearchBtn, &QPushButton::clicked, &TMainForm::QuickSearchBtnClick);
    On(QuickDom, &QLineEdit::returnPressed, &TMainForm::QuickDomKeyPress);
    On(LB1, &TResultView::doubleClicked, &TMainForm::LB1DblClick);
    On(LB2, &TResultView::doubleClicked, &TMainForm::LB2DblClick);
    On(RegDom, &QPushButton::clicked, &TMainForm::RegDomClick);
    On(WhoIsBtn, &QPushButton::clicked, &TMainForm::WhoIsBtnClick);
    On(PingBtn, &QPushButton::clicked, &TMainForm::PingBtnClick);
    On(CopyItem, &QAction::triggered, &TMainForm::CopyItemClick);
    On(MenuItem5, &QAction::triggered, &TMainForm::MenuItem5Click);
    On(RegDomItem, &QAction::triggered, &TMainForm::RegDomClick);
    On(MoreInfoItem, &QAction::triggered, &TMainForm::WhoIsBtnClick);
    On(MenuItem6, &QAction::triggered, &TMainForm::PingBtnClick);
    On(MenuItem3, &QAction::triggered, &TMainForm::MenuItem3Click);
    On(CheckAgainItem, &QAction::triggered, &TMainForm::CheckAgainItemClick);
    On(WatchItem, &QAction::triggered, &TMainForm::WatchItemClick);
    On(RemoveItem, &QAction::triggered, &TMainForm::RemoveItemClick);
    On(UnwatchItem, &QAction::triggered, &TMainForm::UnwatchItemClick);
    On(WatchTimer, &QTimer::timeout, &TMainForm::WatchTimerTimer);
    On(CheckAgainBtn, &QPushButton::clicked, &TMainForm::CheckAgainBtnClick);
    On(ExportBtn, &QToolButton::clicked, &TMainForm::ExportBtnClick);
    On(FilterEdit, &QLineEdit::textChanged, &TMainForm::FilterEditChange);
    for (TResultView* list : {LB1, LB2, LB3})
        On(list->Header(), &QHeaderView::sortIndicatorChanged, &TMainForm::FilterEditChange);
    On(LB1, &TResultView::clicked, &TMainForm::LB1Click);
    On(LB2, &TResultView::clicked, &TMainForm::LB2Click);
    On(LB3, &TResultView::clicked, &TMainForm::LB3Click);
    for (TResultView* list : {LB1, LB2, LB3}) {
        AttachModel(list, list->model());
        connect(list, &TResultView::customContextMenuRequested, this,
                [this, list](const QPoint& at) { Guarded([&] { ListMenuPopup(list, at); }); });
    }
}

void TMainForm::closeEvent(QCloseEvent* event)
{
    // A page still downloading is given up; nothing waits for it.
    if (FActivity == TActivity::WebLoad) {
        hget->Cancel();
        EndWebLoad();
    }
    // Closing never asks. A command in progress is stopped first, its questions cut short, and the
    // window closes as soon as it has ended.
    if (FActivity != TActivity::Idle) {
        FSession.Stop();
        FPinger.Stop();
        FCounter.Stop();
        FClosePending = true;
        event->ignore();
        return;
    }
    FClosePending = false;
    event->accept();
}

int TMainForm::ScalePercent() const
{
    return int(std::lround(devicePixelRatioF() * 100));
}

void TMainForm::PlaceWindow(const QRect& available)
{
    const auto read = [this](const char* name) {
        const QString section = QStringLiteral("Window");
        return ReadOrReplace([&] { return IniCtrl1.ReadInteger(section, QLatin1String(name), 0); }, 0,
                             section + QLatin1Char('/') + QLatin1String(name), &FReplacedSettings);
    };
    std::optional<QRect> saved;
    const int width = read("Width"), height = read("Height");
    if (width > 0 && height > 0)
        saved = QRect(read("Left"), read("Top"), width, height);
    // A size the user chose at this scale is theirs; one saved at another scale (QT_SCALE_FACTOR=2,
    // then 1) is kept only where it still holds the controls.
    const int savedScale = read("Scale"); // none before sizes were saved with their scale
    const bool sameScale = savedScale == 0 || savedScale == ScalePercent();
    // The frame is not known before the window is shown; a title bar and borders of this size are
    // what desktops draw.
    // No smaller than the controls need, where the screen has the room.
    const QSize needed = static_cast<QScrollArea*>(centralWidget())->widget()->minimumSizeHint();
    const QSize preferred = needed.expandedTo(QSize(PreferredWidth, PreferredHeight));
    const QRect place =
        WindowPlace(available, saved, preferred, QMargins(4, 32, 4, 4), sameScale ? QSize() : needed);
    resize(place.size());
    move(place.topLeft());
    // The options and answers as narrow as they can be, the lists the rest.
    QWidget* panel = Panes->widget(1);
    const int panelWidth = panel->minimumSizeHint().width();
    Panes->setSizes({std::max(0, place.width() - panelWidth), panelWidth});
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::ToolTip && !ShowsHint(static_cast<QWidget*>(watched)))
        return true;
    // The menu and Ctrl+C act on the list used last.
    for (TResultView* list : {LB1, LB2, LB3}) {
        if (watched == list && event->type() == QEvent::FocusIn && FActiveList != list) {
            FActiveList = list;
            UpdateCommands();
        }
        // The view's own Ctrl+C copies its current row only; where the key reaches the view
        // rather than the menu's shortcut, it copies the selection all the same.
        if (watched == list && event->type() == QEvent::KeyPress &&
            static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
            FActiveList = list;
            Guarded([this] { CopyItemClick(); });
            return true;
        }
    }
    // The grid's own Ctrl+C would copy the word of its current cell.
    if (watched == InstantGrid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->matches(QKeySequence::Copy)) {
        Guarded([this] { InstantGridCopy(); });
        return true;
    }
    if (watched == SearchBtn && event->type() == QEvent::Enter)
        SearchBtnMouseEnter();
    if (watched == Image1 && event->type() == QEvent::MouseButtonRelease)
        Guarded([this] { Image1Click(); });
    return QMainWindow::eventFilter(watched, event);
}

// --- What is running -----------------------------------------------------------------------

bool TMainForm::OffersMoreInfo(const std::string& suffix) const
{
    const auto row = FSession.Registries()->find(suffix);
    return row != FSession.Registries()->end() && row->second.MoreInfo;
}

void TMainForm::UpdateCommands()
{
    const bool idle = FActivity == TActivity::Idle;
    // One command at a time: a source loaded during a run would change what it reads, and a
    // suffix chosen would not be the one its names are filed under.
    for (QWidget* command : std::initializer_list<QWidget*>{
             SearchBtn, QuickSearchBtn, CheckitBtn, SpeedButton1, SpeedButton2, SpeedButton3, ClipBtn,
             GenerateBtn, CB1, CB2, SuffixesBtn, WhoIsBtn, PingBtn})
        command->setEnabled(idle);
    const bool moreInfo = OffersMoreInfo(FPanel ? FPanel->Suffix : ChosenSuffix(CB2));
    WhoIsBtn->setVisible(moreInfo);
    CheckAgainBtn->setEnabled(idle && FSession.NotAnswered.Count() > 0);
    // The lists' menu, from what the list it acts on has selected.
    const bool any = FActiveList->selectionModel() && FActiveList->selectionModel()->hasSelection();
    const bool one = SelectedEntry(FActiveList).has_value();
    const TListKind kind = KindOf(FActiveList);
    CopyItem->setEnabled(any);
    RemoveItem->setEnabled(any);
    CheckAgainItem->setEnabled(idle && any);
    WatchItem->setEnabled(any);
    MenuItem5->setEnabled(one);
    RegDomItem->setEnabled(one && kind == TListKind::Available);
    for (QAction* command : {MenuItem3, MenuItem6})
        command->setEnabled(idle && one && kind == TListKind::Registered);
    MoreInfoItem->setEnabled(idle && one && kind == TListKind::Registered && moreInfo);
    // The quick search shows each text it checks in the box.
    QuickDom->setReadOnly(FActivity == TActivity::QuickSearch);
}

void TMainForm::SetActivity(TActivity activity)
{
    FActivity = activity;
    UpdateCommands();
    if (activity == TActivity::Idle && FClosePending)
        QTimer::singleShot(0, this, &QWidget::close);
}

void TMainForm::ShowLater(std::function<void()> box)
{
    FLaterBoxes.push_back(std::move(box));
}

// --- The session's events --------------------------------------------------------------------

void TMainForm::NameSettled(const TSettled& settled)
{
    if (settled.Listed && settled.List == TListKind::Available)
        FUnsaved = true;
    // A name the cache settled leaves the panel as it was.
    if (settled.Asked)
        FLatestAnswer = settled.Answer;
}

void TMainForm::Checking(const std::string& text)
{
    QuickDom->setText(QString::fromLocal8Bit(text));
}

void TMainForm::Progress(std::size_t lines)
{
    FLatestProgress = int(std::min<std::size_t>(lines, std::size_t(PB1->maximum())));
}

void TMainForm::Status(const std::string& text)
{
    ShowWaiting(text);
}

void TMainForm::Finished(const TFinished& finished)
{
    Animate1->SetActive(false);
    TimeLeftLab->hide();
    if (finished.Command == TScanCommand::Run || finished.Command == TScanCommand::CheckAgain)
        ShowTotals();
    if (finished.Command == TScanCommand::QuickSearch || finished.Command == TScanCommand::MoreInfo)
        SetBusy(false);
    SetActivity(TActivity::Idle);
    if (finished.Command != TScanCommand::MoreInfo)
        ShowNotAnswered();
    if (!finished.Error.empty())
        ShowLater([error = finished.Error] { TModal::Error(QString::fromLocal8Bit(error)); });
    if (!finished.CutShort.empty())
        ShowLater(
            [this, cut = finished.CutShort] { TModal::Information(this, QString::fromLocal8Bit(cut)); });
    if (!finished.Refusals.empty()) {
        QStringList text;
        for (const std::string& refusal : finished.Refusals)
            text << Text(refusal);
        ShowLater([this, text] { TModal::Information(this, text.join(QLatin1Char('\n'))); });
    }
}

void TMainForm::BatchDone()
{
    // Drawn ten times a second at most, and at the end: redrawing the panel for every name would
    // cost a fast run more than its questions.
    // What is left undrawn is drawn when its interval is up, even if no event comes by then.
    int drawIn = 0;
    const auto due = [&drawIn](const QElapsedTimer& since, int intervalMs) {
        if (!since.isValid() || since.elapsed() >= intervalMs)
            return true;
        const int left = int(intervalMs - since.elapsed());
        drawIn = drawIn == 0 ? left : std::min(drawIn, left);
        return false;
    };
    if (FActivity == TActivity::Idle || due(FSinceShown, ShowIntervalMs)) {
        FSinceShown.start();
        if (FLatestProgress) {
            PB1->setValue(*FLatestProgress);
            FLatestProgress.reset();
        }
        FlushLists();
    }
    // The latest answer, the totals and the time left, four times a second at most: a new answer
    // lays the panel's text out anew, and none can be read faster anyway.
    if (FLatestAnswer && (FActivity == TActivity::Idle || due(FSinceAnswer, TotalsIntervalMs))) {
        FSinceAnswer.start();
        ShowAnswer(*FLatestAnswer);
        FLatestAnswer.reset();
    }
    if ((FActivity == TActivity::Run || FActivity == TActivity::CheckAgain) &&
        due(FSinceTotals, TotalsIntervalMs)) {
        FSinceTotals.start();
        ShowTotals();
        ShowNotAnswered();
        ShowTimeLeft();
    }
    if (drawIn > 0 && !FDrawLater.isActive())
        FDrawLater.start(drawIn);
    // Shown after the drain, each on its own: a box runs the window's loop.
    if (!FLaterBoxes.empty())
        QTimer::singleShot(0, this, [this] {
            const std::vector<std::function<void()>> boxes = std::move(FLaterBoxes);
            FLaterBoxes.clear();
            for (const std::function<void()>& box : boxes)
                box();
        });
}

// --- Status line -----------------------------------------------------------------------------

void TMainForm::SetBusy(bool busy)
{
    StatusBar3->setText(busy ? QStringLiteral("Busy...") : QStringLiteral("Ready..."));
    WaitGrad->setEnabled(busy);
    WaitGrad->setVisible(busy);
}

void TMainForm::ShowNotAnswered()
{
    const std::size_t count = FSession.NotAnswered.Count();
    // A quick search or a ping keeps its "Busy..." until it ends.
    if (FActivity != TActivity::Idle && FActivity != TActivity::Run && FActivity != TActivity::CheckAgain)
        return;
    const QString text = count ? QStringLiteral("Not answered %1").arg(count) : QStringLiteral("Ready...");
    if (StatusBar3->text().startsWith(QStringLiteral("Waiting")))
        FStatusBeforeWait = text;
    else
        StatusBar3->setText(text);
    UpdateStatusHint();
    UpdateCommands();
}

void TMainForm::UpdateStatusHint()
{
    QStringList hint;
    const TResultList& names = FSession.NotAnswered;
    for (std::size_t i = 0; i < std::min(names.Count(), MaxNamesInHint); ++i)
        hint << Text(ToUnicode(names.Domain(i)));
    if (names.Count() > MaxNamesInHint)
        hint << QStringLiteral("and %1 more").arg(names.Count() - MaxNamesInHint);
    // What the registries that ration their answers still allow today.
    for (const TBudgetLeft& budget : FSession.BudgetsLeft())
        if (budget.Left < budget.Limit)
            hint << QStringLiteral("%1: %2 of %3 questions left today")
                        .arg(Text(budget.Registry))
                        .arg(QLocale().toString(budget.Left), QLocale().toString(budget.Limit));
    StatusBar3->setToolTip(hint.join(QLatin1Char('\n')));
}

void TMainForm::ShowWaiting(const std::string& text)
{
    if (text.empty()) {
        StatusBar3->setText(FStatusBeforeWait);
        return;
    }
    if (!StatusBar3->text().startsWith(QStringLiteral("Waiting")))
        FStatusBeforeWait = StatusBar3->text();
    StatusBar3->setText(QString::fromUtf8(text));
}
