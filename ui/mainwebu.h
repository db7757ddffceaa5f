// TMainForm: the program's one main window. It shows the scan session of the program's core (which
// asks the registries on workers of its own) and owns the ping client, the grabbers and the timers;
// it carries
// the controls of the scan: the sources, the result lists, the scan and quick-search options, the
// "Who Is?" panel and the status line. A command reads the controls into one request, makes one
// call to the session, and afterwards only draws the events the session reports; the window never
// waits on the network. Its implementation is split by concern: layout, scan, results, quick search,
// browser hand-off, the "Who Is?" panel, web sources, suffixes and the shell (start-up, options,
// tray), each in a mainwebu_*.cpp of its own.
#pragma once

#include <QElapsedTimer>
#include <QIcon>
#include <QMainWindow>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

#include "AppCore.h"
#include "BackgroundTask.h"
#include "IcmpClient.h"
#include "IniCtrl.h"
#include "Modal.h"
#include "ScanSession.h"
#include "SuffixTable.h"
#include "Suffixes.h"
#include "TimeLeft.h"
#include "WatchList.h"

class QAbstractItemModel;
class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class TResultView;
class QMenu;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QSortFilterProxyModel;
class QSpinBox;
class QSplitter;
class QTableWidget;
class QTimer;
class QToolButton;
class QTreeWidget;
class TAnimate;
class TMRUList;
class TOptForm;
class TResultListModel;
class TTrayIcon;
class TWaitingGradient;
class THttpGrabber;

// What the window reaches outside the program through, given to it when it is made; tests record
// the addresses handed to the browser.
struct TMainFormSetup
{
    // Hands an address to the desktop's web browser; false when nothing could be started.
    std::function<bool(const QUrl&)> OpenUrl;
    // How the ping reaches the network; none means ICMP sockets.
    std::unique_ptr<TIcmpTransport> IcmpTransport;
    // Where the update check finds the version file; empty means the maker's site.
    std::string VersionFileAddress;
    // Tells the user of a watched name's change outside the window (summary, body); false when it
    // could not. None means a desktop notification.
    std::function<bool(const QString&, const QString&)> Notify;
};

// What is running; one routine enables the commands from it.
enum class TActivity
{
    Idle,
    Loading, // a source's lines are counted
    Run,
    QuickSearch,
    Recheck,    // the "WhoIS" command of the Registered list
    CheckAgain, // names of the lists asked again
    MoreInfo,
    Ping,
    WebLoad, // "Load &Web": the page downloads in the background
};

class TMainForm : public QMainWindow, private TScanEvents
{
    Q_OBJECT

  public:
    // The filter of both file dialogs.
    static constexpr const char* TextFileFilter =
        "Text files (*.txt)|*.txt|ASCII files|*.asc|All files (*.*)|*.*";
    // The scan file written for the clipboard and web sources, in the data folder.
    static constexpr const char* ScanFileTxt = "scanfile.txt";
    // The three lists as the window left them, kept for its next start, in the data folder.
    static constexpr const char* KeptListsFile = "lists.jsonl";
    // Image indexes of "S&tart Scan" while it blinks.
    static constexpr int SearchImageOn = 79;
    static constexpr int SearchImageOff = 80;
    // How often the watched names are looked over for the ones due to be asked.
    static constexpr int WatchIntervalMs = 10 * 60 * 1000;
    // How many changes one notification names before it only counts them.
    static constexpr std::size_t MaxChangesNamed = 3;
    // How many of the names not answered the status line's hint lists.
    static constexpr std::size_t MaxNamesInHint = 50;
    // How long a hint stays up.
    static constexpr int HintHidePauseMs = 4000;
    // The client area a first start opens with, where the screen has the room: every list shows a
    // 30-character domain whole, and the whole window fits a 1366 × 768 screen.
    static constexpr int PreferredWidth = 1240;
    static constexpr int PreferredHeight = 780;
    // The banner shows only in a window at least this tall: in a shorter one the lists need the room.
    static constexpr int BannerMinHeight = 740;
    // The least time between two showings of the latest answer, the totals and the time left during
    // a command.
    static constexpr int TotalsIntervalMs = 250;
    // The longest the session's events wait before the window takes them.
    static constexpr int DrainIntervalMs = 10;
    // The least time between two showings of the progress and the lists during a command.
    static constexpr int ShowIntervalMs = 100;

