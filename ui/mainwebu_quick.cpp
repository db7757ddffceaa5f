// TMainForm's quick search: the typed name, its stars and the suggested names around it.
#include "mainwebu.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "TextBytes.h"

void TMainForm::QuickSearchBtnClick()
{
    TScanRequest request;
    request.Command = TScanCommand::QuickSearch;
    request.Typed = Bytes(QuickDom->text());
    request.Suggest = CoolName->isChecked();
    request.Suffixes = {ChosenSuffix(CB2)};
    request.Options = ReadOptions();
    if (StartCommand(std::move(request), TActivity::QuickSearch) && CoolName->isChecked())
        SetBusy(true);
}

// Enter does what the button does, and is refused with it while something runs.
void TMainForm::QuickDomKeyPress()
{
    QuickSearchBtn->click();
}
