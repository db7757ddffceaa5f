// TResultListModel: a result list shown by a view, row for row, in the columns of ResultColumns: the
// whole domain name, the verdict with its reason, who answered and when, its signal and the days it is
// expected to drop; every cell's hint says what the verdict rests on. Qt::UserRole is what a column sorts by.
// The list tells the model what it inserted, removed or reset, and the model tells the view; the
// view asks only for the rows on screen, so a list of hundreds of thousands of names costs no widget
// item per name. Entries added at the end are told in one piece at Flush: a run adds hundreds of
// rows between two frames, and a view told of each lays itself out for each.
#pragma once

#include <QAbstractTableModel>

class TResultList;

// The columns of a result list, each with its caption and how many characters it shows at first.
struct TResultColumn
{
    const char* Caption;
    int Characters;
};
inline constexpr TResultColumn ResultColumns[] = {
    {"Domain", 31}, // a 30-character domain whole
    {"Verdict", 14}, {"Source", 16}, {"Checked at", 19}, {"Signal", 9}, {"Expected to drop", 21},
};

class TResultListModel : public QAbstractTableModel
{
    Q_OBJECT

  public:
    // Takes over list's OnInsert, OnRemove and OnReset.
    TResultListModel(TResultList& list, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    // Tells the view of the entries added at the end since the last time.
    void Flush();

  private:
    TResultList& FList;
    std::size_t FShown = 0; // the rows the view was told of
};
