// TMainForm's results: the three lists with their selection, menu, copy and filter; checking names
// again and taking them off a list; saving and exporting them; the totals and the time left while
// a command runs; and the question before a load replaces names not yet saved.
#include "mainwebu.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QSaveFile>
#include <QSortFilterProxyModel>

#include <algorithm>
#include <stdexcept>

#include "Idn.h"
#include "KeptLists.h"
#include "ResultListModel.h"
#include "ResultText.h"
#include "ResultView.h"
#include "TextBytes.h"
#include "exportu.h"
#include "optionu.h"

namespace {
QString Rows(std::size_t count)
{
    return count == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(QLocale().toString(count));
}
} // namespace

// --- The lists -------------------------------------------------------------------------------

TResultList& TMainForm::ListOf(const TResultView* view) const
{
    TScanSession& session = const_cast<TScanSession&>(FSession);
    return view == LB1 ? session.Registered : view == LB2 ? session.Available : session.NotAnswered;
}

TListKind TMainForm::KindOf(const TResultView* view) const
{
    return view == LB1 ? TListKind::Registered : view == LB2 ? TListKind::Available : TListKind::NotAnswered;
}

std::vector<std::size_t> TMainForm::SelectedRows(const TResultView* view) const
{
    std::vector<std::size_t> rows;
    const auto* filtered = qobject_cast<const QSortFilterProxyModel*>(view->model());
    const std::size_t count = ListOf(view).Count();
    // A row counts once however many of its cells are selected.
    for (const QItemSelectionRange& range : view->selectionModel()->selection())
        for (int shown = range.top(); shown <= range.bottom(); ++shown) {
            const QModelIndex index = view->model()->index(shown, 0);
            const QModelIndex row = filtered ? filtered->mapToSource(index) : index;
            if (row.isValid() && std::size_t(row.row()) < count)
                rows.push_back(std::size_t(row.row()));
        }
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

std::optional<TResultEntry> TMainForm::SelectedEntry(const TResultView* view) const
{
    const QModelIndex current = view->currentIndex();
    if (!current.isValid() || !view->selectionModel()->isSelected(current))
        return std::nullopt;
    const auto* filtered = qobject_cast<const QSortFilterProxyModel*>(view->model());
    const QModelIndex row = filtered ? filtered->mapToSource(current) : current;
    const TResultList& list = ListOf(view);
    if (!row.isValid() || std::size_t(row.row()) >= list.Count())
        return std::nullopt;
    return list[std::size_t(row.row())];
}

void TMainForm::AttachModel(TResultView* view, QAbstractItemModel* model)
{
    QItemSelectionModel* old = view->selectionModel();
    if (view->model() != model) {
        view->setModel(model);
        delete old;
    }
    // A click, the arrow keys, anything that moves a list's current row shows that name.
    void (TMainForm::*const shown)() = view == LB1   ? &TMainForm::LB1Click
                                       : view == LB2 ? &TMainForm::LB2Click
                                                     : &TMainForm::LB3Click;
    connect(view->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this, shown] { Guarded([&] { (this->*shown)(); }); });
    connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [this] { UpdateCommands(); });
}

void TMainForm::FlushLists()
{
    for (TResultListModel* model : FModels)
        model->Flush();
}

void TMainForm::ListMenuPopup(TResultView* view, const QPoint& at)
{
    FActiveList = view;
    UpdateCommands();
    takendomsmenu->popup(view->viewport()->mapToGlobal(at));
}

// The filter and the sort by a column work on views of the lists: while the filter is empty and no
// column is chosen, the lists are shown as they are and the views are cut off from them, so a run's
// rows cost nothing more (a view keeps a map of every row, which each insert would move).
void TMainForm::FilterEditChange()
{
    const QString text = FilterEdit->text().trimmed();
    TResultView* const views[] = {LB1, LB2, LB3};
    for (int i = 0; i < 3; ++i) {
        const QHeaderView* header = views[i]->Header();
        const int column = header->sortIndicatorSection();
        if (text.isEmpty() && column < 0) {
            AttachModel(views[i], FModels[i]);
            FFiltered[i]->setSourceModel(nullptr);
            continue;
        }
        if (FFiltered[i]->sourceModel() != FModels[i])
            FFiltered[i]->setSourceModel(FModels[i]);
        FFiltered[i]->setFilterFixedString(text);
        FFiltered[i]->sort(column, header->sortIndicatorOrder());
        AttachModel(views[i], FFiltered[i]);
    }
    UpdateCommands();
}

