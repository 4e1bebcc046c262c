#include "catalog/ui/TNameDialogForm.h"

TNameDialogForm::TNameDialogForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("NameDialogForm"));
}
