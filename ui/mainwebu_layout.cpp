// TMainForm's layout: every control in its place with its caption and hint.
#include "mainwebu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QSortFilterProxyModel>
#include <QSpinBox>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "Animate.h"
#include "Artwork.h"
#include "Controls.h"
#include "ResultListModel.h"
#include "ResultView.h"
#include "WaitingGradient.h"
#include "suffixpick.h"

namespace {
QToolButton* ToolButton(const char* name, const QString& caption)
{
    auto* button = Make<QToolButton>(name);
    button->setText(caption);
    button->setAutoRaise(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

// The narrow arrow beside a load button that carries its recently-used list.
QToolButton* ArrowButton(const char* name)
{
    auto* button = Make<QToolButton>(name);
    button->setArrowType(Qt::DownArrow);
    button->setAutoRaise(true);
    button->setFixedWidth(14);
    // A click on the arrow opens the recent list, as users expect of an arrow beside a button; the
    // button beside it runs the load.
    button->setPopupMode(QToolButton::InstantPopup);
    return button;
}

QSplitter* Splitter(const char* name, Qt::Orientation orientation, std::initializer_list<QWidget*> panes)
{
    auto* splitter = Make<QSplitter>(name);
    splitter->setOrientation(orientation);
    splitter->setChildrenCollapsible(false);
    for (QWidget* pane : panes)
        splitter->addWidget(pane);
    return splitter;
}

QPushButton* Button(const char* name, const QString& caption, const QString& hint = {})
{
    auto* button = Make<QPushButton>(name, caption);
    button->setToolTip(hint);
    return button;
}

QLabel* StatusLabel(const char* name)
{
    auto* label = Make<QLabel>(name, QStringLiteral("Ready..."));
    label->setTextFormat(Qt::PlainText);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}

// Filled from the registry table; a suffix may be typed, with completion from the list.
QComboBox* SuffixList(const char* name)
{
    auto* list = Make<QComboBox>(name);
    list->setEditable(true);
    list->setInsertPolicy(QComboBox::NoInsert);
    list->completer()->setCompletionMode(QCompleter::PopupCompletion);
    list->completer()->setFilterMode(Qt::MatchStartsWith);
    list->completer()->setCaseSensitivity(Qt::CaseInsensitive);
    return list;
}

// The tight column of a list's group: a short window at twice the scale needs every line for rows.
QVBoxLayout* ListColumn(QGroupBox* group)
{
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(4, 2, 4, 4);
    column->setSpacing(2);
    return column;
}

// The tight grid of the two option groups, whose heights the design fixes.
QGridLayout* CompactGrid(QGroupBox* group)
{
    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(6, 2, 6, 2);
    grid->setVerticalSpacing(2);
    return grid;
}

QSpinBox* SpinField(const char* name, int value)
{
    auto* field = Make<QSpinBox>(name);
    field->setRange(1, 99);
    field->setValue(value);
    field->setFixedWidth(48);
    return field;
}

} // namespace

// The two images "S&tart Scan" blinks between once a source is loaded.
QIcon TMainForm::SearchImage(int index)
{
    QPixmap picture(12, 12);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::darkGray);
    painter.setBrush(index == TMainForm::SearchImageOn ? QColor(0x30, 0xb0, 0x40) : QColor(0xc8, 0xc8, 0xc8));
    painter.drawEllipse(QRectF(1.5, 1.5, 9, 9));
    return QIcon(picture);
}

void TMainForm::CreateControls()
{
    auto* central = new QWidget;
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(CreateToolBar());
    column->addWidget(CreateInstantSearch());

    CreateListMenu();
    GB1 = Make<QGroupBox>("GB1", QStringLiteral("Registered"));
    GB1->setMinimumWidth(119);
    // Bold as designed, in the theme's link colour: pure blue is nearly unreadable on a dark theme.
    GB1->setStyleSheet(QStringLiteral("QGroupBox#GB1 { font-weight: bold; color: palette(link); }"));
    LB1 = CreateResultList("LB1", FSession.Registered, QStringLiteral("Double click to visit"));
    ListColumn(GB1)->addWidget(LB1);
    GB2 = Make<QGroupBox>("GB2", QStringLiteral("Available"));
    GB2->setMinimumWidth(120);
    LB2 = CreateResultList("LB2", FSession.Available, QStringLiteral("Double click to register"));
    ListColumn(GB2)->addWidget(LB2);
    GB6 = Make<QGroupBox>("GB6", QStringLiteral("Not answered"));
    LB3 = CreateResultList("LB3", FSession.NotAnswered,
                           QStringLiteral("Names no registry settled: select them and check them again"));
    CheckAgainBtn = Button("CheckAgainBtn", QStringLiteral("Check a&gain"),
                           QStringLiteral("Asks the registries again about every name not answered"));
    auto* unanswered = ListColumn(GB6);
    unanswered->addWidget(LB3, 1);
    unanswered->addWidget(CheckAgainBtn);
    FActiveList = LB1;

    FilterEdit = Make<QLineEdit>("FilterEdit");
    FilterEdit->setPlaceholderText(QStringLiteral("Filter the lists by name"));
    FilterEdit->setClearButtonEnabled(true);
    FilterEdit->setToolTip(QStringLiteral("Shows only the names that contain this text, in every list"));
    // Every pane's share is the user's to change: the lists side by side, the lists against the
    // panel of options and answers.
    auto* second = Splitter("ListSplit2", Qt::Vertical, {GB2, GB6, CreateWatchList()});
    second->setStretchFactor(0, 3);
    second->setStretchFactor(1, 2);
    second->setStretchFactor(2, 1);
    auto* lists = new QWidget;
    auto* listColumn = new QVBoxLayout(lists);
    listColumn->setContentsMargins(0, 0, 0, 0);
    listColumn->setSpacing(2);
    listColumn->addWidget(FilterEdit);
    listColumn->addWidget(Splitter("ListSplit", Qt::Horizontal, {GB1, second}), 1);
    auto* right = new QWidget;
    auto* rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    rightColumn->setSpacing(2);
    rightColumn->addWidget(CreateScanOptions());
    rightColumn->addWidget(CreateQuickSearch());
    rightColumn->addWidget(CreateWhoIsPanel(), 1);
    Panes = Splitter("Panes", Qt::Horizontal, {lists, right});
    // The lists take the width the window gains.
    Panes->setStretchFactor(0, 1);
    Panes->setStretchFactor(1, 0);
    Panes->setContentsMargins(2, 2, 2, 2);
    column->addWidget(Panes, 1);

    column->addWidget(CreateStatusLine());
    Image1 = Make<QLabel>("Image1");
    Image1->hide(); // until the window is known to be tall enough
    Image1->setFixedHeight(90);
    Image1->setAlignment(Qt::AlignCenter);
    Image1->setCursor(Qt::PointingHandCursor);
    Image1->setPixmap(Artwork::Banner());
    Image1->installEventFilter(this);
    column->addWidget(Image1);
    FileLab = StatusLabel("FileLab");
    TimeLeftLab = StatusLabel("TimeLeftLab");
    TimeLeftLab->clear();
    TimeLeftLab->hide();
    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(2);
    bottom->addWidget(FileLab, 1);
    bottom->addWidget(TimeLeftLab, 1);
    column->addLayout(bottom);
    // On a screen smaller than the controls need (a laptop at twice the scale), the window still
    // fits: its contents scroll instead.
    auto* fit = Make<QScrollArea>("Fit");
    fit->setWidgetResizable(true);
    fit->setFrameShape(QFrame::NoFrame);
    fit->setWidget(central);
    setCentralWidget(fit);

    SrchReadyTimer = Make<QTimer>("SrchReadyTimer", this);
    SrchReadyTimer->setInterval(750);
    QuickDom->setFocus();
}

// One menu for the three lists: it acts on the list it was opened on, and each item is enabled
// from what that list has selected.
void TMainForm::CreateListMenu()
{
    takendomsmenu = Make<QMenu>("takendomsmenu", this);
    const auto item = [this](const char* name, const QString& caption) {
        return Named(takendomsmenu->addAction(caption), name);
    };
    CopyItem = item("CopyItem", QStringLiteral("&Copy"));
    CopyItem->setShortcut(QKeySequence::Copy);
    // Ctrl+C belongs to the list that has the focus.
    CopyItem->setShortcutContext(Qt::WidgetShortcut);
    takendomsmenu->addSeparator();
    MenuItem5 = item("MenuItem5", QStringLiteral("Open in &Browser"));
    RegDomItem = item("RegDomItem", QStringLiteral("&Register Domain"));
    MoreInfoItem = item("MoreInfoItem", QStringLiteral("&More Info"));
    MenuItem6 = item("MenuItem6", QStringLiteral("&Ping Domain"));
    MenuItem3 = item("MenuItem3", QStringLiteral("&WhoIS"));
    takendomsmenu->addSeparator();
    CheckAgainItem = item("CheckAgainItem", QStringLiteral("Check a&gain"));
    WatchItem = item("WatchItem", QStringLiteral("&Watch"));
    WatchItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    WatchItem->setShortcutContext(Qt::WidgetShortcut);
    RemoveItem = item("RemoveItem", QStringLiteral("Re&move from list"));
    RemoveItem->setShortcut(QKeySequence::Delete);
    RemoveItem->setShortcutContext(Qt::WidgetShortcut);
}

TResultView* TMainForm::CreateResultList(const char* name, TResultList& list, const QString& hint)
{
    auto* view = Make<TResultView>(name);
    const int index = &list == &FSession.Registered ? 0 : &list == &FSession.Available ? 1 : 2;
    FModels[index] = new TResultListModel(list, view);
    FFiltered[index] = new QSortFilterProxyModel(view);
    FFiltered[index]->setFilterCaseSensitivity(Qt::CaseInsensitive);
    FFiltered[index]->setSortCaseSensitivity(Qt::CaseInsensitive);
    FFiltered[index]->setSortRole(Qt::UserRole);
    view->setModel(FModels[index]);
    QStringList captions;
    QList<int> widths;
    // As wide as that many average characters, plus the cell's margins.
    for (const TResultColumn& column : ResultColumns) {
        captions << QString::fromLatin1(column.Caption);
        widths << view->fontMetrics().horizontalAdvance(QString(column.Characters, QLatin1Char('n'))) + 12;
    }
    view->SetColumns(captions, widths);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->addAction(CopyItem);
    view->addAction(RemoveItem);
    view->addAction(WatchItem);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setToolTip(hint);
    view->setCursor(Qt::PointingHandCursor);
    return view;
}

QWidget* TMainForm::CreateToolBar()
{
    auto* bar = Make<QWidget>("ToolBar1");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(1);
    CheckitBtn = ToolButton("CheckitBtn", QStringLiteral("Load &File"));
    SpeedButton1 = ArrowButton("SpeedButton1");
    SpeedButton2 = ToolButton("SpeedButton2", QStringLiteral("Load &Web"));
    SpeedButton3 = ArrowButton("SpeedButton3");
    ClipBtn = ToolButton("ClipBtn", QStringLiteral("Load &Clip"));
    GetNewFavPosts = ToolButton("GetNewFavPosts", QStringLiteral("&Save Search"));
    ExportBtn = ToolButton("ExportBtn", QStringLiteral("Ex&port Results\u2026"));
    ExportBtn->setToolTip(
        QStringLiteral("Writes the lists, with what each verdict rests on, as CSV or JSON"));
    OptBtn = ToolButton("OptBtn", QStringLiteral("&Options"));
    SCForumsBtn = ToolButton("SCForumsBtn", QStringLiteral("&About"));
    SpeedButton4 = ToolButton("SpeedButton4", QStringLiteral("&Help"));
    AbortBtn = ToolButton("AbortBtn", QStringLiteral("E&xit"));
    for (QWidget* button : {CheckitBtn, SpeedButton1, SpeedButton2, SpeedButton3, ClipBtn, GetNewFavPosts,
                            ExportBtn, OptBtn, SCForumsBtn, SpeedButton4})
        row->addWidget(button);
    row->addStretch(1);
    row->addWidget(AbortBtn);
    return bar;
}

QWidget* TMainForm::CreateScanOptions()
{
    auto* group = Make<QGroupBox>("GB3", QStringLiteral("File / Web page Scan Options"));
    group->setMinimumHeight(84);
    auto* grid = CompactGrid(group);
    CB1 = SuffixList("CB1");
    SuffixesBtn = Make<QToolButton>("SuffixesBtn");
    // As wide as its widest caption from the start, so a count of suffixes never widens the window.
    SuffixesBtn->setText(QStringLiteral("Suffixes\u2026 (+%1)").arg(TSuffixPicker::MaxChecked));
    SuffixesBtn->setMinimumWidth(SuffixesBtn->sizeHint().width());
    SuffixesBtn->setText(QStringLiteral("Suffixes\u2026"));
    SuffixesBtn->setToolTip(QStringLiteral("Check every name under more suffixes than the one chosen"));
    SP1 = SpinField("SP1", 10);
    SP2 = SpinField("SP2", 4);
    // A minimum above the maximum would pass no name at all: raising one pulls the other along.
    connect(SP2, &QSpinBox::valueChanged, SP1, [this](int minimum) {
        if (SP1->value() < minimum)
            SP1->setValue(minimum);
    });
    connect(SP1, &QSpinBox::valueChanged, SP2, [this](int maximum) {
        if (SP2->value() > maximum)
            SP2->setValue(maximum);
    });
    SearchBtn = Button("SearchBtn", QStringLiteral("S&tart Scan"),
                       QStringLiteral("Runs a loaded file or a web page scan"));
    SearchBtn->setIcon(SearchImage(FSearchImageIndex));
    SearchBtn->installEventFilter(this);
    CancelBtn = Button("CancelBtn", QStringLiteral("Stop Sca&n"));
    StripNumChk = Make<QCheckBox>("StripNumChk", QStringLiteral("Strip Numbers"));
    StripNumChk->setChecked(true);
    StripHash = Make<QCheckBox>("StripHash", QStringLiteral("Strip Hashes"));
    // The caption is the program's own; what it strips is said here.
    StripHash->setToolTip(QStringLiteral("Removes hyphens (-) from names"));
    StripHash->setChecked(true);
    // Three short rows rather than two long ones: the panel stays narrow enough for the lists to
    // have the width.
    grid->addWidget(Make<QLabel>("Label5", QStringLiteral("Type")), 0, 0);
    auto* type = new QHBoxLayout;
    type->setSpacing(2);
    type->addWidget(CB1, 1);
    type->addWidget(SuffixesBtn);
    grid->addLayout(type, 0, 1, 1, 5);
    grid->addWidget(Make<QLabel>("Label1", QStringLiteral("Max Chars")), 1, 0);
    grid->addWidget(SP1, 1, 1);
    grid->addWidget(Make<QLabel>("Label2", QStringLiteral("Min Chars")), 1, 2);
    grid->addWidget(SP2, 1, 3);
    grid->addWidget(StripNumChk, 1, 4);
    grid->addWidget(StripHash, 1, 5);
    grid->addWidget(SearchBtn, 2, 0, 1, 2);
    grid->addWidget(CancelBtn, 2, 2, 1, 2);
    return group;
}

QWidget* TMainForm::CreateQuickSearch()
{
    auto* group = Make<QGroupBox>("GB4", QStringLiteral("Quick Domain Search"));
    group->setMinimumHeight(65);
    auto* grid = CompactGrid(group);
    QuickDom = Make<QLineEdit>("QuickDom");
    QuickDom->setToolTip(QStringLiteral("Type any name or word\n"
                                        "You can use * as a wild card for characters a..z\n"
                                        "i.e. running search for micr* will result in * being replaced "
                                        "with characters from a..z in turn"));
    CB2 = SuffixList("CB2");
    QuickSearchBtn = Button("QuickSearchBtn", QStringLiteral("&Quick Search"),
                            QStringLiteral("Runs a search based on domain name typed"));
    CoolName = Make<QCheckBox>("CoolName", QStringLiteral("Suggest cool domain name"));
    grid->addWidget(Make<QLabel>("Label4", QStringLiteral("www.")), 0, 0);
    grid->addWidget(QuickDom, 0, 1);
    grid->addWidget(CB2, 0, 2);
    grid->addWidget(QuickSearchBtn, 1, 1);
    auto* ideas = new QHBoxLayout;
    ideas->addWidget(CoolName);
    ideas->addWidget(CreateGenerateButton());
    grid->addLayout(ideas, 1, 2);
    grid->setColumnStretch(1, 1);
    return group;
}

QWidget* TMainForm::CreateWhoIsPanel()
{
    GB5 = Make<QGroupBox>("GB5", QStringLiteral("Who Is?"));
    auto* column = new QVBoxLayout(GB5);
    column->setContentsMargins(4, 2, 4, 4);
    auto* bar = new QHBoxLayout;
    RegDom = Button("RegDom", QStringLiteral("Register Domain"));
    PingBtn = Button("PingBtn", QStringLiteral("Ping Domain"),
                     QStringLiteral("Ping any domain from the list of existing (Registered) domains"));
    WhoIsBtn = Button("WhoIsBtn", QStringLiteral("More Info"),
                      QStringLiteral("More detailed information for .com .net & .org domains"));
    bar->addWidget(RegDom);
    bar->addWidget(PingBtn);
    bar->addWidget(WhoIsBtn);
    bar->addStretch(1);
    column->addLayout(bar);
    auto* scroll = Make<QScrollArea>("ScrollBox1");
    scroll->setWidgetResizable(true);
    // A few lines at the least: in a short window the lists need the room more.
    scroll->setMinimumHeight(scroll->fontMetrics().height() * 2);
    // WHOIS answers are foreign text: shown as it is, never as markup.
    Label3 = Make<QLabel>("Label3");
    Label3->setTextFormat(Qt::PlainText);
    Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label3->setTextInteractionFlags(Qt::TextSelectableByMouse);
    scroll->setWidget(Label3);
    column->addWidget(scroll, 1);
    Memo1 = Make<QPlainTextEdit>("Memo1");
    Memo1->hide();
    column->addWidget(Memo1);
    return GB5;
}

QWidget* TMainForm::CreateStatusLine()
{
    // As tall as its text needs, at every scale: a fixed height squashed the text.
    auto* line = Make<QWidget>("StatusLine");
    auto* row = new QHBoxLayout(line);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    StatusBar1 = StatusLabel("StatusBar1");
    Animate1 = Make<TAnimate>("Animate1");
    Animate1->hide();
    StatusBar2 = StatusLabel("StatusBar2");
    StatusBar3 = StatusLabel("StatusBar3");
    row->addWidget(StatusBar1, 3);
    row->addWidget(Animate1);
    row->addWidget(StatusBar2, 3);
    row->addWidget(StatusBar3, 2);

    PB1 = Make<QProgressBar>("PB1");
    PB1->setFixedWidth(155);
    PB1->setRange(0, 10000);
    PB1->setValue(0);
    PB1->setTextVisible(true);
    PB1->setFormat(QStringLiteral("%p%"));
    PB1->setAlignment(Qt::AlignCenter);
    // Light under dark text whatever the palette, so the percentage reads on the bar and beside it.
    PB1->setStyleSheet(QStringLiteral("QProgressBar { border: 1px solid palette(mid); background: #fff8d8; "
                                      "color: #202020; text-align: center; }"
                                      "QProgressBar::chunk { background: #f0d000; }"));
    row->addWidget(PB1);
    // The busy bar lies over the progress bar.
    WaitGrad = Make<TWaitingGradient>("WaitGrad", PB1);
    WaitGrad->setGeometry(2, 4, 151, 10);
    WaitGrad->SetEndColor(Qt::red);
    WaitGrad->hide();
    WaitGrad->setEnabled(false);
    return line;
}
