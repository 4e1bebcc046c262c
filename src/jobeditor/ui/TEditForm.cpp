#include "jobeditor/ui/TEditForm.h"

TEditForm::TEditForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("EditForm"));
}