void TMainForm::CopyItemClick()
{
    const TResultList& list = ListOf(FActiveList);
    QStringList domains;
    for (const std::size_t row : SelectedRows(FActiveList))
        domains << Text(ToUnicode(list.Domain(row)));
    if (!domains.isEmpty())
        QApplication::clipboard()->setText(domains.join(QLatin1Char('\n')));
}

void TMainForm::RemoveItemClick()
{
    TResultList& list = ListOf(FActiveList);
    const std::vector<std::size_t> rows = SelectedRows(FActiveList);
    for (auto row = rows.rbegin(); row != rows.rend(); ++row)
        list.Remove(*row);
    ShowTotals();
    ShowNotAnswered();
}

void TMainForm::LB3Click()
{
    if (const auto entry = SelectedEntry(LB3))
        ShowInPanel(*entry, TListKind::NotAnswered);
}

// --- Checking again --------------------------------------------------------------------------

void TMainForm::CheckAgain(const std::vector<TResultEntry>& entries)
{
    TScanRequest request;
    request.Command = TScanCommand::CheckAgain;
    for (const TResultEntry& entry : entries)
        request.Domains.emplace_back(entry.Name, entry.Suffix);
    request.Options = ReadOptions();
    if (StartCommand(std::move(request), TActivity::CheckAgain))
        FSinceTotals.invalidate();
}

void TMainForm::CheckAgainItemClick()
{
    const TResultList& list = ListOf(FActiveList);
    std::vector<TResultEntry> entries;
    for (const std::size_t row : SelectedRows(FActiveList))
        entries.push_back(list[row]);
    CheckAgain(entries);
}

void TMainForm::CheckAgainBtnClick()
{
    CheckAgain(FSession.NotAnswered.Entries());
}

// --- Saving and export -----------------------------------------------------------------------

void TMainForm::GetNewFavPostsClick()
{
    const TResultList& available = FSession.Available;
    if (available.Count() == 0) {
        TModal::Information(this, QStringLiteral("Available domains list blank. Nothing to save..."));
        return;
    }
    const QString path = TModal::SaveFileName(this, QStringLiteral("Save your search results"),
                                              QLatin1String(TextFileFilter), QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    // Bare names, as ever, while they share one suffix; whole domain names once they do not.
    const std::vector<TResultEntry> entries = available.Entries();
    const bool oneSuffix = std::all_of(entries.begin(), entries.end(), [&](const TResultEntry& entry) {
        return entry.Suffix == entries[0].Suffix;
    });
    QByteArray bytes;
    for (const TResultEntry& entry : entries) {
        const std::string name = oneSuffix ? entry.Name : entry.Domain();
        bytes.append(name.data(), qsizetype(name.size())).append("\r\n");
    }
    WriteWholeFile(path, bytes);
    FUnsaved = false;
    StatusBar1->setText(QStringLiteral("Saved %1 names to %2").arg(entries.size()).arg(path));
}

void TMainForm::ExportBtnClick()
{
    if (FSession.Registered.Count() + FSession.Available.Count() + FSession.NotAnswered.Count() == 0) {
        TModal::Information(this, QStringLiteral("The lists are empty. Nothing to export..."));
        return;
    }
    // The list in use is offered, when it has names selected; else all three.
    std::optional<TListKind> offered;
    if (FActiveList->selectionModel()->hasSelection())
        offered = KindOf(FActiveList);
    TExportForm form(offered, this);
    if (!TModal::Exec(form))
        return;
    const bool csv = form.Format() == TExportFormat::Csv;
    const QString path =
        TModal::SaveFileName(this, QStringLiteral("Export results"),
                             csv ? QStringLiteral("CSV files (*.csv)|*.csv|All files (*.*)|*.*")
                                 : QStringLiteral("JSON files (*.json)|*.json|All files (*.*)|*.*"),
                             csv ? QStringLiteral("csv") : QStringLiteral("json"));
    if (path.isEmpty())
        return;
    std::vector<const TResultList*> lists;
    const std::optional<TListKind> chosen = form.List();
    for (TResultView* view : {LB1, LB2, LB3})
        if (!chosen || *chosen == KindOf(view))
            lists.push_back(&ListOf(view));

    // Written in blocks of rows into the file that replaces the old one only once it is whole;
    // unbuffered, so that a write that fails (a full disk) is seen before the commit.
    QSaveFile file(path);
    TResultWriter writer(form.Format());
    std::size_t rows = 0;
    std::string block;
    const auto put = [&file, &block](const std::string& text, bool last = false) {
        block += text;
        if (!last && block.size() < 64 * 1024)
            return true;
        const bool whole = file.write(block.data(), qint64(block.size())) == qint64(block.size());
        block.clear();
        return whole;
    };
    bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) && put(writer.Begin());
    for (const TResultList* list : lists)
        for (std::size_t i = 0; written && i < list->Count(); ++i, ++rows)
            written = put(writer.Row((*list)[i]));
    if (!written || !put(writer.End(), true) || !file.commit())
        throw std::runtime_error("Cannot write file \"" + Bytes(path) + "\". " + Bytes(file.errorString()));
    if (!chosen || *chosen == TListKind::Available)
        FUnsaved = false;
    StatusBar1->setText(QStringLiteral("Saved %1 names to %2").arg(rows).arg(path));
    TModal::Information(this, QStringLiteral("Exported %1 to %2").arg(Rows(rows), path));
}

