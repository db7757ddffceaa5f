// TMainForm's instant search: the name typed into InstantDom, shown at once under every favourite
// suffix (and, with "Suggest cool domain name", its suggested names below), each cell filled in as
// the cache, the DNS or its registry settles it. The session asks a registry only once the typing
// pauses, and never for a text typed over.
#include "mainwebu.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <stdexcept>

#include "AppCore.h"
#include "Controls.h"
#include "Grade.h"
#include "Ideas.h"
#include "Idn.h"
#include "IniCtrl.h"
#include "Modal.h"
#include "QuickSearch.h"
#include "ResultText.h"
#include "TextBytes.h"
#include "TypedName.h"

namespace {
// A keystroke's pause before the grid shows the text: fast typing draws it once.
constexpr int InstantDelayMs = 40;
// How many of a name's best ideas the grid shows below it, with "Suggest cool domain name".
constexpr std::size_t GridVariants = 24;
// How many rows the grid shows before it scrolls.
constexpr int GridRowsShown = 4;

// A cell's state in a word and a colour: never the colour alone.
struct TCellLook
{
    const char* Word;
    QColor Colour;
};

TCellLook LookOf(const TSettled* settled)
{
    if (!settled)
        return {"checking", QColor(0xff, 0xf1, 0xb8)};
    const TResultEntry& entry = settled->Entry;
    switch (GradeOf(entry)) {
    case TGrade::Reserved:
        return {"reserved", QColor(0xdd, 0xdd, 0xdd)};
    case TGrade::Registered:
        if (entry.Signals.Kind == TSignal::Parked)
            return {"parked", QColor(0xf3, 0xd9, 0xb1)};
        if (entry.Signals.Kind == TSignal::ForSale)
            return {"for sale", QColor(0xf3, 0xd9, 0xb1)};
        return {"taken", QColor(0xf6, 0xc9, 0xc4)};
    case TGrade::Premium:
        return {"premium", QColor(0xd9, 0xd2, 0xf2)};
    case TGrade::Available:
        return {"available", QColor(0xc6, 0xeb, 0xc9)};
    case TGrade::NotAnswered:
        break;
    }
    if (entry.Reason == TNoAnswer::Disputed)
        return {"disputed", QColor(0xdd, 0xdd, 0xdd)};
    return {"not answered", QColor(0xdd, 0xdd, 0xdd)};
}
} // namespace

QWidget* TMainForm::CreateInstantSearch()
{
    auto* box = new QWidget;
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(2, 2, 2, 0);
    InstantDom = Make<QLineEdit>("InstantDom");
    InstantDom->setPlaceholderText(QStringLiteral("Type a name to see it under your favourite suffixes"));
    InstantDom->setClearButtonEnabled(true);
    InstantDom->setToolTip(
        QStringLiteral("Each suffix is checked as you type: the cache and the DNS at once,\n"
                       "the registry once you pause. Enter adds the available ones to the list."));
    InstantSuffixes = Make<QLineEdit>("InstantSuffixes");
    InstantSuffixes->setToolTip(QStringLiteral("The suffixes a name typed above is shown under, in order;\n"
                                               "edit them here, separated by spaces"));
    InstantGrid = Make<QTableWidget>("InstantGrid");
    InstantGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    InstantGrid->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sizes fixed once: fitting every column to its contents again at each cell drawn cost a
    // keystroke's time many times over.
    InstantGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    InstantGrid->horizontalHeader()->setDefaultSectionSize(
        InstantGrid->fontMetrics().horizontalAdvance(QStringLiteral("not answered")) + 12);
    InstantGrid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    InstantGrid->verticalHeader()->setDefaultSectionSize(InstantGrid->fontMetrics().height() + 4);
    InstantGrid->setHidden(true);
    // However many suffixes, the grid scrolls inside the window's width rather than widen it.
    InstantGrid->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto* fields = new QHBoxLayout;
    fields->addWidget(InstantDom, 2);
    fields->addWidget(InstantSuffixes, 1);
    InstantNote = Make<QLabel>("InstantNote");
    InstantNote->setWordWrap(true);
    InstantNote->setHidden(true);
    column->addLayout(fields);
    column->addWidget(InstantNote);
    column->addWidget(InstantGrid);
    InstantTimer = Make<QTimer>("InstantTimer", this);
    InstantTimer->setSingleShot(true);
    InstantTimer->setInterval(InstantDelayMs);
    InstantGrid->installEventFilter(this);
    On(InstantDom, &QLineEdit::textChanged, &TMainForm::InstantDomChange);
    On(InstantDom, &QLineEdit::returnPressed, &TMainForm::InstantDomKeyPress);
    On(InstantTimer, &QTimer::timeout, &TMainForm::InstantTimerTimer);
    On(InstantSuffixes, &QLineEdit::editingFinished, &TMainForm::InstantSuffixesEdited);
    On(InstantGrid, &QTableWidget::itemSelectionChanged, &TMainForm::InstantGridClick);
    return box;
}

