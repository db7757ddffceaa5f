// TSuffixPicker: the "Suffixes" dialog of the scan options, where the suffixes a run checks every
// name under are ticked: "Type" always, and any others. A filter box narrows the list as the user
// types, so a list of a thousand suffixes stays usable.
#pragma once

#include <QDialog>
#include <QList>
#include <QPair>
#include <QStringList>

class QLineEdit;
class QListView;
class QSortFilterProxyModel;
class QStandardItemModel;

class TSuffixPicker : public QDialog
{
    Q_OBJECT

  public:
    // The most suffixes a run checks under; the store keeps as many.
    static constexpr int MaxChecked = 64;

    // known in the order offered, each as its key and the form shown; fixed is ticked and cannot
    // be unticked. Suffixes are named by their keys.
    TSuffixPicker(const QList<QPair<QString, QString>>& known, const QString& fixed,
                  const QStringList& checked, QWidget* parent = nullptr);

    // The suffixes ticked, in the order offered.
    QStringList Checked() const;
    // Ticks or unticks suffix, as a click on its box does.
    void SetChecked(const QString& suffix, bool checked);

  private:
    QLineEdit* SuffixFilter = nullptr;
    QListView* SuffixList = nullptr;
    QStandardItemModel* FModel = nullptr;
    QSortFilterProxyModel* FFiltered = nullptr;
};