bool TMainForm::MayReplaceResults()
{
    if (!FUnsaved || FSession.Available.Count() == 0)
        return true;
    const std::optional<bool> save = TModal::QuestionOrCancel(
        this, QStringLiteral("Save the %1 available names first?").arg(FSession.Available.Count()));
    if (!save)
        return false;
    // Given up once: the command that follows does not ask again.
    if (!*save) {
        FUnsaved = false;
        return true;
    }
    GetNewFavPostsClick();
    // A save cancelled in its dialog keeps the names, and nothing is loaded.
    return !FUnsaved;
}

void TMainForm::KeepResultLists()
{
    KeepLists(Bytes(FDataFolder + QLatin1Char('/') + QLatin1String(KeptListsFile)),
              {&FSession.Registered, &FSession.Available, &FSession.NotAnswered}, FUnsaved);
}

void TMainForm::RestoreResultLists()
{
    const QString path = FDataFolder + QLatin1Char('/') + QLatin1String(KeptListsFile);
    QString lost;
    try {
        const TRestoredLists restored =
            RestoreLists(Bytes(path), {&FSession.Registered, &FSession.Available, &FSession.NotAnswered});
        FUnsaved = restored.Unsaved && FSession.Available.Count() > 0;
        FlushLists();
        if (FSession.Registered.Count() + FSession.Available.Count() + FSession.NotAnswered.Count() > 0)
            ShowTotals();
        if (restored.Unreadable > 0)
            lost = QStringLiteral("%1 entries of the lists kept at the last close could not be read.")
                       .arg(restored.Unreadable);
    } catch (const std::runtime_error& failure) {
        lost = Text(failure.what()) + QLatin1Char('.');
    }
    if (lost.isEmpty())
        return;
    // Set aside, so that the next close does not write over what may still be saved from it.
    const QString kept = path + QStringLiteral(".broken");
    QFile::remove(kept);
    FListsNotice = lost + (QFile::rename(path, kept) ? QStringLiteral(" The file was kept as %1.").arg(kept)
                                                     : QString());
}

// --- While a command runs --------------------------------------------------------------------

void TMainForm::ShowTotals()
{
    StatusBar1->setText(QStringLiteral("Total registered %1").arg(FSession.Registered.Count()));
    StatusBar2->setText(QStringLiteral("Total available %1").arg(FSession.Available.Count()));
}

void TMainForm::ShowTimeLeft()
{
    const std::optional<TRunPace> pace = FSession.Pace();
    if (!pace || FActivity != TActivity::Run) {
        TimeLeftLab->hide();
        return;
    }
    QString text = QStringLiteral("%1 of %2 lines")
                       .arg(QLocale().toString(qulonglong(pace->LinesDone)),
                            QLocale().toString(qulonglong(FSourceLines)));
    if (const auto left = FTimeLeft.Estimate(pace->LinesDone, TTimeLeft::TClock::now())) {
        text += QStringLiteral("; ") + Text(TimeLeftText(*left));
        if (const std::string allows = PaceText(pace->Registry, pace->SpacingMs); !allows.empty())
            text += QStringLiteral("; ") + Text(allows);
    }
    TimeLeftLab->setText(text);
    TimeLeftLab->show();
}
