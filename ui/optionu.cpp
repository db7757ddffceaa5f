// The Options dialog: its controls, the load from and write to the store, and the ignore list.
#include "optionu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Controls.h"
#include "Modal.h"
#include "ignword.h"

namespace {
// Store keys: each switch writes its "Active" value under its own section, the ignore phrases go
// under "Ignore" with the "List" prefix, and the ignore way goes under "IgnoreWay"/"IgWay".
const QString Active = QStringLiteral("Active");
const QString IgnoreSection = QStringLiteral("Ignore");
const QString IgnorePrefix = QStringLiteral("List");
const QString IgnoreWaySection = QStringLiteral("IgnoreWay");
const QString IgnoreWayName = QStringLiteral("IgWay");

// Case-insensitive order, as a user reads the list; the exact compare only breaks ties so that the
// order never depends on the order of adding.
bool SortsBefore(const QString& a, const QString& b)
{
    // For example, "apple" sorts before "Banana", and "Banana" before "banana": they are equal
    // folded, and 'B' comes before 'b' in the exact compare.
    const int folded = QString::compare(a, b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : QString::compare(a, b) < 0;
}

bool IsEnter(const QKeyEvent& event)
{
    return event.key() == Qt::Key_Return || event.key() == Qt::Key_Enter;
}
} // namespace

// Each row gives a store section, a default and the box it drives. The constructor, LoadControls
// and OKBtnClick all walk this table. The section name need not match the box, as ShowAllHints is
// stored under "Browser".
const TOptForm::TSwitch TOptForm::Switches[9] = {
    {"RunInTray", true, &TOptForm::InTrChk},     {"NeverTwice", true, &TOptForm::NeverTwice},
    {"Sort Alpha", false, &TOptForm::SortAlpha}, {"Ignore Words", false, &TOptForm::IgnoreWords},
    {"Timeout", true, &TOptForm::TimeOut},       {"Check For Upd", true, &TOptForm::CheckUpg},
    {"Browser", true, &TOptForm::ShowAllHints},  {"International", true, &TOptForm::International},
    {"DNS First", true, &TOptForm::DnsFirst},
};

TOptForm::TOptForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OptForm"));
    setWindowTitle(QStringLiteral("Options"));
    CreateControls();
    // Until the store is read, the options stand at their defaults.
    for (const TSwitch& option : Switches)
        (this->*option.Box)->setChecked(option.Default);
    // The design's 448 x 278, grown by the options and the suffix list added since, and by the tabs
    // and the zones' list.
    setFixedSize(520, 390);

    connect(OKBtn, &QPushButton::clicked, this, &TOptForm::OKBtnClick);
    connect(AbortBtn, &QPushButton::clicked, this, &TOptForm::AbortBtnClick);
    // Only the Add handler is wrapped in Guarded, so an exception from the phrase dialog is caught
    // there.
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { Guarded([this] { SpeedButton1Click(); }); });
    connect(SpeedButton2, &QPushButton::clicked, this, &TOptForm::SpeedButton2Click);
    connect(UpdateSuffixesBtn, &QPushButton::clicked, this, &TOptForm::UpdateSuffixes);
}

QCheckBox* TOptForm::CreateCheckBox(const char* name, const char* caption)
{
    // The caption is read as Latin-1.
    return Make<QCheckBox>(name, QString::fromLatin1(caption), this);
}