    // core lives longer than the window.
    explicit TMainForm(TAppCore& core, TMainFormSetup setup = {}, QWidget* parent = nullptr);
    ~TMainForm() override;

    TIcmpClient ICMP;

    // Binds the scan file to path and shows it as loaded once its lines are counted, off the
    // window's thread; the common end of every source. A path that is no regular file, or cannot
    // be read, is refused with a message and leaves the window as it was. source names it on the
    // status line when it is not the file itself ("Clipboard  - LOADED OK").
    void LoadScanFile(const QString& path, const QString& source = {});

    TActivity Activity() const { return FActivity; }
    // Whether the Available list holds names found since they were last saved or exported.
    bool HasUnsavedNames() const { return FUnsaved; }
    // The suffixes a run checks every name under: "Type", then those ticked under "Suffixes…".
    std::vector<std::string> ScanSuffixes() const;
    // The options a command runs with, as the controls and the Options dialog hold them.
    TScanOptions ReadOptions() const;
    const QString& WebAddress() const { return FWebAddress; }
    // The update check's run counter: 0 until the options were first loaded.
    int RunCount() const { return FRunCount; }
    // Places the window on a screen whose free area is available: where it was closed, when that
    // fits (kept in the store), else at its preferred size; the lists get the width the options and
    // answers do not need.
    void PlaceWindow(const QRect& available);
    // Whether the control's hint shows: those that follow the window's hint switch hide theirs
    // while "Show Hints" is off.
    bool ShowsHint(const QWidget* control) const;

  protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void CreateControls();
    QWidget* CreateToolBar();
    QWidget* CreateScanOptions();
    QWidget* CreateQuickSearch();
    QToolButton* CreateGenerateButton();
    QWidget* CreateWhoIsPanel();
    QWidget* CreateStatusLine();
    TResultView* CreateResultList(const char* name, TResultList& list, const QString& hint);
    void CreateListMenu();
    void ConnectHandlers();
    // Connects signal to a handler of the window; a failure escaping it goes to the error box.
    template <class Sender, class Signal> void On(Sender* sender, Signal signal, void (TMainForm::*handler)())
    {
        connect(sender, signal, this, [this, handler] { Guarded([&] { (this->*handler)(); }); });
    }
    static QIcon SearchImage(int index);
    // Replaces the file's contents, or throws naming the file; the old contents stay on failure.
    static void WriteWholeFile(const QString& path, const QByteArray& bytes);
    // Enables every command from what is running: nothing may load a source, change a suffix or
    // start another check while one is in progress; the options, the saving and the about box
    // stay free.
    void UpdateCommands();
    void SetActivity(TActivity activity);
    // A box from a handler of the session's events: shown once the events are delivered, so that
    // no modal loop runs inside a drain.
    void ShowLater(std::function<void()> box);

    // Starts the command; a refusal is shown and false returned.
    bool StartCommand(TScanRequest request, TActivity activity);

    // TScanEvents
    void NameSettled(const TSettled& settled) override;
    void Checking(const std::string& text) override;
    void Progress(std::size_t lines) override;
    void Status(const std::string& text) override;
    void DetailsReady(const TDetails& details) override;
    void Finished(const TFinished& finished) override;
    void InstantSettled(const TSettled& settled) override;
    void InstantFinished(const TFinished& finished) override;
    void WatchSettled(const TSettled& settled) override;
    void WatchFinished(const TFinished& finished) override;
    void BatchDone() override;

