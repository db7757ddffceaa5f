/*
 * Builds a list of ticked suffixes from a standard model shown through a case-insensitive filter
 * proxy, so filtering hides rows without changing their tick states. Checked and SetChecked read
 * and write the source model rather than the proxy, so they see every row whatever the filter
 * shows. The fixed suffix is both ticked and disabled, which keeps the user and SetChecked from
 * unticking it.
 */
#include "suffixpick.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QVBoxLayout>

#include "Controls.h"

TSuffixPicker::TSuffixPicker(const QList<QPair<QString, QString>>& known, const QString& fixed,
                             const QStringList& checked, QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Suffixes"));
    FModel = new QStandardItemModel(this);
    for (const auto& [suffix, shown] : known) {
        auto* item = new QStandardItem(shown);
        // The shown text may differ from the key, so the key goes under UserRole, and Checked and
        // SetChecked match on it.
        item->setData(suffix, Qt::UserRole);
        item->setCheckable(true);
        item->setEditable(false);
        item->setCheckState(suffix == fixed || checked.contains(suffix) ? Qt::Checked : Qt::Unchecked);
        if (suffix == fixed) {
            item->setEnabled(false);
            item->setToolTip(QStringLiteral("The suffix chosen under \"Type\""));
        }
        FModel->appendRow(item);
    }
    FFiltered = new QSortFilterProxyModel(this);
    FFiltered->setSourceModel(FModel);
    FFiltered->setFilterCaseSensitivity(Qt::CaseInsensitive);

    SuffixFilter = Make<QLineEdit>("SuffixFilter");
    SuffixFilter->setPlaceholderText(QStringLiteral("Filter"));
    SuffixFilter->setClearButtonEnabled(true);
    SuffixList = Make<QListView>("SuffixList");
    SuffixList->setModel(FFiltered);
    SuffixList->setUniformItemSizes(true);
    // A fixed-string filter matches the typed text literally anywhere in the shown form, so a
    // typed dot is no wildcard.
    connect(SuffixFilter, &QLineEdit::textChanged, FFiltered, &QSortFilterProxyModel::setFilterFixedString);

    auto* buttons = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "Buttons");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(Make<QLabel>("Hint", QStringLiteral("Check every name under these suffixes:")));
    column->addWidget(SuffixFilter);
    column->addWidget(SuffixList, 1);
    column->addWidget(buttons);
    resize(260, 360);
}

QStringList TSuffixPicker::Checked() const
{
    QStringList suffixes;
    // Collection stops at MaxChecked, so ticks past the 64th in offered order are not returned.
    for (int row = 0; row < FModel->rowCount() && suffixes.size() < MaxChecked; ++row)
        if (FModel->item(row)->checkState() == Qt::Checked)
            suffixes << FModel->item(row)->data(Qt::UserRole).toString();
    return suffixes;
}

void TSuffixPicker::SetChecked(const QString& suffix, bool checked)
{
    // Disabled rows are passed over, so the fixed suffix stays ticked whatever is asked.
    for (int row = 0; row < FModel->rowCount(); ++row)
        if (QStandardItem* item = FModel->item(row);
            item->data(Qt::UserRole).toString() == suffix && item->isEnabled())
            item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
}