void TOptForm::CreateControls()
{
    L3 = Make<QLabel>("L3", QStringLiteral("Ignore words"), this);
    IgnrWay = Make<QComboBox>("IgnrWay", this);
    IgnrWay->addItems({QStringLiteral("Ending"), QStringLiteral("Begining"), QStringLiteral("Containing")});
    IgnCB = Make<QListWidget>("IgnCB", this);
    // The list's size is fixed regardless of the dialog's layout.
    IgnCB->setFixedSize(193, 77);
    IgnCB->setSelectionMode(QAbstractItemView::ExtendedSelection);
    IgnCB->setFocusPolicy(Qt::ClickFocus); // out of the Tab order
    SpeedButton1 = Make<QPushButton>("SpeedButton1", QStringLiteral("Add"), this);
    SpeedButton1->setToolTip(QStringLiteral("Add word from Ignore List"));
    SpeedButton2 = Make<QPushButton>("SpeedButton2", QStringLiteral("Remove"), this);
    SpeedButton2->setToolTip(QStringLiteral("Remove word from Ignore List"));
    Image1 = Make<QLabel>("Image1", this);
    Image1->setFixedSize(32, 32);
    Image1->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(32, 32));

    IgnoreWords = CreateCheckBox("IgnoreWords", "Ignore words list active");
    SortAlpha = CreateCheckBox("SortAlpha", "Sort names alphabetically");
    ShowAllHints = CreateCheckBox("ShowAllHints", "Show Hints");
    TimeOut = CreateCheckBox("TimeOut", "Time out if server is unavailable");
    InTrChk = CreateCheckBox("InTrChk", "Run in Tray");
    CheckUpg = CreateCheckBox("CheckUpg", "Check for upgrades");
    NeverTwice = CreateCheckBox("NeverTwice", "Never check domain twice");
    International = CreateCheckBox("International", "International names");
    International->setToolTip(QStringLiteral("Keep the letters of every script, as in \"z\u00fcrich\""));
    DnsFirst = CreateCheckBox("DnsFirst", "Ask the DNS first (saves the registries' limits)");
    SuffixListLab = Make<QLabel>("SuffixListLab", this);
    SuffixListLab->setWordWrap(true);
    UpdateSuffixesBtn = Make<QPushButton>("UpdateSuffixesBtn", QStringLiteral("Update suffix list"), this);
    UpdateSuffixesBtn->setAutoDefault(false);

    OKBtn = Make<QPushButton>("OKBtn", QStringLiteral("OK"), this);
    AbortBtn = Make<QPushButton>("AbortBtn", QStringLiteral("Cancel"), this);
    // Enter belongs to the dialog as a whole (FormKeyPress), not to the focused button.
    for (QPushButton* button : {SpeedButton1, SpeedButton2, OKBtn, AbortBtn})
        button->setAutoDefault(false);

    auto* listButtons = new QVBoxLayout;
    listButtons->addWidget(SpeedButton1);
    listButtons->addWidget(SpeedButton2);
    listButtons->addStretch();
    auto* ignore = new QGridLayout;
    ignore->addWidget(L3, 0, 0);
    ignore->addWidget(IgnrWay, 0, 1);
    ignore->addWidget(IgnCB, 1, 0, 1, 2);
    ignore->addLayout(listButtons, 1, 2);
    auto* top = new QHBoxLayout;
    top->addLayout(ignore);
    top->addStretch();
    top->addWidget(Image1, 0, Qt::AlignTop);

    auto* left = new QVBoxLayout;
    auto* right = new QVBoxLayout;
    // DnsFirst sits in neither column; it is added below them on its own row.
    for (QCheckBox* box : {IgnoreWords, SortAlpha, ShowAllHints, TimeOut, International})
        left->addWidget(box);
    for (QCheckBox* box : {InTrChk, CheckUpg, NeverTwice})
        right->addWidget(box);
    auto* switches = new QHBoxLayout;
    switches->addLayout(left);
    switches->addLayout(right);
    auto* suffixes = new QHBoxLayout;
    suffixes->addWidget(SuffixListLab, 1);
    suffixes->addWidget(UpdateSuffixesBtn);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(AbortBtn);

    // The "General" page is always the first tab. AddPage appends further tabs after it.
    auto* general = new QWidget;
    general->setObjectName(QStringLiteral("GeneralPage"));
    auto* body = new QVBoxLayout(general);
    body->setContentsMargins(8, 8, 8, 4);
    body->addLayout(top);
    body->addLayout(switches);
    body->addWidget(DnsFirst);
    body->addLayout(suffixes);
    body->addStretch();
    OptTabs = Make<QTabWidget>("OptTabs", this);
    OptTabs->setDocumentMode(true);
    OptTabs->addTab(general, QStringLiteral("General"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(OptTabs, 1);
    buttons->setContentsMargins(8, 4, 8, 4);
    layout->addLayout(buttons);
}

void TOptForm::AddPage(QWidget* page, const QString& caption)
{
    OptTabs->addTab(page, caption);
}

// Every value is read through ReadOrReplace, with its default and its "section/key" name, and the
// replaced list is passed along. The ignore list is cleared and refilled through InsertSorted, so
// the stored order does not matter.
void TOptForm::LoadControls(QStringList* replaced)
{
    for (const TSwitch& option : Switches) {
        const QString section = QString::fromLatin1(option.Section);
        (this->*option.Box)
            ->setChecked(ReadOrReplace([&] { return IniCtrl1.ReadBool(section, Active, option.Default); },
                                       option.Default, section + QLatin1Char('/') + Active, replaced));
    }
    IgnCB->clear();
    for (const QString& phrase :
         ReadOrReplace([&] { return IniCtrl1.ReadStrings(IgnoreSection, IgnorePrefix); }, QStringList(),
                       IgnoreSection, replaced))
        InsertSorted(phrase);
    // A stored index outside the list leaves no way selected.
    IgnrWay->setCurrentIndex(
        ReadOrReplace([&] { return IniCtrl1.ReadInteger(IgnoreWaySection, IgnoreWayName, 0); }, 0,
                      IgnoreWaySection + QLatin1Char('/') + IgnoreWayName, replaced));
}

bool TOptForm::RunInTrayActive() const
{
    return InTrChk->isChecked();
}
bool TOptForm::NeverTwiceActive() const
{
    return NeverTwice->isChecked();
}
bool TOptForm::SortAlphaActive() const
{
    return SortAlpha->isChecked();
}
bool TOptForm::IgnoreWordsActive() const
{
    return IgnoreWords->isChecked();
}
bool TOptForm::TimeoutActive() const
{
    return TimeOut->isChecked();
}
bool TOptForm::CheckForUpdActive() const
{
    return CheckUpg->isChecked();
}
bool TOptForm::ShowHintsActive() const
{
    return ShowAllHints->isChecked();
}
bool TOptForm::InternationalActive() const
{
    return International->isChecked();
}
bool TOptForm::DnsFirstActive() const
{
    return DnsFirst->isChecked();
}

void TOptForm::SetSuffixListText(const QString& text)
{
    SuffixListLab->setText(text);
}

// Returns the phrases in the list's shown, sorted order.
QStringList TOptForm::IgnorePhrases() const
{
    QStringList phrases;
    for (int row = 0; row < IgnCB->count(); ++row)
        phrases << IgnCB->item(row)->text();
    return phrases;
}

// The combo's row number is cast straight to TIgnoreWay, so the three items must stay in the
// enum's order. No selection (-1) gives None.
TIgnoreWay TOptForm::IgnoreWay() const
{
    const int index = IgnrWay->currentIndex();
    return index < 0 ? TIgnoreWay::None : static_cast<TIgnoreWay>(index);
}

// Moves past every item the new text does not sort before, so the text lands after equal items.
// Inserting "b" into "a", "c" stops at row 1.
void TOptForm::InsertSorted(const QString& text)
{
    int row = 0;
    while (row < IgnCB->count() && !SortsBefore(text, IgnCB->item(row)->text()))
        ++row;
    IgnCB->insertItem(row, text);
}

void TOptForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only an opening reloads; the window coming back from minimised or covered does not.
    if (!event->spontaneous())
        FormActivate();
}