void TMainForm::InstantDomChange()
{
    InstantTimer->start();
}

void TMainForm::LoadFavourites()
{
    std::vector<std::string> warnings; // the other values were read, and told of, at start
    FFavourites = TAppCore::ReadDefaults(warnings).Favourites;
    QStringList shown;
    for (const std::string& suffix : FFavourites)
        shown << Text(ToUnicode(suffix));
    InstantSuffixes->setText(shown.join(QLatin1Char(' ')));
}

void TMainForm::InstantSuffixesEdited()
{
    std::vector<std::string> favourites;
    for (QString typed :
         InstantSuffixes->text().split(QRegularExpression(QStringLiteral("[\\s,]+")), Qt::SkipEmptyParts)) {
        if (!typed.startsWith(QLatin1Char('.')))
            typed.prepend(QLatin1Char('.'));
        const std::optional<std::string> ascii = ToAscii(typed.toLower().toUtf8().toStdString());
        if (!ascii || !FSession.Registries()->count(*ascii)) {
            TModal::Information(this, QStringLiteral("%1 is not a suffix this program knows.").arg(typed));
            InstantSuffixes->setFocus();
            return;
        }
        if (std::find(favourites.begin(), favourites.end(), *ascii) == favourites.end())
            favourites.push_back(*ascii);
    }
    if (favourites.empty() || favourites == FFavourites)
        return LoadFavourites();
    QStringList kept;
    for (const std::string& suffix : favourites)
        kept << QString::fromStdString(suffix);
    TIniCtrl().WriteStrings(QStringLiteral("Favourites"), QStringLiteral("F"), kept);
    LoadFavourites();
    if (!InstantDom->text().isEmpty())
        InstantTimerTimer();
}

void TMainForm::InstantTimerTimer()
{
    // Read once the settings file was read at start, and set aside there when it was broken.
    if (FFavourites.empty())
        LoadFavourites();
    TScanRequest request;
    request.Command = TScanCommand::Instant;
    request.Typed = InstantDom->text().toUtf8().toStdString();
    request.Suffixes = FFavourites;
    request.Options = ReadOptions();
    if (CoolName->isChecked()) {
        try {
            request.Variants =
                InstantVariants(request.Typed, FCore.IdeaData(), request.Options, GridVariants);
        } catch (const std::runtime_error& failure) {
            // Without the program's own files the grid still shows the name itself.
            StatusBar3->setText(QString::fromLocal8Bit(failure.what()));
        }
    }
    FInstantNames = InstantNames(request.Typed, request.Variants, request.Options);
    FCells.assign(FInstantNames.size() * FFavourites.size(), std::nullopt);
    // A text that cannot be asked as typed says so: the grid never shows another name for it.
    const std::string refused = InstantDom->text().trimmed().isEmpty()
                                    ? std::string()
                                    : ParseTypedName(request.Typed, request.Options.International).Error;
    InstantNote->setText(QString::fromStdString(refused));
    InstantNote->setHidden(refused.empty());
    if (FInstantNames.empty()) {
        FSession.StopInstant();
        InstantGrid->setHidden(true);
        ShowBanner();
        return;
    }
    // The cells of the text before are written over, not made again.
    const bool sameRows = InstantGrid->isVisible() && InstantGrid->rowCount() == int(FInstantNames.size());
    InstantGrid->setUpdatesEnabled(false);
    InstantGrid->setRowCount(int(FInstantNames.size()));
    InstantGrid->setColumnCount(int(FFavourites.size()));
    QStringList rows, columns;
    for (const TCandidate& name : FInstantNames)
        rows << Text(name.Name);
    for (const std::string& suffix : FFavourites)
        columns << Text(ToUnicode(suffix));
    InstantGrid->setVerticalHeaderLabels(rows);
    InstantGrid->setHorizontalHeaderLabels(columns);
    for (int row = 0; row < InstantGrid->rowCount(); ++row)
        for (int column = 0; column < InstantGrid->columnCount(); ++column)
            ShowCell(row, column, nullptr);
    InstantGrid->setUpdatesEnabled(true);
    InstantGrid->setHidden(false);
    // The banner makes room for the grid.
    ShowBanner();
    if (!sameRows)
        SizeInstantGrid();
    if (const std::string refusal = FSession.Start(std::move(request)); !refusal.empty())
        StatusBar3->setText(Text(refusal));
}

