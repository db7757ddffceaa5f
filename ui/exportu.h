// TExportForm: the "Export Results" dialog: the format (CSV or JSON) and what goes out (all three
// lists, or one of them). The file is chosen after it.
#pragma once

#include <QDialog>

#include <optional>

#include "ResultList.h"
#include "ResultText.h"

class QRadioButton;

class TExportForm : public QDialog
{
    Q_OBJECT

  public:
    // chosen: the list offered first; none offers all three.
    explicit TExportForm(std::optional<TListKind> chosen = std::nullopt, QWidget* parent = nullptr);

    TExportFormat Format() const;
    // The list to export; none for all three.
    std::optional<TListKind> List() const;

  private:
    QRadioButton* CsvBtn = nullptr;
    QRadioButton* JsonBtn = nullptr;
    QRadioButton* AllListsBtn = nullptr;
    QRadioButton* RegisteredBtn = nullptr;
    QRadioButton* AvailableBtn = nullptr;
    QRadioButton* NotAnsweredBtn = nullptr;
};