    // The scale the window is drawn at, in percent: what its saved size was measured in.
    int ScalePercent() const;
    void FormCreate();
    void FormShow();
    void FormDestroy();
    void LoadOptions();
    // Lays the "Servers" section of the store over the registry table; says once what it did not take.
    void LoadServers();
    // The table was built again: the selectors and Options show what it holds.
    void RegistriesChanged();
    // Shows a wait for a registry's limit on the status line, and puts back what was there after it.
    void ShowWaiting(const std::string& text);
    // "Not answered N" on the status line, while no wait is shown there.
    void ShowNotAnswered();
    // The status line's hint: the names not answered and what the registries allow today.
    void UpdateStatusHint();
    void ShowTotals();
    // The lines done of the source, and the time left when the pace tells it.
    void ShowTimeLeft();
    void SetBusy(bool busy);
    // The part of loading the options that follows the Options dialog's controls being filled.
    void OptFormLoaded();
    void ApplyOptions();
    // Fetches the version file in the background when RunCount says a check is due; once a run.
    void StartUpdateCheck();
    void HGetUpdDoneStream(const std::string& stream);
    void OptBtnClick();
    void SCForumsBtnClick();
    void Mru1Click(const QString& path);
    void ZonesLoadDrops(const QString& path, const QString& suffix);
    void TicoDblClick();
    void MenuItem1Click();
    void TicoMouseUp();
    void CreateTrayIcon();
    void CreateGrabbers();

    void CheckitBtnClick();
    void ClipBtnClick();
    void SearchBtnClick();
    void CancelBtnClick();
    void AbortBtnClick();
    void SrchReadyTimerTimer();
    void SearchBtnMouseEnter();
    void GetNewFavPostsClick();
    // Whether the available names not yet saved may be replaced by a load: asks to save them first.
    bool MayReplaceResults();
    // Keeps the lists for the next start; throws naming the file on failure.
    void KeepResultLists();
    // Puts back the lists kept at the last close; what could not be read is set aside and told.
    void RestoreResultLists();
    // The suffixes: the table, the selectors, the bootstrap (mainwebu_suffixes.cpp).
    void FillSuffixLists();
    // The suffix a selector has chosen, in ASCII form.
    static std::string ChosenSuffix(const QComboBox* list);
    // A suffix typed into a selector: chosen when the table knows it, refused with a message else.
    void SuffixTyped(QComboBox* list);
    void ShowExtraSuffixes();
    void SuffixesBtnClick();
    void CB2Change();
    void CreateBootstrapGrabber();
    void StartBootstrapUpdateIfDue();
    // asked: by "Update suffix list", which is answered with a message; else on the status line.
    void StartBootstrapUpdate(bool asked);
    void BootstrapArrived(const std::string& stream);
    void BootstrapFailed(const std::string& why);
    // The end of counting a source's lines: the source shown as loaded.
    void ScanFileCounted(const QString& path, const QString& source, std::size_t lines);

    void QuickSearchBtnClick();
    void GenerateBtnClick();
    void QuickDomKeyPress();

    // The watch list (mainwebu_watch.cpp): the watched names, asked when due while the program runs.
    QWidget* CreateWatchList();
    // Shows the watch list's file as it stands.
    void ShowWatchList();
    void WatchItemClick();
    void UnwatchItemClick();
    void WatchTimerTimer();
    // Tells each change once: in a notification, and on the status line.
    void TellWatchChanges(const std::vector<TWatchChange>& changes);

    // The instant search (mainwebu_instant.cpp): the typed name under every favourite suffix.
    QWidget* CreateInstantSearch();
    void InstantDomChange();
    void InstantTimerTimer();
    void InstantDomKeyPress();
    void InstantGridClick();
    void InstantGridCopy();
    // The favourite suffixes as typed in InstantSuffixes: kept when the table knows each.
    void InstantSuffixesEdited();
    void LoadFavourites();
    // Shows settled in its cell: its state in a word and a colour, and what it rests on as its hint.
    void ShowCell(int row, int column, const TSettled* settled);
    // The grid as tall as its rows, or as the window has room for.
    void SizeInstantGrid();
    // The banner shows while the instant grid does not and the window is tall enough for it.
    void ShowBanner();

