#include "ResultListModel.h"

#include "Idn.h"
#include "ResultList.h"
#include "ResultText.h"
#include "TextBytes.h"

#include <iterator>

TResultListModel::TResultListModel(TResultList& list, QObject* parent)
    : QAbstractTableModel(parent), FList(list)
{
    // The list has already changed when it tells; nothing asks the model in between.
    // An unsorted list adds at its end only, so the rows not told yet are always its last ones; a
    // sorted list adds anywhere, and each is told at once.
    FList.OnInsert = [this](std::size_t index) {
        if (!FList.Sorted())
            return;
        beginInsertRows(QModelIndex(), int(index), int(index));
        ++FShown;
        endInsertRows();
    };
    FList.OnRemove = [this](std::size_t index) {
        if (index >= FShown)
            return; // one of the rows not told yet
        beginRemoveRows(QModelIndex(), int(index), int(index));
        --FShown;
        endRemoveRows();
    };
    FList.OnReset = [this] {
        beginResetModel();
        FShown = FList.Count();
        endResetModel();
    };
    FShown = FList.Count();
}

void TResultListModel::Flush()
{
    const std::size_t count = FList.Count();
    if (count <= FShown)
        return;
    beginInsertRows(QModelIndex(), int(FShown), int(count - 1));
    FShown = count;
    endInsertRows();
}

int TResultListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FShown);
}

int TResultListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(std::size(ResultColumns));
}

QVariant TResultListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || std::size_t(index.row()) >= FShown)
        return {};
    const std::size_t row = std::size_t(index.row());
    if (role == Qt::ToolTipRole)
        return Text(EntryHint(FList[row]));
    if (role != Qt::DisplayRole && role != Qt::UserRole)
        return {};
    // The domain alone needs no copy of the rest of the entry: the column drawn most and sorted by.
    // International names and suffixes in the form users read.
    if (index.column() == 0)
        return Text(ToUnicode(FList.Domain(row)));
    const TResultEntry entry = FList[row];
    switch (index.column()) {
    case 1:
        return Text(EntryVerdict(entry));
    case 2:
        return Text(EntryAnswerer(entry));
    case 4:
        return Text(SignalWord(entry.Signals.Kind));
    case 5:
        return Text(DropsOn(entry.Signals));
    default:
        return role == Qt::UserRole ? QVariant(qint64(entry.Time))
                                    : QVariant(Text(LocalDateTime(entry.Time)));
    }
}
