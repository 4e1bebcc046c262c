#include "jobeditor/ui/TToolPrgForm.h"

TToolPrgForm::TToolPrgForm(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ToolPrgForm"));
}