    // The "Who Is?" panel. The program's own texts break lines with CR; shown, each becomes a line
    // break (a label takes a lone CR for a space).
    void ShowAnswer(const std::string& answer);
    void ShowPanelText(const std::string& text);
    // Makes the panel show entry: its notice, and the commands that act on it.
    void ShowInPanel(const TResultEntry& entry, TListKind list);
    // Whether More Info is offered for suffix: its registry's record names a registrar's server.
    bool OffersMoreInfo(const std::string& suffix) const;
    // The results (mainwebu_results.cpp): the three lists, their menu, the filter, export.
    TResultList& ListOf(const TResultView* view) const;
    TListKind KindOf(const TResultView* view) const;
    // The rows of view's list that view has selected, in the list's order.
    std::vector<std::size_t> SelectedRows(const TResultView* view) const;
    // The entry of view's current row, when it is selected; none else.
    std::optional<TResultEntry> SelectedEntry(const TResultView* view) const;
    // Shows model in view, with the handlers of its selection.
    void AttachModel(TResultView* view, QAbstractItemModel* model);
    void ListMenuPopup(TResultView* view, const QPoint& at);
    void FilterEditChange();
    void CopyItemClick();
    void RemoveItemClick();
    void CheckAgainItemClick();
    void CheckAgainBtnClick();
    void CheckAgain(const std::vector<TResultEntry>& entries);
    void ExportBtnClick();
    void FlushLists();
    void LB3Click();
    // Says how to pick a domain when the panel shows no registered one, for a command that would
    // verb it; true then.
    bool NoDomainPicked(const char* verb);
    void LB1Click();
    void LB2Click();
    void MenuItem3Click();
    void MenuItem5Click();
    void WhoIsBtnClick();
    void PingBtnClick();
    void PingDone(const std::string& error);

    // Starts the desktop's web browser with address and returns at once; when the desktop cannot
    // open it, says so, showing the address to copy.
    void OpenInBrowser(const std::string& address);
    void LB1DblClick();
    void LB2DblClick();
    void RegDomClick();
    void Image1Click();

    void SpeedButton2Click();
    void Mru2Click(const QString& address);
    void StartWebLoad();
    void hgetDoneFile();
    void hgetError(const std::string& error);
    // The end of a web load, however it went: the busy display off, the commands back.
    void EndWebLoad();

    TIniCtrl IniCtrl1;
    TAppCore& FCore;
    TScanSession& FSession;   // the core's
    QString FDataFolder;      // the core's
    QTimer FDrainTimer;       // started when the session has events, drains them when it fires
    TBackgroundTask FCounter; // counts a source's lines
    TBackgroundTask FPinger;
    TBackgroundTask FWordNetReader; // reads WordNet's index before the first keystroke needs it
    std::function<bool(const QUrl&)> FOpenUrl;
    std::function<bool(const QString&, const QString&)> FNotify;
    std::vector<TResultEntry> FWatchSettled; // by the watch check in progress
    TActivity FActivity = TActivity::Idle;
    QString FStatusBeforeWait;
    std::string FPingText; // the panel's text during a ping run, in the program's own line ends
    // What the events of the last drains brought, to show at the next showing.
    std::optional<std::string> FLatestAnswer;
    std::optional<int> FLatestProgress;
    QElapsedTimer FSinceShown;
    QElapsedTimer FSinceAnswer;
    QTimer FDrawLater; // draws what the last drain left undrawn once its interval is up
    std::vector<std::function<void()>> FLaterBoxes;
    std::optional<TResultEntry> FPanel;
    // The instant grid: its suffixes (the columns), its names (the rows), and each cell once settled.
    std::vector<std::string> FFavourites;
    std::vector<TCandidate> FInstantNames;
    std::vector<std::optional<TSettled>> FCells; // row by row
    TResultView* FActiveList = nullptr;          // the list the menu and Ctrl+C act on: the last one used
    bool FUnsaved = false;                       // names came into Available since the last save or export
    std::size_t FSourceLines = 0;                // of the scan file loaded
    std::size_t FSourceWords = 0;
    TTimeLeft FTimeLeft;
    QElapsedTimer FSinceTotals;
    QStringList FExtraSuffixes; // ticked under "Suffixes…", besides "Type"
    bool FBootstrapAsked = false;