void TMainForm::SizeInstantGrid()
{
    if (InstantGrid->isHidden())
        return;
    const int rowHeight = InstantGrid->verticalHeader()->defaultSectionSize();
    const int chrome = InstantGrid->horizontalHeader()->sizeHint().height() +
                       InstantGrid->horizontalScrollBar()->sizeHint().height() +
                       2 * InstantGrid->frameWidth() + 2;
    // As many rows as the window has room for beside the least the other controls need, from one
    // (a short window at twice the scale) to GridRowsShown.
    if (InstantGrid->minimumHeight() == 0)
        InstantGrid->setFixedHeight(chrome + rowHeight);
    const int others = static_cast<QScrollArea*>(centralWidget())->widget()->minimumSizeHint().height() -
                       InstantGrid->minimumHeight();
    const int room = (height() - others - chrome) / rowHeight;
    const int rows = std::max(1, std::min({GridRowsShown, InstantGrid->rowCount(), room}));
    // Set only when it changes: each setting lays the whole window out again.
    if (InstantGrid->minimumHeight() != chrome + rowHeight * rows)
        InstantGrid->setFixedHeight(chrome + rowHeight * rows);
}

void TMainForm::ShowCell(int row, int column, const TSettled* settled)
{
    const TCellLook look = LookOf(settled);
    QTableWidgetItem* item = InstantGrid->item(row, column);
    if (!item) {
        item = new QTableWidgetItem;
        item->setTextAlignment(Qt::AlignCenter);
        item->setForeground(QColor(Qt::black));
        InstantGrid->setItem(row, column, item);
    }
    item->setText(QString::fromLatin1(look.Word));
    item->setBackground(look.Colour);
    // The headers hold the name and the suffix as users read them.
    item->setToolTip(settled ? Text(EntryHint(settled->Entry))
                             : InstantGrid->verticalHeaderItem(row)->text() +
                                   InstantGrid->horizontalHeaderItem(column)->text() +
                                   QStringLiteral(": waiting for its registry"));
}

void TMainForm::InstantSettled(const TSettled& settled)
{
    const auto row = std::find_if(FInstantNames.begin(), FInstantNames.end(),
                                  [&](const TCandidate& name) { return name.Name == settled.Entry.Name; });
    const auto column = std::find(FFavourites.begin(), FFavourites.end(), settled.Entry.Suffix);
    if (row == FInstantNames.end() || column == FFavourites.end())
        return;
    const auto r = int(row - FInstantNames.begin()), c = int(column - FFavourites.begin());
    std::optional<TSettled>& cell = FCells[std::size_t(r) * FFavourites.size() + std::size_t(c)];
    cell = settled;
    ShowCell(r, c, &*cell);
}

// A stop leaves the cells it cut short saying so, rather than "checking" for ever.
void TMainForm::InstantFinished(const TFinished& finished)
{
    if (!finished.Stopped)
        return;
    for (std::size_t at = 0; at < FCells.size(); ++at) {
        if (FCells[at])
            continue;
        TSettled stopped;
        stopped.Command = TScanCommand::Instant;
        stopped.Entry.Name = FInstantNames[at / FFavourites.size()].Name;
        stopped.Entry.Suffix = FFavourites[at % FFavourites.size()];
        stopped.Entry.Reason = TNoAnswer::Stopped;
        stopped.Asked = false;
        FCells[at] = stopped;
        ShowCell(int(at / FFavourites.size()), int(at % FFavourites.size()), &*FCells[at]);
    }
}

void TMainForm::InstantGridClick()
{
    const QList<QTableWidgetItem*> selected = InstantGrid->selectedItems();
    if (selected.size() != 1)
        return;
    const std::optional<TSettled>& cell =
        FCells[std::size_t(selected[0]->row()) * FFavourites.size() + std::size_t(selected[0]->column())];
    if (cell && cell->List != TListKind::NotAnswered)
        ShowInPanel(cell->Entry, cell->List);
}

void TMainForm::InstantDomKeyPress()
{
    std::size_t added = 0;
    for (const std::optional<TSettled>& cell : FCells)
        if (cell && cell->List == TListKind::Available &&
            !FSession.Available.Contains(cell->Entry.Name, cell->Entry.Suffix)) {
            FSession.Available.Add(cell->Entry);
            ++added;
        }
    if (added == 0)
        return;
    FUnsaved = true;
    FlushLists();
    ShowTotals();
    UpdateCommands();
}

void TMainForm::InstantGridCopy()
{
    QStringList domains;
    for (const QTableWidgetItem* item : InstantGrid->selectedItems())
        domains << Text(ToUnicode(FInstantNames[std::size_t(item->row())].Name +
                                  FFavourites[std::size_t(item->column())]));
    QApplication::clipboard()->setText(domains.join(QLatin1Char('\n')));
}
