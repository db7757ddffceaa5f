/*
 * Builds two radio groups, one for format and one for names, each in its own group box. Buttons
 * laid out in a box are reparented to it, so they exclude each other only within that box. The
 * constructor preselects a choice in each group. Format and List then read whichever buttons are
 * checked.
 */
#include "exportu.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "Controls.h"

TExportForm::TExportForm(std::optional<TListKind> chosen, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ExportForm"));
    setWindowTitle(QStringLiteral("Export Results"));
    auto* format = Make<QGroupBox>("FormatGroup", QStringLiteral("Format"));
    CsvBtn = Make<QRadioButton>("CsvBtn", QStringLiteral("&CSV: a table for spreadsheets (RFC 4180, UTF-8)"));
    JsonBtn = Make<QRadioButton>("JsonBtn", QStringLiteral("&JSON: an array of objects for programs"));
    // CSV starts checked, so a format is always chosen.
    CsvBtn->setChecked(true);
    auto* formats = new QVBoxLayout(format);
    formats->addWidget(CsvBtn);
    formats->addWidget(JsonBtn);

    auto* lists = Make<QGroupBox>("ListsGroup", QStringLiteral("Names"));
    AllListsBtn = Make<QRadioButton>("AllListsBtn", QStringLiteral("&All three lists"));
    RegisteredBtn = Make<QRadioButton>("RegisteredBtn", QStringLiteral("&Registered only"));
    AvailableBtn = Make<QRadioButton>("AvailableBtn", QStringLiteral("A&vailable only"));
    NotAnsweredBtn = Make<QRadioButton>("NotAnsweredBtn", QStringLiteral("&Not answered only"));
    auto* choices = new QVBoxLayout(lists);
    for (QRadioButton* button : {AllListsBtn, RegisteredBtn, AvailableBtn, NotAnsweredBtn})
        choices->addWidget(button);
    // Any kind other than Registered or Available checks NotAnsweredBtn.
    if (!chosen)
        AllListsBtn->setChecked(true);
    else if (*chosen == TListKind::Registered)
        RegisteredBtn->setChecked(true);
    else if (*chosen == TListKind::Available)
        AvailableBtn->setChecked(true);
    else
        NotAnsweredBtn->setChecked(true);

    auto* buttons = Named(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel), "Buttons");
    // The ellipsis marks that a file choice follows this dialog.
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("&Export\u2026"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* column = new QVBoxLayout(this);
    column->addWidget(format);
    column->addWidget(lists);
    column->addWidget(buttons);
}

TExportFormat TExportForm::Format() const
{
    // Any state other than JSON checked counts as CSV.
    return JsonBtn->isChecked() ? TExportFormat::Json : TExportFormat::Csv;
}

// Exactly one button in the group is checked, so the order of these tests does not change the
// result.
std::optional<TListKind> TExportForm::List() const
{
    if (RegisteredBtn->isChecked())
        return TListKind::Registered;
    if (AvailableBtn->isChecked())
        return TListKind::Available;
    if (NotAnsweredBtn->isChecked())
        return TListKind::NotAnswered;
    // Reached only when AllListsBtn is the checked one.
    return std::nullopt;
}
