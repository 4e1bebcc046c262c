#include "catalog/ui/TCopyGroupForm.h"

TCopyGroupForm::TCopyGroupForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CopyGroupForm"));
}