    QString Fod1FileName; // the scan file; empty while no source is loaded
    QString FWebAddress;  // the page of the current or last web load
    std::string FVersionFileAddress;
    bool FUpdateCheckStarted = false;
    bool FUpdateAsked = false;
    int FSearchImageIndex = SearchImageOff;
    bool FClosePending = false; // a close asked for while a command was running
    bool FFirstShow = true;
    QString FBrokenSettings;       // where an unreadable settings file was set aside at start
    QStringList FMovedCaches;      // cache files brought over from the start-up folder
    QStringList FReplacedSettings; // values that could not be read at start and took their defaults
    QString FListsNotice;          // what the lists kept at the last close lost, told at the first showing
    bool FStarting = false;        // the first showing reads the options
    bool FShowHints = true;
    int FRunCount = 0;
    TOptForm* FOptForm = nullptr;

    QToolButton* CheckitBtn = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* ClipBtn = nullptr;
    QToolButton* GetNewFavPosts = nullptr;
    QToolButton* OptBtn = nullptr;
    QToolButton* SCForumsBtn = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* AbortBtn = nullptr;
    QSplitter* Panes = nullptr; // the lists beside the options and answers
    QGroupBox* GB1 = nullptr;
    TResultView* LB1 = nullptr;
    QGroupBox* GB2 = nullptr;
    TResultView* LB2 = nullptr;
    QGroupBox* GB6 = nullptr;
    TResultView* LB3 = nullptr;
    QPushButton* CheckAgainBtn = nullptr;
    QLineEdit* FilterEdit = nullptr;
    QToolButton* ExportBtn = nullptr;
    QLabel* TimeLeftLab = nullptr;
    QComboBox* CB1 = nullptr;
    QToolButton* SuffixesBtn = nullptr;
    QSpinBox* SP1 = nullptr;
    QSpinBox* SP2 = nullptr;
    QPushButton* SearchBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
    QCheckBox* StripNumChk = nullptr;
    QCheckBox* StripHash = nullptr;
    QLineEdit* InstantDom = nullptr;
    QLineEdit* InstantSuffixes = nullptr;
    QTableWidget* InstantGrid = nullptr;
    QLabel* InstantNote = nullptr; // why the typed text cannot be asked as typed
    QTimer* InstantTimer = nullptr;
    QLineEdit* QuickDom = nullptr;
    QComboBox* CB2 = nullptr;
    QPushButton* QuickSearchBtn = nullptr;
    QCheckBox* CoolName = nullptr;
    QToolButton* GenerateBtn = nullptr;
    QGroupBox* GB5 = nullptr;
    QPushButton* RegDom = nullptr;
    QPushButton* PingBtn = nullptr;
    QPushButton* WhoIsBtn = nullptr;
    QLabel* Label3 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QLabel* StatusBar1 = nullptr;
    TAnimate* Animate1 = nullptr;
    QLabel* StatusBar2 = nullptr;
    QLabel* StatusBar3 = nullptr;
    QProgressBar* PB1 = nullptr;
    TWaitingGradient* WaitGrad = nullptr;
    QLabel* Image1 = nullptr;
    QLabel* FileLab = nullptr;
    QMenu* takendomsmenu = nullptr; // the menu of every list
    QAction* CopyItem = nullptr;
    QAction* MenuItem5 = nullptr; // "Open in Browser"
    QAction* RegDomItem = nullptr;
    QAction* MoreInfoItem = nullptr;
    QAction* MenuItem6 = nullptr; // "Ping Domain"
    QAction* MenuItem3 = nullptr; // "WhoIS"
    QAction* CheckAgainItem = nullptr;
    QAction* WatchItem = nullptr;
    QAction* RemoveItem = nullptr;
    QGroupBox* GB7 = nullptr;
    QTreeWidget* WatchView = nullptr;
    QAction* UnwatchItem = nullptr;
    QTimer* WatchTimer = nullptr;
    QSortFilterProxyModel* FFiltered[3] = {}; // LB1, LB2, LB3 while the filter holds text
    TResultListModel* FModels[3] = {};

    QTimer* SrchReadyTimer = nullptr;
    TMRUList* Mru1 = nullptr;
    TMRUList* Mru2 = nullptr;
    TTrayIcon* Tico = nullptr;
    THttpGrabber* hget = nullptr;
    THttpGrabber* HGetUpd = nullptr;
    THttpGrabber* HGetBoot = nullptr; // IANA's bootstrap
    QMenu* TrayMenu = nullptr;
};
