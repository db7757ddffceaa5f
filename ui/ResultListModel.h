// TResultListModel: a result list shown by a list view, row for row, each row the whole domain name
// with what its verdict rests on as its hint.
// The list tells the model what it inserted, removed or reset, and the model tells the view; the
// view asks only for the rows on screen, so a list of hundreds of thousands of names costs no widget
// item per name. Entries added at the end are told in one piece at Flush: a run adds hundreds of
// rows between two frames, and a view told of each lays itself out for each.
#pragma once

#include <QAbstractListModel>

class TResultList;

class TResultListModel : public QAbstractListModel
{
    Q_OBJECT

  public:
    // Takes over list's OnInsert, OnRemove and OnReset.
    TResultListModel(TResultList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Tells the view of the entries added at the end since the last time.
    void Flush();

  private:
    TResultList& FList;
    std::size_t FShown = 0; // the rows the view was told of
};