void TOptForm::keyPressEvent(QKeyEvent* event)
{
    // Enter reaches here from every control, as none of them takes it (no button is auto-default).
    if (!FormKeyPress(*event))
        QWidget::keyPressEvent(event);
}

void TOptForm::FormActivate()
{
    // Moves the dialog by the difference between the screen's free-area centre and the frame's
    // centre, which centres it.
    if (const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen())
        move(shown->availableGeometry().center() - frameGeometry().center() + pos());
    // Loaded is emitted only when the load succeeded, and the first phrase, if any, is made
    // current.
    Guarded([this] {
        LoadControls();
        if (IgnCB->count() > 0)
            IgnCB->setCurrentRow(0);
        emit Loaded();
    });
}

// Escape is Cancel, as in every dialog of the desktop.
bool TOptForm::FormKeyPress(const QKeyEvent& event)
{
    if (event.key() == Qt::Key_Escape) {
        AbortBtnClick();
        return true;
    }
    if (!IsEnter(event))
        return false;
    OKBtnClick();
    return true;
}

// Writes every switch, then the phrases, then the way. Confirmed is emitted and the dialog closes
// only after all the writes succeed.
void TOptForm::OKBtnClick()
{
    // A failing write ends here with the dialog still open; the writes before it stay.
    Guarded([this] {
        for (const TSwitch& option : Switches)
            IniCtrl1.WriteBool(QString::fromLatin1(option.Section), Active, (this->*option.Box)->isChecked());
        IniCtrl1.WriteStrings(IgnoreSection, IgnorePrefix, IgnorePhrases());
        IniCtrl1.WriteInteger(IgnoreWaySection, IgnoreWayName, IgnrWay->currentIndex());
        emit Confirmed();
        accept();
    });
}

void TOptForm::AbortBtnClick()
{
    reject();
}

// An empty phrase is ignored, as is one equal to a listed phrase in any letter case, such as
// "Shop" when "shop" is already there.
void TOptForm::SpeedButton1Click()
{
    TIgnForm form(this);
    if (!TModal::Exec(form))
        return;
    const QString phrase = form.PhraseText();
    if (phrase.isEmpty())
        return;
    for (int row = 0; row < IgnCB->count(); ++row)
        if (QString::compare(IgnCB->item(row)->text(), phrase, Qt::CaseInsensitive) == 0)
            return;
    InsertSorted(phrase);
}

void TOptForm::SpeedButton2Click()
{
    // Only the item with the focus mark goes, however many are selected.
    delete IgnCB->currentItem();
}
